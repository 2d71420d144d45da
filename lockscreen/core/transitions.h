// The blocking transitions of the lock screen: sliding in and away, the PIN
// pad swap, and restarting the backlight-off countdown on activity.
#pragma once

#include "platform/types.h"

void ShowTransition(BYTE fadeBackground);
void HideTransition(BYTE fadeBackground, BYTE fast);
void PinPadSlideIn(BYTE fadeBackground);
void PinPadSlideOut(BYTE fadeBackground);
void ResetAnimLCD();
