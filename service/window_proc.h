// The service's hidden window "Tarnel2", the hub of the suite: its creation
// starts the service's threads and watches, and its procedure turns the
// registry watches, the phone's and the power manager's events and the
// requests of the other programs into decisions and into messages to kelvo
// and to the registered client windows.
#pragma once

#include "platform/types.h"

LRESULT ServiceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
