// The device maker's two optional inputs, present when the profile names
// them: the G-sensor service (option gsensor) and the navigation wheel
// (option navwheel). The service listens on the named manual-reset events
// "HTC_GSENSOR_SERVICESTART" and "HTC_GSENSOR_SERVICESTOP" and, between a
// set of the first and a set of the second, reports each tilt by writing
// the DWORD HKLM "Software\HTC\HTCSensor\GSensor" "EventChanged". The wheel
// posts WM_NavWheel to the window that opened it.
#pragma once

#include "device/server/device.h"

namespace dev {

struct SensorState {
    bool gsensor = false;
    uint32_t startEvent = 0;  // the device's own references to the two events
    uint32_t stopEvent = 0;
    bool reporting = false;  // started and not stopped since
    uint32_t lastValue = 0;
    bool navWheel = false;
    uint32_t wheelWindow = 0;  // the window that opened the wheel, 0 when closed
    uint32_t wheelPid = 0;
    uint32_t wheelMode = 0;
};

inline constexpr const char16_t* kGSensorKey = u"HKLM\\Software\\HTC\\HTCSensor\\GSensor";
inline constexpr const char16_t* kGSensorValue = u"EventChanged";

bool OpenSensors(Device& d, std::string& error);
// A program set an event: the G-sensor service starts or stops on its two.
void SensorEventSet(Device& d, uint32_t object);
// The lines of `status`.
std::string SensorStatus(Device& d, bool json);
// `gsensor [VALUE]`: the service's state, or a tilt reported.
ControlAnswer GSensorCommand(Device& d, const std::vector<std::string>& args, bool json);
// `wheel cw|ccw [N]`: N turns posted to the window that opened the wheel.
ControlAnswer WheelCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
