// The power manager: the system power state and what moves it (the power
// button, input, the idle time-outs, SetSystemPowerState), unattended mode,
// the battery as the state broker publishes it, and the power broadcasts
// written into the programs' notification queues. Requests 220..239 come
// here and go on to the LEDs, wave output and radios.
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/input.h"
#include "device/server/output.h"
#include "device/server/screen.h"
#include "device/server/state.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/path.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <algorithm>
#include <cinttypes>

namespace dev {

namespace {

// The time-outs, in seconds (0 or missing: never), and the battery values.
constexpr const char16_t* kBacklightKey = u"HKCU\\ControlPanel\\BackLight";
constexpr const char16_t* kTimeoutsKey = u"HKLM\\System\\CurrentControlSet\\Control\\Power\\Timeouts";
constexpr const char16_t* kBatteryPercentValue = u"Main Battery Percent";
constexpr const char16_t* kAcLineValue = u"AC Line Status";

// The shell's notification classes whose "Options" the lock screen turns
// down while locked; a fresh phone plays a sound and shows the message for
// each (bit 0 sound, bit 3 the on-screen message).
constexpr const char16_t* kNotificationsKey = u"HKCU\\ControlPanel\\Notifications\\";
constexpr const char16_t* kNotificationClasses[] = {
    u"{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}", u"{A877D65B-239C-47a7-9304-0D347F580408}",
    u"{A877D660-239C-47a7-9304-0D347F580408}", u"{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
    u"{A877D65A-239C-47a7-9304-0D347F580408}",
};
// Bit 0 and bit 3 set: 1 + 8 = 9.
constexpr uint32_t kDefaultNotificationOptions = 0x09;

// Ties a mode to the name programs ask for it by, and to the name and flags its transition
// broadcast carries.
struct ModeInfo {
    PowerMode mode;
    const char16_t* name;
    uint32_t flags;
};
// "on" has to stay the first row, because InfoOf falls back to it for a mode without a row.
constexpr ModeInfo kModes[] = {
    {PowerMode::On, u"on", POWER_STATE_ON},
    {PowerMode::Password, u"password", POWER_STATE_ON | POWER_STATE_PASSWORD},
    {PowerMode::BacklightOff, u"backlightoff", POWER_STATE_IDLE},
    {PowerMode::UserIdle, u"useridle", POWER_STATE_USERIDLE},
    {PowerMode::Unattended, u"unattended", POWER_STATE_UNATTENDED},
    {PowerMode::Suspended, u"suspend", POWER_STATE_SUSPEND},
    {PowerMode::Off, u"off", POWER_STATE_OFF},
};
// Not a mode but a name that is only broadcast on a wake from suspend; a program asking SetState
// for it gets ERROR_INVALID_PARAMETER.
constexpr const char16_t* kResumingName = u"resuming";

const ModeInfo& InfoOf(PowerMode mode)
{
    for (const ModeInfo& info : kModes)
        if (info.mode == mode) return info;
    return kModes[0];
}

std::string NameOf(PowerMode mode) { return Utf8FromWide(InfoOf(mode).name); }

PowerState& Pw(Device& d) { return *d.power; }

// The modes in which the display is off. BacklightOff is neither dark nor awake, which is how
// EnterMode can put out the backlight without touching the display's power.
bool Dark(PowerMode mode)
{
    return mode == PowerMode::UserIdle || mode == PowerMode::Unattended || mode == PowerMode::Suspended ||
           mode == PowerMode::Off;
}
bool Awake(PowerMode mode) { return mode == PowerMode::On || mode == PowerMode::Password; }

// ---- battery ------------------------------------------------------------------

struct Battery {
    uint8_t acLineStatus = AC_LINE_OFFLINE;
    uint8_t percent = 100;
};

// The broker's values, checked: a level past 100 is unknown, and only the
// platform's AC line values are taken as they are.
Battery ReadBattery(Device& d)
{
    // Values the registry lacks keep the defaults, a full battery without a charger.
    Battery b;
    uint32_t value = 0;
    if (RegistryGetDword(d, kBatteryState, kBatteryPercentValue, value))
        b.percent = value <= 100 ? static_cast<uint8_t>(value) : BATTERY_PERCENTAGE_UNKNOWN;
    if (RegistryGetDword(d, kBatteryState, kAcLineValue, value))
        b.acLineStatus =
            value == AC_LINE_OFFLINE || value == AC_LINE_ONLINE ? static_cast<uint8_t>(value) : AC_LINE_UNKNOWN;
    return b;
}

bool OnExternalPower(const Battery& b) { return b.acLineStatus == AC_LINE_ONLINE; }

uint8_t BatteryFlagOf(const Battery& b)
{
    // Must come first: the unknown value is no level, and comparing it below would report a charge
    // state.
    if (b.percent == BATTERY_PERCENTAGE_UNKNOWN) return BATTERY_FLAG_UNKNOWN;
    // 5 percent is critical, 6 to 32 low, 33 and up high. The charging bit is added to the level,
    // so 20 percent on the charger is low and charging, while 100 percent is never charging.
    uint8_t flag = b.percent <= 5 ? BATTERY_FLAG_CRITICAL : b.percent < 33 ? BATTERY_FLAG_LOW : BATTERY_FLAG_HIGH;
    if (OnExternalPower(b) && b.percent < 100) flag |= BATTERY_FLAG_CHARGING;
    return flag;
}

// ---- broadcasts -----------------------------------------------------------------

bool Live(Device& d, uint32_t pid)
{
    Process* p = FindProcess(d, pid);
    return p != nullptr && !p->exited;
}

// The layout a reader finds in its queue: message, flags and body length in bytes as three dwords,
// then the body. A broadcast without a body, such as PBT_RESUME, has length 0.
std::vector<uint8_t> Record(uint32_t message, uint32_t flags, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> record;
    for (uint32_t field : {message, flags, static_cast<uint32_t>(body.size())}) {
        std::vector<uint8_t> bytes = DwordBytes(field);
        record.insert(record.end(), bytes.begin(), bytes.end());
    }
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// Writes a broadcast into every queue that asked for its kind; a queue that
// is gone drops its request.
void Broadcast(Device& d, uint32_t message, uint32_t flags, const std::vector<uint8_t>& body)
{
    PowerState& s = Pw(d);
    std::vector<uint8_t> record = Record(message, flags, body);
    // Done before the writing loop, so that loop meets only live processes and existing message
    // queues. Requests of programs that ended without stopping them are dropped here, at the next
    // broadcast.
    std::erase_if(s.requests, [&](const PowerNotifyRequest& r) {
        auto it = d.objects.find(r.queueObject);
        return !Live(d, r.pid) || it == d.objects.end() || it->second.type != ObjectType::MsgQueue;
    });
    for (const PowerNotifyRequest& r : s.requests) {
        // The request's flags are a mask of message bits. A write that fails is only logged; the
        // request stays and gets the next broadcast.
        if ((r.flags & message) == 0) continue;
        if (!WriteQueueFromDevice(d, r.queueObject, record))
            Log(d, "power broadcast 0x%x not written to the queue of process %u", message, r.pid);
    }
}

void BroadcastTransition(Device& d, const char16_t* name, uint32_t flags)
{
    std::vector<uint8_t> body;
    // Writes UTF-16 with the low byte first, and leaves the loop only after the terminating zero
    // is in the body. "on" becomes the six bytes 6F 00 6E 00 00 00.
    for (const char16_t* c = name;; ++c) {
        body.push_back(static_cast<uint8_t>(*c & 0xFF));
        body.push_back(static_cast<uint8_t>(*c >> 8));
        if (*c == 0) break;
    }
    Broadcast(d, PBT_TRANSITION, flags, body);
}

void BroadcastPowerInfo(Device& d, const Battery& b)
{
    POWER_BROADCAST_POWER_INFO info{};
    // The device has no estimate of running times and no backup battery values, so these are sent
    // as unknown. The braces above zero the fields not set here.
    info.dwBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    info.dwBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    info.dwBackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    info.dwBackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    info.bACLineStatus = b.acLineStatus;
    info.bBatteryFlag = BatteryFlagOf(b);
    info.bBatteryLifePercent = b.percent;
    info.bBackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    info.bBackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
    Broadcast(d, PBT_POWERINFOCHANGE, 0, std::vector<uint8_t>(bytes, bytes + sizeof info));
}

// ---- states and time-outs -----------------------------------------------------------

bool UnattendedHeld(Device& d)
{
    PowerState& s = Pw(d);
    // Looking also cleans up: a process that ended while holding unattended mode loses its entry
    // here, so it cannot keep the phone from suspending for good.
    std::erase_if(s.unattended, [&](const auto& entry) { return entry.second <= 0 || !Live(d, entry.first); });
    return !s.unattended.empty();
}

int UnattendedCount(Device& d)
{
    // Called for its cleaning, the result is not needed. The count is of requests, not processes:
    // one process holding twice and another once give 3.
    UnattendedHeld(d);
    int count = 0;
    for (const auto& [pid, requests] : Pw(d).unattended) count += requests;
    return count;
}

struct Timeouts {
    int64_t backlight = 0, userIdle = 0, suspend = 0;  // ms, 0: never
};

Timeouts ReadTimeouts(Device& d)
{
    // The charger decides which of the two sets of values applies, so a change of it has to arm
    // the idle timer anew, as CheckBattery does.
    bool ac = OnExternalPower(ReadBattery(d));
    auto ms = [&](const char16_t* key, const char16_t* name) -> int64_t {
        uint32_t seconds = 0;
        // Widened before the multiplication: 5,000,000 seconds are 5,000,000,000 ms, more than 32
        // bits hold. A missing value counts as 0, never.
        return RegistryGetDword(d, key, name, seconds) ? static_cast<int64_t>(seconds) * 1000 : 0;
    };
    Timeouts t;
    t.backlight = ms(kBacklightKey, ac ? u"ACTimeout" : u"BatteryTimeout");
    t.userIdle = ms(kTimeoutsKey, ac ? u"ACUserIdle" : u"BattUserIdle");
    t.suspend = ms(kTimeoutsKey, ac ? u"ACSuspendTimeout" : u"BattSuspendTimeout");
    return t;
}

// The idle moments that apply in the current mode, deepest last.
struct IdleMoments {
    int64_t backlight = proto::kNoDeadline, userIdle = proto::kNoDeadline, suspend = proto::kNoDeadline;
};

IdleMoments MomentsOf(Device& d)
{
    PowerState& s = Pw(d);
    Timeouts t = ReadTimeouts(d);
    IdleMoments m;
    bool held = UnattendedHeld(d);
    // A step is offered only from a lighter mode. Once the backlight is off, its moment is gone
    // and only user idle and suspend remain.
    if (Awake(s.mode) && t.backlight > 0) m.backlight = s.lastInput + t.backlight;
    if ((Awake(s.mode) || s.mode == PowerMode::BacklightOff) && t.userIdle > 0) m.userIdle = s.lastInput + t.userIdle;
    if (t.suspend > 0) {
        // Only the suspend moment looks at lastActivity, so a program resetting the idle timer
        // puts off suspending but not the backlight or user idle.
        int64_t since = std::max(s.lastInput, s.lastActivity);
        if (s.mode == PowerMode::Unattended) {
            // Counted from entering the mode if that came later. With the last input at tick 1000,
            // a time-out of 60000 and unattended mode entered at 100000, the phone suspends at
            // 160000; counting from the input would give 61000, already past. While a process
            // holds the mode there is no moment at all.
            if (!held) m.suspend = std::max(since, s.modeSince) + t.suspend;
        } else if (s.mode != PowerMode::Suspended) {
            m.suspend = since + t.suspend;
        }
    }
    return m;
}

// Declared ahead because the calls form a ring: the timer ArmIdle sets runs IdleStep, which goes
// through EnterMode back to ArmIdle.
void IdleStep(Device& d);

void ArmIdle(Device& d)
{
    PowerState& s = Pw(d);
    // At most one idle timer exists. Whatever changes the mode, the time-outs, the holds or the
    // idle clocks calls ArmIdle again, and the old timer is replaced.
    if (s.idleTimer != 0) CancelTimer(d, s.idleTimer);
    s.idleTimer = 0;
    if (s.mode == PowerMode::Off) return;
    IdleMoments m = MomentsOf(d);
    int64_t next = proto::kNoDeadline;
    // The earliest moment wins. With the backlight due at 10000, user idle at 60000 and suspend at
    // 300000, the timer is set for 10000; the later ones are taken up when EnterMode arms again.
    for (int64_t at : {m.backlight, m.userIdle, m.suspend})
        if (at != proto::kNoDeadline && (next == proto::kNoDeadline || at < next)) next = at;
    if (next == proto::kNoDeadline) return;
    s.idleTimer = AddTimer(d, next, [](Device& device) {
        // ClosePower frees the state without cancelling the timer, so it may be gone when the
        // timer fires.
        if (!device.power) return;
        // Cleared before the step, since ArmIdle would otherwise cancel a timer that has already
        // fired.
        device.power->idleTimer = 0;
        IdleStep(device);
    });
}

void EnterMode(Device& d, PowerMode next)
{
    PowerState& s = Pw(d);
    // Nothing leaves Off; only OpenPower, which creates a new state, starts again from On.
    if (s.mode == PowerMode::Off) return;
    // Asking for the current mode broadcasts nothing and leaves the idle clocks alone; only the
    // timer is set again.
    if (s.mode == next) {
        ArmIdle(d);
        return;
    }
    PowerMode previous = s.mode;
    int64_t now = Now(d);
    s.mode = next;
    s.modeSince = now;
    s.backlightOn = Awake(next);
    // Waking counts as input. With the old times kept, the idle moments would already be past and
    // the phone would go dark again at once.
    if (Awake(next)) s.lastInput = s.lastActivity = now;
    // The display follows the dark modes; the backlight going off alone
    // leaves it powered as it was (a program may have switched it off).
    if (Dark(next)) SetDisplayPower(d, false);
    else if (Dark(previous) || Awake(next)) SetDisplayPower(d, true);
    // After a suspend, programs get the "resuming" transition, then PBT_RESUME, then the
    // transition into the new mode. Waking into unattended mode sends only the last of these.
    if (previous == PowerMode::Suspended && Awake(next)) {
        BroadcastTransition(d, kResumingName, 0);
        Broadcast(d, PBT_RESUME, 0, {});
    }
    const ModeInfo& info = InfoOf(next);
    BroadcastTransition(d, info.name, info.flags);
    AddTraceNote(d, "device", "power " + NameOf(next));
    Log(d, "power %s -> %s", NameOf(previous).c_str(), NameOf(next).c_str());
    // Has to come last: the idle moments are worked out from the mode, modeSince and idle clocks
    // set above.
    ArmIdle(d);
}

// Moves to the deepest idle mode whose moment has come.
void IdleStep(Device& d)
{
    int64_t now = Now(d);
    IdleMoments m = MomentsOf(d);
    // A moment that does not apply is never due, whatever number kNoDeadline is.
    auto due = [&](int64_t at) { return at != proto::kNoDeadline && at <= now; };
    PowerMode next = Pw(d).mode;
    // Checked from the deepest down, so a step that comes late skips the modes between: if user
    // idle and the backlight are both due, the phone goes straight to user idle. A held unattended
    // mode takes the place of suspend. With nothing due, next stays the current mode and EnterMode
    // merely arms the timer again.
    if (due(m.suspend)) next = UnattendedHeld(d) ? PowerMode::Unattended : PowerMode::Suspended;
    else if (due(m.userIdle)) next = PowerMode::UserIdle;
    else if (due(m.backlight)) next = PowerMode::BacklightOff;
    EnterMode(d, next);
}

void CheckBattery(Device& d)
{
    PowerState& s = Pw(d);
    Battery b = ReadBattery(d);
    // Compared with the values last broadcast, so writing the same value again sends nothing.
    if (b.acLineStatus == s.acLineStatus && b.percent == s.batteryPercent) return;
    bool acChanged = b.acLineStatus != s.acLineStatus;
    s.acLineStatus = b.acLineStatus;
    s.batteryPercent = b.percent;
    // Sent only when the charger changes, whereas the power info below goes out for a change of
    // the percent too.
    if (acChanged) Broadcast(d, PBT_POWERSTATUSCHANGE, 0, {});
    BroadcastPowerInfo(d, b);
    // The other set of time-outs applies now.
    if (acChanged) ArmIdle(d);
}

uint32_t SetState(Device& d, const std::u16string& name, uint32_t flags)
{
    // A name takes precedence over the flags. It is matched without regard to case, and an unknown
    // one is an error even if the flags name a valid state.
    if (!name.empty()) {
        for (const ModeInfo& info : kModes) {
            if (FoldName(name) == FoldName(info.name)) {
                EnterMode(d, info.mode);
                return 0;
            }
        }
        return ERROR_INVALID_PARAMETER;
    }
    // The deepest state the bits name.
    const std::pair<uint32_t, PowerMode> byBit[] = {
        {POWER_STATE_OFF, PowerMode::Off},
        {POWER_STATE_SUSPEND, PowerMode::Suspended},
        {POWER_STATE_UNATTENDED, PowerMode::Unattended},
        {POWER_STATE_USERIDLE, PowerMode::UserIdle},
        {POWER_STATE_IDLE, PowerMode::BacklightOff},
        {POWER_STATE_PASSWORD, PowerMode::Password},
        {POWER_STATE_ON, PowerMode::On},
    };
    // The first match in the table's order counts. POWER_STATE_ON with POWER_STATE_PASSWORD gives
    // the password state, because that row stands before On.
    for (const auto& [bit, mode] : byBit) {
        if (flags & bit) {
            EnterMode(d, mode);
            return 0;
        }
    }
    return ERROR_NOT_SUPPORTED;
}

}  // namespace

// ---- requests -------------------------------------------------------------------

proto::PowerRequestNotifications::Reply Handle(Device& d, Process& p, const proto::PowerRequestNotifications& m)
{
    PowerState& s = Pw(d);
    proto::PowerRequestNotifications::Reply reply;
    Object* queue = ObjectOfHandle(d, p, m.queue);
    // The program must pass a handle it can read from, as the device does the writing. Flags of 0
    // would match no broadcast and are refused.
    if (queue == nullptr || queue->type != ObjectType::MsgQueue || !queue->readAccess || m.flags == 0) {
        reply.error = ERROR_INVALID_PARAMETER;
    } else {
        reply.handle = s.nextRequest;
        s.nextRequest += 4;
        // Keeps the id of the queue object, not the program's handle, so Broadcast finds the queue
        // in d.objects without the process's handles.
        s.requests.push_back(PowerNotifyRequest{reply.handle, p.pid, queue->id, m.flags});
    }
    return reply;
}

proto::PowerStopNotifications::Reply Handle(Device& d, Process& p, const proto::PowerStopNotifications& m)
{
    // The process must match as well, so a program cannot stop another one's notifications by
    // passing its handle.
    size_t removed = std::erase_if(Pw(d).requests,
                                   [&](const PowerNotifyRequest& r) { return r.handle == m.handle && r.pid == p.pid; });
    return {removed != 0 ? 0u : static_cast<uint32_t>(ERROR_INVALID_HANDLE)};
}

proto::PowerGetStatus::Reply Handle(Device& d, Process&, const proto::PowerGetStatus&)
{
    // Read afresh from the registry, so the answer can be ahead of a battery broadcast that still
    // waits for its timer.
    Battery b = ReadBattery(d);
    proto::PowerGetStatus::Reply reply;
    reply.acLineStatus = b.acLineStatus;
    reply.batteryFlag = BatteryFlagOf(b);
    reply.batteryLifePercent = b.percent;
    return reply;
}

proto::PowerSetState::Reply Handle(Device& d, Process&, const proto::PowerSetState& m)
{
    return {SetState(d, m.name, m.flags)};
}

proto::PowerPolicyNotify::Reply Handle(Device& d, Process& p, const proto::PowerPolicyNotify& m)
{
    if (m.message != PPN_UNATTENDEDMODE) return {ERROR_NOT_SUPPORTED};
    // The first notice of a process creates its entry at 0. Holds are counted, so two holds need
    // two releases, and a release too many stays at 0.
    int& count = Pw(d).unattended[p.pid];
    count = m.data != 0 ? count + 1 : std::max(count - 1, 0);
    // UnattendedCount erases entries that have reached 0, this one included, so the reference
    // count must not be used after this line.
    Log(d, "process %u %s unattended mode (%d held)", p.pid, m.data != 0 ? "holds" : "releases", UnattendedCount(d));
    // The last release in unattended mode makes a suspend moment apply again, and a new hold
    // removes it.
    ArmIdle(d);
    return {};
}

proto::PowerIdleReset::Reply Handle(Device& d, Process&, const proto::PowerIdleReset&)
{
    // lastInput stays as it is: a busy program keeps the phone from suspending but does not light
    // or hold the backlight.
    Pw(d).lastActivity = Now(d);
    ArmIdle(d);
    return {};
}

bool OpenPower(Device& d, std::string& error)
{
    d.power = std::unique_ptr<PowerState, void (*)(PowerState*)>(new PowerState, [](PowerState* s) { delete s; });
    PowerState& s = Pw(d);
    Battery b = ReadBattery(d);
    // Taken over as if already broadcast, so the first CheckBattery reports only what changed
    // after the start.
    s.acLineStatus = b.acLineStatus;
    s.batteryPercent = b.percent;
    s.modeSince = s.lastInput = s.lastActivity = Now(d);
    for (const char16_t* notificationClass : kNotificationClasses) {
        std::u16string key = std::u16string(kNotificationsKey) + notificationClass;
        uint32_t options = 0;
        // Written only where the value is missing; options already in the registry, as the lock
        // screen or the user left them, survive a restart.
        if (!RegistryGetDword(d, key.c_str(), u"Options", options) &&
            RegistrySet(d, key, u"Options", REG_DWORD, DwordBytes(kDefaultNotificationOptions)) != 0) {
            error = "cannot write the notification options to the registry";
            return false;
        }
    }
    OpenLeds(d);
    if (!OpenWave(d, error)) return false;
    // Armed last, so a start that fails above leaves no idle timer behind.
    ArmIdle(d);
    return true;
}

void ClosePower(Device& d) { d.power.reset(); }

void PowerButton(Device& d)
{
    if (!d.power) return;
    PowerState& s = Pw(d);
    AddTraceNote(d, "device", "power button");
    switch (s.mode) {
    case PowerMode::On:
    // A press on a lit phone suspends it, unless a live process holds unattended mode; then it
    // goes dark but keeps running.
    case PowerMode::Password: EnterMode(d, UnattendedHeld(d) ? PowerMode::Unattended : PowerMode::Suspended); break;
    case PowerMode::BacklightOff:
    // With only the idle time-outs behind it, the press just lights the phone again, the same as
    // other input does.
    case PowerMode::UserIdle: EnterMode(d, PowerMode::On); break;
    case PowerMode::Unattended:
    case PowerMode::Suspended:
        // The password wish is used up by this one wake. Cleared here, it cannot carry over to the
        // next press.
        EnterMode(d, s.wakeIntoPassword ? PowerMode::Password : PowerMode::On);
        s.wakeIntoPassword = false;
        break;
    case PowerMode::Off: break;
    }
}

void WakeUnattended(Device& d)
{
    if (d.power && Pw(d).mode == PowerMode::Suspended) EnterMode(d, PowerMode::Unattended);
}

// Without a power state the answer is false; the pointer is tested before Pw dereferences it.
bool PoweredOff(Device& d) { return d.power && Pw(d).mode == PowerMode::Off; }

void NoteUserInput(Device& d)
{
    if (!d.power) return;
    PowerState& s = Pw(d);
    // Input moves both clocks, so it puts off the backlight, user idle and suspend alike.
    s.lastInput = s.lastActivity = Now(d);
    // Input does not wake an unattended or suspended phone, that takes the power button; there
    // only the timer is set again.
    if (s.mode == PowerMode::BacklightOff || s.mode == PowerMode::UserIdle) EnterMode(d, PowerMode::On);
    else ArmIdle(d);
}

void PowerValueChanged(Device& d, const std::u16string& keyPath, const std::u16string& name)
{
    if (!d.power) return;
    PowerState& s = Pw(d);
    // The path and name arrive folded, so the constants have to be folded before comparing.
    if (keyPath == FoldName(kBacklightKey) || keyPath == FoldName(kTimeoutsKey)) {
        ArmIdle(d);
    } else if (keyPath == FoldName(kBatteryState) &&
               (name == FoldName(kBatteryPercentValue) || name == FoldName(kAcLineValue)) && s.batteryTimer == 0) {
        // The percent and the charger are often written one after the
        // other: one broadcast once the writer is done.
        s.batteryTimer = AddTimer(d, Now(d), [](Device& device) {
            // Until this runs, batteryTimer is non-zero and further writes add no second timer.
            // Clearing it lets the next write schedule a check again; CheckBattery then reads both
            // values in one go.
            if (!device.power) return;
            device.power->batteryTimer = 0;
            CheckBattery(device);
        });
    }
}

std::string PowerStatus(Device& d, bool json)
{
    if (!d.power) return "";
    PowerState& s = Pw(d);
    int64_t idle = Now(d) - s.lastInput;
    Battery b = ReadBattery(d);
    std::string unattended;
    // Entries of ended processes and those at 0 may still be in the map at this point, so the loop
    // filters them itself.
    for (const auto& [pid, requests] : s.unattended)
        if (requests > 0 && Live(d, pid)) unattended += (unattended.empty() ? "" : ", ") + ProcessName(d, pid);
    if (json) {
        return Formatted(", \"power\": {\"state\": %s, \"display\": \"%s\", \"backlight\": \"%s\", \"idleMs\": %" PRId64
                         ", \"unattended\": %d, \"battery\": {\"percent\": %u, \"acLineStatus\": %u}, %s, %s, %s}",
                         JsonQuote(NameOf(s.mode)).c_str(), DisplayOn(d) ? "on" : "off", s.backlightOn ? "on" : "off",
                         idle, UnattendedCount(d), b.percent, b.acLineStatus, LedStatus(d, true).c_str(),
                         WaveStatus(d, true).c_str(), RadioStatus(d, true).c_str());
    }
    // Only the text form spells out an unknown level; the JSON above carries the raw number.
    std::string battery =
        b.percent == BATTERY_PERCENTAGE_UNKNOWN ? std::string("unknown") : std::to_string(b.percent) + "%";
    return Formatted("power %s since tick %" PRId64 ", backlight %s, idle %" PRId64
                     " ms\nunattended %d%s\n"
                     "battery %s, %s\n",
                     NameOf(s.mode).c_str(), s.modeSince, s.backlightOn ? "on" : "off", idle, UnattendedCount(d),
                     unattended.empty() ? "" : (" (" + unattended + ")").c_str(), battery.c_str(),
                     OnExternalPower(b) ? "on external power" : "on battery") +
           LedStatus(d, false) + WaveStatus(d, false) + RadioStatus(d, false);
}

ControlAnswer PowerCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    // The command's own name is args[0], so two words are the most it takes.
    bool password = args.size() == 2 && args[1] == "--password";
    if (args.size() > 2 || (args.size() == 2 && !password))
        return ControlAnswer{ERROR_INVALID_PARAMETER, "usage: power [--password]"};
    if (password) {
        // Only a wake from these two modes reads the flag in PowerButton. Accepted in another
        // mode, it would stay set and turn some later wake into a password one.
        PowerMode mode = Pw(d).mode;
        if (mode != PowerMode::Unattended && mode != PowerMode::Suspended)
            return ControlAnswer{ERROR_INVALID_PARAMETER,
                                 "the phone is " + NameOf(mode) + ": --password is for a press that wakes it"};
        // Set before the key goes in, because the press itself leads to PowerButton, which reads
        // and clears it.
        Pw(d).wakeIntoPassword = true;
    }
    // A short press is the power key down and up, as the keyboard driver
    // reports it: the hooks see it, then the power manager acts.
    return KeyCommand(d, {"key", "VK_OFF"}, json);
}

}  // namespace dev
