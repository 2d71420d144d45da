// Scheduling the sleep timer and listening for it.
#include "service/sleep_timer.h"

#include "foundation/log.h"
#include "platform/error.h"

BOOL ClearNotifications(LPCWSTR)
{
    NotBuiltYet(u"ClearNotifications");
    return FALSE;
}

HRESULT AddTimer(LPCWSTR)
{
    NotBuiltYet(u"AddTimer");
    return E_FAIL;
}

DWORD StartTimerEventListener(HANDLE*, HANDLE*)
{
    NotBuiltYet(u"StartTimerEventListener");
    return ERROR_NOT_SUPPORTED;
}

DWORD StopTimerEventListener(HANDLE*, HANDLE*)
{
    NotBuiltYet(u"StopTimerEventListener");
    return ERROR_NOT_SUPPORTED;
}

void OnAddSleepTimer() { NotBuiltYet(u"OnAddSleepTimer"); }

void OnSleepEndTimer() { NotBuiltYet(u"OnSleepEndTimer"); }
