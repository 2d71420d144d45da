// What a test reads back through the device's control interface on its own
// driver: a command's refusal and a registry value as `reg get` prints it.
#pragma once

#include "platform/tests/device_fixture.h"
#include "platform/testing.h"

#include <string>
#include <vector>

namespace devicecmd {

// The command's error text, or "" when it succeeded.
inline std::string Refusal(fixture::Device& d, const std::vector<std::string>& args)
{
    d.UseDriver();
    std::string out;
    return testing_platform::Control(args, out) ? "" : out;
}

// "REG_SZ text", "REG_DWORD 5" ... or "absent".
inline std::string Value(fixture::Device& d, const std::string& key, const std::string& name)
{
    d.UseDriver();
    std::string out;
    if (!testing_platform::Control({"reg", "get", key, name}, out)) return "absent";
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace devicecmd
