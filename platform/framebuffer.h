// The screen's shared memory: the device creates <root>/.device/framebuffer,
// programs map it read-write through the display back ends and GDI, the
// viewer and screenshots read it. A header page, then the pixels: height
// rows of pitch bytes, width pixels of 16 bits each, as the user sees the
// screen now. A rotation re-lays the buffer for the turned size (90 and 270
// swap width and height; the pixel count stays, so the mapping's size does
// not change) and drops its content.
#pragma once

#include <atomic>
#include <cstdint>

struct FramebufferHeader {
    static constexpr uint64_t kMagic = 0x4B454C564F464231ull;   // "KELVOFB1"
    static constexpr uint32_t kPixelsOffset = 4096;
    uint64_t magic;
    uint32_t width;          // pixels, in the current orientation
    uint32_t height;
    uint32_t pitch;          // bytes per row in memory
    uint32_t format;         // 565 or 555
    std::atomic<uint32_t> rotation;      // 0, 90, 180 or 270
    std::atomic<uint32_t> displayOn;     // 0 while the display is powered down
    std::atomic<uint32_t> generation;    // bumped on every present, for viewers
    // Bumped whenever the device takes the screen memory away from
    // DirectDraw (a rotation, `display lose-surface`): a surface made or
    // restored before the last bump is lost.
    std::atomic<uint32_t> surfaceLoss;
};

inline uint8_t* FramebufferPixels(FramebufferHeader* header)
{
    return reinterpret_cast<uint8_t*>(header) + FramebufferHeader::kPixelsOffset;
}
