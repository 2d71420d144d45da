// Closing an overlay of the lock screen at once (views, prompts, volume
// overlay, power-off slider) and putting the screen mode back, and removing
// the system's own notification of an item the user has just seen.
#pragma once

#include "platform/types.h"

void BusySms2Normal();
void Notify2Normal();
void Msg2Normal();
void Tasks2Normal();
void MissedCalls2Normal();
void VolumeControl2Normal();
void ShutDown2Normal(BYTE immediate);
void AllToNormal();
bool RemoveMessageNotification();
