// The scheduled notifications' client calls, each one request to the device.
#include "platform/user_notification.h"

#include "platform/error.h"
#include "platform/runtime.h"
#include "platform/timeconv.h"

#include <cstring>
#include <string>

namespace {

// Widens through uintptr_t because a pointer may be wider than the device's 32-bit number. Number
// 0 becomes the null handle.
HANDLE HandleOf(uint32_t number) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number)); }
// Keeps the low 32 bits, which gives back exactly the number HandleOf was given.
uint32_t NumberOf(HANDLE handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Leaves ms alone when a field is out of range. No zone conversion is done, so a local time goes
// out as a count on the local clock.
bool Milliseconds(const SYSTEMTIME& time, int64_t& ms)
{
    LONGLONG value = 0;
    if (!SystemTimeToMilliseconds(time, &value)) return false;
    ms = value;
    return true;
}

// Reads 0 as no time and gives all-zero fields for it, not 1601-01-01.
SYSTEMTIME TimeOf(int64_t ms)
{
    SYSTEMTIME time{};
    if (ms != 0) SystemTimeFromMilliseconds(ms, &time);
    return time;
}

// Counts the terminating zero too: a text of 3 characters takes (3 + 1) * 2 = 8 bytes.
size_t TextBytes(const std::u16string& text) { return (text.size() + 1) * sizeof(WCHAR); }

}  // namespace

HANDLE CeSetUserNotificationEx(HANDLE notification, CE_NOTIFICATION_TRIGGER* trigger, CE_USER_NOTIFICATION*)
{
    proto::ScheduleSet request;
    // The null test on trigger has to come before its fields are read. The last term also does
    // work: it stores the converted start time in the request.
    if (notification != nullptr || trigger == nullptr || trigger->dwType != CNT_TIME ||
        trigger->lpszApplication == nullptr || !Milliseconds(trigger->stStartTime, request.trigger.start)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const SYSTEMTIME none{};
    // An all-zero end time means there is none. It must be recognised before the conversion, which
    // would reject it for its month 0.
    if (std::memcmp(&trigger->stEndTime, &none, sizeof none) != 0 &&
        !Milliseconds(trigger->stEndTime, request.trigger.end)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    request.trigger.type = trigger->dwType;
    request.trigger.event = trigger->dwEvent;
    request.trigger.application = trigger->lpszApplication;
    // A null must not reach the string assignment, which would read through it; the arguments then
    // stay as the request was created.
    if (trigger->lpszArguments != nullptr) request.trigger.arguments = trigger->lpszArguments;
    proto::ScheduleSet::Reply reply;
    if (!rt::Call(request, reply)) return nullptr;
    if (reply.error != 0) {
        SetLastError(reply.error);
        return nullptr;
    }
    return HandleOf(reply.handle);
}

BOOL CeGetUserNotificationHandles(HANDLE* handles, DWORD count, LPDWORD needed)
{
    proto::ScheduleHandles::Reply reply;
    if (!rt::Call(proto::ScheduleHandles{}, reply)) return FALSE;
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    // Set before the size check, so a caller can ask with count 0, allocate that many handles and
    // call again.
    if (needed != nullptr) *needed = static_cast<DWORD>(reply.handles.size());
    // A null array is accepted only when there is nothing to store; an empty list then succeeds
    // even with count 0.
    if (reply.handles.size() > count || (handles == nullptr && !reply.handles.empty())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (size_t i = 0; i < reply.handles.size(); ++i) handles[i] = HandleOf(reply.handles[i]);
    return TRUE;
}

BOOL CeGetUserNotification(HANDLE notification, DWORD size, LPDWORD needed, LPBYTE buffer)
{
    proto::ScheduleGet request;
    request.handle = NumberOf(notification);
    proto::ScheduleGet::Reply reply;
    if (!rt::Call(request, reply)) return FALSE;
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    const proto::ScheduledTrigger& t = reply.trigger;
    const size_t headerBytes = sizeof(CE_NOTIFICATION_INFO_HEADER) + sizeof(CE_NOTIFICATION_TRIGGER);
    // The buffer holds the header, the trigger, the application text and the arguments text, in
    // that order. For texts of 3 and 0 characters the last two add 8 + 2 = 10 bytes.
    const size_t total = headerBytes + TextBytes(t.application) + TextBytes(t.arguments);
    if (needed != nullptr) *needed = static_cast<DWORD>(total);
    if (buffer == nullptr || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The structures are built in place, so the buffer must be aligned for pointers. The pointers
    // stored below lead into this same buffer: the result is valid only while it lives, and a
    // bytewise copy would still point at the original.
    auto* header = reinterpret_cast<CE_NOTIFICATION_INFO_HEADER*>(buffer);
    auto* trigger = reinterpret_cast<CE_NOTIFICATION_TRIGGER*>(buffer + sizeof(CE_NOTIFICATION_INFO_HEADER));
    auto* application = reinterpret_cast<WCHAR*>(buffer + headerBytes);
    // Counted in characters, not bytes: it skips the application text and its terminator.
    auto* arguments = application + t.application.size() + 1;
    std::memcpy(application, t.application.c_str(), TextBytes(t.application));
    std::memcpy(arguments, t.arguments.c_str(), TextBytes(t.arguments));
    *trigger = CE_NOTIFICATION_TRIGGER{
        sizeof(CE_NOTIFICATION_TRIGGER), t.type, t.event, application, arguments, TimeOf(t.start), TimeOf(t.end)};
    *header = CE_NOTIFICATION_INFO_HEADER{notification, 0, trigger, nullptr};
    return TRUE;
}

BOOL CeClearUserNotification(HANDLE notification)
{
    proto::ScheduleClear request;
    request.handle = NumberOf(notification);
    proto::ScheduleClear::Reply reply;
    if (!rt::Call(request, reply)) return FALSE;
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    return TRUE;
}
