// The weather programs' data as they leave it on the phone, for the lock
// screen's seven weather sources: registry values, a forecast text file and
// two SQLite databases in the device root.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// `weather put SOURCE [--day YYYY-MM-DD] --icon CODE --high H --low L
// [--fahrenheit] [--city CODE]` adds a day (today by default) in that
// source's form, temperatures in Celsius unless --fahrenheit, the source's
// settings set so that the lock screen shows them as given; source 5 is
// the suite value "UserWeather", set with `reg set`. `weather clear`
// removes every source's data.
ControlAnswer WeatherCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
