// The benchmarks' phone: a device of a profile with a real clock in a fresh
// root, whose program folder holds the default theme of the density and the
// texts (and, when asked, a built program), with this process connected as
// a program of its own; and the peak memory of a program running on it.
#pragma once

#include "device/server/server.h"
#include "platform/testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class ThemedDevice {
public:
    // folder: the program folder below the root; program: a built program to
    // copy into it, or "".
    ThemedDevice(const std::string& profile, const std::string& folder, const std::string& program)
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kbench.XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ + "/.device");
        const fs::path programFolder = root_ + "/" + folder;
        fs::create_directories(programFolder);
        const fs::path source = KELVO_SOURCE_DIR;
        fs::copy(source / "gfx" / (profile == "qvga" ? "dpi96" : "dpi192"), programFolder / "gfx",
                 fs::copy_options::recursive);
        fs::copy_file(source / "lang" / "lang.ini", programFolder / "lang.ini");
        if (!program.empty()) fs::copy_file(fs::path(KELVO_BUILD_BIN) / program, programFolder / program);
        options_.root = root_;
        options_.profile = profile;
        options_.install = false;
        options_.runStartup = false;
    }
    ~ThemedDevice()
    {
        if (program_) {
            testing_platform::DisconnectProgram(program_);
            testing_platform::UseProgram(nullptr);
        }
        device_.reset();
        std::filesystem::remove_all(root_);
    }
    ThemedDevice(const ThemedDevice&) = delete;
    ThemedDevice& operator=(const ThemedDevice&) = delete;

    // Starts the device with what the root holds by now; false when it did not.
    bool Start()
    {
        device_ = std::make_unique<dev::TestDevice>(options_);
        if (!device_->ok()) return false;
        program_ = testing_platform::ConnectProgram(device_->socketPath(), root_ + "/Windows/bench.exe");
        return program_ != nullptr;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    dev::DeviceOptions options_;
    std::unique_ptr<dev::TestDevice> device_;
    ProcessContext* program_ = nullptr;
};

// The host process id of the device program of that name; 0 when none.
inline int HostPidOf(const std::string& name)
{
    std::string listing;
    if (!testing_platform::Control({"ps"}, listing, true)) return 0;
    const size_t at = listing.find("\"name\": \"" + name + "\"");
    if (at == std::string::npos) return 0;
    const size_t field = listing.find("\"hostPid\": ", at);
    if (field == std::string::npos) return 0;
    return std::atoi(listing.c_str() + field + 11);
}

// VmHWM of a host process in kB; 0 when it cannot be read.
inline long PeakResidentKiB(int hostPid)
{
    std::ifstream status("/proc/" + std::to_string(hostPid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}
