// The shell's screen effects a full-screen program asks for: hiding the
// taskbar, the input-panel (SIP) button and the start icon while its window
// is in front, and the all-keys switch that routes every hardware key to
// the program. The device keeps both and shows them in `status`.
#pragma once

#include "platform/types.h"

#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// The flags stay with the window: the shell applies them while it is the
// foreground window.
BOOL SHFullScreen(HWND window, DWORD state);
// On: this program gets every hardware key, the shell's own keys included.
// Returns the previous state.
BOOL AllKeys(BOOL on);
