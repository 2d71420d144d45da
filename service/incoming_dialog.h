// The phone's own incoming-call dialog: found by its title, kept out of
// sight while kelvo shows its call screen, and its soft keys pressed on
// kelvo's behalf.
#pragma once

#include "platform/types.h"

// Not built yet: ReadPhoneTitlePrefix, FindIncomingDialog, SubclassSkinWindow, RestoreSkinWindow,
// PlatformLockScreenUp, OnPhoneKey, OnDialingKey. Each logs once that it is not built, does nothing, and returns
// its failure value where it returns one.
void ReadPhoneTitlePrefix();
// The dialog, or 0.
HWND FindIncomingDialog();
void SubclassSkinWindow();
void RestoreSkinWindow();
// The platform's own lock-screen window is up and takes the call.
bool PlatformLockScreenUp();
void OnPhoneKey(WPARAM key);
void OnDialingKey(WPARAM key);
