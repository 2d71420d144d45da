// Test-only: a GfxDisplay in plain memory, set up the way the display set-up
// leaves it (packed back buffer, a format set, a rotation) and presenting into
// a frame buffer the caller owns; plus the plain per-channel pixel rules that
// the tests hold the engine's results against. Used by the foundation tests
// and the blit benchmark.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_pixel.h"

#include <ostream>
#include <vector>

struct MemoryScreen {
    GfxDisplay display;
    std::vector<BYTE> frame;  // the screen memory Present copies into
};

// pitch: bytes between frame-buffer rows, 0 for packed rows.
inline bool SetUpMemoryScreen(MemoryScreen& screen, LONG width, LONG height, const GfxPixelFormat& format,
                              ScreenRotation rotation, LONG pitch = 0)
{
    GfxDisplay& display = screen.display;
    display.physicalWidth = width;
    display.physicalHeight = height;
    display.backEndXStride = 2;
    display.backEndYStride = pitch ? pitch : 2 * width;
    display.bitsPerPixel = 16;
    display.SetPixelFormat(format);
    if (!display.AllocateBackBuffer()) return false;
    display.frameBufferPitch = pitch ? pitch : 2 * width;
    screen.frame.assign(static_cast<size_t>(display.frameBufferPitch) * static_cast<size_t>(height), 0);
    display.frameBuffer = screen.frame.data();
    display.mode = DisplayModeRawBuffer;
    display.SetRotation(rotation);
    return true;
}

inline WORD& PhysicalPixel(GfxDisplay& display, LONG x, LONG y)
{
    return display
        .backBuffer[static_cast<size_t>(y) * static_cast<size_t>(display.physicalWidth) + static_cast<size_t>(x)];
}

// Where layout (x, y) of a rotation lies on a width x height back buffer.
inline POINT LayoutToPhysical(LONG x, LONG y, ScreenRotation rotation, LONG width, LONG height)
{
    switch (rotation) {
    case ScreenRotation90: return POINT{y, height - 1 - x};
    case ScreenRotation180: return POINT{width - 1 - x, height - 1 - y};
    case ScreenRotation270: return POINT{width - 1 - y, x};
    default: return POINT{x, y};
    }
}

struct Channels {
    int red, green, blue;
};

inline int GreenBits(const GfxPixelFormat& format) { return format.greenMask == 0x07E0 ? 6 : 5; }

inline Channels Split(WORD pixel, const GfxPixelFormat& format)
{
    return Channels{(pixel >> format.redShift) & 0x1F, (pixel >> 5) & ((1 << GreenBits(format)) - 1), pixel & 0x1F};
}

inline WORD Join(Channels c, const GfxPixelFormat& format)
{
    return static_cast<WORD>((c.red << format.redShift) | (c.green << 5) | c.blue);
}

inline int FloorDiv32(int value) { return value >= 0 ? value / 32 : -((-value + 31) / 32); }

// Each channel moves alpha / 32 of the way to the new colour, rounded down.
inline WORD ReferenceBlend(WORD oldPixel, WORD newPixel, int alpha, const GfxPixelFormat& format)
{
    Channels o = Split(oldPixel, format), n = Split(newPixel, format);
    return Join(Channels{o.red + FloorDiv32(alpha * (n.red - o.red)), o.green + FloorDiv32(alpha * (n.green - o.green)),
                         o.blue + FloorDiv32(alpha * (n.blue - o.blue))},
                format);
}

inline WORD ReferenceDarken(WORD pixel, int factor, const GfxPixelFormat& format)
{
    Channels c = Split(pixel, format);
    return Join(Channels{c.red * factor / 32, c.green * factor / 32, c.blue * factor / 32}, format);
}

// Readable names in test output.
inline void PrintTo(ScreenRotation rotation, std::ostream* out) { *out << "Rotation" << static_cast<int>(rotation); }

inline const char* DrawModeName(GfxDrawMode mode)
{
    switch (mode) {
    case DrawBlend: return "Blend";
    case DrawColorKey: return "ColorKey";
    case DrawColorKeyAlpha: return "ColorKeyAlpha";
    case DrawCopy: return "Copy";
    default: return "OtherMode";
    }
}

inline void PrintTo(GfxDrawMode mode, std::ostream* out) { *out << DrawModeName(mode); }
