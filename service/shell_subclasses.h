// The shell's windows while the lock screen is up: the taskbar and the
// soft-key bar moved off screen, and the desktop, the home screen and the
// notification bubble subclassed so that they keep kelvo in front. Every
// change is undone when the lock screen goes away and at exit.
#pragma once

void ShowTaskBar();
void BringKelvoToFront();
void SubclassDesktop();
// Brings the soft-key bar and the taskbar back too.
void RestoreDesktop();
void SubclassHomeScreen();
void RestoreHomeScreen();
// The home screen closed: its saved procedure is no longer of any use.
void ForgetHomeScreen();
void SubclassNotificationBubble();
void RestoreNotificationBubble();
