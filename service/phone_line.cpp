// The telephony line, the call states and the service's own calls.
#include "service/phone_line.h"

#include "foundation/messages.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/call_state.h"
#include "service/caller_lookup.h"
#include "service/device_services.h"
#include "service/incoming_dialog.h"
#include "service/keyboard_hook.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/timers.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using namespace suite;

// The lowest and highest interface versions offered to each device. The version agreed on is kept
// in its LineRecord and passed to the later calls for that device.
constexpr DWORD kHighestVersion = 0x20000;
constexpr DWORD kLowestVersion = 0x10003;
constexpr DWORD kReinitRetryMs = 5000;
// The first sizes are opening guesses: ReadGrowing raises one that is smaller than the fixed
// structure and enlarges the buffer once if the library asks for more.
constexpr DWORD kDevCapsFirstSize = 292;
constexpr DWORD kCallInfoFirstSize = 1328;
constexpr DWORD kTranslateFirstSize = 40;
// Where MakePhoneCall puts the displayable text in the call parameter block. It must stay behind
// the fixed fields of LINECALLPARAMS, or the text would overwrite them.
constexpr DWORD kDisplayableOffset = 180;
constexpr DWORD kOwnAndMonitor = LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
constexpr DWORD kVoiceAndData = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
constexpr DWORD kDropReleaseMs = 3000;
constexpr UINT kTurnOnHookMs = 1000;
constexpr UINT kReinitDelayMs = 100;
constexpr DWORD kVibrateOnConnectMs = 150;
constexpr DWORD kUnansweredWakeMs = 1500;
constexpr DWORD kRelockStepMs = 200;
constexpr const WCHAR* kUnknown = u"unknown";

PhoneLineState& line() { return service.line; }

// The message carries no data: the handler reads the flags in service when it runs. Callers
// therefore set the flags before posting, and the same message reports both the start and the end
// of a state.
void PostToSelf(UINT message)
{
    PostMessage(service.serviceWindow, message, 0, 0);
    DebugLog(u"TAPI: Msg=%d Talking=0x%0X Dialing=0x%0X Incoming=0x%0X", message, service.talking, service.dialing,
             service.incoming);
}

// Setting a timer again under the same ID restarts it, so calls that end in quick succession share
// one delay, counted from the last.
void HookOnLater()
{
    SetTimer(service.serviceWindow, TURN_ON_HOOK_LATER_TIMER, kTurnOnHookMs, nullptr);
    DebugLog(u"WM_TurnOnHookLater");
}

// A variable-size record read into a buffer that grows to the size asked for.
template <typename Record, typename Read> bool ReadGrowing(std::vector<BYTE>& buffer, DWORD firstSize, Read read)
{
    // At least the fixed structure is allocated, since the size fields are accessed through it
    // whatever first size was given.
    buffer.assign(std::max<size_t>(firstSize, sizeof(Record)), 0);
    for (int tries = 0; tries < 2; ++tries) {
        auto* record = reinterpret_cast<Record*>(buffer.data());
        // The library writes no further than this size. It is set on each pass because assign has
        // zeroed the buffer.
        record->dwTotalSize = static_cast<DWORD>(buffer.size());
        if (read(record) != 0) return false;
        // A call can succeed with a record that is cut short; only a needed size within the total
        // means it is complete. With 1328 bytes offered and 1500 needed, the second pass runs with
        // 1500.
        if (record->dwNeededSize <= record->dwTotalSize) return true;
        buffer.assign(record->dwNeededSize, 0);
    }
    // The record outgrew the second buffer too. Callers treat this like a failed read.
    return false;
}

