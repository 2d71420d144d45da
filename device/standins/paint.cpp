// Painting of the stand-ins' windows into a canvas and its copy to the window.
#include "device/standins/paint.h"
#include "platform/display.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Paints a window's picture in memory and copies it to the screen in one block. PaintWindow opens
// a 24-bit canvas of the client size, lets the caller's function draw on it, copies it and closes
// it. Boxes, gradients and shapes write straight into the canvas's bytes, while labels go through
// its device context, which has the same bitmap selected. The direct writers first cut their box
// to the canvas with Intersect, and that is what keeps them inside the buffer.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool OpenCanvas(Canvas& canvas, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Fails before the device context exists, so there is nothing to undo; PaintWindow calls
    // CloseCanvas only after a true result.
    if (canvas.bitmap == nullptr) return false;
    canvas.dc = CreateCompatibleDC(nullptr);
    canvas.previous = SelectObject(canvas.dc, canvas.bitmap);
    canvas.bits = static_cast<uint8_t*>(bits);
    canvas.width = width;
    canvas.height = height;
    // Rows of a DIB are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15
    // + 3) & ~3 = 16.
    canvas.stride = (static_cast<ptrdiff_t>(width) * 3 + 3) & ~static_cast<ptrdiff_t>(3);
    canvas.scale = Scale();
    return true;
}

void CloseCanvas(Canvas& canvas)
{
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(canvas.dc, canvas.previous);
    DeleteDC(canvas.dc);
    DeleteObject(canvas.bitmap);
    canvas = Canvas{};
}

// Mixes color into one pixel, amount running from 0 (unchanged) to 256 (color alone). A byte of
// 100 mixed with 200 at 128 becomes (100 * 128 + 200 * 128) >> 8 = 150.
void Blend(uint8_t* at, COLORREF color, int amount)
{
    at[0] = static_cast<uint8_t>((at[0] * (256 - amount) + GetBValue(color) * amount) >> 8);
    at[1] = static_cast<uint8_t>((at[1] * (256 - amount) + GetGValue(color) * amount) >> 8);
    at[2] = static_cast<uint8_t>((at[2] * (256 - amount) + GetRValue(color) * amount) >> 8);
}

// A positive lfHeight asks for the cell height, not the character height. The caller owns the font
// and must delete it.
HFONT TahomaOf(int height, int weight)
{
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = ANTIALIASED_QUALITY;
    const WCHAR face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return CreateFontIndirect(&font);
}

}  // namespace

int Scale()
{
    // 0 means not measured yet. The first answer is kept for the life of the program, even the 1
    // used when there is no screen.
    static int scale = 0;
    if (scale == 0) {
        HDC screen = GetDC(nullptr);
        scale = screen != nullptr && GetDeviceCaps(screen, LOGPIXELSX) >= 192 ? 2 : 1;
        if (screen != nullptr) ReleaseDC(nullptr, screen);
    }
    return scale;
}

void PaintWindow(HWND hwnd, const std::function<void(Canvas&)>& draw)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (dc == nullptr) {
        ValidateRect(hwnd, nullptr);  // no screen to paint on: do not ask again
        return;
    }
    RECT client;
    Canvas canvas;
    // A window that is hidden, minimized or without a canvas skips the drawing but still reaches
    // EndPaint, which BeginPaint requires.
    if (IsWindowVisible(hwnd) && !IsIconic(hwnd) && GetClientRect(hwnd, &client) &&
        OpenCanvas(canvas, client.right, client.bottom)) {
        draw(canvas);
        BitBlt(dc, 0, 0, client.right, client.bottom, canvas.dc, 0, 0, SRCCOPY);
        CloseCanvas(canvas);
    }
    EndPaint(hwnd, &paint);
}

COLORREF Mix(COLORREF from, COLORREF to, int amount)
{
    auto channel = [&](int a, int b) { return static_cast<BYTE>((a * (256 - amount) + b * amount) >> 8); };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

void FillBox(Canvas& canvas, const RECT& box, COLORREF color)
{
    RECT r = Intersect(box, RECT{0, 0, canvas.width, canvas.height});
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* at = canvas.bits + y * canvas.stride + r.left * 3;
        for (int x = r.left; x < r.right; ++x, at += 3) {
            at[0] = GetBValue(color);
            at[1] = GetGValue(color);
            at[2] = GetRValue(color);
        }
    }
}

