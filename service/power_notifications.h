// The power-notification thread: reads the power manager's notifications,
// keeps the display-off flag, the battery level and the AC state, and
// decides whether the lock screen must come up.
#pragma once

#include "platform/types.h"

DWORD PowerNotificationThread(LPVOID parameter);