// Size and offset are in bytes and come from the record itself. The result ends at the first null
// character, so 12 bytes holding five digits and a terminator give a string of 5.
std::u16string TextAt(const std::vector<BYTE>& buffer, DWORD size, DWORD offset)
{
    // The offset is checked first, so the subtraction cannot wrap, as offset plus size could. In a
    // buffer of 110 bytes, offset 100 with size 12 is refused because only 10 bytes remain.
    if (size < sizeof(WCHAR) || offset > buffer.size() || size > buffer.size() - offset) return {};
    std::u16string text(reinterpret_cast<const WCHAR*>(buffer.data() + offset), size / sizeof(WCHAR));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// A call whose record cannot be read counts as not voice, so OnDialingState and OnConnected ignore
// it and OnDisconnected takes its non-voice path.
bool IsVoiceCall(HCALL call)
{
    std::vector<BYTE> buffer;
    bool read = ReadGrowing<LINECALLINFO>(buffer, kCallInfoFirstSize,
                                          [call](LINECALLINFO* info) { return lineGetCallInfo(call, info); });
    DWORD media = read ? reinterpret_cast<LINECALLINFO*>(buffer.data())->dwMediaMode : 0;
    // The media mode is a set of bits, so the voice bit is tested by itself; a call may carry
    // others beside it.
    bool voice = (media & LINEMEDIAMODE_INTERACTIVEVOICE) != 0;
    DebugLog(u"TAPI: IsVoiceCall=0x%0X MediaMode=0x%0X", voice, media);
    return voice;
}

// A waiting call takes precedence over the lock state. The kind is worked out again when the
// caller is known, because the lock screen may have come or gone since the call was offered.
CallKind IncomingKind()
{
    if (line().callWaiting) return CallWaiting;
    return service.lockScreenUp ? CallIncomingLocked : CallIncomingUnlocked;
}

void WriteSuiteText(LPCWSTR name, LPCWSTR text) { RegistrySetString(HKEY_CURRENT_USER, kSuiteKey, name, text); }

// While locked the shell stays away: the taskbar comes back only unlocked.
void ShowTaskBarUnlessLocked()
{
    if (!service.lockScreenUp) ShowTaskBar();
}

void RestoreShellUnlessLocked()
{
    if (service.lockScreenUp) return;
    RestoreHomeScreen();
    RestoreDesktop();
}

void OnOffering()
{
    // A timer left from the previous call would otherwise report this one as unknown too early.
    KillTimer(service.serviceWindow, UNKNOWN_CALLER_TIMER);
    if (service.deviceLock) HideKelvoForCall();
    // LineCallback drops caller ID events while this flag is set, so it has to be cleared for the
    // new call's number to get through.
    service.callerScreenPosted = 0;
    line().callerIdWritten = 0;
    // Must come before IncomingKind, which reads it: a call offered during a conversation is a
    // waiting call.
    line().callWaiting = service.talking;
    line().suppressTalkingChanged = 0;
    service.incoming = 1;
    service.callKind = IncomingKind();
    SwitchSystemPowerOn();
    PostToSelf(WM_PhoneIncoming);
    SwitchKeyboardHook(1);
    // If no caller ID arrives in this time, OnUnknownCallerTimer steps in. OnCallerId stops the
    // timer.
    SetTimer(service.serviceWindow, UNKNOWN_CALLER_TIMER, settings.delayUnknownCallerMs, nullptr);
}

void OnDialingState(HCALL call)
{
    if (!IsVoiceCall(call)) return;
    service.dialing = 1;
    service.talking = 0;
    line().callWaiting = 0;
    line().suppressTalkingChanged = 0;
    PostToSelf(WM_Dialing);
    SwitchKeyboardHook(1);
    PostToKelvo(WM_Dialing, 0);
}

void OnConnected(HCALL call, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3)
{
    DebugLog(u"Connected 0x%0X (0x%0X, 0x%0X, 0x%0X)", call, p1, p2, p3);
    if (!IsVoiceCall(call)) return;
    HCALL* active = line().activeCalls;
    // Two slots cover a conversation and a second call. A call that reports connected again is not
    // entered twice, and with both slots taken a further call is not recorded.
    if (active[0] != call && active[1] != call) {
        if (active[0] == 0) active[0] = call;
        else if (active[1] == 0) active[1] = call;
    }
    // Set before the end of the ringing is posted: OnPhoneIncoming tells an answered call from a
    // missed one through TalkingOrOnHold.
    service.talking = 1;
    if (service.incoming) {
        service.incoming = 0;
        PostToSelf(WM_PhoneIncoming);
    }
    if (service.dialing) {
        service.dialing = 0;
        PostToSelf(WM_Dialing);
    }
    // A set flag holds back one WM_TalkingChanged, for the service window and kelvo alike, and is
    // used up by it. The slots and call flags are already up to date here.
    if (line().suppressTalkingChanged) {
        line().suppressTalkingChanged = 0;
        return;
    }
    PostToSelf(WM_TalkingChanged);
    PostToKelvo(WM_TalkingChanged, 0);
}

// The end of a call the service placed, or the drop of one of its own
// requests: only its own call is dropped.
void DropIfOwn(HCALL call)
{
    // ownCall is 0 when the service has no call, so a zero handle must not count as a match.
    if (call != 0 && call == line().ownCall) DropOwnCall();
}

void OnDisconnected(HCALL call, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3)
{
    DebugLog(u"Disconnected 0x%0X (0x%0X, 0x%0X, 0x%0X)", call, p1, p2, p3);
    if (!IsVoiceCall(call)) {
        // TAPI_REINIT_TIMER is armed only with no voice call ringing, being dialed or connected,
        // so that call is not disturbed.
        if (!service.incoming && !service.dialing && !service.talking)
            SetTimer(service.serviceWindow, TAPI_REINIT_TIMER, kReinitDelayMs, nullptr);
        DropIfOwn(call);
        return;
    }
    // The power thread ignores a display-on within 1500 ms of this tick: after a call ending at
    // 10000, one at 11000 does not bring kelvo forward.
    service.lastDisconnectTick = GetTickCount();
    PostToKelvo(WM_CallDisconnected, 0);
    HCALL* active = line().activeCalls;
    // Connected calls are looked up before the ringing and dialing flags. If A is connected while
    // B rings, the end of A empties its slot and leaves the ringing alone; the end of B matches no
    // slot and clears incoming.
    if (active[0] == call || active[1] == call) {
        (active[0] == call ? active[0] : active[1]) = 0;
        // Talking ends with the last connected call; while the other slot is filled, the flag
        // stays up and the keyboard hook timer is not started.
        if (active[0] == 0 && active[1] == 0) {
            service.talking = 0;
            HookOnLater();
        }
        if (!line().suppressTalkingChanged) PostToSelf(WM_TalkingChanged);
    } else if (service.incoming) {
        service.incoming = 0;
        PostToSelf(WM_PhoneIncoming);
        HookOnLater();
    } else if (service.dialing) {
        service.dialing = 0;
        PostToSelf(WM_Dialing);
        HookOnLater();
    }
    DropIfOwn(call);
}

void OnCallerId(HCALL call)
{
    service.unknownCallerPosted = 0;
    // The number has arrived, so the fallback must not overwrite it with "unknown" later.
    KillTimer(service.serviceWindow, UNKNOWN_CALLER_TIMER);
    std::vector<BYTE> buffer;
    std::u16string callerId;
    if (ReadGrowing<LINECALLINFO>(buffer, kCallInfoFirstSize,
                                  [call](LINECALLINFO* info) { return lineGetCallInfo(call, info); })) {
        auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
        callerId = TextAt(buffer, info->dwCallerIDSize, info->dwCallerIDOffset);
    }
    WCHAR number[kCallerNumberLength] = {};
    // At most 29 characters are copied into the zeroed array, so the text stays terminated; a
    // 35-character ID keeps its first 29. After a failed read nothing is copied and the number
    // stays empty.
    std::copy_n(callerId.begin(), std::min(callerId.size(), kCallerNumberLength - 1), number);
    // The caller ID is outside text: logged through "%s" only.
    DebugLog(u"IncomingNumber: %s", number);
    // Cleared before the lookup, so that the previous caller's name does not stand beside the new
    // number.
    WriteSuiteText(u"IncomingName", u"");
    if (IsShownCallerId(number)) {
        LookUpCaller(service.serviceWindow, number);
    } else {
        // An empty ID, or one with a character outside printable ASCII, is replaced as a whole and
        // is not looked up.
        StringCchCopy(number, kCallerNumberLength, kUnknown);
        service.unknownCallerPosted = 1;
        DebugLog(u"IncomingNumber: Unknown");
    }
    WriteSuiteText(u"IncomingNumber", number);
    line().callerIdWritten = 1;
    service.callKind = IncomingKind();
    if (service.incomingDialog != nullptr && !PlatformLockScreenUp()) RunCaller(1);
}

// On failure the caller's record keeps just what was there before. The voice field receives the
// masked bit, not 1, so it is to be tested for nonzero.
bool ReadCaps(DWORD device, DWORD version, LineRecord& record, std::u16string& name)
{
    std::vector<BYTE> buffer;
    if (!ReadGrowing<LINEDEVCAPS>(buffer, kDevCapsFirstSize, [device, version](LINEDEVCAPS* caps) {
            return lineGetDevCaps(line().lineApp, device, version, 0, caps);
        }))
        return false;
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
    record.voice = caps->dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE;
    record.addresses = caps->dwNumAddresses;
    record.deviceId = device;
    name = TextAt(buffer, caps->dwLineNameSize, caps->dwLineNameOffset);
    return true;
}

}  // namespace

