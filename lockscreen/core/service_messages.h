// Reaching the service Tarnel2 and the phone program. The service's window
// is looked up at every call, so a restarted service is found again and a
// missing one gets nothing: kelvo then goes on alone.
#pragma once

#include "platform/types.h"

// The phone program's window, kept while it lives.
struct PhoneLink {
    HWND dialerWindow = nullptr;
};

extern PhoneLink& phoneLink;

// The post's result; 0 when the service has no window.
BOOL PostToTarnel(UINT message, WPARAM wParam, LPARAM lParam);
// Waits until the service's handler returned; nothing when it has no window.
LRESULT SendToTarnel(UINT message, WPARAM wParam, LPARAM lParam);
// Asks the service to post every counter and the music state again.
void RequestStatus();
// The phone's star and pound keys as the characters the phone program dials.
UINT MapStarPoundKey(UINT key);
// A key typed on the emergency dialer: to the phone program while the call
// is connected, else to the service as a tone. 0 when the phone program's
// window is missing.
int SendDialKey(UINT key);
