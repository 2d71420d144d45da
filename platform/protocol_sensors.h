// The navigation wheel's part of the protocol (kinds 290..299): a window
// opens the wheel, sets its mode and closes it; the device then posts the
// wheel's turns to the window that opened it. The G-sensor needs no request
// of its own: it listens on two named events and reports through a
// registry value. Part of platform/protocol.h, which declares its kinds;
// include that.
#pragma once

#include <cstdint>

namespace proto {

// The window gets the wheel's turns from now on; a later open by any window
// takes them over. Fails with ERROR_INVALID_WINDOW_HANDLE for a window that
// does not exist.
struct NavWheelOpen {
    static constexpr Kind kKind = Kind::NavWheelOpen;
    uint32_t hwnd = 0;
    uint32_t mode = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, mode); }
    using Reply = ErrorReply;
};

// Fails with ERROR_INVALID_PARAMETER unless the window has the wheel open.
struct NavWheelSetMode {
    static constexpr Kind kKind = Kind::NavWheelSetMode;
    uint32_t hwnd = 0;
    uint32_t mode = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, mode); }
    using Reply = ErrorReply;
};

// The calling program's wheel closes; ERROR_INVALID_PARAMETER when it has
// none open.
struct NavWheelClose {
    static constexpr Kind kKind = Kind::NavWheelClose;
    uint32_t mode = 0;
    template <class IO> void Fields(IO& io) { io(mode); }
    using Reply = ErrorReply;
};

}  // namespace proto
