// For tests only: play one or more programs from the test's own process
// against a device, and drive that device through its control interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ProcessContext;

namespace testing_platform {

// A program of its own on the device at socketPath, named like an
// executable of the device ("\Windows\peer.exe"); the calling thread becomes
// its main thread until another UseProgram.
ProcessContext* ConnectProgram(const std::string& socketPath, const std::string& hostExePath);
void UseProgram(ProcessContext* program);
// The calling thread becomes another thread of the program.
void JoinProgram(ProcessContext* program);
void DisconnectProgram(ProcessContext* program);

// Runs a control command on the calling thread's device; false (with the
// message in output) when the device refused it.
bool Control(const std::vector<std::string>& args, std::string& output, bool json = false);

}  // namespace testing_platform
