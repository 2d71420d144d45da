// What the lock screen does when the backlight-off countdown runs out, and
// suspending the device.
#pragma once

#include "platform/types.h"

// blankOnly: only the display goes off (BlankScreen or ACBlankScreen).
void BacklightOffAction(BYTE blankOnly);
// Presses the power key once.
void PowerOff();
// A music player's window is open.
bool FindMusicPlayer();
bool IsActiveSyncSyncing();

// A backlight-off timer ran out: the action when the countdown of its kind
// (battery or external power) has passed with the lock screen in front and
// no call, volume overlay or power-off slider shown.
void CheckBacklight(bool externalPowerTimer);
// The service switches the display off: the pad or the dialer closes, with
// its slide or at once, and every overlay goes.
void BacklightOffRequested(bool animate, LPARAM screenOff);
