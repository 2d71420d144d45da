// The device's scheduled notifications, kept in device.db across restarts:
// time triggers that programs set, list, read and clear
// (platform/user_notification.h, requests 330..339). At its time a trigger
// whose application is "\\.\Notifications\NamedEvents\NAME" sets the named
// event NAME, first waking a suspended phone into unattended mode; a time
// already past fires at once; a fired trigger is gone. `schedule list`
// shows them.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// Arms the stored triggers (at boot).
bool OpenSchedule(Device& d, std::string& error);
// The clock was set: each trigger comes at its local time by the new clock.
void ScheduleClockSet(Device& d);
ControlAnswer ScheduleCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
