// The built kelvo-device run on a root as a person at a shell runs it: its
// exit code and what it printed, stdout and stderr together.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace devicecmd {

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

inline Result Run(const std::string& root, const std::vector<std::string>& args)
{
    std::string command = std::string(KELVO_BUILD_BIN) + "/kelvo-device --root '" + root + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    Result result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace devicecmd
