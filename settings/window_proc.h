// The settings window's procedure: every window message, relay of the
// service, registry watch and timer of the program reaches its handler
// here, on the window thread.
#pragma once

#include "platform/types.h"

// 0 for every message it handles, 1 for WM_ERASEBKGND, the default
// procedure's result for the rest.
LRESULT SettingsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
