// The control interface's client: one command sent to the device at a root,
// its answer as text.
#pragma once

#include <string>
#include <vector>

namespace control {

struct Answer {
    bool reached = false;  // the device answered at all
    unsigned error = 0;
    std::string text;
};

Answer Send(const std::string& socketPath, const std::vector<std::string>& args, bool json);
// A control connection to the device's socket, its hello answered; -1 when
// it cannot be made.
int Connect(const std::string& socketPath);
// Whether a device answers at the socket.
bool Reachable(const std::string& socketPath);

}  // namespace control
