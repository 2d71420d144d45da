// A control client connection: hello, one command, its answer.
#include "device/control/client.h"
#include "platform/protocol.h"
#include "platform/wire.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace control {

int Connect(const std::string& socketPath)
{
    sockaddr_un addr{};
    // The array must also hold the terminator, so a path exactly as long as the array is refused.
    if (socketPath.size() >= sizeof addr.sun_path) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    proto::Hello hello;
    hello.clientKind = proto::ClientKind::Control;
    auto frame = wire::EncodeMessage(proto::kRpc, 1, hello);
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    // The hello must be answered before a command may follow, but the content of the answer is not
    // looked at here.
    if (!wire::WriteAll(fd, frame.data(), frame.size()) || !wire::ReadFrame(fd, h, payload)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes a whole connection with its hello, so a socket file left behind by a device that has ended
// does not count.
bool Reachable(const std::string& socketPath)
{
    int fd = Connect(socketPath);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

Answer Send(const std::string& socketPath, const std::vector<std::string>& args, bool json)
{
    Answer answer;
    int fd = Connect(socketPath);
    if (fd < 0) return answer;
    proto::ControlQuery query;
    query.json = json;
    query.args = args;
    // Message 2 on this connection, since Connect used 1 for the hello.
    auto frame = wire::EncodeMessage(proto::kRpc, 2, query);
    wire::FrameHeader h;
    std::vector<uint8_t> payload;
    proto::ControlText reply;
    if (wire::WriteAll(fd, frame.data(), frame.size()) && wire::ReadFrame(fd, h, payload) &&
        wire::DecodePayload(payload, reply)) {
        // Set only once an answer has been decoded. A connection that breaks off halfway therefore
        // looks to the caller like no device at all.
        answer.reached = true;
        answer.error = reply.error;
        answer.text = reply.text;
    }
    ::close(fd);
    return answer;
}

}  // namespace control
