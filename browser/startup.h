// KelvoC's frame: one instance only (a second start shows the running one),
// the thumbnail worker started before the window and ended after the loop,
// the ordered start-up, the deferred start that opens the start path, the
// timers, and the two ways of closing: hidden back to the settings program
// (the program keeps running), or ended.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* ProgramName = u"KelvoC";

struct BrowserProgram {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    BYTE startPending = 1;     // a start path waits for the deferred start
    BYTE closing = 0;          // a close was asked for: arrow keys wait for it
    BYTE displayRotation = 0;  // the display's rotation code, as last read
    BYTE screenTimerRunning = 0;
    BYTE gsensorPresent = 0;
    BYTE navWheelPresent = 0;
};

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
bool InitInstance(HINSTANCE instance, LPCWSTR commandLine);
void RegisterBrowserClass(HINSTANCE instance);
void DeferredStart();
// Asks for the close with its slide-out on the next turn of the loop.
void RequestClose();
// Animated: hidden, back to the settings program. Not animated: ended.
void CloseBrowser(bool animated);
void SetAllTimer();
void KillAllTimer();
// Shows the window and brings it to the front, unless the phone is locked:
// then the browser stays behind the lock screen.
void BringBrowserToFront();
// Tells the service: registered as a client, the battery asked for;
// nothing when the service does not run.
void PostToService(UINT message);
