// Text images: the plain text drawn by GDI into a 16-bit bitmap and copied
// into the image, and the two halo styles built from it by composing,
// colour-key alpha and a box blur.
#include "foundation/text.h"

#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace {

// Alpha of the halo passes, and the bright text on top.
constexpr BYTE HaloAlphaNormal = 14;
constexpr BYTE HaloAlphaGlow = 16;

// A 16-bit 555 bottom-up bitmap selected into a memory device context.
struct TextBitmap {
    // The handles start null, so the destructor can tell how far the set-up got and undo just that
    // part.
    HDC dc = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HGDIOBJ previousFont = nullptr;
    const BYTE* bits = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;

    TextBitmap() = default;
    ~TextBitmap()
    {
        // The old objects are selected back first, because a bitmap should not be deleted while a
        // context uses it. The font itself stays alive: it belongs to the caller.
        if (dc != nullptr && previousFont != nullptr) SelectObject(dc, previousFont);
        if (dc != nullptr && previousBitmap != nullptr) SelectObject(dc, previousBitmap);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
    }
    TextBitmap(const TextBitmap&) = delete;
    TextBitmap& operator=(const TextBitmap&) = delete;

    bool OpenContext(HFONT font)
    {
        dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr) return false;
        // Glyph cells are not filled with a background colour, so a text drawn over its shadow
        // lets the shadow show between the letters.
        SetBkMode(dc, TRANSPARENT);
        previousFont = SelectObject(dc, font);
        return previousFont != nullptr;
    }

    bool MakeBitmap(LONG bitmapWidth, LONG bitmapHeight, COLORREF fill)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = bitmapWidth;
        info.bmiHeader.biHeight = bitmapHeight;  // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 16;
        info.bmiHeader.biCompression = BI_RGB;  // 555
        void* memory = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        if (bitmap == nullptr) return false;
        previousBitmap = SelectObject(dc, bitmap);
        if (previousBitmap == nullptr) return false;
        bits = static_cast<const BYTE*>(memory);
        width = bitmapWidth;
        height = bitmapHeight;
        // Each bitmap row is padded to a multiple of 4 bytes: 87 pixels take 174 bytes, and (174 +
        // 3) / 4 * 4 gives 176.
        stride = (bitmapWidth * 2 + 3) / 4 * 4;
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT all{0, 0, bitmapWidth, bitmapHeight};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        return true;
    }

    // Draws the text; the height the drawing reports.
    int Draw(COLORREF color, LPCWSTR text, UINT format, RECT rect)
    {
        SetTextColor(dc, color);
        // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
        return DrawText(dc, text, -1, &rect, format | DT_NOPREFIX);
    }
};

