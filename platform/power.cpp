// The power manager's calls: requests to the device's power manager.
#include "platform/power.h"
#include "platform/error.h"
#include "platform/runtime.h"

#include <cstring>

namespace {

DWORD ErrorOf(bool sent, uint32_t error) { return sent ? error : ERROR_INVALID_HANDLE; }

}  // namespace

HANDLE RequestPowerNotifications(HANDLE msgQueue, DWORD flags)
{
    proto::PowerRequestNotifications request;
    request.queue = rt::FromHandle(msgQueue);
    request.flags = flags;
    proto::PowerRequestNotifications::Reply reply;
    bool sent = rt::Call(proto::kPowerRequestNotifications, request, reply);
    if (!sent || reply.error != 0) {
        SetLastError(ErrorOf(sent, reply.error));
        return nullptr;
    }
    return rt::ToHandle(reply.handle);
}

DWORD StopPowerNotifications(HANDLE notifications)
{
    proto::PowerStopNotifications request;
    request.handle = rt::FromHandle(notifications);
    proto::PowerResult reply;
    return ErrorOf(rt::Call(proto::kPowerStopNotifications, request, reply), reply.error);
}

DWORD SetSystemPowerState(LPCWSTR state, DWORD flags, DWORD)
{
    proto::PowerSetState request;
    if (state != nullptr) request.name = state;
    request.flags = flags;
    proto::PowerResult reply;
    return ErrorOf(rt::Call(proto::kPowerSetState, request, reply), reply.error);
}

BOOL PowerPolicyNotify(DWORD message, DWORD data)
{
    proto::PowerPolicyNotify request;
    request.message = message;
    request.data = data;
    proto::PowerResult reply;
    DWORD error = ErrorOf(rt::Call(proto::kPowerPolicyNotify, request, reply), reply.error);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void SystemIdleTimerReset()
{
    proto::PowerResult reply;
    rt::Call(proto::kPowerIdleReset, proto::PowerIdleReset{}, reply);
}

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL)
{
    if (status == nullptr || length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    proto::PowerGetStatus::Reply reply;
    if (!rt::Call(proto::kPowerGetStatus, proto::PowerGetStatus{}, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    SYSTEM_POWER_STATUS_EX2 full{};
    full.ACLineStatus = reply.acLineStatus;
    full.BatteryFlag = reply.batteryFlag;
    full.BatteryLifePercent = reply.batteryLifePercent;
    full.BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    full.BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    DWORD filled = length < sizeof full ? length : static_cast<DWORD>(sizeof full);
    std::memcpy(status, &full, filled);
    return filled;
}
