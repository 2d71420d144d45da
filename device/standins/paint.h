// Painting for the stand-ins' windows, shared by every stand-in program. A
// window paints a whole picture of itself into a canvas, where the soft
// edges can blend with what is under them, and copies it to its window in
// one block; the window's device context writes only where the window
// shows, so the windows in front keep their pixels. Shapes are given by
// their signed distance (in pixels, negative inside) and drawn with soft
// edges; text is Tahoma. Lengths are base values at 96 dpi times Scale().
#pragma once

#include "platform/gdi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace standin {

// The flat look of the phone's own programs: white text, one accent blue.
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kDimText = RGB(178, 188, 204);
inline constexpr COLORREF kAccent = RGB(70, 130, 220);

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t* bits = nullptr;  // rows top first, 3 bytes a pixel, blue first
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
    int scale = 1;
};

// The scale of this program's lengths: 2 on a screen of 192 dpi or more, 1
// below.
int Scale();

// Handles WM_PAINT: draw gets a canvas of the window's client size; nothing
// is drawn while the window is hidden or has no size.
void PaintWindow(HWND hwnd, const std::function<void(Canvas&)>& draw);

COLORREF Mix(COLORREF from, COLORREF to, int amount);  // amount 0..256
void FillBox(Canvas& canvas, const RECT& box, COLORREF color);
void FillGradient(Canvas& canvas, const RECT& box, COLORREF top, COLORREF bottom);

// Signed distances of the shapes, for FillShape and for combining them
// (union: min, cut: max(a, -b)).
float CircleDistance(float x, float y, float cx, float cy, float radius);
float RoundBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius);
// A stroke from a to b with round ends.
float CapsuleDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
// Fills the pixels of box whose centre the shape holds; the edge pixels
// are mixed by how much of them it covers.
void FillShape(Canvas& canvas, const RECT& box, COLORREF color, const std::function<float(float x, float y)>& distance);
void FillRoundBox(Canvas& canvas, const RECT& box, int radius, COLORREF color);

// Text in Tahoma of the cell height and weight, in DrawText's formats.
void DrawLabel(Canvas& canvas, const std::u16string& text, RECT rect, int height, int weight, COLORREF color,
               UINT format);
SIZE MeasureLabel(Canvas& canvas, const std::u16string& text, int height, int weight);

}  // namespace standin