// Measures or takes the size, draws into a temporary bitmap, then copies the drawn rows to the
// image from the top. Returns 1 when the image is filled and 0 on a null text, a font that cannot
// be selected, an empty size or a failed allocation.
int PlainText(GfxImage& image, const GfxDisplay& display, HFONT font, COLORREF color, LPCWSTR text, UINT format,
              LONG textWidth, LONG textHeight, LONG extraWidth, COLORREF background, bool shadow, LONG shadowOffset)
{
    TextBitmap canvas;
    if (text == nullptr || !canvas.OpenContext(font)) return 0;
    if (textWidth == 0) {
        SIZE extent{};
        if (!GetTextExtentPoint32(canvas.dc, text, static_cast<int>(wcslen(text)), &extent)) return 0;
        // The text starts at column 1, so it needs one more column than it measures. The given
        // height and the extra width play no part in this branch.
        textWidth = extent.cx + 1;
        textHeight = extent.cy + 1;
    } else {
        textWidth += extraWidth;
    }
    const LONG offset = shadow ? std::max<LONG>(shadowOffset, 0) : 0;
    const LONG bitmapWidth = textWidth + offset, bitmapHeight = textHeight + offset;
    if (bitmapWidth <= 0 || bitmapHeight <= 0 ||
        !canvas.MakeBitmap(bitmapWidth, bitmapHeight, shadow ? DropShadowBackground : background))
        return 0;
    // Drawn first, so the real text covers it where they overlap. With an offset of 1 the dark
    // copy starts at (2, 1) and the text at (1, 0).
    if (shadow) canvas.Draw(DropShadowText, text, format, RECT{offset + 1, offset, bitmapWidth, bitmapHeight});
    const int drawn = canvas.Draw(color, text, format, RECT{1, 0, bitmapWidth, bitmapHeight});
    // The drawing may report more lines than the bitmap holds.
    const LONG rows = std::clamp<LONG>(shadowOffset + drawn, 0, bitmapHeight);
    if (!image.SetSize(bitmapWidth, rows)) return 0;
    image.alphaBytes = 0;
    const bool to565 = display.pixelFormatId != GfxFormat555.pixelFormatId;
    for (LONG y = 0; y < rows; ++y) {
        // The bitmap keeps its lowest row first, so image row 0 is read from row bitmapHeight - 1.
        // Its rows are stride bytes apart, the image's exactly bitmapWidth pixels.
        const BYTE* row = canvas.bits + static_cast<size_t>(bitmapHeight - 1 - y) * static_cast<size_t>(canvas.stride);
        WORD* to = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmapWidth);
        for (LONG x = 0; x < bitmapWidth; ++x) {
            WORD p = static_cast<WORD>(row[2 * x] | row[2 * x + 1] << 8);
            // Blue stays, red and green move up one bit, and the new lowest green bit is 0: 0x7FFF
            // becomes 0xFFDF.
            if (to565) p = static_cast<WORD>((p & 0x1F) | ((p >> 5) << 6));
            to[x] = p;
        }
    }
    return 1;
}

// Builds the outline on an enlarged canvas, turns it into alpha, blurs it and lays the bright text
// on top. The target is written just by the final copy, so an early return leaves it as it was.
void Halo(GfxImage& image, const GfxDisplay& display, TextShadowStyle style, LONG margin, HFONT font, COLORREF dark,
          COLORREF color, LPCWSTR text, UINT format, LONG textWidth, LONG textHeight, LONG extraWidth,
          COLORREF background)
{
    // A zero margin gives a zero blur kernel.
    const LONG m = std::max<LONG>(margin, 1);
    const bool glow = style != TextShadowNormal;
    GfxImage a, b;
    // The renderings differ in colour alone, so they have the same size and line up at the same
    // offset.
    auto render = [&](GfxImage& target, COLORREF c) {
        return PlainText(target, display, font, c, text, format, textWidth, textHeight, extraWidth, background, false,
                         0);
    };
    if (!render(a, HaloGrey) || a.width == 0 || a.height == 0) return;
    const LONG grow = glow ? 8 * m : 2 * m;
    const LONG w = a.width + grow, h = a.height + grow;
    // A COLORREF has red in its lowest byte, so the canvas takes its grey from red; it matches the
    // background behind the text when that colour is itself a grey.
    if (!b.CreateBlank(display, w, h, static_cast<BYTE>(background & 0xFF), false, 0)) return;
    if (glow) {
        // The three grey copies and the dark one at (4m, 4m) stand on the corners of a square with
        // side 2m, so the outline reaches up and to the left of the text.
        b.Compose(display, a, 2 * m, 2 * m, 0, 0, 0, 0, DrawColorKey, 32);
        b.Compose(display, a, 2 * m, 4 * m, 0, 0, 0, 0, DrawColorKey, 32);
        b.Compose(display, a, 4 * m, 2 * m, 0, 0, 0, 0, DrawColorKey, 32);
    } else {
        b.Compose(display, a, m - 1, m, 0, 0, 0, 0, DrawColorKey, 32);
    }
    const LONG textAt = glow ? 4 * m : m;
    if (!render(a, dark)) return;
    b.Compose(display, a, textAt, textAt, 0, 0, 0, 0, DrawColorKey, 32);
    // The alpha is made from the finished pixels, so this comes after the last copy onto the
    // canvas and before the blur that softens it.
    if (!b.MakeColorKeyAlpha(glow ? HaloAlphaGlow : HaloAlphaNormal)) return;
    if (!a.Blur(display, b, glow ? 2 * m : m)) return;
    if (!render(b, color)) return;
    a.Compose(display, b, textAt, textAt, 0, 0, 0, 0, DrawColorKey, 32);
    // Glow loses 2m on each side. Normal loses m / 2 columns on the left, m / 2 rows at the top
    // and the rest of m at the bottom: with m = 4 that is 2, 2 and 2, with m = 1 just one row at
    // the bottom.
    if (glow) image.CopyFrom(a, w - 4 * m, h - 4 * m, 2 * m, 2 * m, 0);
    else image.CopyFrom(a, w - m / 2, h - m, m / 2, m / 2, 0);
}

}  // namespace

