// The telephony line's client calls. Each line application has a hidden
// window on its initialising thread; the device posts kLineEventMessage to
// it when events wait, and its procedure fetches them one by one and hands
// them to the callback.
#include "platform/telephony.h"

#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

constexpr WCHAR kEventWindowClass[] = u"LineEventWindow";
using proto::kLineEventMessage;

// One per successful lineInitializeEx, reached through its window's GWL_USERDATA and freed by
// lineShutdown. instances maps each opened line to the value its opener gave lineOpen, which the
// callback gets back with that line's events.
struct LineApplication {
    HLINEAPP lineApp = 0;
    LINECALLBACK callback = nullptr;
    std::map<HLINE, DWORD_PTR> instances;
};

// Guards the map in EventWindows(), which does not lock by itself: callers hold this lock while
// they use the reference it returns.
std::mutex windowsLock;
std::map<HLINEAPP, HWND>& EventWindows()
{
    static std::map<HLINEAPP, HWND> windows;
    return windows;
}

// Also serves as the validity check for application handles: null means that the handle was never
// given out or has been shut down.
HWND EventWindowOf(HLINEAPP lineApp)
{
    std::lock_guard<std::mutex> guard(windowsLock);
    auto it = EventWindows().find(lineApp);
    return it != EventWindows().end() ? it->second : nullptr;
}

LineApplication* ApplicationOf(HWND window)
{
    return reinterpret_cast<LineApplication*>(GetWindowLong(window, GWL_USERDATA));
}

// Runs on the thread that created the window. One message may stand for several waiting events, so
// it keeps fetching until the device has none left or the call fails; a further message that then
// finds nothing is harmless.
LRESULT EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kLineEventMessage) return DefWindowProc(window, message, wParam, lParam);
    // Fetched after each callback: the callback may shut the application down.
    for (;;) {
        LineApplication* app = ApplicationOf(window);
        // lineShutdown frees the application and clears this pointer, so null ends the loop before
        // anything freed is used.
        if (app == nullptr) return 0;
        proto::LineNextEvent request;
        request.lineApp = app->lineApp;
        proto::LineNextEvent::Reply event;
        if (!rt::Call(request, event) || !event.some) return 0;
        // Events whose device has no entry in instances, such as one that does not belong to an
        // opened line, are delivered with instance 0.
        DWORD_PTR instance = 0;
        auto it = app->instances.find(event.device);
        if (it != app->instances.end()) instance = it->second;
        app->callback(event.device, event.message, instance, event.param1, event.param2, event.param3);
    }
}

// Device errors travel as unsigned numbers with the same bits as the LINEERR codes: 0x80000048
// becomes the negative LINEERR_OPERATIONFAILED, and 0 stays 0 for success.
LONG Error(uint32_t error) { return static_cast<LONG>(error); }

// A text copied into a variable record at offset, if it fits; the size the
// whole record needs grows either way.
void PlaceText(void* record, DWORD total, DWORD& needed, const std::u16string& text, DWORD& size, DWORD& offset)
{
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    // needed is both the running size of the record and the place of the next text, so texts are
    // packed one after another behind the fixed part.
    const DWORD at = needed;
    needed += bytes;
    // A text that does not fit leaves size and offset as the caller zeroed them. needed has
    // already grown past total, so every later text is left out as well, while the caller still
    // learns the full size.
    if (needed > total) return;
    std::memcpy(static_cast<BYTE*>(record) + at, text.c_str(), bytes);
    size = bytes;
    offset = at;
}

}  // namespace

// Builds up in order: the window, which the device needs as its target, then the device's
// application, then the local record. A failure at any step undoes the steps before it, and the
// output arguments are written only on success.
LONG lineInitializeEx(HLINEAPP* lineApp, HINSTANCE instance, LINECALLBACK callback, LPCWSTR appName, DWORD* deviceCount,
                      DWORD* apiVersion, LINEINITIALIZEEXPARAMS* params)
{
    if (lineApp == nullptr || deviceCount == nullptr || callback == nullptr) return LINEERR_INVALPOINTER;
    // Only hidden-window events are supported; null params is taken as that choice.
    if (params != nullptr && params->dwOptions != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW) return LINEERR_INVALPARAM;
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = EventWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kEventWindowClass;
    // The result is not checked: a second application in the same program finds the class already
    // registered, and CreateWindowEx shows whether it is usable.
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, kEventWindowClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return LINEERR_NOMEM;
    proto::LineInitialize request;
    // The handle is sent as 32 bits, so window handles must fit in that range for the device to
    // post to the right window.
    request.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    if (appName != nullptr) request.appName = appName;
    proto::LineInitialize::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        DestroyWindow(window);
        return reply.error != 0 ? Error(reply.error) : LINEERR_OPERATIONFAILED;
    }
    // The nothrow form lets a failed allocation be answered with LINEERR_NOMEM, after the device's
    // application and the window have been taken down again.
    auto* app = new (std::nothrow) LineApplication;
    if (app == nullptr) {
        proto::LineShutdown shutdown;
        shutdown.lineApp = reply.lineApp;
        proto::LineResult ignored;
        rt::Call(shutdown, ignored);
        DestroyWindow(window);
        return LINEERR_NOMEM;
    }
    app->lineApp = reply.lineApp;
    app->callback = callback;
    // The device may have posted an event already, but a posted message waits for this thread's
    // message loop, so the procedure finds the application in place by then.
    SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(app));
    {
        std::lock_guard<std::mutex> guard(windowsLock);
        EventWindows()[reply.lineApp] = window;
    }
    *lineApp = reply.lineApp;
    *deviceCount = reply.deviceCount;
    if (apiVersion != nullptr) *apiVersion = 0x20000;
    if (params != nullptr) params->dwUsedSize = params->dwNeededSize = sizeof *params;
    return 0;
}