void FillGradient(Canvas& canvas, const RECT& box, COLORREF top, COLORREF bottom)
{
    // The screen keeps 5 bits of red and blue and 6 of green: an ordered
    // dither below those steps keeps a slow gradient from banding.
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    RECT r = Intersect(box, RECT{0, 0, canvas.width, canvas.height});
    // One less than the height, so that the last row gets amount 256, the exact bottom color; at
    // least 1, so that a box one row high does not divide by zero. In a box 101 rows high, row 50
    // gets 50 * 256 / 100 = 128.
    int rows = std::max(1, static_cast<int>(box.bottom - box.top) - 1);
    for (int y = r.top; y < r.bottom; ++y) {
        // Measured from the top of box, not of r, so a box cut by the canvas edge keeps its
        // gradient in place.
        COLORREF color = Mix(top, bottom, (y - box.top) * 256 / rows);
        uint8_t* at = canvas.bits + y * canvas.stride + r.left * 3;
        for (int x = r.left; x < r.right; ++x, at += 3) {
            // t runs from 0 to 15, so red and blue gain at most 7 and green at most 3, just under
            // their steps of 8 and 4. A blue of 100 reaches 104, the next step, where t is 8 or
            // more, in half of the pixels.
            int t = kBayer[y & 3][x & 3];
            at[0] = static_cast<uint8_t>(std::min(255, GetBValue(color) + t / 2));
            at[1] = static_cast<uint8_t>(std::min(255, GetGValue(color) + t / 4));
            at[2] = static_cast<uint8_t>(std::min(255, GetRValue(color) + t / 2));
        }
    }
}

float CircleDistance(float x, float y, float cx, float cy, float radius) { return std::hypot(x - cx, y - cy) - radius; }

// Measures to the box shrunk by radius on each side, then takes radius off, which rounds the
// corners. For a box 20 by 10 with radius 4, the centre gives qx = -6 and qy = -1, so -1 - 4 = -5,
// the distance to the nearest side. The radius must not exceed half the shorter side.
float RoundBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius)
{
    float halfWidth = (right - left) / 2, halfHeight = (bottom - top) / 2;
    float qx = std::fabs(x - (left + halfWidth)) - (halfWidth - radius);
    float qy = std::fabs(y - (top + halfHeight)) - (halfHeight - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CapsuleDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float length = dx * dx + dy * dy;
    // t is the place of the nearest point on the stroke, 0 at a and 1 at b; clamping it makes the
    // round ends. length is the squared length, and when a and b coincide t stays 0 and the shape
    // is a dot.
    float t = length > 0 ? std::clamp((px * dx + py * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

void FillShape(Canvas& canvas, const RECT& box, COLORREF color, const std::function<float(float x, float y)>& distance)
{
    RECT r = Intersect(box, RECT{0, 0, canvas.width, canvas.height});
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* at = canvas.bits + y * canvas.stride + r.left * 3;
        for (int x = r.left; x < r.right; ++x, at += 3) {
            // Samples the pixel's centre. Coverage is 1 from half a pixel inside the edge, 0 from
            // half a pixel outside, and a distance of 0.25 gives 0.25, which Blend gets as 64.
            float coverage =
                std::clamp(0.5f - distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
            if (coverage > 0) Blend(at, color, static_cast<int>(coverage * 256));
        }
    }
}

void FillRoundBox(Canvas& canvas, const RECT& box, int radius, COLORREF color)
{
    auto l = static_cast<float>(box.left), t = static_cast<float>(box.top), r = static_cast<float>(box.right),
         b = static_cast<float>(box.bottom);
    // On whole-number sides the outermost pixel centres lie 0.5 inside, which is full coverage, so
    // only the corners come out soft.
    FillShape(canvas, box, color,
              [&](float x, float y) { return RoundBoxDistance(x, y, l, t, r, b, static_cast<float>(radius)); });
}

void DrawLabel(Canvas& canvas, const std::u16string& text, RECT rect, int height, int weight, COLORREF color,
               UINT format)
{
    HFONT font = TahomaOf(height, weight);
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, color);
    SetBkMode(canvas.dc, TRANSPARENT);
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of an underline mark.
    DrawText(canvas.dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
    SelectObject(canvas.dc, previous);
    DeleteObject(font);
}

// Uses the same font as DrawLabel for equal height and weight. The text is measured as a single
// line, without regard to line breaks.
SIZE MeasureLabel(Canvas& canvas, const std::u16string& text, int height, int weight)
{
    HFONT font = TahomaOf(height, weight);
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32(canvas.dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(canvas.dc, previous);
    DeleteObject(font);
    return size;
}

}  // namespace standin
