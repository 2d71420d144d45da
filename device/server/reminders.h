// Reminders as the shell publishes them: one sub-key of HKCU
// System\State\Shell\Reminders per reminder, named by its id and holding
// "Description", "Time" (a FILETIME of local time) and "Location"; the
// key's "Active" names the newest one; each has a reminder notification
// (of the class `notify` calls reminder, with the id). `reminder add` and
// `reminder dismiss` drive them.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// reminder add TEXT [--time T] [--location L] | reminder dismiss ID
ControlAnswer ReminderCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
