// The calendar and task export: the contact and calendar store logon, the
// calendar change subscription, and the appointments and tasks written
// into the suite key for kelvo.
#pragma once

#include "platform/types.h"

// Not built yet: SubscribeCalendarNotifications, ExportTasks, AppointmentRefreshThread. Each logs once that it is
// not built, does nothing, and returns its failure value where it returns one.

// The store logon, kept in service.pimApp; a logon already made returns at
// once. Below 0 on failure.
HRESULT PimLogon(HWND owner);
void PimLogoff();
HRESULT SubscribeCalendarNotifications(DWORD value);
void ExportTasks(int limit);
DWORD AppointmentRefreshThread(LPVOID parameter);
