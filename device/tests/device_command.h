// The built kelvo-device run on a root as a person at a shell runs it: its
// exit code and what it printed, stdout and stderr together. Every word is
// passed on as it stands, quotes and spaces included.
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

// text as one word of a shell command line.
inline std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `kelvo-device --root ROOT ARGS...` from folder (empty: the test's own
// working folder), so that relative file names are the folder's.
inline Result Run(const std::string& root, const std::vector<std::string>& args, const std::string& folder = "")
{
    std::string command = folder.empty() ? "" : "cd " + Quoted(folder) + " && ";
    command += Quoted(std::string(KELVO_BUILD_BIN) + "/kelvo-device") + " --root " + Quoted(root);
    for (const std::string& arg : args) command += " " + Quoted(arg);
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
