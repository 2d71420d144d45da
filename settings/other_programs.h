// Talking to the rest of the suite: the lock screen "Kelvo" and the service
// "Tarnel2" are found by class and title at every call and get posted
// messages; a missing window gets nothing. Save restarts the service so
// that it and the lock screen read the new options.
#pragma once

#include "platform/types.h"

void PostToKelvo(UINT message, WPARAM wParam);
// True when the service's window existed.
bool PostToTarnel(UINT message, WPARAM wParam);
// Closes the lock screen and the service, waits up to ten seconds for the
// service's window to go (a box when it stays) and starts the service again
// from the program folder; it then starts the lock screen itself.
void RestartService();

// Not built yet (the pickers and watches come with the option pages): they
// log once and report failure.
bool RegisterSettingWatches();
void UnregisterSettingWatches();
