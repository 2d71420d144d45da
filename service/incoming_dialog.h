// The phone's own incoming-call dialog: found by its title, kept out of
// sight while kelvo shows its call screen, and its soft keys pressed on
// kelvo's behalf.
#pragma once

#include "platform/types.h"

void ReadPhoneTitlePrefix();
// The dialog, or 0.
HWND FindIncomingDialog();
void SubclassSkinWindow();
void RestoreSkinWindow();
// The platform's own lock-screen window is up and takes the call.
bool PlatformLockScreenUp();
void OnPhoneKey(WPARAM key);
void OnDialingKey(WPARAM key);
