// The phone's own incoming-call dialog: found by its title, kept out of
// sight while kelvo shows its call screen, and its soft keys pressed on
// kelvo's behalf.
#pragma once

#include "platform/types.h"
#include "platform/window.h"

// The dialog's state; the dialog itself and its title ("IncomingText") are
// ServiceState's, as the settings load reads them.
struct IncomingDialogState {
    // The first word of the phone's notification name.
    WCHAR phoneTitlePrefix[MAX_PATH];
    HWND softKeyBar;
    HWND skinWindow;
    WNDPROC savedSkinProc;
    BYTE incomingHidden;
    HWND phoneDialog;
    HWND phoneWindow;
    BYTE dialKeySent;
    // The search for the dialog of the current call: running, since when.
    BYTE searching;
    DWORD searchStart;
};

void ReadPhoneTitlePrefix();
// The dialog, or 0; the title found is kept in "IncomingText".
HWND FindIncomingDialog();
void SubclassSkinWindow();
void RestoreSkinWindow();
// The phone program's "Dialog" and its window of any class, by the prefix.
bool FindPhoneDialog();
bool FindPhoneWindow();
// The platform's own lock-screen window is up and takes the call.
bool PlatformLockScreenUp();

// An offered call: the taskbar goes and the search for the dialog begins,
// on a 100 ms window timer. False when the service does not take the
// dialog over (no "CallerID", or the platform's lock screen takes the call).
bool TakeOverIncomingDialog();
void OnIncomingSearchTimer();
void StopIncomingDialogSearch();

void OnPhoneKey(WPARAM key);
void OnDialingKey(WPARAM key);