// The handle is removed from the map first, so that later calls with it get LINEERR_INVALAPPHANDLE
// while the rest is taken down. The device's answer is not looked at: the local side is released
// in any case.
LONG lineShutdown(HLINEAPP lineApp)
{
    HWND window = EventWindowOf(lineApp);
    if (window == nullptr) return LINEERR_INVALAPPHANDLE;
    {
        std::lock_guard<std::mutex> guard(windowsLock);
        EventWindows().erase(lineApp);
    }
    proto::LineShutdown request;
    request.lineApp = lineApp;
    proto::LineResult reply;
    rt::Call(request, reply);
    delete ApplicationOf(window);
    // Cleared because the callback may itself have called lineShutdown; EventWindowProc then
    // resumes its loop and must find null, not the freed application.
    SetWindowLong(window, GWL_USERDATA, 0);
    DestroyWindow(window);
    return 0;
}

// Decided here without asking the device; the device number is not looked at. The two ranges must
// overlap, and the highest common version wins: 0x10003 to 0x30000 gives 0x20000, 0x10003 to
// 0x10004 gives 0x10004, and a lowest version of 0x20001 is refused.
LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion,
                             LINEEXTENSIONID* extension)
{
    if (apiVersion == nullptr) return LINEERR_INVALPOINTER;
    if (EventWindowOf(lineApp) == nullptr) return LINEERR_INVALAPPHANDLE;
    constexpr DWORD kLowest = 0x10003, kHighest = 0x20000;
    if (highVersion < kLowest || lowVersion > kHighest) return LINEERR_INCOMPATIBLEAPIVERSION;
    *apiVersion = highVersion < kHighest ? highVersion : kHighest;
    if (extension != nullptr) *extension = LINEEXTENSIONID{};
    return 0;
}

LONG lineGetDevCaps(HLINEAPP lineApp, DWORD device, DWORD, DWORD, LINEDEVCAPS* caps)
{
    if (caps == nullptr || caps->dwTotalSize < sizeof *caps) return LINEERR_STRUCTURETOOSMALL;
    proto::LineDeviceCaps request;
    request.lineApp = lineApp;
    request.device = device;
    proto::LineDeviceCaps::Reply reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    if (reply.error != 0) return Error(reply.error);
    // Saved across the memset, since dwTotalSize is the caller's input; the zeroed fields are what
    // marks a text as absent.
    const DWORD total = caps->dwTotalSize;
    std::memset(caps, 0, sizeof *caps);
    caps->dwTotalSize = total;
    caps->dwNeededSize = sizeof *caps;
    caps->dwPermanentLineID = reply.permanentId;
    caps->dwNumAddresses = reply.addresses;
    caps->dwMediaModes = reply.mediaModes;
    PlaceText(caps, total, caps->dwNeededSize, reply.lineName, caps->dwLineNameSize, caps->dwLineNameOffset);
    // The fixed part is 32 bytes, and a name of four characters takes 10 more. A record of 42
    // bytes is filled whole; one of 40 reports 32 used and 42 needed, so the caller can try again
    // with enough room.
    caps->dwUsedSize = caps->dwNeededSize <= total ? caps->dwNeededSize : static_cast<DWORD>(sizeof *caps);
    return 0;
}

LONG lineOpen(HLINEAPP lineApp, DWORD device, HLINE* line, DWORD, DWORD, DWORD_PTR instance, DWORD privileges,
              DWORD mediaModes, const LINECALLPARAMS*)
{
    if (line == nullptr) return LINEERR_INVALPOINTER;
    HWND window = EventWindowOf(lineApp);
    if (window == nullptr) return LINEERR_INVALAPPHANDLE;
    proto::LineOpen request;
    request.lineApp = lineApp;
    request.device = device;
    request.privileges = privileges;
    request.mediaModes = mediaModes;
    proto::LineOpen::Reply reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    if (reply.error != 0) return Error(reply.error);
    // Kept so that EventWindowProc can hand the value back with this line's events.
    if (LineApplication* app = ApplicationOf(window)) app->instances[reply.line] = instance;
    *line = reply.line;
    return 0;
}

