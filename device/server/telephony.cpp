// The phone's line and calls. Each call moves through the states a network
// gives it (offered, dialling, connected, held, busy, disconnected); every
// change queues its events for every line application that opened the line
// and posts the application's event window once, which fetches them. The
// phone publishes its state values from the calls it holds and writes each
// ended call into the call log.
#include "device/server/telephony.h"

#include "device/server/call_log.h"

#include "device/server/contacts.h"
#include "device/server/output.h"
#include "device/server/profile.h"
#include "device/server/requests.h"
#include "device/server/state.h"
#include "device/standins/phone.h"
#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/telephony.h"
#include "platform/text.h"

#include <algorithm>
#include <deque>
#include <map>

namespace dev {

namespace {

using proto::kLineEventMessage;
// Holds the line applications and calls in one TelephonyState, made on first use. Program requests
// (the Handle overloads) and the `call` command alter a call through Change, which sets the state,
// queues an event for the applications with an open line and, for voice, republishes the registry
// values. Applications then fetch their events one at a time until a reply comes back empty. An
// ended call stays in the map as Disconnected until NewCall sweeps it out, so lookups have to test
// the state as well as the handle. Timers carry a handle, not a pointer, and look the call up
// again when they fire.
constexpr uint32_t kLineDevice = 0;
// The modes the line reports in its capabilities and the mask LineOpen checks: a request with a
// bit outside it is refused.
constexpr uint32_t kLineMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
// Counted from the offer, like the dialog's 200 ms. By default the dialog is thus asked for first,
// and the number follows 300 ms later.
constexpr int64_t kDefaultIdAfterMs = 500;
constexpr int64_t kDefaultDialogAfterMs = 200;
// Cannot clash with a typed time, since ParseMs refuses negative numbers.
constexpr int64_t kNever = -1;
// The caller ID the line carries: the phone's number buffer.
constexpr size_t kMaxNumber = 64;

constexpr char16_t kUserPhoneState[] = u"HKCU\\System\\State\\Phone";
constexpr char16_t kPhoneNotifications[] = u"HKCU\\ControlPanel\\Notifications\\Phone";
constexpr char16_t kStatus[] = u"Status";
constexpr uint32_t kRadioOff = kPhoneRadioOff;
constexpr uint32_t kIncomingBit = kPhoneIncomingCall;
constexpr uint32_t kTalkingBit = kPhoneCallTalking;
constexpr uint32_t kHeldBit = kPhoneCallOnHold;

enum class CallState { Offering, Dialing, Connected, OnHold, Disconnected };

struct Call {
    uint32_t handle = 0;
    bool incoming = false;
    bool voice = true;
    bool waiting = false;  // offered while another call was connected
    // Its number is stored empty. It differs from an ID that has not arrived yet: LineCallInfo
    // reports the two with different flags.
    bool withheld = false;
    bool callerIdKnown = false;
    // Stays true after the call ends; it separates a missed call from a taken one and sets the
    // log's connected flag.
    bool wasConnected = false;
    uint32_t placedBy = 0;  // the program that placed it, 0 for the phone's own
    CallState state = CallState::Offering;
    std::u16string number, name, label;
    // Wall clock time at creation, for the call log; the talking time is measured in device ticks
    // from connectedTick instead.
    int64_t startUtcMs = 0;
    // -1 until the call first connects, because 0 can be a real tick.
    int64_t connectedTick = -1;
    uint64_t idTimer = 0, dialogTimer = 0;
};

struct LineApp {
    uint32_t handle = 0;
    uint32_t pid = 0;
    uint32_t window = 0;
    std::map<uint32_t, uint32_t> lines;  // line handle -> privileges
    // While this holds anything, the window has already been posted and gets no second message.
    std::deque<proto::LineNextEvent::Reply> events;
};

}  // namespace

struct TelephonyState {
    std::map<uint32_t, LineApp> apps;
    // The order by handle matters: handles only grow, so walking the map goes from the oldest call
    // to the newest. Adding a call leaves references to the others valid.
    std::map<uint32_t, Call> calls;  // every call until it is deallocated or the next one ends
    uint32_t nextApp = 0x100;
    uint32_t nextLine = 0x200;
    // Starts at 1, so that 0 can stand for no call, as in the reply to a call refused with the
    // radio off.
    uint32_t nextCall = 1;
    uint32_t nextRequest = 1;
    std::map<uint32_t, SimOpener> simOpeners;
    uint32_t nextSim = 0x300;
    PhoneDeviceState phoneDevice;
};

// The deleter State hands over together with the new object; it stands after the struct because
// delete needs the full type.
void FreeTelephony(TelephonyState* state) { delete state; }

namespace {

TelephonyState& State(Device& d)
{
    // Creates the state on first use. PhoneHoldsCall, PhoneCallTalking and ForgetTelephonyOf test
    // d.telephony themselves, so that merely asking creates nothing.
    if (!d.telephony) d.telephony = {new TelephonyState, FreeTelephony};
    return *d.telephony;
}

bool HasLine(Device& d) { return !ProfileNamed(d.options.profile).noPhoneLine; }

bool RadioOff(Device& d)
{
    uint32_t status = 0;
    RegistryGetDword(d, kPhoneState, kStatus, status);
    return (status & kRadioOff) != 0;
}

void Queue(Device& d, LineApp& app, uint32_t device, uint32_t message, uint32_t p1, uint32_t p2, uint32_t p3)
{
    // Taken before the push. Three events in a row cause one message, so an application that stops
    // fetching early hears of no new events until it has emptied the queue.
    const bool wasEmpty = app.events.empty();
    proto::LineNextEvent::Reply event;
    // Tells a real event from the empty reply that LineNextEvent gives when nothing is left.
    event.some = true;
    event.device = device;
    event.message = message;
    event.param1 = p1;
    event.param2 = p2;
    event.param3 = p3;
    app.events.push_back(event);
    if (wasEmpty) PostFromDevice(d, app.window, kLineEventMessage, 0, 0, "device");
}

// An event for every application that has the line open.
void Broadcast(Device& d, uint32_t device, uint32_t message, uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0)
{
    // Tests only whether a line is open, so an application with two open lines still gets one
    // event.
    for (auto& [handle, app] : State(d).apps)
        if (!app.lines.empty()) Queue(d, app, device, message, p1, p2, p3);
}

uint32_t StateBit(CallState state)
{
    switch (state) {
    case CallState::Offering: return LINECALLSTATE_OFFERING;
    case CallState::Dialing: return LINECALLSTATE_DIALING;
    case CallState::Connected: return LINECALLSTATE_CONNECTED;
    case CallState::OnHold: return LINECALLSTATE_ONHOLD;
    case CallState::Disconnected: return LINECALLSTATE_DISCONNECTED;
    }
    return LINECALLSTATE_IDLE;
}

const char* StateWord(CallState state)
{
    switch (state) {
    case CallState::Offering: return "offering";
    case CallState::Dialing: return "dialing";
    case CallState::Connected: return "connected";
    case CallState::OnHold: return "held";
    case CallState::Disconnected: return "disconnected";
    }
    return "?";
}

bool Live(const Call& c) { return c.state != CallState::Disconnected; }

uint32_t PhoneWindow(Device& d)
{
    // The first window of the phone's class in z-order is taken; 0 means that none is there.
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        if (w != nullptr && w->className == suite::kPhoneWindowClass) return hwnd;
    }
    return 0;
}

void SetDword(Device& d, const char16_t* path, const char16_t* name, uint32_t value)
{
    uint32_t old = 0;
    // Publish rewrites its whole set at each voice call change; comparing first keeps registry
    // watches from waking for a value that stayed the same.
    if (RegistryGetDword(d, path, name, old) && old == value) return;
    RegistrySet(d, path, name, REG_DWORD, DwordBytes(value));
}

void SetText(Device& d, const char16_t* path, const char16_t* name, const std::u16string& text)
{
    std::u16string old;
    if (RegistryGetText(d, path, name, old) && old == text) return;
    RegistrySet(d, path, name, REG_SZ, TextBytes(text));
}

// The state values of the calls the phone holds: its status bits, the
// count of active calls and the incoming caller.
void Publish(Device& d)
{
    uint32_t bits = 0, active = 0;
    const Call* ringing = nullptr;
    for (auto& [handle, c] : State(d).calls) {
        // Data calls and ended ones leave no trace in the phone's state.
        if (!c.voice || !Live(c)) continue;
        if (c.state == CallState::Offering) {
            bits |= kIncomingBit;
            // With several calls ringing, the one with the highest handle, the latest, supplies
            // the caller.
            ringing = &c;
        }
        if (c.state == CallState::Connected) bits |= kTalkingBit;
        if (c.state == CallState::OnHold) bits |= kHeldBit;
        // Dialling, connected and held calls count as active, ringing ones do not. One talking
        // call and one ringing give the bits 0x20010000 and a count of 1.
        if (c.state != CallState::Offering) ++active;
    }
    uint32_t status = 0;
    RegistryGetDword(d, kPhoneState, kStatus, status);
    // Replaces just the three call bits, so the radio bit set by `state radio` survives.
    SetDword(d, kPhoneState, kStatus, (status & ~(kIncomingBit | kTalkingBit | kHeldBit)) | bits);
    SetDword(d, kPhoneState, u"Active Call Count", active);
    // The three texts stay empty until the caller ID has arrived, and become empty again once no
    // call is ringing.
    const bool known = ringing != nullptr && ringing->callerIdKnown;
    SetText(d, kPhoneState, u"Incoming Caller Number", known ? ringing->number : u"");
    SetText(d, kPhoneState, u"Incoming Caller Name", known ? ringing->name : u"");
    SetText(d, kPhoneState, u"Incoming Caller PropName", known ? ringing->label : u"");
}

// ---- the call log ------------------------------------------------------------

void WriteCallLog(Device& d, const Call& c)
{
    if (!c.voice) return;
    CallLogRecord record;
    // A FILETIME: 100 ns steps since 1601 UTC.
    record.start = c.startUtcMs * 10000;
    record.flags = (c.incoming ? 0 : kCallOutgoing) | (c.wasConnected ? kCallConnected : 0);
    record.number = c.withheld ? u"" : c.number;
    record.name = c.name;
    record.label = c.label;
    // Takes the present tick as the end, so this has to run as the call ends. Milliseconds are cut
    // to whole seconds: 59900 gives 59. Time on hold is included, and a call that never connected
    // has 0.
    record.seconds = c.connectedTick < 0 ? 0 : (Now(d) - c.connectedTick) / 1000;
    AddCallLogRecord(d, record);
}

// ---- call state changes ------------------------------------------------------

void Change(Device& d, Call& c, CallState state)
{
    // Set before anything else, because Publish works out its bits from the states in the map.
    c.state = state;
    // The tick is set at the first connection only, so the length in the log counts from there.
    if (state == CallState::Connected && c.connectedTick < 0) {
        c.connectedTick = Now(d);
        c.wasConnected = true;
    }
    // An offered call carries the owner privilege in its third parameter; other states carry 0.
    Broadcast(d, c.handle, LINE_CALLSTATE, StateBit(state), 0,
              state == CallState::Offering ? LINECALLPRIVILEGE_OWNER : 0);
    if (c.voice) Publish(d);
}

void End(Device& d, Call& c)
{
    // A call ends once: dropping it again adds neither a log record nor a missed call.
    if (!Live(c)) return;
    // Both timers may still be waiting when a caller gives up before the ID or the dialog is due.
    CancelTimer(d, c.idTimer);
    CancelTimer(d, c.dialogTimer);
    // Missed means incoming and never connected, whichever side ended it.
    const bool missed = c.incoming && !c.wasConnected;
    Change(d, c, CallState::Disconnected);
    WriteCallLog(d, c);
    if (missed && c.voice) {
        uint32_t count = 0;
        RegistryGetDword(d, kUserPhoneState, u"Missed Call Count", count);
        RegistrySet(d, kUserPhoneState, u"Missed Call Count", REG_DWORD, DwordBytes(count + 1));
    }
}

// The caller ID arrives: the phone knows the number and looks it up.
void CallerIdArrives(Device& d, uint32_t handle)
{
    auto it = State(d).calls.find(handle);
    // The ID counts only while the call is still ringing. The timer can fire after an answer,
    // since Answer cancels just the dialog's timer.
    if (it == State(d).calls.end() || it->second.state != CallState::Offering) return;
    Call& c = it->second;
    c.idTimer = 0;
    // Set for a withheld number too: it means the network has given its answer, which lets
    // LineCallInfo report blocked instead of unavailable.
    c.callerIdKnown = true;
    if (!c.withheld) {
        std::u16string name, label;
        if (FindContactName(d, c.number, name, label)) {
            // A name given with --name wins over the contact's; the label comes from the contact
            // either way.
            if (c.name.empty()) c.name = name;
            c.label = label;
        }
    }
    Broadcast(d, c.handle, LINE_CALLINFO, LINECALLINFOSTATE_CALLERID);
    Publish(d);
}

void Answer(Device& d, Call& c)
{
    // Other talking calls go on hold before this one connects, so the published state does not
    // show two talking calls in between.
    for (auto& [handle, other] : State(d).calls)
        if (&other != &c && other.voice && other.state == CallState::Connected) Change(d, other, CallState::OnHold);
    // An answered call no longer needs the incoming dialog.
    CancelTimer(d, c.dialogTimer);
    c.dialogTimer = 0;
    Change(d, c, CallState::Connected);
    // Opens the call dialog for calls that did not come from a program's LineMakeCall.
    if (c.placedBy == 0) PostFromDevice(d, PhoneWindow(d), phone::kCallDialogRequest, c.handle, 0, "device");
}

Call* Newest(Device& d, bool (*fits)(const Call&))
{
    Call* newest = nullptr;
    // Each match replaces the one before, and handles grow, so the last one is the newest. Null
    // when none fits.
    for (auto& [handle, c] : State(d).calls)
        if (Live(c) && fits(c)) newest = &c;
    return newest;
}

// Returns a call that nobody has been told about: the caller fills in the rest and then calls
// Change. References to ended calls are invalid afterwards, because the sweep erases them.
Call& NewCall(Device& d, bool incoming, bool voice, const std::u16string& number)
{
    TelephonyState& t = State(d);
    // Ended calls are kept only until the next call begins.
    for (auto it = t.calls.begin(); it != t.calls.end();) it = Live(it->second) ? std::next(it) : t.calls.erase(it);
    // The handle grows only on the next line, so the map key and the call's own handle are the
    // same number.
    Call& c = t.calls[t.nextCall];
    c.handle = t.nextCall++;
    c.incoming = incoming;
    c.voice = voice;
    c.number = number.substr(0, kMaxNumber);
    c.startUtcMs = UtcNowMs(d);
    return c;
}

uint32_t Reply(Device& d, LineApp* app, uint32_t call, uint32_t result)
{
    // Uses up a request number even when there is no application to queue the reply for.
    const uint32_t request = State(d).nextRequest++;
    if (app != nullptr) Queue(d, *app, call, LINE_REPLY, request, result, 0);
    return request;
}

LineApp* AppOf(Device& d, uint32_t pid)
{
    // A program with several applications gets the one with the lowest handle.
    for (auto& [handle, app] : State(d).apps)
        if (app.pid == pid) return &app;
    return nullptr;
}

LineApp* AppOfLine(Device& d, uint32_t line)
{
    // Line handles come from one counter for all applications, so at most one of them has this
    // line.
    for (auto& [handle, app] : State(d).apps)
        if (app.lines.count(line)) return &app;
    return nullptr;
}

ControlAnswer Fail(uint32_t error, const std::string& text) { return ControlAnswer{error, text}; }

// Answers once every program has handled what the command caused.
ControlAnswer Settled(std::string text = "")
{
    ControlAnswer answer;
    answer.text = std::move(text);
    answer.steps = [](Device&) { return proto::kNoDeadline; };
    return answer;
}

bool ParseMs(const std::string& text, int64_t& ms)
{
    if (text == "never") {
        ms = kNever;
        return true;
    }
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // "250" and "0" pass; "10s", "-5" and an empty text are refused and leave ms as it was.
    if (end == text.c_str() || *end != 0 || value < 0) return false;
    ms = value;
    return true;
}

// A number the network passes: digits and the dialling signs.
bool IsDialString(const std::string& number)
{
    return !number.empty() && number.size() <= kMaxNumber &&
           number.find_first_not_of("0123456789+*#pw") == std::string::npos;
}

// Without an ID the newest fitting call is meant; with one, that call must be live and fit.
// Expects two or three arguments, which CallCommand makes sure of. The error text is set only when
// the result is null.
Call* CallOfArg(Device& d, const std::vector<std::string>& args, bool (*fits)(const Call&), std::string& error)
{
    if (args.size() == 2) {
        Call* c = Newest(d, fits);
        if (c == nullptr) error = "no call to " + args[1];
        return c;
    }
    char* end = nullptr;
    unsigned long id = std::strtoul(args[2].c_str(), &end, 10);
    auto it = State(d).calls.find(static_cast<uint32_t>(id));
    // The end() test has to come before the parts that read the call.
    if (end == args[2].c_str() || *end != 0 || it == State(d).calls.end() || !Live(it->second) || !fits(it->second)) {
        error = "no call " + args[2] + " to " + args[1];
        return nullptr;
    }
    return &it->second;
}

std::string CallLine(const Call& c, bool json)
{
    // The stored number of such a call is empty, so a word stands in its place.
    const std::string number = c.withheld ? "withheld" : Utf8FromWide(c.number);
    if (json)
        return Formatted(
            "{\"id\": %u, \"direction\": \"%s\", \"media\": \"%s\", \"state\": \"%s\", \"number\": %s, "
            "\"name\": %s, \"waiting\": %s}",
            c.handle, c.incoming ? "incoming" : "outgoing", c.voice ? "voice" : "data", StateWord(c.state),
            JsonQuote(number).c_str(), JsonQuote(Utf8FromWide(c.name)).c_str(), c.waiting ? "true" : "false");
    return Formatted("%u %s %s %s %s \"%s\"%s\n", c.handle, c.incoming ? "incoming" : "outgoing",
                     c.voice ? "voice" : "data", StateWord(c.state), number.c_str(), Utf8FromWide(c.name).c_str(),
                     c.waiting ? " waiting" : "");
}

}  // namespace

