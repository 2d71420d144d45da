// Fuzz target: an input read as all that one client sends the device, any
// bytes: split into frames as the device splits them, each frame decoded
// and run by its request's handler. Every input is a new client that then
// hangs up; the device lives on from one input to the next.
#include "device/server/server.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct FuzzedDevice {
    std::string root;
    std::unique_ptr<dev::DirectDevice> device;

    FuzzedDevice()
    {
        char pattern[] = "/tmp/kfr.XXXXXX";
        root = mkdtemp(pattern);
        device = std::make_unique<dev::DirectDevice>(root);
    }
    ~FuzzedDevice()
    {
        device.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedDevice fuzzed;
    fuzzed.device->Feed(data, size);
    return 0;
}
