// What GDI draws into, shared by gdi.cpp, gdi_text.cpp and gdi_clip.cpp: a
// surface of pixels in one of the three formats, the pixel packing, which
// pixels of the screen a window's device context may write, and the state of
// a device context that a drawing call needs, taken under the GDI lock.
#pragma once

#include "platform/framebuffer.h"
#include "platform/gdi.h"
#include "platform/windowmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

enum class PixelFormat { Rgb565, Rgb555, Bgr888 };

// pixels is the address of (0, 0). A bitmap's pixels follow each other in
// its rows; the turned screen's go along the panel's memory in any of the
// four directions (step and stride signed, either may be the row's).
struct Surface {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;  // bytes from a pixel to the one below
    PixelFormat format = PixelFormat::Rgb565;
    ptrdiff_t step = 2;  // bytes from a pixel to the one on its right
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

struct Font;  // gdi_text.cpp: a font ready to draw
std::shared_ptr<Font> RealizeFont(const LOGFONT& font, int dpi);

// The pixels of the screen a window's device context may write, as the
// window map gives them: the map's ids laid over the turned screen like the
// surface's pixels, and by id whether the context may write there.
struct Mask {
    const uint8_t* ids = nullptr;  // the id of surface (0, 0)
    ptrdiff_t step = 2;
    ptrdiff_t stride = 0;
    std::shared_ptr<const std::vector<uint8_t>> writable;  // null: every pixel of the clip
    bool Writable(const uint8_t* at) const
    {
        uint16_t id = WindowMapIdAt(at);
        return id < writable->size() && (*writable)[id] != 0;
    }
    bool Writable(int x, int y) const { return writable == nullptr || Writable(ids + y * stride + x * step); }
};

// A device context as a drawing call sees it: where logical (0, 0) is on
// the surface and what may be drawn (surface coordinates, end exclusive).
struct Target {
    Surface surface;
    std::shared_ptr<void> keepAlive;  // the bitmap's pixels while in use
    POINT origin{0, 0};
    RECT clip{0, 0, 0, 0};
    Mask mask;  // within clip
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    std::shared_ptr<Font> font;
    FramebufferHeader* screen = nullptr;  // a window's device context draws here
    // Tells the viewers that the screen changed.
    void Drawn() const
    {
        if (screen != nullptr) screen->generation.fetch_add(1);
    }
};
bool TargetOf(HDC dc, Target& target);

// Calls run(y, left, right) for each piece of a row of area (inside the
// target's clip) that the target may write, left to right, top to bottom.
template <typename Run> void ForEachWritableRun(const Target& t, const RECT& area, Run run)
{
    if (t.mask.writable == nullptr) {
        for (int y = area.top; y < area.bottom; ++y) run(y, static_cast<int>(area.left), static_cast<int>(area.right));
        return;
    }
    // Along a row the ids come in long stretches of one window: each
    // stretch is looked up once, and writable stretches that meet are
    // handed on as one piece.
    const Mask& m = t.mask;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* at = m.ids + y * m.stride + area.left * m.step;
        int x = area.left, start = -1;
        while (x < area.right) {
            uint16_t id = WindowMapIdAt(at);
            int from = x;
            do {
                ++x;
                at += m.step;
            } while (x < area.right && WindowMapIdAt(at) == id);
            bool mine = id < m.writable->size() && (*m.writable)[id] != 0;
            if (mine && start < 0) start = from;
            if (!mine && start >= 0) {
                run(y, start, from);
                start = -1;
            }
        }
        if (start >= 0) run(y, start, static_cast<int>(area.right));
    }
}

// Fills what the target may write of area (surface coordinates, inside
// the clip).
void FillArea(const Target& t, const RECT& area, COLORREF color);

// gdi_clip.cpp: where a window's device context draws. Kept per context and
// brought up to date when the window map changes.
struct WindowClip {
    const WindowMapHeader* map = nullptr;  // the map it was taken from, null: none yet
    uint32_t generation = 0;               // the map's generation then
    uint16_t id = 0;                       // the window's id in that map
    RECT rect{0, 0, 0, 0};                 // the window on the turned screen
    RECT clip{0, 0, 0, 0};                 // what of it the screen holds, empty while nothing shows
    Mask mask;                             // no writable table: all of clip is the window's
};
// Refreshes clip for the window from the map beside the frame buffer;
// false when the device has no map to read.
bool RefreshWindowClip(FramebufferHeader* screen, const std::string& framebufferFile, uint32_t hwnd, WindowClip& clip);

}  // namespace gdi