std::map<uint32_t, SimOpener>& SimOpeners(Device& d) { return State(d).simOpeners; }

uint32_t NextSimHandle(Device& d) { return State(d).nextSim++; }

void PublishPhoneDefaults(Device& d)
{
    std::u16string name;
    if (!RegistryGetText(d, kPhoneNotifications, u"Default", name))
        RegistrySet(d, kPhoneNotifications, u"Default", REG_SZ, TextBytes(u"Phone: Incoming Call"));
    uint32_t count = 0;
    // An existing count is kept, so missed calls still show after a restart.
    if (!RegistryGetDword(d, kUserPhoneState, u"Missed Call Count", count))
        RegistrySet(d, kUserPhoneState, u"Missed Call Count", REG_DWORD, DwordBytes(0));
    // Calls do not outlive the device: a restarted phone holds none.
    Publish(d);
}

void ForgetTelephonyOf(Device& d, uint32_t pid)
{
    if (!d.telephony) return;
    auto& apps = State(d).apps;
    // erase returns the next entry; stepping on from an erased one would be invalid. The calls the
    // program placed stay in the map.
    for (auto it = apps.begin(); it != apps.end();) it = it->second.pid == pid ? apps.erase(it) : std::next(it);
    auto& sims = State(d).simOpeners;
    for (auto it = sims.begin(); it != sims.end();) it = it->second.pid == pid ? sims.erase(it) : std::next(it);
    ForgetPhoneDeviceOf(d, pid);
}

