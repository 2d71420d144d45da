// Scheduling the sleep timer and listening for it.
#include "service/sleep_timer.h"

BOOL ClearNotifications(LPCWSTR) { return TRUE; }

HRESULT AddTimer(LPCWSTR) { return E_FAIL; }

DWORD StartTimerEventListener(HANDLE*, HANDLE*) { return 0; }

DWORD StopTimerEventListener(HANDLE*, HANDLE*) { return 0; }

void OnAddSleepTimer() {}

void OnSleepEndTimer() {}
