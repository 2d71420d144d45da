// The screen's shared memory: the device creates <root>/.device/framebuffer,
// programs map it read-write through the display back ends and GDI, the
// viewer and screenshots read it. A header page, then the pixels in the
// panel's own order whatever the rotation: height rows of pitch bytes, width
// pixels of 16 bits each, the portrait panel as it is wired. A rotation only
// changes `rotation` (and drops the content); what the programs and the user
// see is the turned screen over that memory (ScreenView below).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct FramebufferHeader {
    static constexpr uint64_t kMagic = 0x4B454C564F464231ull;  // "KELVOFB1"
    static constexpr uint32_t kPixelsOffset = 4096;
    uint64_t magic;
    uint32_t width;  // the panel's pixels, whatever the rotation
    uint32_t height;
    uint32_t pitch;                    // bytes per panel row in memory
    uint32_t format;                   // 565 or 555
    std::atomic<uint32_t> rotation;    // 0, 90, 180 or 270: how the screen is turned now
    std::atomic<uint32_t> displayOn;   // 0 while the display is powered down
    std::atomic<uint32_t> generation;  // bumped on every present, for viewers
    // Bumped whenever the device takes the screen memory away from
    // DirectDraw (a rotation, `display lose-surface`): a surface made or
    // restored before the last bump is lost.
    std::atomic<uint32_t> surfaceLoss;
};

inline uint8_t* FramebufferPixels(FramebufferHeader* header)
{
    return reinterpret_cast<uint8_t*>(header) + FramebufferHeader::kPixelsOffset;
}

// The screen as it is turned, laid over the panel's memory: its size, the
// byte offset of its top-left pixel from the panel's first pixel, and the
// signed byte steps of x + 1 and y + 1. A quarter turn puts the screen's
// (0, 0) on the panel's bottom-left pixel, so that panel (x, y) shows at
// (width - 1 - y, x) of the turned screen.
struct ScreenView {
    int width = 0;
    int height = 0;
    ptrdiff_t origin = 0;
    ptrdiff_t xStep = 2;
    ptrdiff_t yStep = 0;
    ptrdiff_t At(int x, int y) const { return origin + x * xStep + y * yStep; }
};

// For a panel of width x height pixels and pitch bytes a row; an angle
// other than 90, 180 or 270 is the upright screen.
inline ScreenView ViewOfPanel(uint32_t width, uint32_t height, uint32_t pitch, uint32_t degrees)
{
    auto w = static_cast<ptrdiff_t>(width), h = static_cast<ptrdiff_t>(height), p = static_cast<ptrdiff_t>(pitch);
    switch (degrees) {
    case 90: return ScreenView{static_cast<int>(h), static_cast<int>(w), (h - 1) * p, -p, 2};
    case 180: return ScreenView{static_cast<int>(w), static_cast<int>(h), (h - 1) * p + 2 * (w - 1), -2, -p};
    case 270: return ScreenView{static_cast<int>(h), static_cast<int>(w), 2 * (w - 1), p, -2};
    default: return ScreenView{static_cast<int>(w), static_cast<int>(h), 0, 2, p};
    }
}

inline ScreenView CurrentView(const FramebufferHeader& header)
{
    return ViewOfPanel(header.width, header.height, header.pitch, header.rotation.load());
}
