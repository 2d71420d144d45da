// The notification LED driver's calls: requests to the device's LEDs.
#include "platform/led.h"
#include "platform/error.h"
#include "platform/runtime.h"

// Turns each LED call into one request sent through rt::Call and copies fields between the
// caller's struct and the message. Arguments are checked before the untyped pointer is cast, and
// failures come back as FALSE with a code set by SetLastError. A query writes to the caller's
// struct only once the reply has been accepted.
BOOL NLedGetDeviceInfo(UINT infoId, void* output)
{
    if (output == nullptr || (infoId != NLED_COUNT_INFO_ID && infoId != NLED_SETTINGS_INFO_ID)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::LedGetInfo request;
    // LedNum is an input inside the output struct: the caller must set it before the call, and it
    // is left unchanged.
    if (infoId == NLED_SETTINGS_INFO_ID) request.led = static_cast<NLED_SETTINGS_INFO*>(output)->LedNum;
    proto::LedGetInfo::Reply reply;
    if (!rt::Call(request, reply)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (infoId == NLED_COUNT_INFO_ID) {
        static_cast<NLED_COUNT_INFO*>(output)->cLeds = reply.count;
        return TRUE;
    }
    if (reply.error != 0) {
        SetLastError(reply.error);
        return FALSE;
    }
    auto* settings = static_cast<NLED_SETTINGS_INFO*>(output);
    settings->OffOnBlink = reply.settings.offOnBlink;
    settings->TotalCycleTime = reply.settings.totalCycleTime;
    settings->OnTime = reply.settings.onTime;
    settings->OffTime = reply.settings.offTime;
    settings->MetaCycleOn = reply.settings.metaCycleOn;
    settings->MetaCycleOff = reply.settings.metaCycleOff;
    return TRUE;
}

BOOL NLedSetDevice(UINT deviceId, void* input)
{
    if (input == nullptr || deviceId != NLED_SETTINGS_INFO_ID) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* settings = static_cast<const NLED_SETTINGS_INFO*>(input);
    proto::LedSet request;
    request.settings.led = settings->LedNum;
    request.settings.offOnBlink = settings->OffOnBlink;
    request.settings.totalCycleTime = settings->TotalCycleTime;
    request.settings.onTime = settings->OnTime;
    request.settings.offTime = settings->OffTime;
    request.settings.metaCycleOn = settings->MetaCycleOn;
    request.settings.metaCycleOff = settings->MetaCycleOff;
    proto::PowerResult reply;
    // Two failures share this branch: a nonzero code in the reply is passed on as it is, and a
    // failed call without one becomes ERROR_INVALID_HANDLE.
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
