// The phone device's client calls: each one request to the device, which
// keeps the applications, the open phones and the levels.
#include "platform/phone.h"

#include "platform/runtime.h"

#include <cstring>

namespace {

// Passes the phone calls to the device, one request each, once the pointers and sizes have been
// checked here; only version negotiation is answered without a request. Result merges the two ways
// to fail into one return value: a call that did not go through, and an error in the reply.
// Outputs are written after success alone, so a failed call leaves the caller's variables as they
// were. This constant is the highest version offered.
constexpr DWORD kApiVersion = 0x20000;

LONG Result(bool called, uint32_t error)
{
    if (!called) return PHONEERR_OPERATIONFAILED;
    return static_cast<LONG>(error);
}

// One request serves both levels: phoneSetVolume passes false for gain and phoneSetGain passes
// true.
LONG SetLevel(HPHONE phone, DWORD hookSwitchDevice, bool gain, DWORD level)
{
    proto::PhoneSetLevel request;
    request.phone = phone;
    request.hookDevice = hookSwitchDevice;
    request.gain = gain;
    request.level = level;
    proto::LineResult reply;
    const bool called = rt::Call(request, reply);
    return Result(called, reply.error);
}

}  // namespace

LONG phoneInitializeEx(HPHONEAPP* phoneApp, HINSTANCE, PHONECALLBACK, LPCWSTR appName, DWORD* deviceCount,
                       DWORD* apiVersion, PHONEINITIALIZEEXPARAMS* params)
{
    if (phoneApp == nullptr || deviceCount == nullptr) return PHONEERR_INVALPOINTER;
    // The options are compared as a whole, so the event option combined with another bit is
    // refused too.
    if (params == nullptr || params->dwOptions != PHONEINITIALIZEEXOPTION_USEEVENT) return PHONEERR_INVALPARAM;
    proto::PhoneInitialize request;
    if (appName != nullptr) request.appName = appName;
    proto::PhoneInitialize::Reply reply;
    const bool called = rt::Call(request, reply);
    if (!called || reply.error != 0) return Result(called, reply.error);
    *phoneApp = reply.phoneApp;
    *deviceCount = reply.deviceCount;
    // An output only: the version the caller put there is not looked at.
    if (apiVersion != nullptr) *apiVersion = kApiVersion;
    params->dwUsedSize = params->dwNeededSize = sizeof *params;
    return 0;
}

LONG phoneShutdown(HPHONEAPP phoneApp)
{
    proto::PhoneShutdown request;
    request.phoneApp = phoneApp;
    proto::LineResult reply;
    const bool called = rt::Call(request, reply);
    return Result(called, reply.error);
}

LONG phoneNegotiateAPIVersion(HPHONEAPP phoneApp, DWORD, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion,
                              PHONEEXTENSIONID* extension)
{
    if (apiVersion == nullptr) return PHONEERR_INVALPOINTER;
    if (phoneApp == 0) return PHONEERR_INVALAPPHANDLE;
    constexpr DWORD kLowest = 0x10003;
    // The caller's range must meet 0x10003 to 0x20000, and the highest common version is chosen. A
    // range of 0x10004 to 0x30000 gives 0x20000, 0x10000 to 0x10004 gives 0x10004, and one that
    // ends at 0x10002 fails.
    if (highVersion < kLowest || lowVersion > kApiVersion) return PHONEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = highVersion < kApiVersion ? highVersion : kApiVersion;
    if (extension != nullptr) *extension = PHONEEXTENSIONID{};
    return 0;
}

// The versions and the instance value are ignored; the privilege goes to the device unchecked,
// which decides on it.
LONG phoneOpen(HPHONEAPP phoneApp, DWORD device, HPHONE* phone, DWORD, DWORD, DWORD_PTR, DWORD privilege)
{
    if (phone == nullptr) return PHONEERR_INVALPOINTER;
    proto::PhoneOpen request;
    request.phoneApp = phoneApp;
    request.device = device;
    request.privilege = privilege;
    proto::PhoneOpen::Reply reply;
    const bool called = rt::Call(request, reply);
    if (!called || reply.error != 0) return Result(called, reply.error);
    *phone = reply.phone;
    return 0;
}

LONG phoneClose(HPHONE phone)
{
    proto::PhoneClose request;
    request.phone = phone;
    proto::LineResult reply;
    const bool called = rt::Call(request, reply);
    return Result(called, reply.error);
}

LONG phoneGetStatus(HPHONE phone, PHONESTATUS* status)
{
    if (status == nullptr) return PHONEERR_INVALPOINTER;
    // The size is read from the caller's structure, so it must be filled in before the call.
    if (status->dwTotalSize < sizeof *status) return PHONEERR_STRUCTURETOOSMALL;
    proto::PhoneGetStatus request;
    request.phone = phone;
    proto::PhoneGetStatus::Reply reply;
    const bool called = rt::Call(request, reply);
    if (!called || reply.error != 0) return Result(called, reply.error);
    // The lists are indexed 0 for the handset, 1 for the speaker and 2 for the headset. A reply of
    // any other length fails here, before an index could run past the end and before status is
    // changed.
    if (reply.hookModes.size() != 3 || reply.volumes.size() != 3 || reply.gains.size() != 3)
        return PHONEERR_OPERATIONFAILED;
    // Clearing the structure would wipe the caller's size, so it is saved and put back. Only the
    // fixed part is cleared; the rest of a larger buffer keeps its contents, and the used size
    // reports the fixed part alone.
    const DWORD total = status->dwTotalSize;
    std::memset(status, 0, sizeof *status);
    status->dwTotalSize = total;
    status->dwNeededSize = status->dwUsedSize = sizeof *status;
    status->dwHandsetHookSwitchMode = reply.hookModes[0];
    status->dwHandsetVolume = reply.volumes[0];
    status->dwHandsetGain = reply.gains[0];
    status->dwSpeakerHookSwitchMode = reply.hookModes[1];
    status->dwSpeakerVolume = reply.volumes[1];
    status->dwSpeakerGain = reply.gains[1];
    status->dwHeadsetHookSwitchMode = reply.hookModes[2];
    status->dwHeadsetVolume = reply.volumes[2];
    status->dwHeadsetGain = reply.gains[2];
    return 0;
}

// The hook switch device is a flag value, so the headset is 4 here, not its index 2 from the
// status lists.
LONG phoneGetGain(HPHONE phone, DWORD hookSwitchDevice, DWORD* gain)
{
    if (gain == nullptr) return PHONEERR_INVALPOINTER;
    proto::PhoneGetGain request;
    request.phone = phone;
    request.hookDevice = hookSwitchDevice;
    proto::PhoneGetGain::Reply reply;
    const bool called = rt::Call(request, reply);
    if (!called || reply.error != 0) return Result(called, reply.error);
    *gain = reply.gain;
    return 0;
}

LONG phoneSetVolume(HPHONE phone, DWORD hookSwitchDevice, DWORD volume)
{
    return SetLevel(phone, hookSwitchDevice, false, volume);
}

LONG phoneSetGain(HPHONE phone, DWORD hookSwitchDevice, DWORD gain)
{
    return SetLevel(phone, hookSwitchDevice, true, gain);
}