PhoneDeviceState& PhoneDeviceOf(Device& d) { return State(d).phoneDevice; }

bool PhoneCallTalking(Device& d)
{
    if (!d.telephony) return false;
    for (auto& [handle, c] : State(d).calls)
        if (c.voice && c.state == CallState::Connected) return true;
    return false;
}

bool PhoneHoldsCall(Device& d)
{
    if (!d.telephony) return false;
    // Ringing, dialling and held calls count as well as talking ones. `state call` relies on this
    // to leave the published bits alone.
    for (auto& [handle, c] : State(d).calls)
        if (c.voice && Live(c)) return true;
    return false;
}

// ---- the requests ----------------------------------------------------------------

proto::LineInitialize::Reply Handle(Device& d, Process& sender, const proto::LineInitialize& m)
{
    proto::LineInitialize::Reply reply;
    Window* w = FindWindow(d, m.window);
    // Events are posted to this window, so it must exist and belong to the asking program.
    if (w == nullptr || w->pid != sender.pid) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALPARAM);
        return reply;
    }
    TelephonyState& t = State(d);
    LineApp& app = t.apps[t.nextApp];
    app.handle = t.nextApp++;
    app.pid = sender.pid;
    app.window = m.window;
    reply.lineApp = app.handle;
    // On a phone without a line this still succeeds and reports no devices; opening one then fails
    // with a bad device ID.
    reply.deviceCount = HasLine(d) ? 1 : 0;
    return reply;
}

