// The store logon and the appointment and task exports.
#include "service/calendar_export.h"

HRESULT PimLogon(HWND) { return E_NOTIMPL; }

void PimLogoff() {}

HRESULT SubscribeCalendarNotifications(DWORD) { return E_NOTIMPL; }

void ExportTasks(int) {}

DWORD AppointmentRefreshThread(LPVOID) { return 0; }
