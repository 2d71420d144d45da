// Bad clients: a malformed frame, a client that dies in the middle of a
// frame, a program that never reads what the device sends it. The device
// drops that client, its windows vanish, senders to it get a failed send,
// and everyone else goes on with the registry intact.
#include "platform/tests/device_fixture.h"
#include "platform/error.h"
#include "platform/protocol.h"
#include "platform/registry.h"
#include "platform/wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using fixture::Device;
using fixture::DeviceSetup;

namespace {

// Connects past the client library, so a test decides each byte that goes out. The caller closes
// the descriptor.
int RawConnect(const std::string& socketPath)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The closing zero is copied too, and the path together with it has to fit in sun_path.
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// A program's hello over a raw socket; returns the reply's main thread.
proto::Hello::Reply RawHello(int fd)
{
    // This message comes first on a connection, because its reply holds the mainTid that RawWindow
    // needs. ReadFrame blocks until the reply is in.
    proto::Hello hello;
    hello.hostExePath = "/nowhere/raw.exe";
    auto frame = wire::EncodeMessage(proto::kRpc, 1, hello);
    EXPECT_TRUE(wire::WriteAll(fd, frame.data(), frame.size()));
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    EXPECT_TRUE(wire::ReadFrame(fd, h, payload));
    proto::Hello::Reply reply;
    EXPECT_TRUE(wire::DecodePayload(payload, reply));
    return reply;
}

// Must follow RawHello on the same connection. The results of the calls are not checked here; the
// caller judges by the window handle it gets back.
uint32_t RawWindow(int fd, uint32_t tid)
{
    proto::CreateWindow create;
    create.tid = tid;
    create.className = u"Raw";
    // The address is never called, as this client has no message loop.
    create.procAddress = 1;
    auto frame = wire::EncodeMessage(proto::kRpc, 2, create);
    wire::WriteAll(fd, frame.data(), frame.size());
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    wire::ReadFrame(fd, h, payload);
    proto::CreateWindow::Reply reply;
    wire::DecodePayload(payload, reply);
    return reply.hwnd;
}

// Switches the test back to the driver program, then writes a value and reads it back, which takes
// a working server in both directions.
void ExpectDeviceStillServes(Device& device)
{
    device.UseDriver();
    EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Robust", u"Alive", 1), S_OK);
    DWORD value = 0;
    EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Robust", u"Alive", &value), S_OK);
    EXPECT_EQ(value, 1u);
}

struct BadClient {
    const char* name;
    // Called after a proper hello and a created window, so the device has something to clean up.
    // It leaves fd open; the test closes it.
    std::function<void(int fd, uint32_t tid)> misbehave;
};

class Robustness : public ::testing::TestWithParam<BadClient> {};

TEST_P(Robustness, TheClientIsDroppedAndTheRestGoesOn)
{
    Device device;
    int fd = RawConnect(device.socket());
    proto::Hello::Reply hello = RawHello(fd);
    uint32_t hwnd = RawWindow(fd, hello.mainTid);
    ASSERT_NE(hwnd, 0u);
    GetParam().misbehave(fd, hello.mainTid);
    ::close(fd);
    // Gives the device time to deal with the bad bytes and the closed socket before the window is
    // looked for.
    device.Idle();
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd))));
    ExpectDeviceStillServes(device);
}

INSTANTIATE_TEST_SUITE_P(
    Device, Robustness,
    ::testing::Values(BadClient{"GarbageFrame",
                                [](int fd, uint32_t) {
                                    uint8_t junk[32];
                                    // A fixed pattern, so a failure repeats. It begins 05 2A 4F
                                    // 74, which as a little-endian length is 0x744F2A05, nearly
                                    // two billion bytes.
                                    for (int i = 0; i < 32; ++i) junk[i] = static_cast<uint8_t>(i * 37 + 5);
                                    wire::WriteAll(fd, junk, sizeof junk);
                                }},
                      BadClient{"FieldsThatDoNotParse",
                                [](int fd, uint32_t) {
                                    // A registry request whose text claims more characters than the frame holds.
                                    std::vector<uint8_t> payload = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
                                    // The header is 12 bytes: length from byte 0, kind from 4,
                                    // kRpc from 6. The length of 8 is right, so the frame arrives
                                    // whole; what is wrong lies inside, where a count of
                                    // 0x7FFFFFFF characters has no bytes after it.
                                    std::vector<uint8_t> frame(12);
                                    frame[0] = static_cast<uint8_t>(payload.size());
                                    frame[4] = static_cast<uint8_t>(proto::Kind::RegQueryValue);
                                    frame[6] = proto::kRpc;
                                    frame.insert(frame.end(), payload.begin(), payload.end());
                                    wire::WriteAll(fd, frame.data(), frame.size());
                                }},
                      BadClient{"OversizedFrame",
                                [](int fd, uint32_t) {
                                    // Announces 0x7FFFFFFF payload bytes and sends none, so the
                                    // device has only the header to judge by.
                                    uint8_t header[12] = {0xFF, 0xFF, 0xFF, 0x7F, 20, 0, 1, 0, 3, 0, 0, 0};
                                    wire::WriteAll(fd, header, sizeof header);
                                }},
                      BadClient{"DiesMidFrame",
                                [](int fd, uint32_t tid) {
                                    proto::Post post;
                                    post.hwnd = tid;
                                    auto frame = wire::EncodeMessage(proto::kRpc, 3, post);
                                    // A proper frame cut in half; the test's close then ends the
                                    // stream inside it.
                                    wire::WriteAll(fd, frame.data(), frame.size() / 2);
                                }},
                      BadClient{"UnknownRequest",
                                [](int fd, uint32_t) {
                                    // Length 0 makes this a complete frame, so only its kind,
                                    // 0x3EEE, is out of order.
                                    uint8_t header[12] = {0, 0, 0, 0, 0xEE, 0x3E, 1, 0, 4, 0, 0, 0};
                                    wire::WriteAll(fd, header, sizeof header);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Robustness, AProgramThatNeverReadsIsDroppedAndItsSendersFail)
{
    DeviceSetup setup;
    // A limit of 64 KiB on unread output brings the drop about after fewer posts.
    setup.maxPendingOutput = 64 * 1024;
    Device device(setup);
    int fd = RawConnect(device.socket());
    proto::Hello::Reply hello = RawHello(fd);
    HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(RawWindow(fd, hello.mainTid)));
    device.UseDriver();
    // The raw client answers nothing: sends pile up until it is dropped.
    int posted = 0;
    while (PostMessage(target, WM_APP, 0, 0) && posted < 100000) ++posted;
    // Fewer than 100000 means that a post failed and ended the loop; the bound keeps the loop
    // finite if none ever does. The error is that of a vanished window, since dropping the client
    // destroyed it.
    EXPECT_LT(posted, 100000);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // A send waits for an answer that this client would never give; with the window gone it fails
    // with 0 instead.
    EXPECT_EQ(SendMessage(target, WM_APP, 0, 0), 0);
    ::close(fd);
    ExpectDeviceStillServes(device);
}

}  // namespace