bool IsShownCallerId(LPCWSTR number)
{
    size_t length = 0;
    for (; number[length] != 0; ++length)
        if (number[length] < 0x20 || number[length] > 0x7E) return false;
    // The upper limit matches the number buffer, which holds 30 characters with the terminator. An
    // empty string passes the loop and is refused here.
    return length >= 1 && length <= kCallerNumberLength - 1;
}

void HideKelvoForCall()
{
    if (!service.lockScreenUp) {
        HideKelvo();
        return;
    }
    // The stored handle is refreshed first, then only the window is hidden; lockScreenUp stays
    // set, so the phone still counts as locked during the call.
    RefreshKelvoWindow();
    if (service.kelvoWindow != nullptr && IsWindowVisible(service.kelvoWindow)) {
        DebugLog(u"Hiding Kelvo");
        ShowWindow(service.kelvoWindow, SW_HIDE);
    }
}

LONG TapiInitialize()
{
    PhoneLineState& l = line();
    // With the hidden-window option, events are delivered through the message queue of the thread
    // that initializes. That thread must keep pumping messages, or LineCallback does not run.
    LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW};
    DWORD version = kHighestVersion;
    const DWORD start = GetTickCount();
    LONG result = 0;
    for (;;) {
        result = lineInitializeEx(&l.lineApp, nullptr, LineCallback, u"Tarnel2", &l.lineCount, &version, &params);
        // Only LINEERR_REINIT, which means the library is still waiting for a restart, is worth
        // repeating: every 100 ms for up to 5 seconds. The unsigned difference stays right when
        // the tick count wraps.
        if (result != LINEERR_REINIT || GetTickCount() - start >= kReinitRetryMs) break;
        Sleep(100);
    }
    if (result != 0) {
        DebugLog(u"TAPI: Initialize Fails 0x%0X", result);
        l.lineApp = 0;
        return result;
    }
    if (l.lineCount == 0) {
        DebugLog(u"TAPI: There are no devices available");
        return 0;
    }
    // The handle and record arrays have kMaxLineDevices entries; devices beyond that are left out.
    l.lineCount = std::min<DWORD>(l.lineCount, kMaxLineDevices);
    for (DWORD device = 0; device < l.lineCount; ++device) {
        LineRecord& record = l.lineRecords[device];
        // Values from an earlier initialization must not survive when this device is skipped
        // below.
        record = LineRecord{};
        LINEEXTENSIONID extension{};
        if (lineNegotiateAPIVersion(l.lineApp, device, kLowestVersion, kHighestVersion, &record.apiVersion,
                                    &extension) != 0)
            continue;
        std::u16string name;
        if (!ReadCaps(device, record.apiVersion, record, name)) continue;
        WCHAR shown[64];
        if (name.empty()) FormatString(shown, 64, u"Line %d", device);
        else StringCchCopy(shown, 64, name.c_str());
        DebugLog(u"TAPI: %d %s 0x%0X %d %d %d", device, shown, record.apiVersion, record.voice, record.addresses,
                 record.deviceId);
        if (!record.voice) continue;
        LONG opened = lineOpen(l.lineApp, device, &l.lineHandles[device], record.apiVersion, 0, 0, kOwnAndMonitor,
                               kVoiceAndData, nullptr);
        if (opened != 0) {
            DebugLog(u"TAPI: %d Error 0x%0X", device, opened);
            // LineShutdown closes each nonzero handle, so a failed open must leave zero.
            l.lineHandles[device] = 0;
            continue;
        }
        DebugLog(u"TAPI: %d Handle 0x%0X", device, l.lineHandles[device]);
        // The first voice line that opens serves MakePhoneCall. If device 0 is data only and 1 and
        // 2 are voice, both are opened and 1 is kept. It is a copy: ownLine is maintained in
        // voiceLine, not in lineRecords.
        if (!l.voiceLineKnown) {
            l.voiceLine = record;
            l.voiceLineKnown = 1;
        }
    }
    // Also reached when no line could be opened; voiceLineKnown tells whether calls can be placed.
    return 0;
}

