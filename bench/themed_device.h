// The benchmarks' phone: a device of a profile on a thread of the benchmark,
// its program folder holding the default theme of the density, the texts
// and the built programs named, and the benchmark's own thread connected to
// it as a program; and the peak memory of a program running on it.
#pragma once

#include "device/server/server.h"
#include "platform/testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ThemedDevice {
public:
    // folder: the program folder below the root; the benchmark's own code
    // finds its theme in \Windows, where the benchmark's executable is.
    ThemedDevice(const std::string& profile, const std::vector<std::string>& programs,
                 const std::string& programFolder = "Program Files/Kelvo")
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kf.XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ + "/.device");
        const fs::path folder = root_ + "/" + programFolder;
        fs::create_directories(folder);
        const fs::path source = KELVO_SOURCE_DIR;
        fs::copy(source / "gfx" / (profile == "qvga" ? "dpi96" : "dpi192"), folder / "gfx",
                 fs::copy_options::recursive);
        fs::copy_file(source / "lang" / "lang.ini", folder / "lang.ini");
        for (const std::string& program : programs)
            fs::copy_file(fs::path(KELVO_BUILD_BIN) / program, folder / program);
        dev::DeviceOptions options;
        options.root = root_;
        options.profile = profile;
        options.install = false;
        options.runStartup = false;
        device_ = std::make_unique<dev::TestDevice>(options);
        if (!device_->ok()) return;
        program_ = testing_platform::ConnectProgram(device_->socketPath(), root_ + "/Windows/bench.exe");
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
    bool ok() const { return program_ != nullptr; }
    const std::string& root() const { return root_; }

private:
    std::string root_;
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
