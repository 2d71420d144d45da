// The one window of a full-screen stand-in program: made over the whole
// screen, brought forward between the shell's bars, and its message loop.
#pragma once

#include "platform/window.h"

namespace standin {

// Registers the class and makes a hidden popup over the whole screen;
// nullptr when either fails.
HWND CreateScreenWindow(HINSTANCE instance, LPCWSTR className, LPCWSTR title, WNDPROC proc);

// Places the window between the taskbar and the soft-key bar, shows it in
// front and has it painted anew.
void BringForwardBetweenBars(HWND hwnd);

// Dispatches until WM_QUIT; its wParam is the program's exit code.
int RunMessageLoop();

}  // namespace standin