// Lines are closed before the library is shut down, since their handles end with it. The call
// flags are cleared here because no further event would arrive to take them down.
void LineShutdown()
{
    PhoneLineState& l = line();
    for (DWORD device = 0; device < kMaxLineDevices; ++device) {
        if (l.lineHandles[device] != 0) lineClose(l.lineHandles[device]);
        l.lineHandles[device] = 0;
    }
    if (l.lineApp != 0) lineShutdown(l.lineApp);
    l.lineApp = 0;
    l.lineCount = 0;
    l.voiceLineKnown = 0;
    l.voiceLine = LineRecord{};
    l.activeCalls[0] = l.activeCalls[1] = 0;
    l.suppressTalkingChanged = 0;
    service.incoming = 0;
    service.dialing = 0;
    service.talking = 0;
}

// Blocks its thread for 3 seconds when there is a call. Without one it just closes the line, and
// as both handles are zeroed a repeated call does nothing.
void DropOwnCall()
{
    PhoneLineState& l = line();
    if (l.ownCall != 0) {
        lineDrop(l.ownCall, nullptr, 0);
        // lineDrop merely starts the drop. The handle may be released once the call is idle, hence
        // the wait before deallocating.
        Sleep(kDropReleaseMs);
        lineDeallocateCall(l.ownCall);
    }
    if (l.voiceLine.ownLine != 0) lineClose(l.voiceLine.ownLine);
    l.ownCall = 0;
    l.voiceLine.ownLine = 0;
}

