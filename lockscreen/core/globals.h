// The lock screen's globals that need the device: the log, the scale and
// the scaled constants are set up as the program starts, and the log is
// closed ("quit" last) before the display is let go as it ends.
#pragma once

void InitLockGlobals();
void EndLockGlobals();
