// The sleep timer: the stored "SleepTimer" time scheduled as a system
// notification that sets the named event "Tarnel2Notify", the thread that
// waits for it, and what the service does when it fires.
#pragma once

#include "platform/types.h"

// 1 when every notification whose application names the name was cleared,
// or none exists.
BOOL ClearNotifications(LPCWSTR name);
// Schedules "SleepTimer" (8 bytes, local time) when it lies more than five
// seconds ahead: 0. Otherwise E_FAIL; a time too near, past or not a time
// is deleted, a value of another size is left as it is.
HRESULT AddTimer(LPCWSTR name);
// events: "Tarnel2Notify" and "TarnelNotifyStop". Both always 0.
DWORD StartTimerEventListener(HANDLE events[2], HANDLE* thread);
DWORD StopTimerEventListener(HANDLE events[2], HANDLE* thread);
// WM_ADD_SLEEPTIMER.
void OnAddSleepTimer();
// SLEEP_END_TIMER, 2000 ms after the notification fired.
void OnSleepEndTimer();