BOOL MakePhoneCall(LPCWSTR number)
{
    PhoneLineState& l = line();
    // The number was typed on a keypad: its length only.
    DebugLog(u"MakePhoneCall: %d", static_cast<int>(std::char_traits<char16_t>::length(number)));
    // Zero means no request was made, so each early failure below ends as not accepted.
    l.ownCallRequest = 0;
    // Opened separately from the monitoring handle and without call privileges, which placing a
    // call does not need. This handle belongs to the one call and is closed by DropOwnCall.
    LONG opened = l.voiceLineKnown ? lineOpen(l.lineApp, l.voiceLine.deviceId, &l.voiceLine.ownLine,
                                              l.voiceLine.apiVersion, 0, 0, LINECALLPRIVILEGE_NONE, 0, nullptr)
                                   : LINEERR_NODEVICE;
    DebugLog(u"MakePhoneCall H=%0X %d", l.voiceLine.ownLine, opened);
    if (opened == 0) {
        std::vector<BYTE> translated;
        bool haveNumber =
            ReadGrowing<LINETRANSLATEOUTPUT>(translated, kTranslateFirstSize, [&](LINETRANSLATEOUTPUT* out) {
                return lineTranslateAddress(l.lineApp, l.voiceLine.deviceId, l.voiceLine.apiVersion, number, 0, 0, out);
            });
        DebugLog(u"MakePhoneCall 1");
        if (haveNumber) {
            auto* out = reinterpret_cast<LINETRANSLATEOUTPUT*>(translated.data());
            std::u16string dialable = TextAt(translated, out->dwDialableStringSize, out->dwDialableStringOffset);
            std::u16string displayable =
                TextAt(translated, out->dwDisplayableStringSize, out->dwDisplayableStringOffset);
            // The parameters and the text they point to share one block, and the zero fill
            // supplies the terminator. Three characters take 180 + 4 * 2 = 188 bytes, with a
            // displayable size of 8.
            std::vector<BYTE> block(kDisplayableOffset + (displayable.size() + 1) * sizeof(WCHAR), 0);
            auto* params = reinterpret_cast<LINECALLPARAMS*>(block.data());
            params->dwTotalSize = static_cast<DWORD>(block.size());
            params->dwBearerMode = LINEBEARERMODE_VOICE;
            params->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
            params->dwCallParamFlags = LINECALLPARAMFLAGS_IDLE;
            params->dwAddressMode = LINEADDRESSMODE_DIALABLEADDR;
            params->dwAddressID = 0;
            params->dwDisplayableAddressSize = static_cast<DWORD>((displayable.size() + 1) * sizeof(WCHAR));
            params->dwDisplayableAddressOffset = kDisplayableOffset;
            std::copy(displayable.begin(), displayable.end(),
                      reinterpret_cast<WCHAR*>(block.data() + kDisplayableOffset));
            DebugLog(u"MakePhoneCall 2");
            // A positive result is a request ID, a negative one an error. The library fills in
            // ownCall when the request completes, so the variable has to outlive this function,
            // and the handle counts only after a successful LINE_REPLY.
            l.ownCallRequest = lineMakeCall(l.voiceLine.ownLine, &l.ownCall, dialable.c_str(), 0, params);
            DebugLog(u"MakePhoneCall %d", static_cast<int>(dialable.size()));
            DebugLog(u"MakePhoneCall 3 %0X", l.ownCallRequest);
        }
    }
    // Accepted does not mean connected: a later failure arrives as LINE_REPLY with this request
    // ID, and LineCallback then cleans up.
    const BOOL accepted = l.ownCallRequest > 0;
    if (!accepted && l.voiceLine.ownLine != 0) DropOwnCall();
    DebugLog(u"MakePhoneCall End %d", accepted);
    return accepted;
}

