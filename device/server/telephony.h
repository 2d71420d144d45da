// The phone's cellular line: one line device with voice and data, the line
// applications of the programs (each with its hidden event window), the
// calls with their states in a network's order, the values the phone
// publishes in the registry while it holds calls, and the call log in
// device.db (device/server/call_log.h). A user or a test drives the other
// side of each call with `call`.
#pragma once

#include "device/server/device.h"

#include <map>
#include <string>
#include <vector>

namespace dev {

struct TelephonyState;
void FreeTelephony(TelephonyState* state);

// The telephony values a fresh device has ("Phone: Incoming Call" as the
// phone's notification name).
void PublishPhoneDefaults(Device& d);
// A program ended: its line applications and SIM handles go.
void ForgetTelephonyOf(Device& d, uint32_t pid);
// Whether the phone holds a call (it is then the one writer of "Status").
bool PhoneHoldsCall(Device& d);
// Whether a voice call is connected: its audio runs through the hook device
// that is off hook.
bool PhoneCallTalking(Device& d);

// phone_device.cpp: the phone device. While a call talks one hook device is
// off hook (the handset unless `call audio` chose another); each keeps its
// volume and gain for the device's run.
enum class HookDevice { Handset, Speaker, Headset };
inline constexpr int kHookDevices = 3;
struct PhoneApp {
    uint32_t pid = 0;
    std::map<uint32_t, uint32_t> phones;  // phone handle -> privilege
};
struct PhoneDeviceState {
    HookDevice inUse = HookDevice::Handset;
    uint32_t volumes[kHookDevices] = {0x8000, 0x8000, 0x8000};
    uint32_t gains[kHookDevices] = {0x8000, 0x8000, 0x8000};
    std::map<uint32_t, PhoneApp> apps;
    uint32_t nextApp = 0x400;
    uint32_t nextPhone = 0x500;
};
PhoneDeviceState& PhoneDeviceOf(Device& d);
void ForgetPhoneDeviceOf(Device& d, uint32_t pid);
// `call audio handset|speaker|headset`
ControlAnswer CallAudioCommand(Device& d, const std::vector<std::string>& args);
// The line `call status` ends with while a call lasts.
std::string PhoneDeviceStatus(Device& d);

// A program that opened the SIM; window 0: without card notifications.
struct SimOpener {
    uint32_t pid = 0;
    uint32_t window = 0;
};
std::map<uint32_t, SimOpener>& SimOpeners(Device& d);
uint32_t NextSimHandle(Device& d);

// call incoming|answer|end|outgoing|connect|busy|data|status ...
ControlAnswer CallCommand(Device& d, const std::vector<std::string>& args, bool json);
// sim add NAME NUMBER | sim delete INDEX | sim list
ControlAnswer SimCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
