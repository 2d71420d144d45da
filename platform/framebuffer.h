// The screen's shared memory: the device creates <root>/.device/framebuffer,
// programs map it through the display back ends and GDI, the viewer and
// screenshots read it. A header page, then the pixels: height rows of pitch
// bytes, in the physical layout of the panel (rotation turns what the
// programs draw, never this layout's size).
#pragma once

#include <atomic>
#include <cstdint>

struct FramebufferHeader {
    static constexpr uint64_t kMagic = 0x4B454C564F464231ull;   // "KELVOFB1"
    static constexpr uint32_t kPixelsOffset = 4096;
    uint64_t magic;
    uint32_t width;          // physical pixels
    uint32_t height;
    uint32_t pitch;          // bytes per row in memory
    uint32_t format;         // 565 or 555
    std::atomic<uint32_t> rotation;      // 0, 90, 180 or 270
    std::atomic<uint32_t> displayOn;     // 0 while the display is powered down
    std::atomic<uint32_t> generation;    // bumped on every present, for viewers
};

inline uint8_t* FramebufferPixels(FramebufferHeader* header)
{
    return reinterpret_cast<uint8_t*>(header) + FramebufferHeader::kPixelsOffset;
}
