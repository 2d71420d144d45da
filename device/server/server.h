// The device server: runs the phone for its programs and for the control
// interface. RunDevice blocks until the device is stopped; a test starts one
// on a thread of its own with StartTestDevice.
#pragma once

#include "device/server/options.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dev {

// Prepares the root, installs the suite, opens the socket and runs the loop.
// Returns 0 after a clean stop, non-zero with a message on stderr otherwise.
// ready() is called once the socket accepts connections.
int RunDevice(const DeviceOptions& options, void (*ready)(void* context) = nullptr, void* context = nullptr);

// A device on a background thread of this process, stopped by the destructor.
class TestDevice {
public:
    explicit TestDevice(DeviceOptions options);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool ok() const { return ok_; }
    const std::string& root() const { return root_; }
    std::string socketPath() const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string root_;
    bool ok_ = false;
};

// A device run by the calling thread and fed a client's bytes directly (the
// request fuzzer and the tests of what it found): each Feed is a client
// that connects, sends the bytes at once and hangs up. Its clients are not
// trusted: it runs no control commands. It has a manual clock, and nothing
// is installed or started in its root.
class DirectDevice {
public:
    explicit DirectDevice(const std::string& root);
    ~DirectDevice();
    DirectDevice(const DirectDevice&) = delete;
    DirectDevice& operator=(const DirectDevice&) = delete;

    bool ok() const { return ok_; }
    void Feed(const uint8_t* data, size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
};

// The socket of the device whose root is given.
std::string DeviceSocketPath(const std::string& root);

}  // namespace dev