void LineCallback(DWORD device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3)
{
    DebugLog(u"TAPI: dwMsg=%d 1=0x%0X 2=0x%0X 3=0x%0X", message, param1, param2, param3);
    DebugLog(u"TAPI: Talking=0x%0X Dialing=0x%0X Incoming=0x%0X, CallWaiting=0x%0X", service.talking, service.dialing,
             service.incoming, line().callWaiting);
    // The first parameter is a call handle for call state and call info events, but a line handle
    // for LINE_CLOSE.
    const HCALL call = device;
    switch (message) {
    case LINE_CALLSTATE:
        switch (param1) {
        case LINECALLSTATE_OFFERING: OnOffering(); break;
        case LINECALLSTATE_DIALING: OnDialingState(call); break;
        case LINECALLSTATE_BUSY:
            if (call != line().ownCall) break;
            // Posted before the drop, so that kelvo hears of it without waiting out the 3 seconds
            // DropOwnCall sleeps.
            PostToKelvo(WM_CallBusy, 0);
            DropOwnCall();
            break;
        case LINECALLSTATE_SPECIALINFO: DropIfOwn(call); break;
        case LINECALLSTATE_CONNECTED: OnConnected(call, param1, param2, param3); break;
        case LINECALLSTATE_DISCONNECTED: OnDisconnected(call, param1, param2, param3); break;
        default: break;
        }
        break;
    case LINE_CLOSE:
        if (device != 0 && device == line().voiceLine.ownLine) DropOwnCall();
        break;
    case LINE_REPLY:
        // The second parameter is zero on success. Replies to other requests are ignored by
        // comparing the ID.
        if (static_cast<LONG>(param1) == line().ownCallRequest && param2 != 0) DropOwnCall();
        break;
    case LINE_CALLINFO:
        if ((param1 & LINECALLINFOSTATE_CALLERID) && settings.callerId && !service.callerScreenPosted &&
            service.incoming)
            OnCallerId(call);
        break;
    default: break;
    }
}

