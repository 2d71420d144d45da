// What the request fuzzer works from and what it found: every seed of its
// corpus and every input it once crashed on, fed to a device as one client's
// bytes, whole and cut short. Any fault is for the sanitizers to find.
#include "device/server/server.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RequestFrames, TheFuzzersSeedsAndFindsRunWithoutFaults)
{
    char pattern[] = "/tmp/krf.XXXXXX";
    const std::string root = mkdtemp(pattern);
    {
        dev::DirectDevice device(root);
        ASSERT_TRUE(device.ok());
        const fs::path source = fs::path(KELVO_SOURCE_DIR) / "fuzz";
        int files = 0;
        for (const fs::path& folder : {source / "corpus" / "fuzz_requests", source / "regressions" / "fuzz_requests"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                std::vector<uint8_t> bytes = ReadFile(entry.path());
                device.Feed(bytes.data(), bytes.size());
                device.Feed(bytes.data(), bytes.size() / 2);
                ++files;
            }
        }
        EXPECT_GT(files, 0);
    }
    fs::remove_all(root);
}

// Its control commands would act on the host: a screenshot writes any file.
TEST(RequestFrames, ADeviceForUntrustedClientsRunsNoControlCommand)
{
    char pattern[] = "/tmp/krf.XXXXXX";
    const std::string root = mkdtemp(pattern);
    {
        dev::DeviceOptions options;
        options.root = root;
        options.install = false;
        options.runStartup = false;
        options.controlCommands = false;
        dev::TestDevice device(options);
        ASSERT_TRUE(device.ok());
        ProcessContext* program = testing_platform::ConnectProgram(device.socketPath(), root + "/Windows/t.exe");
        ASSERT_NE(program, nullptr);
        std::string output;
        EXPECT_FALSE(testing_platform::Control({"screenshot", root + "/shot.png"}, output));
        EXPECT_EQ(output, "this device runs no control commands");
        EXPECT_FALSE(fs::exists(root + "/shot.png"));
        testing_platform::DisconnectProgram(program);
        testing_platform::UseProgram(nullptr);
    }
    fs::remove_all(root);
}

}  // namespace