proto::LineResult Handle(Device& d, Process& sender, const proto::LineShutdown& m)
{
    auto& apps = State(d).apps;
    auto it = apps.find(m.lineApp);
    if (it == apps.end() || it->second.pid != sender.pid) return {static_cast<uint32_t>(LINEERR_INVALAPPHANDLE)};
    // The application's open lines and unread events go with it.
    apps.erase(it);
    return {};
}

proto::LineDeviceCaps::Reply Handle(Device& d, Process& sender, const proto::LineDeviceCaps& m)
{
    proto::LineDeviceCaps::Reply reply;
    auto it = State(d).apps.find(m.lineApp);
    if (it == State(d).apps.end() || it->second.pid != sender.pid) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALAPPHANDLE);
    } else if (!HasLine(d) || m.device != kLineDevice) {
        reply.error = static_cast<uint32_t>(LINEERR_BADDEVICEID);
    } else {
        reply.lineName = u"Cellular Line";
        reply.mediaModes = kLineMediaModes;
        reply.addresses = 1;
        reply.permanentId = 1;
    }
    return reply;
}

proto::LineOpen::Reply Handle(Device& d, Process& sender, const proto::LineOpen& m)
{
    proto::LineOpen::Reply reply;
    auto it = State(d).apps.find(m.lineApp);
    if (it == State(d).apps.end() || it->second.pid != sender.pid) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALAPPHANDLE);
    } else if (!HasLine(d) || m.device != kLineDevice) {
        reply.error = static_cast<uint32_t>(LINEERR_BADDEVICEID);
    } else if ((m.mediaModes & ~kLineMediaModes) != 0) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALPARAM);
    } else {
        reply.line = State(d).nextLine++;
        // From here on Broadcast reaches this application.
        it->second.lines[reply.line] = m.privileges;
    }
    return reply;
}

