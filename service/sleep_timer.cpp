// Scheduling the sleep timer and listening for it. The listener stops at a
// set (not pulsed) "TarnelNotifyStop", so that a stop asked while it is
// busy is not lost; the stop event is reset before a listener starts.
#include "service/sleep_timer.h"

#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "platform/user_notification.h"
#include "platform/window.h"
#include "service/device_services.h"
#include "service/lock_control.h"
#include "service/music_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/timers.h"

#include <iterator>
#include <memory>
#include <new>

namespace {

// Must equal the name under which ServiceMain creates the first sleep timer event, or the
// notification would set an event that no listener waits for.
constexpr const WCHAR* kNotifyEventName = u"Tarnel2Notify";
// An application name with this prefix makes the system set the named event when the time comes,
// instead of starting a program.
constexpr const WCHAR* kNamedEventsPrefix = u"\\\\.\\Notifications\\NamedEvents\\";
constexpr const WCHAR* kSleepTimerValue = u"SleepTimer";
// A time less than this far ahead (100 ns units: 5 s) is not scheduled.
constexpr ULONGLONG kLeastAhead = 50000000;
constexpr DWORD kListenerStopMs = 2000;
constexpr UINT kSleepEndMs = 2000;
constexpr DWORD kAwakeWaitMs = 800;
constexpr DWORD kVibrateMs = 150;
// Index of the stop event in the events array; index 0 is the notification event.
constexpr UINT kEventStop = 1;

// Reads and clears one notification when its application names the name;
// false (logged) on a failure.
bool ClearIfNamed(HANDLE notification, LPCWSTR name)
{
    DWORD size = 0;
    // Called without a buffer only to learn the size, so its result is not checked. If the size
    // stays 0, the buffer stays null and the function ends with false, as it does when memory runs
    // out.
    CeGetUserNotification(notification, 0, &size, nullptr);
    std::unique_ptr<BYTE[]> buffer(size != 0 ? new (std::nothrow) BYTE[size] : nullptr);
    if (buffer == nullptr) {
        DebugLog(u"lpBuffer is NULL!");
        return false;
    }
    if (!CeGetUserNotification(notification, size, &size, buffer.get())) {
        DebugLog(u"CeGetUserNotification failed!");
        return false;
    }
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer.get());
    LPCWSTR application = header->pcent != nullptr ? header->pcent->lpszApplication : nullptr;
    // The name may stand anywhere in the application text, which is how it is found behind the
    // named-events prefix. A notification of another program, or one without an application,
    // counts as success so that ClearNotifications goes on.
    if (application == nullptr || wcsstr(application, name) == nullptr) return true;
    if (!CeClearUserNotification(notification)) {
        DebugLog(u"CeClearUserNotification <%s> failed <%d>!", application, GetLastError());
        return false;
    }
    return true;
}

DWORD TimerEventListener(LPVOID parameter)
{
    HANDLE* events = static_cast<HANDLE*>(parameter);
    for (;;) {
        // ServiceMain creates both events as manual-reset. Without this reset, one notification
        // would make the wait return again and again.
        ResetEvent(events[0]);
        // If both events are set, the lower index is reported first: the notification is handled,
        // and the stop event, which this thread does not reset, ends the loop at the next wait.
        DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0 + kEventStop) {
            DebugLog(u"Timer Notification: quit");
            return 0;
        }
        if (result != WAIT_OBJECT_0) {
            DebugLog(u"Error: TimerEventListener");
            continue;
        }
        // The work must finish even while the phone sleeps.
        if (service.displayOff) StartUnattendedMode();
        if (settings.debugOn) {
            DebugLog(u"Timer Notification");
            Vibrate(kVibrateMs);
        }
        PauseAndCloseMusicPlayer();
        // The rest is left to OnSleepEndTimer because it stops this listener; done on this thread,
        // it would wait for itself until the timeout.
        SetTimer(service.serviceWindow, SLEEP_END_TIMER, kSleepEndMs, nullptr);
    }
}

// The local time now as a FILETIME.
FILETIME LocalNow()
{
    // "SleepTimer" holds local time, so now must be local as well. SystemTimeToFileTime converts
    // no time zone; with UTC the comparison in AddTimer would be off by the zone's offset.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    return time;
}

// Schedules the target; false when it cannot be.
bool Schedule(const FILETIME& target, LPWSTR application)
{
    SYSTEMTIME start{};
    // Also the check of the stored bytes: a value that is not a valid time fails here, and
    // AddTimer deletes it.
    if (!FileTimeToSystemTime(&target, &start)) return false;
    DebugLog(u"AddTimer %d.%d.%d", start.wHour, start.wMinute, start.wSecond);
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = application;
    trigger.lpszArguments = nullptr;
    trigger.stStartTime = start;
    // The null handle asks for a new notification rather than a change to an existing one.
    HANDLE notification = CeSetUserNotificationEx(nullptr, &trigger, nullptr);
    if (notification == nullptr) return false;
    // Closing the handle does not cancel the notification. ClearNotifications finds it again later
    // by its application text.
    CloseHandle(notification);
    return true;
}

}  // namespace

