// The sleep timer: the stored "SleepTimer" time scheduled as a system
// notification that sets the named event "Tarnel2Notify", the thread that
// waits for it, and what the service does when it fires.
#pragma once

#include "platform/types.h"

// Not built yet: ClearNotifications, AddTimer, StartTimerEventListener, StopTimerEventListener, OnAddSleepTimer,
// OnSleepEndTimer. Each logs once that it is not built, does nothing, and returns its failure value where it
// returns one.

// 1 when every matching notification was cleared or none exists.
BOOL ClearNotifications(LPCWSTR name);
// 0 when scheduled, E_FAIL otherwise.
HRESULT AddTimer(LPCWSTR name);
DWORD StartTimerEventListener(HANDLE events[2], HANDLE* thread);
DWORD StopTimerEventListener(HANDLE events[2], HANDLE* thread);
void OnAddSleepTimer();
void OnSleepEndTimer();
