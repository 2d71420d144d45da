// KelvoC's window procedure: every message the browser handles, each handed
// to the module that does the work. Nothing draws here: the frame timer
// redraws the whole frame on every tick.
#pragma once

#include "platform/types.h"

LRESULT BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
