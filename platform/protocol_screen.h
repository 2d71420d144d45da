// The screen's part of the protocol (kinds 150..179, deliveries
// 0x4010..0x401F): the profile facts a program asks once, rotation, display
// power, the shell's full-screen state and the all-keys switch, and the
// repaint the device asks of a window that was uncovered. The frame buffer
// itself is shared memory (platform/framebuffer.h), not a request.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>

namespace proto {

// How DirectDraw describes the frame buffer (the device profile decides).
enum class SurfaceLayout : uint8_t { Forward = 0, Reversed = 1 };

struct ScreenProfile {
    static constexpr Kind kKind = Kind::ScreenProfile;
    template <class IO> void Fields(IO&) {}
    struct Reply {
        uint32_t error = 0;
        uint32_t dpi = 192;
        std::u16string oemInfo;
        std::u16string platformType;
        uint32_t osMajor = 5, osMinor = 2, osBuild = 0;
        SurfaceLayout surfaceLayout = SurfaceLayout::Forward;
        bool hasDirectDraw = true;
        bool hasRawFrameBuffer = true;
        template <class IO> void Fields(IO& io)
        {
            io(error, dpi, oemInfo, platformType, osMajor, osMinor, osBuild, surfaceLayout, hasDirectDraw,
               hasRawFrameBuffer);
        }
    };
};

struct ScreenResult {
    uint32_t error = 0;
    int64_t previous = 0;
    template <class IO> void Fields(IO& io) { io(error, previous); }
};

// Turns the screen to 0, 90, 180 or 270 degrees.
struct ScreenRotate {
    static constexpr Kind kKind = Kind::ScreenRotate;
    uint32_t degrees = 0;
    template <class IO> void Fields(IO& io) { io(degrees); }
    using Reply = ScreenResult;
};

struct ScreenPower {
    static constexpr Kind kKind = Kind::ScreenPower;
    bool on = true;
    template <class IO> void Fields(IO& io) { io(on); }
    using Reply = ScreenResult;
};

// SHFullScreen: the SHFS_* flags a window asked for.
struct ScreenFullScreen {
    static constexpr Kind kKind = Kind::ScreenFullScreen;
    uint32_t hwnd = 0;
    uint32_t flags = 0;
    template <class IO> void Fields(IO& io) { io(hwnd, flags); }
    using Reply = ScreenResult;
};

// The all-keys switch of the calling program; previous is the old state.
struct ScreenAllKeys {
    static constexpr Kind kKind = Kind::ScreenAllKeys;
    bool on = false;
    template <class IO> void Fields(IO& io) { io(on); }
    using Reply = ScreenResult;
};

// SetCursor: the cursor the calling program shows, by its system id (0
// none); previous is the one it showed before.
struct ScreenCursor {
    static constexpr Kind kKind = Kind::ScreenCursor;
    uint32_t cursor = 0;
    template <class IO> void Fields(IO& io) { io(cursor); }
    using Reply = ScreenResult;
};

// A window of the program was uncovered: it needs painting.
struct DeliverInvalidate {
    static constexpr Kind kKind = Kind::DeliverInvalidate;
    uint32_t hwnd = 0;
    template <class IO> void Fields(IO& io) { io(hwnd); }
};

}  // namespace proto