void OnUnknownCallerTimer()
{
    // Window timers repeat until killed. Killed first, it fires once per call even when one of the
    // conditions below ends the handler.
    KillTimer(service.serviceWindow, UNKNOWN_CALLER_TIMER);
    if (!service.incoming || service.callerScreenPosted || PlatformLockScreenUp() ||
        service.dialog.softKeyBar == nullptr)
        return;
    service.unknownCallerPosted = 1;
    service.callKind = IncomingKind();
    WriteSuiteText(u"IncomingName", u"");
    WriteSuiteText(u"IncomingNumber", kUnknown);
    RunCaller(1);
}

void OnPhoneIncoming()
{
    if (service.incoming) {
        // The phone's dialog is tried first; kelvo is hidden only when it could not be taken over
        // yet.
        if (!TakeOverIncomingDialog()) HideKelvoForCall();
        return;
    }
    StopIncomingDialogSearch();
    PhoneLineState& l = line();
    DebugLog(u"EndCaller: lk=%d cw=%d nh=%d", service.lockScreenUp, l.callWaiting, l.backToLock);
    const bool answered = TalkingOrOnHold();
    if (settings.callerId && answered && !PlatformLockScreenUp()) ShowTaskBarUnlessLocked();
    if (answered) {
        RestoreShellUnlessLocked();
        if (settings.callerId) {
            service.callerScreenActive = 0;
            // The extended style is put back to kelvo's normal one before it is told that the call
            // screen ends.
            if (service.kelvoWindow != nullptr) SetWindowLong(service.kelvoWindow, GWL_EXSTYLE, kKelvoExStyle);
            PostToKelvo(WM_EndCaller, 0);
        }
        return;
    }
    if (settings.callerId) {
        service.callerScreenActive = 0;
        if (service.kelvoWindow != nullptr) SetWindowLong(service.kelvoWindow, GWL_EXSTYLE, kKelvoExStyle);
        switch (service.callKind) {
        case CallWaiting: l.backToLock = 0; break;
        case CallIncomingLocked:
            l.backToLock = 1;
            // A call that came while locked ends locked, even if the flag was lowered while it
            // rang.
            service.lockScreenUp = 1;
            SubclassShellWindows();
            break;
        default:
            // A call that came unlocked ends unlocked, unless the phone was
            // locked meanwhile: a locked phone always goes back to its lock.
            l.backToLock = service.lockScreenUp ? 1 : 0;
            break;
        }
        PostToKelvo(WM_EndCaller, l.backToLock);
        // The message has already taken the value with it, so the flag starts clean for the next
        // call.
        l.backToLock = 0;
        // kelvo showed no call screen (the dialog was never found): it ignores
        // the end, and is brought back in front here.
        if (service.lockScreenUp && !service.callerScreenPosted)
            AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
        return;
    }
    // Without the call screen kelvo comes back in front of the phone's
    // dialog whenever the phone is locked.
    if (service.lockScreenUp) {
        SubclassShellWindows();
        Sleep(kUnansweredWakeMs);
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
    }
}

