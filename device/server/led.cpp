// The notification LEDs: the light (LED 0) and the vibration motor (the
// last LED). Each keeps its settings and since when it is on, so that the
// status can say whether the phone vibrates and for how long.
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "platform/error.h"
#include "platform/led.h"

#include <cinttypes>

namespace dev {

namespace {

// Checks and records the settings of two LEDs, times how long each stays on, and reports both.
// OpenLeds fills d.power->leds and must run first, because the other functions index that vector
// without checking its size. A set request goes through Apply, which refuses bad settings and
// otherwise starts, changes or ends an on period. SwitchOff ends the period for an explicit
// request and for an expired timer alike. A negative onSince means off, and the status relies on
// that mark rather than on offOnBlink.
constexpr size_t kLedCount = 2;
constexpr size_t kVibrator = kLedCount - 1;

std::string LedName(size_t led) { return led == kVibrator ? "vibration" : "led " + std::to_string(led); }

void SwitchOff(Device& d, size_t led)
{
    LedState& state = d.power->leds[led];
    // Cancelling here keeps the timer of an earlier request from cutting short a later on period.
    if (state.offTimer != 0) CancelTimer(d, state.offTimer);
    state.offTimer = 0;
    state.settings.offOnBlink = LED_OFF;
    // An LED that is already off keeps its lastDuration and adds no note to the trace.
    if (state.onSince < 0) return;
    state.lastDuration = Now(d) - state.onSince;
    state.onSince = -1;
    AddTraceNote(d, "device", Formatted("%s off after %" PRId64 " ms", LedName(led).c_str(), state.lastDuration));
}

uint32_t Apply(Device& d, const proto::LedSettings& settings)
{
    if (settings.led >= kLedCount || settings.offOnBlink < LED_OFF || settings.offOnBlink > LED_BLINK ||
        settings.totalCycleTime < 0 || settings.onTime < 0 || settings.offTime < 0)
        return ERROR_INVALID_PARAMETER;
    if (settings.offOnBlink == LED_OFF) {
        SwitchOff(d, settings.led);
        return 0;
    }
    LedState& state = d.power->leds[settings.led];
    if (state.offTimer != 0) CancelTimer(d, state.offTimer);
    state.offTimer = 0;
    // A lit LED that gets new settings keeps its onSince, so the duration spans both requests: on
    // at 1000, set again at 1400 and off at 2000 gives 1000 ms.
    bool wasOn = state.onSince >= 0;
    state.settings = settings;
    if (!wasOn) state.onSince = Now(d);
    if (settings.offOnBlink == LED_ON && settings.totalCycleTime > 0) {
        size_t led = settings.led;
        // The callback captures the index because a reference into leds would dangle if the vector
        // were filled anew. A totalCycleTime of 500 set at 1000 makes it due at 1500.
        state.offTimer = AddTimer(d, Now(d) + settings.totalCycleTime, [led](Device& device) {
            if (!device.power) return;
            // Clearing the id first keeps SwitchOff from cancelling the timer that is just
            // running.
            device.power->leds[led].offTimer = 0;
            SwitchOff(device, led);
        });
    }
    if (!wasOn)
        AddTraceNote(d, "device", LedName(settings.led) + (settings.offOnBlink == LED_BLINK ? " blinking" : " on"));
    return 0;
}

}  // namespace

void OpenLeds(Device& d) { d.power->leds.assign(kLedCount, LedState{}); }

proto::LedGetInfo::Reply Handle(Device& d, Process&, const proto::LedGetInfo& m)
{
    proto::LedGetInfo::Reply reply;
    reply.count = kLedCount;
    if (m.led < kLedCount) {
        reply.settings = d.power->leds[m.led].settings;
        // OpenLeds gives both LEDs the same default settings, so the number has to be filled in
        // here.
        reply.settings.led = m.led;
    } else {
        reply.error = ERROR_INVALID_PARAMETER;
    }
    return reply;
}

proto::LedSet::Reply Handle(Device& d, Process&, const proto::LedSet& m) { return {Apply(d, m.settings)}; }

std::string LedStatus(Device& d, bool json)
{
    std::string out;
    int64_t now = Now(d);
    for (size_t led = 0; led < kLedCount; ++led) {
        const LedState& state = d.power->leds[led];
        bool on = state.onSince >= 0;
        const char* how = !on ? "off" : state.settings.offOnBlink == LED_BLINK ? "blinking" : "on";
        if (json) {
            out += Formatted("%s{\"led\": %zu, \"vibrator\": %s, \"state\": \"%s\", \"onMs\": %" PRId64
                             ", \"lastMs\": %" PRId64 "}",
                             led == 0 ? "" : ", ", led, led == kVibrator ? "true" : "false", how,
                             on ? now - state.onSince : 0, state.lastDuration);
        } else if (on) {
            out += Formatted("%s %s for %" PRId64 " ms", LedName(led).c_str(), how, now - state.onSince);
            if (state.offTimer != 0) out += Formatted(" of %d", state.settings.totalCycleTime);
            out += "\n";
        } else {
            out += LedName(led) + " off";
            if (state.lastDuration > 0) out += Formatted(" (last on %" PRId64 " ms)", state.lastDuration);
            out += "\n";
        }
    }
    // The JSON form is a bare member without outer braces, to be placed inside a larger object.
    return json ? "\"leds\": [" + out + "]" : out;
}

}  // namespace dev