proto::LineResult Handle(Device& d, Process& sender, const proto::LineClose& m)
{
    LineApp* app = AppOfLine(d, m.line);
    if (app == nullptr || app->pid != sender.pid) return {static_cast<uint32_t>(LINEERR_INVALLINEHANDLE)};
    // After the last line closes no new broadcasts arrive, but events already queued can still be
    // fetched.
    app->lines.erase(m.line);
    return {};
}

proto::LineAsyncReply Handle(Device& d, Process& sender, const proto::LineMakeCall& m)
{
    proto::LineAsyncReply reply;
    LineApp* app = AppOfLine(d, m.line);
    if (app == nullptr || app->pid != sender.pid) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALLINEHANDLE);
        return reply;
    }
    const std::string number = Utf8FromWide(m.number);
    if (!IsDialString(number)) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALPARAM);
        return reply;
    }
    if (RadioOff(d)) {
        // The network refuses it: the request fails when its answer comes.
        reply.requestId = Reply(d, app, 0, static_cast<uint32_t>(LINEERR_OPERATIONFAILED));
        return reply;
    }
    // Any mode other than the data modem's makes a voice call, which is published and logged.
    Call& c = NewCall(d, false, m.mediaMode != LINEMEDIAMODE_DATAMODEM, m.number);
    c.placedBy = sender.pid;
    // The program dialled the number itself, so LineCallInfo can give it at once.
    c.callerIdKnown = true;
    reply.call = c.handle;
    // Queued before the change below, so the application reads the reply to its request ahead of
    // the dialling event.
    reply.requestId = Reply(d, app, c.handle, 0);
    // The call stays here until `call connect`, `call busy`, `call end` or a program's drop moves
    // it on.
    Change(d, c, CallState::Dialing);
    return reply;
}

