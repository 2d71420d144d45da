// The procedure of the "Kelvo" window: every system message, every message
// of the service and every timer of the lock screen arrives here and is
// turned into a call of the code that owns the behaviour. Nothing is drawn
// on WM_PAINT; handlers draw straight into the display or leave it to the
// animation timer.
#pragma once

#include "platform/types.h"

LRESULT KelvoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
