// The calendar and task export: the contact and calendar store logon, the
// calendar change subscription, and the appointments and tasks written
// into the suite key for kelvo.
#pragma once

#include "platform/types.h"

// The store logon, kept in service.pimApp; a logon already made returns at
// once. Below 0 on failure.
HRESULT PimLogon(HWND owner);
void PimLogoff();
// Sets the calendar folder's notifications (3: every change) so that the
// store posts its changes to the logon window.
HRESULT SubscribeCalendarNotifications(DWORD value);
// Rebuilds the suite's Appointments sub-key: the appointments that start
// before today + days, not yet ended, all-day ones only with includeAllDay,
// at most limit; stops early at service.exportStopRequested.
void ExportAppointments(int limit, int days, int includeAllDay);
// Rebuilds the Tasks sub-key with the first limit open tasks by due date.
void ExportTasks(int limit);
// The appointment thread: one export for each set of the refresh event,
// until the stop event.
DWORD AppointmentRefreshThread(LPVOID parameter);
