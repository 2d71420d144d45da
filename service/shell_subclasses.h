// The shell's windows while the lock screen is up: the taskbar and the
// soft-key bar moved off screen, and the desktop, the home screen and the
// notification bubble subclassed so that they keep kelvo in front. Every
// change is undone when the lock screen goes away and at exit.
#pragma once

#include "platform/types.h"

// Both bars off screen at (-1, -1) with size 0, unless "DontHideTaskBar"
// without a PIN; each is moved back to where it was.
void HideTaskBar();
void ShowTaskBar();
void HideSoftKeyBar();
void ShowSoftKeyBar();
// The notification bubble likewise, whatever the options: nothing of a
// notification shows over the lock screen or takes a tap there.
void HideNotificationBubble();
void ShowNotificationBubble();
void BringKelvoToFront();

// A replaced procedure runs on the thread that set it, which must run the
// window's message loop: called from another thread, the subclassing is
// handed to the window thread (SHELL_SUBCLASS_TIMER).
void SubclassShellWindows();
void SubclassDesktop();
// Brings the bubble, the soft-key bar and the taskbar back too.
void RestoreDesktop();
void SubclassHomeScreen();
void RestoreHomeScreen();
// The home screen closed: its saved procedure is no longer of any use.
void ForgetHomeScreen();
void SubclassNotificationBubble();
void RestoreNotificationBubble();
