// The lock screen's start: one instance only (a second start hands its
// request to the running one and ends), never without the service, only
// from the Program Files folder; the ordered set-up and the message loop.
#pragma once

#include "foundation/shell_sounds.h"
#include "platform/types.h"

// The program and its window.
struct ProgramState {
    BYTE startHidden = 0;
    BYTE starting = 1;  // WM_ACTIVATE and WM_SETFOCUS are ignored until InitInstance is done
    HWND mainWindow = nullptr;
    HINSTANCE programInstance = nullptr;
    HWND serviceWindow = nullptr;  // as found at start-up
    WCHAR programFolder[MAX_PATH] = {};
};

extern ProgramState& program;

inline constexpr const WCHAR* ProgramName = u"Kelvo";

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
// 1 to enter the message loop, 0 to end at once.
int InitInstance(HINSTANCE instance);
void RegisterKelvoClass(HINSTANCE instance);
// Fills program.programFolder; true when it lies in the Program Files folder.
bool IsInstalledInProgramFiles();
// Starts the service from the program folder with "-show".
void StartTarnel2();
// A second start: the request goes to the running lock screen.
void ForwardToRunningInstance(HWND running, LPCWSTR commandLine);
// The window as big as the screen is now, turned or not.
void CoverTheScreen();
// WM_CLOSE and WM_DESTROY: the timers stop and the message loop ends.
void CloseLockScreen(UINT message, WPARAM wParam);
