// Socket reads and writes for the protocol frames.
#include "platform/wire.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire {

// Moves whole frames over a stream socket by looping until the asked byte count is done, since one
// call may transfer less. ReadFrame takes the fixed-size header first and lets its length size the
// payload read, so a false return can leave the stream in the middle of a frame.
bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return here instead of a SIGPIPE that would
        // end the process.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadExact(int fd, void* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SpinUntilReadable(int fd, int spinMicros)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicros);
    // Tests after polling, so even 0 microseconds polls once.
    do {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) return true;
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool ReadFrame(int fd, FrameHeader& header, std::vector<uint8_t>& payload)
{
    uint8_t raw[kHeaderSize];
    if (!ReadExact(fd, raw, sizeof raw)) return false;
    header = DecodeHeader(raw);
    // Must precede the resize, which would otherwise allocate whatever length the peer sent.
    if (header.length > kMaxFrame) return false;
    payload.resize(header.length);
    return header.length == 0 || ReadExact(fd, payload.data(), header.length);
}

}  // namespace wire
