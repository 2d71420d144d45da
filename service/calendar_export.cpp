// The store logon and the appointment and task exports.
#include "service/calendar_export.h"

#include "foundation/log.h"
#include "platform/error.h"
#include "platform/pim.h"
#include "service/service_state.h"

HRESULT PimLogon(HWND owner)
{
    if (service.pimApp != nullptr) return S_OK;
    IPOutlookApp* application = nullptr;
    HRESULT result = CreatePOutlookApp(&application);
    if (FAILED(result)) return result;
    result = application->Logon(owner);
    if (FAILED(result)) {
        application->Release();
        return result;
    }
    service.pimApp = application;
    return S_OK;
}

void PimLogoff()
{
    if (service.pimApp == nullptr) return;
    service.pimApp->Logoff();
    service.pimApp->Release();
    service.pimApp = nullptr;
}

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
