// Talking to the rest of the suite: the lock screen "Kelvo" and the service
// "Tarnel2" are found by class and title at every call and get posted
// messages; a missing window gets nothing. Save restarts the service so
// that it and the lock screen read the new options.
#pragma once

#include "foundation/messages.h"
#include "platform/registry.h"
#include "platform/types.h"

// Starts a program or opens a page as the shell does; false when it could
// not.
bool StartWithShell(LPCWSTR file, LPCWSTR parameters);

void PostToKelvo(UINT message, WPARAM wParam);
// True when the service's window existed.
bool PostToTarnel(UINT message, WPARAM wParam);
// Closes the lock screen and the service, waits up to ten seconds for the
// service's window to go (a box when it stays) and starts the service again
// from the program folder; it then starts the lock screen itself.
void RestartService();

// Asks the content browser for a file: a running one gets WM_PickContent
// with the mode (it reads the value or pattern itself); otherwise it is
// started from the program folder with the path or pattern as its whole
// command line. A browser that cannot be started leaves the request
// unanswered. Keeps the screen while the browser is in front.
void OpenContentPicker(LPCWSTR pathOrPattern, suite::PickMode mode);

// The watches on "Wallpaper", "WallpaperL", "LockSound" and "UnlockSound",
// each posting its row's refresh to the window on every change by any
// program.
inline constexpr size_t SettingWatchCount = 4;
struct SettingWatches {
    HREGNOTIFY handles[SettingWatchCount] = {};
};
extern SettingWatches watches;

// Registers the four in order; the first that cannot be registered stops
// the rest, and its result is returned (S_OK when all are).
LONG RegisterSettingWatches();
void UnregisterSettingWatches();
// The program wrote the watched value itself: without its watch the row is
// rendered again at once, as the watch would have it.
void AfterOwnWrite(LPCWSTR value);
