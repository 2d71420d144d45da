// The store logon and the appointment and task exports.
#include "service/calendar_export.h"

#include "foundation/log.h"
#include "platform/error.h"

HRESULT PimLogon(HWND)
{
    NotBuiltYet(u"PimLogon");
    return E_NOTIMPL;
}

void PimLogoff() { NotBuiltYet(u"PimLogoff"); }

HRESULT SubscribeCalendarNotifications(DWORD)
{
    NotBuiltYet(u"SubscribeCalendarNotifications");
    return E_NOTIMPL;
}

void ExportTasks(int) { NotBuiltYet(u"ExportTasks"); }

DWORD AppointmentRefreshThread(LPVOID)
{
    NotBuiltYet(u"AppointmentRefreshThread");
    return ERROR_NOT_SUPPORTED;
}
