// How a device is started: its root folder, profile and clock, and where the
// built programs and the default theme come from.
#pragma once

#include <cstddef>
#include <string>

namespace dev {

struct DeviceOptions {
    std::string root;  // host folder that is the phone's file system
    std::string profile = "vga";
    bool manualClock = false;
    bool headless = true;
    bool install = true;     // copy the suite and stand-ins into the root
    bool runStartup = true;  // start the shell and the start-up list
    std::string programDir;  // built executables (kelvo.exe, stand-ins)
    std::string sourceDir;   // gfx/ and lang/ of the default theme
    // A client whose unread deliveries pass this is not reading them.
    size_t maxPendingOutput = 32u << 20;
    // Off: control commands from the clients are refused. They act on the
    // host (a screenshot writes the file it is given), so a device fed
    // frames it cannot trust (the request fuzzer) runs none.
    bool controlCommands = true;
};

}  // namespace dev
