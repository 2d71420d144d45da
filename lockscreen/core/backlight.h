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
