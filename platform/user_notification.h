// Scheduled notifications: a time trigger the device keeps (in device.db,
// across restarts) and acts on at its time. A trigger whose application is
// "\\.\Notifications\NamedEvents\NAME" sets the named event NAME, first
// waking a suspended phone into unattended mode with its display off; a
// time already past fires at once. A fired trigger is gone.
#pragma once

#include "platform/time.h"
#include "platform/types.h"

#define CNT_TIME 2u

struct CE_NOTIFICATION_TRIGGER {
    DWORD dwSize;
    DWORD dwType;  // CNT_TIME
    DWORD dwEvent;
    WCHAR* lpszApplication;
    WCHAR* lpszArguments;
    SYSTEMTIME stStartTime;  // local time
    SYSTEMTIME stEndTime;
};

// What the user is shown; no trigger here shows anything, so it stays opaque.
struct CE_USER_NOTIFICATION;

// What CeGetUserNotification writes at the start of its buffer; the trigger
// and its texts follow it in the same buffer.
struct CE_NOTIFICATION_INFO_HEADER {
    HANDLE hNotification;
    DWORD dwStatus;
    CE_NOTIFICATION_TRIGGER* pcent;
    CE_USER_NOTIFICATION* pceun;
};

// Schedules the trigger (a new one: notification must be null); its handle,
// or null with the error set. Only CNT_TIME triggers are kept.
HANDLE CeSetUserNotificationEx(HANDLE notification, CE_NOTIFICATION_TRIGGER* trigger,
                               CE_USER_NOTIFICATION* userNotification);
// The handles of every scheduled notification; needed gets their number. A
// count too small for them fails with ERROR_INSUFFICIENT_BUFFER.
BOOL CeGetUserNotificationHandles(HANDLE* handles, DWORD count, LPDWORD needed);
// The notification's header and trigger; needed gets the bytes it takes. A
// buffer too small fails with ERROR_INSUFFICIENT_BUFFER.
BOOL CeGetUserNotification(HANDLE notification, DWORD size, LPDWORD needed, LPBYTE buffer);
BOOL CeClearUserNotification(HANDLE notification);
