// What GDI draws into, shared by gdi.cpp and gdi_text.cpp: a surface of
// pixels in one of the three formats, the pixel packing, and the state of a
// device context that a drawing call needs, taken under the GDI lock.
#pragma once

#include "platform/framebuffer.h"
#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

enum class PixelFormat { Rgb565, Rgb555, Bgr888 };

// pixels is the address of (0, 0). A bitmap's pixels follow each other in
// its rows; the turned screen's go along the panel's memory in any of the
// four directions (step and stride signed, either may be the row's).
struct Surface {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;   // bytes from a pixel to the one below
    PixelFormat format = PixelFormat::Rgb565;
    ptrdiff_t step = 2;     // bytes from a pixel to the one on its right
    int BytesPerPixel() const { return format == PixelFormat::Bgr888 ? 3 : 2; }
    bool RowsPacked() const { return step == BytesPerPixel(); }
    uint8_t* At(int x, int y) const { return pixels + y * stride + x * step; }
};
inline Surface BitmapSurface(uint8_t* pixels, int width, int height, ptrdiff_t stride, PixelFormat format)
{
    return Surface{pixels, width, height, stride, format, format == PixelFormat::Bgr888 ? 3 : 2};
}

// A colour in the surface's format, and back (low bits repeat the high ones
// so that full intensity stays 255).
uint32_t Pack(PixelFormat format, COLORREF color);
COLORREF Unpack(PixelFormat format, const uint8_t* at);
inline void Store(PixelFormat format, uint8_t* at, uint32_t packed)
{
    at[0] = static_cast<uint8_t>(packed);
    at[1] = static_cast<uint8_t>(packed >> 8);
    if (format == PixelFormat::Bgr888) at[2] = static_cast<uint8_t>(packed >> 16);
}

struct Font;   // gdi_text.cpp: a font ready to draw
std::shared_ptr<Font> RealizeFont(const LOGFONT& font, int dpi);

// A device context as a drawing call sees it: where logical (0, 0) is on
// the surface and what may be drawn (surface coordinates, end exclusive).
struct Target {
    Surface surface;
    std::shared_ptr<void> keepAlive;   // the bitmap's pixels while in use
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    std::shared_ptr<Font> font;
    FramebufferHeader* screen = nullptr;   // a window's device context draws here
    // Tells the viewers that the screen changed.
    void Drawn() const
    {
        if (screen != nullptr) screen->generation.fetch_add(1);
    }
};
bool TargetOf(HDC dc, Target& target);

}  // namespace gdi