// The caller owns the font and must delete it; null means it could not be made.
HFONT CreateTahomaFont(LONG height, LONG weight)
{
    LOGFONT log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfOutPrecision = OUT_RASTER_PRECIS;
    log.lfQuality = DEFAULT_QUALITY;
    log.lfPitchAndFamily = DEFAULT_PITCH;
    std::memcpy(log.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    return CreateFontIndirect(&log);
}

// Gives the bare width, without the extra column that a measured image has, and 0 for a null text
// or when the font or context cannot be made.
LONG MeasureTahomaText(LONG height, LONG weight, LPCWSTR text)
{
    if (text == nullptr) return 0;
    HFONT font = CreateTahomaFont(height, weight);
    if (font == nullptr) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE extent{};
    if (dc != nullptr) {
        HGDIOBJ previous = SelectObject(dc, font);
        GetTextExtentPoint32(dc, text, static_cast<int>(wcslen(text)), &extent);
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    DeleteObject(font);
    return extent.cx;
}

int GfxImage::RenderText(const GfxDisplay& display, LONG fontHeight, LONG weight, COLORREF color, LPCWSTR text,
                         UINT format, LONG textWidth, LONG textHeight, LONG extraWidth, COLORREF background,
                         bool shadow, LONG shadowOffset)
{
    HFONT font = CreateTahomaFont(fontHeight, weight);
    if (font == nullptr) return 0;
    const int result = PlainText(*this, display, font, color, text, format, textWidth, textHeight, extraWidth,
                                 background, shadow, shadowOffset);
    // PlainText has put the context's old font back by the time it returns, so the font is free to
    // be deleted.
    DeleteObject(font);
    return result;
}

int GfxImage::RenderTextWithFont(const GfxDisplay& display, HFONT font, COLORREF color, LPCWSTR text, UINT format,
                                 LONG textWidth, LONG textHeight, LONG extraWidth, COLORREF background, bool shadow,
                                 LONG shadowOffset)
{
    if (font == nullptr) return 0;
    return PlainText(*this, display, font, color, text, format, textWidth, textHeight, extraWidth, background, shadow,
                     shadowOffset);
}

void RenderShadowText(GfxImage& image, const GfxDisplay& display, TextShadowStyle style, LONG fontHeight, LONG weight,
                      COLORREF color, LPCWSTR text, UINT format, LONG textWidth, LONG textHeight, LONG extraWidth,
                      COLORREF background)
{
    HFONT font = CreateTahomaFont(fontHeight, weight);
    if (font == nullptr) return;
    // In whole numbers, height 24 gives 4 for Normal and 2 for Glow, while a height under 6 or 12
    // gives 0, which Halo raises to 1.
    const LONG margin = style == TextShadowNormal ? fontHeight / 6 : fontHeight / 12;
    Halo(image, display, style, margin, font, HaloDarkWithSize, color, text, format, textWidth, textHeight, extraWidth,
         background);
    DeleteObject(font);
}

void RenderShadowTextWithFont(GfxImage& image, const GfxDisplay& display, TextShadowStyle style, int scaleShift,
                              HFONT font, COLORREF color, LPCWSTR text, UINT format, LONG textWidth, LONG textHeight,
                              LONG extraWidth, COLORREF background)
{
    if (font == nullptr) return;
    // A shift of 1 doubles the margin, from 2 to 4 or from 1 to 2. The font is only borrowed and
    // stays with the caller.
    const LONG margin = style == TextShadowNormal ? 2 << scaleShift : 1 << scaleShift;
    Halo(image, display, style, margin, font, HaloDarkWithFont, color, text, format, textWidth, textHeight, extraWidth,
         background);
}
