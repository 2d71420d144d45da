// Drawing into the back buffer without images: clear, lines, filled
// rectangles in the selected brush's colour, the fade to black and the grey
// filter, and the conversion of RGB colours to the display's format.
#include "foundation/gfx_display.h"
#include "platform/rgb16.h"
#include "platform/time.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD FadeFrameMs = 50;
}  // namespace

namespace {

// A run of one colour, a block of it at a time (copies of a fixed size the
// compiler turns into wide stores).
void FillRun(WORD* dst, WORD colour, int count)
{
    constexpr int BlockPixels = 32;
    WORD block[BlockPixels];
    std::fill_n(block, BlockPixels, colour);
    int i = 0;
    for (; i + BlockPixels <= count; i += BlockPixels) std::memcpy(dst + i, block, sizeof block);
    std::fill_n(dst + i, count - i, colour);
}

}  // namespace

void GfxFillSpan(WORD* dst, std::ptrdiff_t dstStep, WORD colour, unsigned alpha, const GfxBlendForm& form, int count)
{
    if (alpha >= GfxOpaque) {
        if (dstStep == 1) FillRun(dst, colour, count);
        else
            for (int i = 0; i < count; ++i) dst[i * dstStep] = colour;
        return;
    }
    if (alpha == 0) return;
    if (dstStep == 1) {
        // Along a row the blitters' span kernels blend many pixels a step:
        // they are handed a row of the colour, a piece at a time.
        constexpr int Piece = 128;
        WORD row[Piece];
        std::fill(row, row + std::min(count, Piece), colour);
        const GfxSpanRule rule{GfxSpanKind::Blend, alpha, 0, form};
        for (int done = 0; done < count; done += Piece)
            GfxRunSpan(rule, dst + done, 1, row, 1, nullptr, std::min(Piece, count - done));
        return;
    }
    for (int i = 0; i < count; ++i) {
        WORD& d = dst[i * dstStep];
        d = GfxBlend(d, colour, alpha, form);
    }
}

int GfxBrush::SetColor(WORD nativeColor)
{
    typeTag = GfxTagBrush;
    color = nativeColor;
    return 1;
}

int GfxDisplay::Clear(BYTE fill)
{
    if (backBuffer) std::memset(backBuffer, fill, static_cast<size_t>(byteCount));
    return 1;
}

WORD GfxDisplay::RgbToNative(int red, int green, int blue) const
{
    return PackRgb16(static_cast<unsigned>(red), static_cast<unsigned>(green), static_cast<unsigned>(blue), redShift,
                     greenShift);
}

void GfxDisplay::HorizontalRun(long long x1, long long x2, long long y, WORD color, int alpha)
{
    if (!backBuffer || y < 0 || y >= physicalHeight) return;
    const long long start = std::max(std::min(x1, x2), 0ll);
    const long long end = std::min<long long>(std::max(x1, x2), physicalWidth);
    if (start >= end) return;
    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(backBuffer) + y * yStride + start * xStride);
    GfxFillSpan(first, xStride / 2, color, ClampAlpha(alpha), BlendForm(), static_cast<int>(end - start));
}

void GfxDisplay::VerticalRun(long long x, long long y1, long long y2, WORD color, int alpha)
{
    if (!backBuffer || x < 0 || x >= physicalWidth) return;
    const long long start = std::max(std::min(y1, y2), 0ll);
    const long long end = std::min<long long>(std::max(y1, y2), physicalHeight);
    if (start >= end) return;
    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(backBuffer) + start * yStride + x * xStride);
    GfxFillSpan(first, yStride / 2, color, ClampAlpha(alpha), BlendForm(), static_cast<int>(end - start));
}

int GfxDisplay::HLine(int x1, int y1, int x2, int y2, WORD color, int alpha)
{
    if (y1 == y2) HorizontalRun(x1, x2, y1, color, alpha);
    return 1;
}

int GfxDisplay::VLine(int x1, int y1, int x2, int y2, WORD color, int alpha)
{
    if (x1 == x2) VerticalRun(x1, y1, y2, color, alpha);
    return 1;
}

int GfxDisplay::Line(int x1, int y1, int x2, int y2, ScreenRotation lineRotation, WORD color, int alpha)
{
    if (y1 != y2) return 1;
    const long long w = physicalWidth, h = physicalHeight;
    switch (lineRotation) {
    case ScreenRotation90: VerticalRun(y1, h - x1, h - x2, color, alpha); break;
    case ScreenRotation180: HorizontalRun(w - x1, w - x2, h - y1 - 1, color, alpha); break;
    case ScreenRotation270:
        // Layout row y is physical column w - 1 - y, as the layout mapping has it.
        VerticalRun(w - 1 - y1, x1, x2, color, alpha);
        break;
    default: HorizontalRun(x1, x2, y1, color, alpha); break;
    }
    return 1;
}

void GfxDisplay::FillPhysical(long long x1, long long y1, long long x2, long long y2, int alpha)
{
    if (!backBuffer) return;
    const long long left = std::max(std::min(x1, x2), 0ll);
    const long long right = std::min<long long>(std::max(x1, x2), physicalWidth);
    const long long top = std::max(std::min(y1, y2), 0ll);
    const long long bottom = std::min<long long>(std::max(y1, y2), physicalHeight);
    if (left >= right || top >= bottom) return;
    const GfxBlendForm form = BlendForm();
    const unsigned a = ClampAlpha(alpha);
    for (long long y = top; y < bottom; ++y) {
        WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(backBuffer) + y * yStride + left * xStride);
        GfxFillSpan(first, xStride / 2, brushSlot->color, a, form, static_cast<int>(right - left));
    }
}