proto::LineAsyncReply Handle(Device& d, Process& sender, const proto::LineCallAction& m)
{
    proto::LineAsyncReply reply;
    LineApp* app = AppOf(d, sender.pid);
    auto it = State(d).calls.find(m.call);
    if (app == nullptr || it == State(d).calls.end()) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALCALLHANDLE);
        return reply;
    }
    Call& c = it->second;
    switch (m.action) {
    case proto::kCallAnswer:
        if (c.state != CallState::Offering) {
            reply.error = static_cast<uint32_t>(LINEERR_INVALCALLSTATE);
            return reply;
        }
        reply.requestId = Reply(d, app, c.handle, 0);
        Answer(d, c);
        return reply;
    case proto::kCallDrop:
        // Dropping a call that has already ended also gets a good reply; End then does nothing.
        reply.requestId = Reply(d, app, c.handle, 0);
        End(d, c);
        return reply;
    case proto::kCallDeallocate:
        // Every application has its own handle of the call on the phone; here
        // they share one, so an ended call stays readable until the next call.
        if (Live(c)) reply.error = static_cast<uint32_t>(LINEERR_INVALCALLSTATE);
        return reply;
    default: reply.error = static_cast<uint32_t>(LINEERR_INVALPARAM); return reply;
    }
}

proto::LineCallInfo::Reply Handle(Device& d, Process&, const proto::LineCallInfo& m)
{
    proto::LineCallInfo::Reply reply;
    auto it = State(d).calls.find(m.call);
    // An ended call is still found and reads as disconnected, until the next new call sweeps it
    // out.
    if (it == State(d).calls.end()) {
        reply.error = static_cast<uint32_t>(LINEERR_INVALCALLHANDLE);
        return reply;
    }
    const Call& c = it->second;
    reply.mediaMode = c.voice ? LINEMEDIAMODE_INTERACTIVEVOICE : LINEMEDIAMODE_DATAMODEM;
    reply.origin = c.incoming ? LINECALLORIGIN_INBOUND : LINECALLORIGIN_OUTBOUND;
    reply.callState = StateBit(c.state);
    reply.connectedTick = c.connectedTick;
    // Tested before withheld: a blocked caller reads as unavailable while the ID is on its way and
    // as blocked after that.
    if (!c.callerIdKnown) {
        reply.callerIdFlags = LINECALLPARTYID_UNAVAIL;
    } else if (c.withheld) {
        reply.callerIdFlags = LINECALLPARTYID_BLOCKED;
    } else {
        reply.callerIdFlags = LINECALLPARTYID_ADDRESS | (c.name.empty() ? 0 : LINECALLPARTYID_NAME);
        reply.callerId = c.number;
        reply.callerName = c.name;
    }
    return reply;
}