void OnTalkingChanged()
{
    // On external power a separate setting decides. It is read afresh at each event, so the start
    // and end of a call can follow different settings if the charger is plugged in between.
    const bool blank = service.acOnline ? settings.acBlankOnTalk : settings.blankOnTalk;
    if (service.talking) {
        if (blank) {
            Sleep(settings.blankOnTalkDelayMs);
            SwitchDisplayOff();
        }
        if (settings.vibrateOnConnect) Vibrate(kVibrateOnConnectMs);
        return;
    }
    if (blank) SwitchSystemPowerOn();
    DebugLog(u"UpdateLastCall? %d", service.callKind);
    if (service.lockScreenUp && settings.callerId && service.incomingDialog != nullptr && FindPhoneDialog() &&
        service.callKind != CallNone) {
        RefreshKelvoWindow();
        PostMessage(service.kelvoWindow, WM_UpdateLastCall, reinterpret_cast<WPARAM>(service.dialog.phoneDialog),
                    service.callKind);
    }
    // A held call is still a call, so the lock screen stays back until it ends too; an unlocked
    // phone has nothing to relock.
    if (CallOnHold() || !service.lockScreenUp) return;
    PostToKelvo(WM_Relock, 0);
    SubclassShellWindows();
    Sleep(kRelockStepMs);
    // A dialog still in front is minimized before kelvo is raised, or it could stay over the lock
    // screen. The class name is compared only if it could be read.
    HWND front = GetForegroundWindow();
    WCHAR className[32] = {};
    if (front != nullptr && GetClassName(front, className, 32) > 0 && std::u16string_view(className) == u"Dialog")
        ShowWindow(front, SW_MINIMIZE);
    Sleep(kRelockStepMs);
    AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
}

void OnDialing()
{
    DebugLog(u"Dialing %d %d", service.dialing, service.lockScreenUp);
    // Both searches run before any return. Joined in one condition, the second would be skipped
    // when the first fails, and the stored phone windows would not both be looked up.
    const bool dialog = FindPhoneDialog();
    const bool window = FindPhoneWindow();
    if (service.dialerActive) return;
    if (settings.dialedId) {
        FindKelvoWindow();
        if (!settings.callerId || !dialog || !window) return;
        if (service.dialing) {
            service.callKind = CallDialing;
            PostMessage(service.kelvoWindow, WM_RunCaller, reinterpret_cast<WPARAM>(service.dialog.phoneDialog),
                        CallDialing);
            // Cleared at the start of each dialed call. When dialing ends, kelvo is told to close
            // its call screen unless the flag was set in the meantime.
            service.dialog.dialKeySent = 0;
        } else if (!service.dialog.dialKeySent) {
            PostToKelvo(WM_EndCaller, 0);
        }
        return;
    }
    service.callKind = CallNone;
    // Without the dialing screen, three cases remain: dialing while locked hides kelvo, a
    // connected call restores the shell if unlocked, and a failed attempt on a locked phone brings
    // the slider to the front.
    if (service.dialing) {
        if (service.lockScreenUp) HideKelvoForCall();
    } else if (TalkingOrOnHold()) {
        RestoreShellUnlessLocked();
    } else if (service.lockScreenUp) {
        SetSlideForeground();
    }
}
