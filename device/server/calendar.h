// The device's calendar and tasks, kept in device.db: appointments (subject,
// location, start and end in local time, all-day, a daily, weekly, monthly
// or yearly pattern) and tasks (subject, due date, importance, done).
// Programs read them through the store's collections (platform/pim_calendar.h,
// requests 272..279): each occurrence of a pattern up to 400 days ahead
// as an item when asked, restricted and sorted. A change is posted to the
// logon window of each program that set the folder's notifications; HKCU
// System\State\Tasks "Active" counts the open tasks. A user or a test drives
// them with `appointment` and `task`.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// appointment add SUBJECT START END [--location TEXT] [--all-day]
//   [--yearly|--monthly|--weekly|--daily] | appointment delete ID | appointment list
ControlAnswer AppointmentCommand(Device& d, const std::vector<std::string>& args, bool json);
// task add SUBJECT [--due TIME] [--importance low|normal|high] |
// task complete|delete ID | task list
ControlAnswer TaskCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
