// The power-notification thread: reads the power manager's notifications,
// keeps the display-off flag, the battery level and the AC state, and
// decides whether the lock screen must come up.
#pragma once

#include "platform/message.h"
#include "platform/types.h"

// The thread hands each battery reading to the window thread, which keeps
// the battery level and the AC state: percent / 1 on external power. A
// message of the service window alone, outside the suite's table.
constexpr UINT WM_PowerStatus = WM_APP + 0x100;

DWORD PowerNotificationThread(LPVOID parameter);
// The window thread's side of WM_PowerStatus: stores the values, logs them
// and posts them to kelvo and the client windows.
void OnPowerStatus(WPARAM percent, LPARAM acOnline);
