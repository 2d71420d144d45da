// The telephony's phone device: the phone applications of the programs,
// the phones they open, and the hook switches with each hook device's
// volume and gain. Requests 375..389 come here.
#include "device/server/output.h"
#include "device/server/profile.h"
#include "device/server/requests.h"
#include "device/server/telephony.h"
#include "platform/error.h"
#include "platform/phone.h"

namespace dev {

namespace {

// The bound is inclusive: PhoneSetLevel accepts 0xFFFF and answers 0x10000 with
// PHONEERR_INVALPARAM.
constexpr uint32_t kMaxLevel = 0xFFFF;

struct HookDeviceName {
    HookDevice device;
    uint32_t bit;  // PHONEHOOKSWITCHDEV_
    const char* name;
};
// Rows must stay in the order of the HookDevice values. The table is indexed with IndexOf(device),
// just as volumes and gains are, so a row out of place would put the wrong name into traces and
// the status.
constexpr HookDeviceName kHookDeviceNames[kHookDevices] = {
    {HookDevice::Handset, PHONEHOOKSWITCHDEV_HANDSET, "handset"},
    {HookDevice::Speaker, PHONEHOOKSWITCHDEV_SPEAKER, "speaker"},
    {HookDevice::Headset, PHONEHOOKSWITCHDEV_HEADSET, "headset"},
};

uint32_t Code(LONG error) { return static_cast<uint32_t>(error); }

int IndexOf(HookDevice device) { return static_cast<int>(device); }

// The index of one PHONEHOOKSWITCHDEV_ bit; -1 for anything else.
int IndexOfBit(uint32_t bit)
{
    // The match is by equality, so two bits combined, such as handset and speaker together, find
    // no row and give -1.
    for (const HookDeviceName& n : kHookDeviceNames)
        if (n.bit == bit) return IndexOf(n.device);
    return -1;
}

bool HasPhoneDevice(Device& d) { return !ProfileNamed(d.options.profile).noPhoneLine; }

// A handle that belongs to another process gives null just as an unknown one does, so callers need
// only one check.
PhoneApp* AppOf(Device& d, Process& p, uint32_t handle)
{
    auto& apps = PhoneDeviceOf(d).apps;
    auto it = apps.find(handle);
    return it != apps.end() && it->second.pid == p.pid ? &it->second : nullptr;
}

// The privilege the sender opened the phone with; 0 when the phone is not
// one of the sender's.
uint32_t PrivilegeOf(Device& d, Process& p, uint32_t phone)
{
    // Requests on a phone carry no application handle, so the applications of the sender are
    // searched until one holds the phone.
    for (auto& [handle, app] : PhoneDeviceOf(d).apps) {
        if (app.pid != p.pid) continue;
        auto it = app.phones.find(phone);
        if (it != app.phones.end()) return it->second;
    }
    // 0 can stand for "not open" because PhoneOpen stores nothing but the monitor or the owner
    // privilege, and both are non-zero.
    return 0;
}

// The hook mode is derived, not stored: the device in use is off hook while a call is talking, and
// the others report on hook.
uint32_t HookModeOf(Device& d, int index)
{
    const bool offHook = PhoneCallTalking(d) && IndexOf(PhoneDeviceOf(d).inUse) == index;
    return offHook ? PHONEHOOKSWITCHMODE_MICSPEAKER : PHONEHOOKSWITCHMODE_ONHOOK;
}

}  // namespace

proto::PhoneInitialize::Reply Handle(Device& d, Process& p, const proto::PhoneInitialize&)
{
    PhoneDeviceState& s = PhoneDeviceOf(d);
    proto::PhoneInitialize::Reply reply;
    // A handle is given out even when the profile has no phone line; the program learns of that
    // from a device count of 0, not from an error.
    reply.phoneApp = s.nextApp;
    s.nextApp += 4;
    reply.deviceCount = HasPhoneDevice(d) ? 1 : 0;
    s.apps[reply.phoneApp] = PhoneApp{p.pid, {}};
    return reply;
}

proto::PhoneShutdown::Reply Handle(Device& d, Process& p, const proto::PhoneShutdown& m)
{
    if (AppOf(d, p, m.phoneApp) == nullptr) return {Code(PHONEERR_INVALAPPHANDLE)};
    // The application's open phones are part of its entry and go with it; a later request on one
    // of them gets PHONEERR_INVALPHONEHANDLE.
    PhoneDeviceOf(d).apps.erase(m.phoneApp);
    return {};
}

proto::PhoneOpen::Reply Handle(Device& d, Process& p, const proto::PhoneOpen& m)
{
    proto::PhoneOpen::Reply reply;
    PhoneApp* app = AppOf(d, p, m.phoneApp);
    // The first failing check decides the error. There is one phone device, number 0, and exactly
    // one privilege must be named: monitor and owner combined are refused.
    if (app == nullptr) reply.error = Code(PHONEERR_INVALAPPHANDLE);
    else if (m.device != 0 || !HasPhoneDevice(d)) reply.error = Code(PHONEERR_BADDEVICEID);
    else if (m.privilege != PHONEPRIVILEGE_MONITOR && m.privilege != PHONEPRIVILEGE_OWNER)
        reply.error = Code(PHONEERR_INVALPARAM);
    if (reply.error != 0) return reply;
    PhoneDeviceState& s = PhoneDeviceOf(d);
    // One counter serves the applications of all processes, so a phone handle is unique on the
    // device and can be looked up without its application.
    reply.phone = s.nextPhone++;
    app->phones[reply.phone] = m.privilege;
    return reply;
}

proto::PhoneClose::Reply Handle(Device& d, Process& p, const proto::PhoneClose& m)
{
    // erase returns 0 when this application does not hold the phone, and the search goes on to the
    // sender's next one. Only the inner map changes, so the loop over apps stays valid.
    for (auto& [handle, app] : PhoneDeviceOf(d).apps)
        if (app.pid == p.pid && app.phones.erase(m.phone) != 0) return {};
    return {Code(PHONEERR_INVALPHONEHANDLE)};
}

proto::PhoneGetStatus::Reply Handle(Device& d, Process& p, const proto::PhoneGetStatus& m)
{
    proto::PhoneGetStatus::Reply reply;
    // Either privilege is enough to read the status; only setting a level needs the owner.
    if (PrivilegeOf(d, p, m.phone) == 0) {
        reply.error = Code(PHONEERR_INVALPHONEHANDLE);
        return reply;
    }
    const PhoneDeviceState& s = PhoneDeviceOf(d);
    // The three lists run in parallel: entry i of each belongs to hook device i.
    for (int i = 0; i < kHookDevices; ++i) {
        reply.hookModes.push_back(HookModeOf(d, i));
        reply.volumes.push_back(s.volumes[i]);
        reply.gains.push_back(s.gains[i]);
    }
    return reply;
}

proto::PhoneGetGain::Reply Handle(Device& d, Process& p, const proto::PhoneGetGain& m)
{
    proto::PhoneGetGain::Reply reply;
    const int index = IndexOfBit(m.hookDevice);
    if (PrivilegeOf(d, p, m.phone) == 0) reply.error = Code(PHONEERR_INVALPHONEHANDLE);
    else if (index < 0) reply.error = Code(PHONEERR_INVALHOOKSWITCHDEV);
    else reply.gain = PhoneDeviceOf(d).gains[index];
    return reply;
}

proto::PhoneSetLevel::Reply Handle(Device& d, Process& p, const proto::PhoneSetLevel& m)
{
    const uint32_t privilege = PrivilegeOf(d, p, m.phone);
    const int index = IndexOfBit(m.hookDevice);
    // The handle is checked first, so a bad handle is reported even if the hook device is wrong
    // too. The index check has to come before the arrays are used, since -1 would reach outside
    // them.
    if (privilege == 0) return {Code(PHONEERR_INVALPHONEHANDLE)};
    if (privilege != PHONEPRIVILEGE_OWNER) return {Code(PHONEERR_NOTOWNER)};
    if (index < 0) return {Code(PHONEERR_INVALHOOKSWITCHDEV)};
    if (m.level > kMaxLevel) return {Code(PHONEERR_INVALPARAM)};
    PhoneDeviceState& s = PhoneDeviceOf(d);
    (m.gain ? s.gains : s.volumes)[index] = m.level;
    AddTraceNote(d, "device",
                 Formatted("phone %s %s %u", kHookDeviceNames[index].name, m.gain ? "gain" : "volume", m.level));
    return {};
}

void ForgetPhoneDeviceOf(Device& d, uint32_t pid)
{
    auto& apps = PhoneDeviceOf(d).apps;
    // erase hands back the next element, which keeps the loop valid while entries go.
    for (auto it = apps.begin(); it != apps.end();) it = it->second.pid == pid ? apps.erase(it) : std::next(it);
}

ControlAnswer CallAudioCommand(Device& d, const std::vector<std::string>& args)
{
    // The device name is the third word, after "call audio". A different count or an unknown name
    // falls through to the usage text.
    if (args.size() == 3) {
        for (const HookDeviceName& n : kHookDeviceNames) {
            if (args[2] != n.name) continue;
            // This also moves the hook state: during a call the new device reads as off hook at
            // once and the old one as on hook, because HookModeOf compares with inUse.
            PhoneDeviceOf(d).inUse = n.device;
            AddTraceNote(d, "device", std::string("phone audio ") + n.name);
            return ControlAnswer{0, ""};
        }
    }
    return ControlAnswer{ERROR_INVALID_PARAMETER, "usage: call audio handset|speaker|headset"};
}

std::string PhoneDeviceStatus(Device& d)
{
    const PhoneDeviceState& s = PhoneDeviceOf(d);
    std::string gains;
    // Each piece brings its own leading space, giving a line like "audio speaker, gains handset 10
    // speaker 20 headset 30".
    for (const HookDeviceName& n : kHookDeviceNames) gains += Formatted(" %s %u", n.name, s.gains[IndexOf(n.device)]);
    return Formatted("audio %s, gains%s\n", kHookDeviceNames[IndexOf(s.inUse)].name, gains.c_str());
}

}  // namespace dev