proto::LineNextEvent::Reply Handle(Device& d, Process& sender, const proto::LineNextEvent& m)
{
    proto::LineNextEvent::Reply reply;
    auto it = State(d).apps.find(m.lineApp);
    // The empty reply means there is nothing left to fetch; a wrong handle gets the same one.
    // After it, the next queued event posts the window again.
    if (it == State(d).apps.end() || it->second.pid != sender.pid || it->second.events.empty()) return reply;
    reply = it->second.events.front();
    it->second.events.pop_front();
    return reply;
}

// ---- control -----------------------------------------------------------------------

ControlAnswer CallCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage =
        "usage: call incoming NUMBER|withheld [--name NAME] [--id-after MS|never] [--dialog-after MS|never]"
        " | call answer|end|connect|busy [ID] | call outgoing NUMBER | call data NUMBER | call status"
        " | call audio handset|speaker|headset";
    if (args.size() < 2) return Fail(ERROR_INVALID_PARAMETER, usage);
    const std::string& verb = args[1];
    if (verb == "status") {
        std::string out;
        bool first = true;
        if (d.telephony) {
            for (auto& [handle, c] : State(d).calls) {
                if (!Live(c)) continue;
                out += json ? (first ? "\n  " : ",\n  ") + CallLine(c, true) : CallLine(c, false);
                first = false;
            }
        }
        if (json) return ControlAnswer{0, "[" + out + (first ? "]" : "\n]")};
        return ControlAnswer{0, out.empty() ? "no calls\n" : out + PhoneDeviceStatus(d)};
    }
    // Handled ahead of the line check, like status, so both also answer on a phone without a line.
    if (verb == "audio") return CallAudioCommand(d, args);
    if (!HasLine(d)) return Fail(ERROR_NOT_SUPPORTED, "this phone has no phone line (profile option no-phone-line)");
    if (verb == "incoming" || verb == "outgoing" || verb == "data") {
        if (args.size() < 3) return Fail(ERROR_INVALID_PARAMETER, usage);
        if (RadioOff(d)) return Fail(ERROR_NOT_READY, "the phone's radio is off (state radio on)");
        // Only an incoming call can be withheld; for the other verbs the word fails as a number.
        const bool withheld = verb == "incoming" && args[2] == "withheld";
        if (!withheld && !IsDialString(args[2]))
            return Fail(ERROR_INVALID_PARAMETER, "a number is 1 to 64 of 0-9 + * # p w: " + args[2]);
        std::string name;
        int64_t idAfter = kDefaultIdAfterMs, dialogAfter = kDefaultDialogAfterMs;
        // Options come as a name and a value, and only incoming takes them. All are checked before
        // NewCall, so a bad one leaves no half-made call behind.
        for (size_t i = 3; i < args.size(); i += 2) {
            if (verb != "incoming" || i + 1 >= args.size()) return Fail(ERROR_INVALID_PARAMETER, usage);
            if (args[i] == "--name") {
                name = args[i + 1];
            } else if (args[i] == "--id-after" || args[i] == "--dialog-after") {
                if (!ParseMs(args[i + 1], args[i] == "--id-after" ? idAfter : dialogAfter))
                    return Fail(ERROR_INVALID_PARAMETER, "a time is milliseconds or never: " + args[i + 1]);
            } else {
                return Fail(ERROR_INVALID_PARAMETER, usage);
            }
        }
        // A data call counts as incoming, since every verb but outgoing does.
        Call& c = NewCall(d, verb != "outgoing", verb != "data", withheld ? u"" : WideFromUtf8(args[2]));
        c.withheld = withheld;
        c.name = WideFromUtf8(name).substr(0, kMaxNumber);
        // Copied for the timers: a reference to the call could be gone by the time they fire.
        const uint32_t handle = c.handle;
        if (verb == "data") {
            c.callerIdKnown = true;
            // Data calls skip ringing and connect at once. They are not published or logged.
            Change(d, c, CallState::Connected);
        } else if (verb == "outgoing") {
            c.callerIdKnown = true;
            std::u16string found, label;
            if (FindContactName(d, c.number, found, label)) {
                c.name = found;
                c.label = label;
            }
            Change(d, c, CallState::Dialing);
            PostFromDevice(d, PhoneWindow(d), phone::kCallDialogRequest, handle, 0, "device");
        } else {
            // The new call cannot match itself, as it starts out as Offering. The flag records the
            // moment of the offer and stays when the other call ends.
            for (auto& [other, o] : State(d).calls)
                if (o.voice && o.state == CallState::Connected) c.waiting = true;
            Change(d, c, CallState::Offering);
            // With 0 the ID arrives within the command, but still after the offer, so applications
            // see the call before its information.
            if (idAfter == 0) CallerIdArrives(d, handle);
            else if (idAfter != kNever)
                c.idTimer = AddTimer(d, Now(d) + idAfter, [handle](Device& dd) { CallerIdArrives(dd, handle); });
            if (dialogAfter != kNever)
                State(d).calls[handle].dialogTimer = AddTimer(d, Now(d) + dialogAfter, [handle](Device& dd) {
                    auto it = State(dd).calls.find(handle);
                    // The call may have been answered, ended or swept out since the timer was set,
                    // and a dialog for it would be wrong.
                    if (it == State(dd).calls.end() || it->second.state != CallState::Offering) return;
                    it->second.dialogTimer = 0;
                    PostFromDevice(dd, PhoneWindow(dd), phone::kIncomingDialogRequest, handle, 0, "device");
                });
        }
        return Settled(json ? Formatted("{\"id\": %u}", handle) : Formatted("%u\n", handle));
    }
    if (args.size() > 3) return Fail(ERROR_INVALID_PARAMETER, usage);
    std::string error;
    if (verb == "answer") {
        Call* c = CallOfArg(
            d, args, [](const Call& c) { return c.state == CallState::Offering; }, error);
        if (c == nullptr) return Fail(ERROR_NOT_FOUND, error);
        Answer(d, *c);
        return Settled();
    }
    if (verb == "end") {
        // Any call fits, as CallOfArg already leaves out the ended ones.
        Call* c = CallOfArg(
            d, args, [](const Call&) { return true; }, error);
        if (c == nullptr) return Fail(ERROR_NOT_FOUND, error);
        End(d, *c);
        return Settled();
    }
    if (verb == "connect" || verb == "busy") {
        Call* c = CallOfArg(
            d, args, [](const Call& c) { return c.state == CallState::Dialing; }, error);
        if (c == nullptr) return Fail(ERROR_NOT_FOUND, error);
        if (verb == "connect") {
            Change(d, *c, CallState::Connected);
        } else {
            // Busy is an event only and not a stored state: applications read BUSY, then
            // DISCONNECTED from End, which also writes the log record.
            Broadcast(d, c->handle, LINE_CALLSTATE, LINECALLSTATE_BUSY);
            End(d, *c);
        }
        return Settled();
    }
    return Fail(ERROR_INVALID_PARAMETER, usage);
}

}  // namespace dev
