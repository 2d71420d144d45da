// The G-sensor service and the navigation wheel of the device maker; see
// sensors.h.
#include "device/server/sensors.h"

#include "device/server/output.h"
#include "device/server/requests.h"
#include "device/server/profile.h"
#include "platform/error.h"
#include "platform/navwheel.h"
#include "platform/path.h"
#include "platform/registry.h"

#include <cstdlib>

namespace dev {

namespace {

constexpr const char16_t* kStartEventName = u"HTC_GSENSOR_SERVICESTART";
constexpr const char16_t* kStopEventName = u"HTC_GSENSOR_SERVICESTOP";
// WheelCommand posts one message per turn, so this cap bounds what a single command can put in a
// window's queue.
constexpr uint32_t kMaxTurns = 100;

// Dereferences without a check, so it needs OpenSensors to have run. SensorEventSet and
// SensorStatus test d.sensors themselves before they come here.
SensorState& Sn(Device& d) { return *d.sensors; }

// A named manual-reset event that the device itself holds, so that it
// exists before any program opens it.
uint32_t DeviceEvent(Device& d, const char16_t* name)
{
    const uint32_t id = NewObject(d, ObjectType::Event);
    Object& o = d.objects[id];
    o.manualReset = true;
    o.name = name;
    // The object keeps the name as spelled, while the table is keyed by the folded form; an entry
    // under the raw name would be missed by a lookup that folds.
    d.namedObjects[FoldName(name)] = id;
    return id;
}

ControlAnswer Fail(uint32_t error, const std::string& message) { return ControlAnswer{error, message}; }

// Answers once the programs have taken the change in and are idle again.
ControlAnswer WhenIdle()
{
    ControlAnswer answer;
    answer.steps = [](Device&) { return proto::kNoDeadline; };
    return answer;
}

// Base 0 lets the prefix choose the radix: "26" and "0x1a" both give 26, "010" gives 8. On failure
// value is left untouched.
bool ParseNumber(const std::string& text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
    // strtoul takes a minus sign and wraps the number round, hence the test of the first
    // character. The end tests refuse text without digits and tails such as "12x"; the last test
    // refuses 0x100000000, which fits a 64-bit unsigned long but not value.
    if (text.empty() || text[0] == '-' || end == text.c_str() || *end != 0 || parsed > 0xFFFFFFFFul) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

const char* GSensorState(const SensorState& s) { return s.reporting ? "reporting" : "stopped"; }

}  // namespace

bool OpenSensors(Device& d, std::string& error)
{
    // The deleter travels with the pointer, so code that destroys a Device need not see the full
    // SensorState.
    d.sensors = std::unique_ptr<SensorState, void (*)(SensorState*)>(new SensorState, [](SensorState* s) { delete s; });
    SensorState& s = Sn(d);
    const DeviceProfile& profile = ProfileNamed(d.options.profile);
    s.gsensor = profile.gsensor;
    s.navWheel = profile.navWheel;
    // Without a G-sensor both event ids stay 0 and no registry value is made; the wheel needs no
    // preparation.
    if (!s.gsensor) return true;
    s.startEvent = DeviceEvent(d, kStartEventName);
    s.stopEvent = DeviceEvent(d, kStopEventName);
    // Starts the value at 0, in step with lastValue. The write is why StartDevice opens the
    // registry before the sensors.
    if (RegistrySet(d, kGSensorKey, kGSensorValue, REG_DWORD, DwordBytes(0)) != 0) {
        error = "cannot write the G-sensor's value to the registry";
        return false;
    }
    return true;
}

void SensorEventSet(Device& d, uint32_t object)
{
    if (!d.sensors) return;
    SensorState& s = Sn(d);
    // Sets of other events pass through here untouched. A second start while reporting leaves the
    // state as it is and still has its signal cleared below.
    if (!s.gsensor || (object != s.startEvent && object != s.stopEvent)) return;
    s.reporting = object == s.startEvent;
    // The service takes the request: the event is ready for the next one.
    d.objects[object].signaled = false;
    Log(d, "G-sensor service %s", GSensorState(s));
}

std::string SensorStatus(Device& d, bool json)
{
    if (!d.sensors) return "";
    const SensorState& s = Sn(d);
    // A window can be gone while wheelWindow still holds its handle, so it is looked up again and
    // a missing one is shown as a closed wheel.
    const Window* wheel = s.wheelWindow != 0 ? FindWindow(d, s.wheelWindow) : nullptr;
    // The JSON pieces begin with a comma because they are added to an object that already has
    // members. A value of 26 reads 26 there and 0x1a in the text form.
    if (json) {
        std::string out;
        if (s.gsensor)
            out += Formatted(", \"gsensor\": {\"state\": \"%s\", \"value\": %u}", GSensorState(s), s.lastValue);
        if (s.navWheel)
            out += wheel != nullptr
                       ? Formatted(", \"wheel\": {\"window\": \"0x%08x\", \"mode\": %u}", s.wheelWindow, s.wheelMode)
                       : std::string(", \"wheel\": {\"window\": null}");
        return out;
    }
    std::string out;
    if (s.gsensor) out += Formatted("gsensor %s, value 0x%x\n", GSensorState(s), s.lastValue);
    if (s.navWheel)
        out += wheel != nullptr ? Formatted("wheel open by 0x%08x, mode %u\n", s.wheelWindow, s.wheelMode)
                                : std::string("wheel closed\n");
    return out;
}

ControlAnswer GSensorCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    SensorState& s = Sn(d);
    if (!s.gsensor) return Fail(ERROR_NOT_SUPPORTED, "this phone has no G-sensor (start with --profile vga,gsensor)");
    // args[0] is the command's own name, so one argument is a query, which is answered even while
    // the service is stopped.
    if (args.size() == 1) {
        if (json)
            return ControlAnswer{0, Formatted("{\"state\": \"%s\", \"value\": %u}", GSensorState(s), s.lastValue)};
        return ControlAnswer{0, Formatted("%s, value 0x%x\n", GSensorState(s), s.lastValue)};
    }
    uint32_t value = 0;
    if (args.size() != 2 || !ParseNumber(args[1], value))
        return Fail(ERROR_INVALID_PARAMETER, "usage: gsensor [VALUE]");
    if (!s.reporting)
        return Fail(ERROR_DEVICE_NOT_AVAILABLE, "the G-sensor service is stopped: no program has started it");
    if (RegistrySet(d, kGSensorKey, kGSensorValue, REG_DWORD, DwordBytes(value)) != 0)
        return Fail(ERROR_WRITE_FAULT, "cannot write the G-sensor's value");
    // Remembered after the registry took the value, so the status does not show a tilt that could
    // not be written.
    s.lastValue = value;
    return WhenIdle();
}

ControlAnswer WheelCommand(Device& d, const std::vector<std::string>& args, bool)
{
    SensorState& s = Sn(d);
    const char* usage = "usage: wheel cw|ccw [N]";
    if (!s.navWheel)
        return Fail(ERROR_NOT_SUPPORTED, "this phone has no navigation wheel (start with --profile vga,navwheel)");
    if (args.size() < 2 || args.size() > 3 || (args[1] != "cw" && args[1] != "ccw"))
        return Fail(ERROR_INVALID_PARAMETER, usage);
    uint32_t turns = 1;
    if (args.size() == 3 && (!ParseNumber(args[2], turns) || turns == 0 || turns > kMaxTurns))
        return Fail(ERROR_INVALID_PARAMETER, Formatted("the turns are 1 to %u", kMaxTurns));
    // The handle alone is no proof that the window still exists, so both are tested before
    // posting.
    if (s.wheelWindow == 0 || FindWindow(d, s.wheelWindow) == nullptr)
        return Fail(ERROR_DEVICE_NOT_AVAILABLE, "no window has the wheel open");
    const uint64_t direction = args[1] == "cw" ? NAVWHEEL_CLOCKWISE : NAVWHEEL_ANTICLOCKWISE;
    // "wheel ccw 3" posts three separate messages, each with the anticlockwise code in wParam and
    // 0 in lParam.
    for (uint32_t i = 0; i < turns; ++i) PostFromDevice(d, s.wheelWindow, WM_NAVWHEEL, direction, 0, "device");
    return WhenIdle();
}

proto::NavWheelOpen::Reply Handle(Device& d, Process& sender, const proto::NavWheelOpen& m)
{
    SensorState& s = Sn(d);
    const Window* window = FindWindow(d, m.hwnd);
    if (!s.navWheel) return {ERROR_NOT_SUPPORTED};
    if (window == nullptr) return {ERROR_INVALID_WINDOW_HANDLE};
    // A later open replaces the earlier holder without an error. The sender's pid is kept because
    // closing is checked against the process.
    s.wheelWindow = m.hwnd;
    s.wheelPid = sender.pid;
    s.wheelMode = m.mode;
    return {};
}

proto::NavWheelSetMode::Reply Handle(Device& d, Process&, const proto::NavWheelSetMode& m)
{
    SensorState& s = Sn(d);
    // The mode can be changed only through the window that has the wheel open now; a window that
    // lost it to a later open gets an error.
    if (!s.navWheel || s.wheelWindow == 0 || s.wheelWindow != m.hwnd) return {ERROR_INVALID_PARAMETER};
    s.wheelMode = m.mode;
    return {};
}

proto::NavWheelClose::Reply Handle(Device& d, Process& sender, const proto::NavWheelClose&)
{
    SensorState& s = Sn(d);
    // Matched by process, not by window: a program whose wheel was taken over by another cannot
    // close it for the new holder.
    if (!s.navWheel || s.wheelWindow == 0 || s.wheelPid != sender.pid) return {ERROR_INVALID_PARAMETER};
    s.wheelWindow = 0;
    s.wheelPid = 0;
    s.wheelMode = 0;
    return {};
}

}  // namespace dev