BOOL ClearNotifications(LPCWSTR name)
{
    DWORD count = 0;
    // With no room given, ERROR_INSUFFICIENT_BUFFER is the expected answer and count holds the
    // number needed; other errors end the call.
    if (!CeGetUserNotificationHandles(nullptr, 0, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        DebugLog(u"CeGetUserNotificationHandles failed <%d>!", GetLastError());
        return FALSE;
    }
    if (count == 0) return TRUE;
    std::unique_ptr<HANDLE[]> handles(new (std::nothrow) HANDLE[count]);
    if (handles == nullptr) {
        DebugLog(u"pHandles is NULL");
        return FALSE;
    }
    // count is written again, so the loop covers the handles actually returned.
    if (!CeGetUserNotificationHandles(handles.get(), count, &count)) {
        DebugLog(u"CeGetUserNotificationHandles failed!");
        return FALSE;
    }
    // Stops at the first failure; the notifications after it are not looked at.
    for (DWORD i = 0; i < count; ++i)
        if (!ClearIfNamed(handles[i], name)) return FALSE;
    return TRUE;
}

// On success the stored time stays in the registry, so ServiceMain, which clears the old
// notification at start, can schedule it again from there.
HRESULT AddTimer(LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return E_FAIL;
    FILETIME target{};
    DWORD type = 0, size = sizeof target;
    // A value of another size is unreadable: it stays, and nothing is scheduled.
    if (RegQueryValueEx(key, kSleepTimerValue, nullptr, &type, reinterpret_cast<BYTE*>(&target), &size) !=
            ERROR_SUCCESS ||
        size != sizeof target) {
        RegCloseKey(key);
        return E_FAIL;
    }
    WCHAR application[MAX_PATH];
    // For "Tarnel2Notify" this gives \\.\Notifications\NamedEvents\Tarnel2Notify.
    StringCchPrintf(application, std::size(application), u"%s%s", kNamedEventsPrefix, name);
    const FILETIME now = LocalNow();
    const ULONGLONG targetUnits = FileTimeToHundredNanoseconds(target), nowUnits = FileTimeToHundredNanoseconds(now);
    HRESULT result = E_FAIL;
    // The first test must come before the subtraction: the values are unsigned, and a past time
    // would wrap to a huge distance. 4 s ahead is 40000000 units and is dropped, as is exactly 5
    // s; 6 s is 60000000 and is scheduled.
    if (targetUnits > nowUnits && targetUnits - nowUnits > kLeastAhead && Schedule(target, application)) result = S_OK;
    // A past time, one too near, and one that is no time at all are dropped.
    if (FAILED(result)) RegDeleteValue(key, kSleepTimerValue);
    DebugLog(u"AddTimer %s(%d)", application, result);
    RegCloseKey(key);
    return result;
}

// The thread keeps the pointer to events, so the array must outlive it. The result is 0 even when
// no thread could be created; callers look at *thread instead.
DWORD StartTimerEventListener(HANDLE events[2], HANDLE* thread)
{
    DebugLog(u"StartTimerEventListener");
    // The event stays set after a stop, and a new listener would quit at its first wait.
    if (events[kEventStop] != nullptr) ResetEvent(events[kEventStop]);
    *thread = CreateThread(nullptr, 0, TimerEventListener, events, 0, nullptr);
    return 0;
}

DWORD StopTimerEventListener(HANDLE events[2], HANDLE* thread)
{
    DebugLog(u"StopTimerEventListener");
    if (*thread == nullptr) return 0;
    SetEvent(events[kEventStop]);
    // It stops at its next wait; threads are never killed.
    if (WaitForSingleObject(*thread, kListenerStopMs) != WAIT_OBJECT_0) DebugLog(u"Thread still running");
    // The handle is closed and cleared after a timeout too, so null means that no listener is
    // held, not that the thread has ended.
    CloseHandle(*thread);
    *thread = nullptr;
    return 0;
}

void OnAddSleepTimer()
{
    DebugLog(u"WM_ADD_SLEEPTIMER");
    // The old notification goes first, or it would still fire at its former time.
    if (!ClearNotifications(kNotifyEventName)) return;
    if (service.listenerThread != nullptr) StopTimerEventListener(service.sleepTimerEvents, &service.listenerThread);
    StartTimerEventListener(service.sleepTimerEvents, &service.listenerThread);
    // Without a listener nothing would react to the event, so nothing is scheduled.
    if (service.listenerThread == nullptr) return;
    // The time is read from the registry, so it must be stored there before the message is sent.
    AddTimer(kNotifyEventName);
}

void OnSleepEndTimer()
{
    // A window timer repeats until it is killed; this work is to run once for each notification.
    KillTimer(service.serviceWindow, SLEEP_END_TIMER);
    if (settings.autoStart && !KelvoInFront() && !ExceptionIsRunning()) {
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
        // Gives kelvo time to start before the message below. The service's message loop stands
        // still meanwhile.
        Sleep(kAwakeWaitMs);
    }
    // The listener serves one notification; OnAddSleepTimer starts the next.
    if (service.listenerThread != nullptr) StopTimerEventListener(service.sleepTimerEvents, &service.listenerThread);
    // With the display off, this ends the unattended mode that the listener started for the work.
    // Otherwise kelvo gets WM_PowerOff.
    if (service.displayOff) {
        StopUnattendedMode();
    } else {
        PostToKelvo(suite::WM_PowerOff, 0);
    }
}
