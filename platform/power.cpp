// The power manager's calls: requests to the device's power manager.
#include "platform/power.h"
#include "platform/error.h"
#include "platform/runtime.h"

#include <cstring>

namespace {

// A request that answers with an error code; a lost device counts as one.
template <typename Request> DWORD Ask(const Request& request)
{
    proto::PowerResult reply;
    if (!rt::Call(request, reply)) return ERROR_INVALID_HANDLE;
    // 0 means success. The code is returned and not stored as the last error, so a caller that
    // promises a last error must set it, as PowerPolicyNotify does.
    return reply.error;
}

}  // namespace

HANDLE RequestPowerNotifications(HANDLE msgQueue, DWORD flags)
{
    proto::PowerRequestNotifications request;
    request.queue = rt::FromHandle(msgQueue);
    request.flags = flags;
    proto::PowerRequestNotifications::Reply reply;
    // Ask does not fit here because the reply carries a handle besides the error. Both failures
    // give null and set the last error.
    if (!rt::Call(request, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (reply.error != 0) {
        SetLastError(reply.error);
        return nullptr;
    }
    return rt::ToHandle(reply.handle);
}

DWORD StopPowerNotifications(HANDLE notifications)
{
    proto::PowerStopNotifications request;
    request.handle = rt::FromHandle(notifications);
    return Ask(request);
}

DWORD SetSystemPowerState(LPCWSTR state, DWORD flags, DWORD)
{
    proto::PowerSetState request;
    // A null name leaves the request's name at its default, so that flags choose the state; a
    // string cannot be assigned from a null pointer.
    if (state != nullptr) request.name = state;
    request.flags = flags;
    return Ask(request);
}

BOOL PowerPolicyNotify(DWORD message, DWORD data)
{
    proto::PowerPolicyNotify request;
    request.message = message;
    request.data = data;
    DWORD error = Ask(request);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void SystemIdleTimerReset() { Ask(proto::PowerIdleReset{}); }

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL)
{
    if (status == nullptr || length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    proto::PowerGetStatus::Reply reply;
    if (!rt::Call(proto::PowerGetStatus{}, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The status is built whole in a local, then cut to the caller's length. The structure has 12
    // bytes: a length of 4 fills just the four byte fields and returns 4, a length of 100 fills
    // and returns 12.
    SYSTEM_POWER_STATUS_EX2 full{};
    full.ACLineStatus = reply.acLineStatus;
    full.BatteryFlag = reply.batteryFlag;
    full.BatteryLifePercent = reply.batteryLifePercent;
    // The reply's life times are not used: both are reported as unknown.
    full.BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    full.BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    DWORD filled = length < sizeof full ? length : static_cast<DWORD>(sizeof full);
    std::memcpy(status, &full, filled);
    return filled;
}