int GfxDisplay::FillRectPhysical(int x1, int y1, int x2, int y2, int alpha)
{
    if (!brushSlot) return 0;
    FillPhysical(x1, y1, x2, y2, alpha);
    return 1;
}

int GfxDisplay::FillRect(int x1, int y1, int x2, int y2, int alpha, ScreenRotation fillRotation)
{
    if (!brushSlot) return 0;
    const long long w = physicalWidth, h = physicalHeight;
    switch (fillRotation) {
    case ScreenRotation90: FillPhysical(y1, h - x1, y2, h - x2, alpha); break;
    case ScreenRotation180: FillPhysical(w - x1, h - y1, w - x2, h - y2, alpha); break;
    case ScreenRotation270: FillPhysical(w - y1, x1, w - y2, x2, alpha); break;
    default: FillPhysical(x1, y1, x2, y2, alpha); break;
    }
    return 1;
}

void* GfxDisplay::Select(void* object)
{
    if (!object) {
        lastError = GfxErrorNullObject;
        return nullptr;
    }
    void* replaced = nullptr;
    switch (*static_cast<const LONG*>(object)) {
    case GfxTagBrush:
        replaced = brushSlot;
        brushSlot = static_cast<GfxBrush*>(object);
        break;
    case GfxTagPen:
        replaced = penSlot;
        penSlot = object;
        break;
    default: break;
    }
    return replaced;
}

int GfxDisplay::FadeOut(int step)
{
    // A step under 1 would never reach the end of the fade.
    step = std::max(step, 1);
    BeginDraw();
    for (int factor = 31; factor > 5; factor -= step) {
        const DWORD started = GetTickCount();
        // Each frame darkens what the last one left, so the fade compounds.
        GfxDimDisplay(*this, factor);
        Present();
        if (factor - step < 5) break;
        const DWORD spent = GetTickCount() - started;
        if (spent < FadeFrameMs) Sleep(FadeFrameMs - spent);
    }
    Clear(0);
    Present();
    return EndDraw();
}

namespace {

// Half of every channel is each pixel shifted right by one with the bit
// each channel took from the one above it cleared, sixteen pixels at a time.
[[gnu::always_inline]] inline void HalveRun(WORD* pixels, LONG count, WORD fieldMask)
{
    typedef WORD Sixteen __attribute__((vector_size(32)));
    const Sixteen mask = Sixteen{} + fieldMask;
    LONG i = 0;
    for (; i + 16 <= count; i += 16) {
        Sixteen sixteen;
        std::memcpy(&sixteen, pixels + i, sizeof sixteen);
        sixteen = (sixteen >> 1) & mask;
        std::memcpy(pixels + i, &sixteen, sizeof sixteen);
    }
    for (; i < count; ++i) pixels[i] = static_cast<WORD>((pixels[i] >> 1) & fieldMask);
}

void HalveBaseline(WORD* pixels, LONG count, WORD fieldMask) { HalveRun(pixels, count, fieldMask); }

#if defined(__x86_64__)
__attribute__((target("avx2"))) void HalveAvx2(WORD* pixels, LONG count, WORD fieldMask)
{
    HalveRun(pixels, count, fieldMask);
}
#endif

void HalveAll(WORD* pixels, LONG count, WORD fieldMask)
{
#if defined(__x86_64__)
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (avx2) {
        HalveAvx2(pixels, count, fieldMask);
        return;
    }
#endif
    HalveBaseline(pixels, count, fieldMask);
}

}  // namespace

// Darkening is blending black over the picture, which the blitter's wide
// loops do row by row; half, the overlay's, has a shortcut.
void GfxDimDisplay(GfxDisplay& display, int factor)
{
    if (factor == 16 && display.backBuffer != nullptr) {
        HalveAll(display.backBuffer, display.pixelCount, display.BlendForm().greenMask == 0x07E0 ? 0x7BEF : 0x3DEF);
        return;
    }
    GfxSpanRule rule;
    const int black = 32 - std::clamp(factor, 0, 32);
    if (display.backBuffer == nullptr || !GfxChooseSpanRule(DrawBlend, black, false, 0, display.BlendForm(), rule))
        return;
    const std::vector<WORD> blackRow(static_cast<size_t>(std::max<LONG>(display.physicalWidth, 0)), 0);
    for (LONG row = 0; row < display.physicalHeight; ++row)
        GfxRunSpan(rule, display.backBuffer + static_cast<size_t>(row) * display.physicalWidth, 1, blackRow.data(), 1,
                   nullptr, static_cast<int>(display.physicalWidth));
}

void GfxDisplay::Grayscale()
{
    const unsigned greenDown = blendShift - 10u;  // keeps the top five bits of green
    for (LONG i = 0; i < pixelCount; ++i) {
        const unsigned pixel = backBuffer[i];
        const unsigned red = pixel >> redShift;
        const unsigned green = (pixel & greenMask) >> greenDown;
        const unsigned blue = pixel & 0x1F;
        const unsigned gray = (red + green + blue) / 3;
        backBuffer[i] = static_cast<WORD>((gray << redShift) | (gray << greenDown) | gray);
    }
}