LONG lineClose(HLINE line)
{
    proto::LineClose request;
    request.line = line;
    proto::LineResult reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    return Error(reply.error);
}

LONG lineGetCallInfo(HCALL call, LINECALLINFO* info)
{
    if (info == nullptr || info->dwTotalSize < sizeof *info) return LINEERR_STRUCTURETOOSMALL;
    proto::LineCallInfo request;
    request.call = call;
    proto::LineCallInfo::Reply reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    if (reply.error != 0) return Error(reply.error);
    const DWORD total = info->dwTotalSize;
    std::memset(info, 0, sizeof *info);
    info->dwTotalSize = total;
    info->dwNeededSize = sizeof *info;
    info->dwMediaMode = reply.mediaMode;
    info->dwOrigin = reply.origin;
    info->dwCallStates = reply.callState;
    info->dwCallerIDFlags = reply.callerIdFlags;
    // The flags say which texts the device knows; for a number or name that is not flagged, size
    // and offset stay 0. The number is placed before the name, so it has first claim on a short
    // record.
    if (reply.callerIdFlags & LINECALLPARTYID_ADDRESS)
        PlaceText(info, total, info->dwNeededSize, reply.callerId, info->dwCallerIDSize, info->dwCallerIDOffset);
    if (reply.callerIdFlags & LINECALLPARTYID_NAME)
        PlaceText(info, total, info->dwNeededSize, reply.callerName, info->dwCallerIDNameSize,
                  info->dwCallerIDNameOffset);
    info->dwUsedSize = info->dwNeededSize <= total ? info->dwNeededSize : static_cast<DWORD>(sizeof *info);
    return 0;
}

// Answered without the device; the application handle is only checked for being open, and the
// device, version, card and flags arguments are ignored.
LONG lineTranslateAddress(HLINEAPP lineApp, DWORD, DWORD, LPCWSTR address, DWORD, DWORD, LINETRANSLATEOUTPUT* output)
{
    if (address == nullptr) return LINEERR_INVALPOINTER;
    if (output == nullptr || output->dwTotalSize < sizeof *output) return LINEERR_STRUCTURETOOSMALL;
    if (EventWindowOf(lineApp) == nullptr) return LINEERR_INVALAPPHANDLE;
    const DWORD total = output->dwTotalSize;
    std::memset(output, 0, sizeof *output);
    output->dwTotalSize = total;
    output->dwNeededSize = sizeof *output;
    const std::u16string number(address);
    // The same text is stored twice, each copy with its own offset. "112" takes 8 bytes with its
    // terminator, so behind the 28 fixed bytes the copies lie at 28 and 36, and the record needs
    // 44.
    PlaceText(output, total, output->dwNeededSize, number, output->dwDialableStringSize,
              output->dwDialableStringOffset);
    PlaceText(output, total, output->dwNeededSize, number, output->dwDisplayableStringSize,
              output->dwDisplayableStringOffset);
    output->dwUsedSize = output->dwNeededSize <= total ? output->dwNeededSize : static_cast<DWORD>(sizeof *output);
    return 0;
}

// Returns once the device has accepted the request, not when the call connects. The call handle is
// set at once, and the positive return value is the request id that the later LINE_REPLY refers
// to.
LONG lineMakeCall(HLINE line, HCALL* call, LPCWSTR number, DWORD, const LINECALLPARAMS* params)
{
    if (call == nullptr || number == nullptr) return LINEERR_INVALPOINTER;
    proto::LineMakeCall request;
    request.line = line;
    request.number = number;
    // Of params only the media mode is used; without params the call is a voice call.
    request.mediaMode = params != nullptr ? params->dwMediaMode : LINEMEDIAMODE_INTERACTIVEVOICE;
    proto::LineAsyncReply reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    if (reply.error != 0) return Error(reply.error);
    *call = reply.call;
    return static_cast<LONG>(reply.requestId);
}

namespace {

// Common path of lineAnswer, lineDrop and lineDeallocateCall. As with lineMakeCall, a negative
// result is an error and otherwise it is the device's request id, so callers must not test for 0
// alone.
LONG CallAction(HCALL call, uint32_t action)
{
    proto::LineCallAction request;
    request.call = call;
    request.action = action;
    proto::LineAsyncReply reply;
    if (!rt::Call(request, reply)) return LINEERR_OPERATIONFAILED;
    if (reply.error != 0) return Error(reply.error);
    return static_cast<LONG>(reply.requestId);
}

}  // namespace

// The user information and its size are not sent to the device; the same holds for lineDrop.
LONG lineAnswer(HCALL call, LPCSTR, DWORD) { return CallAction(call, proto::kCallAnswer); }

LONG lineDrop(HCALL call, LPCSTR, DWORD) { return CallAction(call, proto::kCallDrop); }

LONG lineDeallocateCall(HCALL call) { return CallAction(call, proto::kCallDeallocate); }
