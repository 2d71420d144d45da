// Putting images on the display's back buffer: the part blitter, the strip
// painter, the full-screen copy and the screen capture, and the span kernels
// they all run (plain loops, with SSE2 versions beside them for spans that walk
// both source and destination forwards).
#include "foundation/gfx_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
unsigned ClampAlpha(int alphaValue) { return static_cast<unsigned>(std::clamp(alphaValue, 0, 32)); }

void RunPlain(const GfxSpanRule& rule, WORD* dst, std::ptrdiff_t dstStep, const WORD* src, std::ptrdiff_t srcStep,
              const BYTE* plane, int count)
{
    const WORD key = rule.key;
    switch (rule.kind) {
    case GfxSpanKind::Copy:
        for (int i = 0; i < count; ++i) dst[i * dstStep] = src[i * srcStep];
        break;
    case GfxSpanKind::KeyCopy:
        for (int i = 0; i < count; ++i) {
            WORD s = src[i * srcStep];
            if (s != key) dst[i * dstStep] = s;
        }
        break;
    case GfxSpanKind::Blend:
        for (int i = 0; i < count; ++i) {
            WORD& d = dst[i * dstStep];
            d = GfxBlend(d, src[i * srcStep], rule.alpha, rule.form);
        }
        break;
    case GfxSpanKind::KeyBlend:
        for (int i = 0; i < count; ++i) {
            WORD s = src[i * srcStep];
            WORD& d = dst[i * dstStep];
            if (s != key) d = GfxBlend(d, s, rule.alpha, rule.form);
        }
        break;
    case GfxSpanKind::Plane:
    case GfxSpanKind::KeyPlane: {
        const bool keyed = rule.kind == GfxSpanKind::KeyPlane;
        for (int i = 0; i < count; ++i) {
            unsigned e = (rule.alpha * plane[i * srcStep]) >> 5;
            if (e == 0) continue;
            WORD s = src[i * srcStep];
            if (keyed && s == key) continue;
            WORD& d = dst[i * dstStep];
            d = e >= GfxOpaque ? s : GfxBlend(d, s, e, rule.form);
        }
        break;
    }
    }
}

#if defined(__SSE2__)
// Eight pixels at a time, per channel: (old x (32 - e) + new x e) >> 5, which
// is what the spread-form blend gives. At e = 0 and e = 32 this rebuilds the
// old or new pixel exactly in 565; in 555 the unused top bit would be lost,
// so those lanes take the stored pixels as they are (keepTopBit).
template <GfxSpanKind Kind, bool KeepTopBit>
void RunSse2(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane, int count)
{
    constexpr bool withPlane = Kind == GfxSpanKind::Plane || Kind == GfxSpanKind::KeyPlane;
    constexpr bool keyed = Kind == GfxSpanKind::KeyBlend || Kind == GfxSpanKind::KeyPlane;
    const __m128i zero = _mm_setzero_si128();
    const __m128i fiveBits = _mm_set1_epi16(0x1F);
    const __m128i greenMask = _mm_set1_epi16(static_cast<short>(rule.form.greenMask));
    const __m128i redShift = _mm_cvtsi32_si128(static_cast<int>(rule.form.redShift));
    const __m128i full = _mm_set1_epi16(32);
    const __m128i key = _mm_set1_epi16(static_cast<short>(rule.key));
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(rule.alpha));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (Kind == GfxSpanKind::KeyCopy) {
            __m128i isKey = _mm_cmpeq_epi16(s, key);
            __m128i d = _mm_loadu_si128(out);
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s)));
            continue;
        }
        __m128i e = alpha;
        if constexpr (withPlane) {
            __m128i values = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane + i)), zero);
            e = _mm_srli_epi16(_mm_mullo_epi16(values, alpha), 5);
        }
        if constexpr (keyed) e = _mm_andnot_si128(_mm_cmpeq_epi16(s, key), e);
        if constexpr (withPlane || keyed) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(e, zero)) == 0xFFFF) continue;
        }
        if constexpr (withPlane) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(e, full)) == 0xFFFF) {
                _mm_storeu_si128(out, s);
                continue;
            }
        }
        __m128i d = _mm_loadu_si128(out);
        __m128i keep = _mm_sub_epi16(full, e);
        __m128i blue = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, fiveBits), e),
                                     _mm_mullo_epi16(_mm_and_si128(d, fiveBits), keep));
        __m128i green = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, greenMask), e),
                                      _mm_mullo_epi16(_mm_and_si128(d, greenMask), keep));
        __m128i red = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srl_epi16(s, redShift), fiveBits), e),
                                    _mm_mullo_epi16(_mm_and_si128(_mm_srl_epi16(d, redShift), fiveBits), keep));
        __m128i mixed = _mm_or_si128(_mm_sll_epi16(_mm_srli_epi16(red, 5), redShift),
                                     _mm_or_si128(_mm_and_si128(_mm_srli_epi16(green, 5), greenMask),
                                                  _mm_srli_epi16(blue, 5)));
        // A constant alpha of 1..31 never reaches the ends.
        if constexpr (KeepTopBit && Kind != GfxSpanKind::Blend) {
            __m128i isClear = _mm_cmpeq_epi16(e, zero);
            __m128i isOpaque = _mm_cmpeq_epi16(e, full);
            mixed = _mm_or_si128(_mm_and_si128(isClear, d), _mm_andnot_si128(isClear, mixed));
            mixed = _mm_or_si128(_mm_and_si128(isOpaque, s), _mm_andnot_si128(isOpaque, mixed));
        }
        _mm_storeu_si128(out, mixed);
    }
    RunPlain(rule, dst + i, 1, src + i, 1, withPlane ? plane + i : nullptr, count - i);
}

template <bool KeepTopBit>
void RunForward(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane, int count)
{
    switch (rule.kind) {
    case GfxSpanKind::Copy:
        break;
    case GfxSpanKind::KeyCopy:
        RunSse2<GfxSpanKind::KeyCopy, KeepTopBit>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::Blend:
        RunSse2<GfxSpanKind::Blend, KeepTopBit>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::KeyBlend:
        RunSse2<GfxSpanKind::KeyBlend, KeepTopBit>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::Plane:
        RunSse2<GfxSpanKind::Plane, KeepTopBit>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::KeyPlane:
        RunSse2<GfxSpanKind::KeyPlane, KeepTopBit>(rule, dst, src, plane, count);
        break;
    }
}
#endif
}  // namespace

bool GfxChooseSpanRule(GfxDrawMode mode, int alphaValue, bool withPlane, WORD key, const GfxBlendForm& form,
                       GfxSpanRule& rule)
{
    const unsigned a = ClampAlpha(alphaValue);
    rule = GfxSpanRule{GfxSpanKind::Copy, a, key, form};
    if (withPlane) {
        rule.kind = mode == DrawColorKeyAlpha ? GfxSpanKind::KeyPlane : GfxSpanKind::Plane;
        return a != 0;
    }
    switch (mode) {
    case DrawCopy:
        return true;
    case DrawBlend:
        rule.kind = a == GfxOpaque ? GfxSpanKind::Copy : GfxSpanKind::Blend;
        return a != 0;
    case DrawColorKey:
        rule.kind = a == GfxOpaque ? GfxSpanKind::KeyCopy : GfxSpanKind::KeyBlend;
        return a != 0;
    default:
        return false;
    }
}

void GfxRunSpan(const GfxSpanRule& rule, WORD* dst, std::ptrdiff_t dstStep, const WORD* src,
                std::ptrdiff_t srcStep, const BYTE* plane, int count)
{
    if (count <= 0) return;
    if (dstStep == 1 && srcStep == 1) {
        if (rule.kind == GfxSpanKind::Copy) {
            std::memcpy(dst, src, static_cast<size_t>(count) * 2);
            return;
        }
#if defined(__SSE2__)
        if (rule.form.redShift + 5 < 16)
            RunForward<true>(rule, dst, src, plane, count);
        else
            RunForward<false>(rule, dst, src, plane, count);
        return;
#endif
    }
    RunPlain(rule, dst, dstStep, src, srcStep, plane, count);
}

int GfxImage::DrawPart(GfxDisplay& display, LONG x, LONG y, LONG partWidth, LONG partHeight, LONG srcX, LONG srcY,
                       GfxDrawMode mode, int alphaValue) const
{
    if (!HasPixels() || !display.backBuffer) return 0;
    if (width == 0 || height == 0) return 1;
    const bool withPlane = HasAlphaPlane();
    GfxSpanRule rule;
    if (!GfxChooseSpanRule(mode, alphaValue, withPlane, pixels[0], display.BlendForm(), rule)) return 1;

    long long sx = srcX, sy = srcY, dx = x, dy = y;
    long long w = partWidth ? partWidth : width;
    long long h = partHeight ? partHeight : height;
    // Source columns left of or above the image are not there to draw.
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min<long long>(w, width - sx);
    h = std::min<long long>(h, height - sy);
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    w = std::min<long long>(w, display.layoutWidth - dx);
    h = std::min<long long>(h, display.layoutHeight - dy);
    if (w <= 0 || h <= 0) return 1;

    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(display.layoutOrigin) +
                                          dx * display.layoutXStep + dy * display.layoutYStep);
    const std::ptrdiff_t xStep = display.layoutXStep / 2;
    const std::ptrdiff_t yStep = display.layoutYStep / 2;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(sy * width + sx);
    const WORD* src = pixels + start;
    const BYTE* plane = withPlane ? alpha + start : nullptr;
    // The inner loop runs along consecutive back-buffer pixels: along layout
    // rows normally, along layout columns when the axes are swapped.
    if (std::abs(xStep) == 1 || std::abs(yStep) != 1) {
        for (long long row = 0; row < h; ++row)
            GfxRunSpan(rule, first + row * yStep, xStep, src + row * width, 1,
                       plane ? plane + row * width : nullptr, static_cast<int>(w));
    } else {
        for (long long column = 0; column < w; ++column)
            GfxRunSpan(rule, first + column * xStep, yStep, src + column, width, plane ? plane + column : nullptr,
                       static_cast<int>(h));
    }
    return 1;
}

int GfxImage::Draw(GfxDisplay& display, LONG x, LONG y, LONG drawWidth, LONG drawHeight, GfxDrawMode mode,
                   int alphaValue) const
{
    if (!HasPixels() || !display.backBuffer) return 0;
    if (width == 0 || height == 0) return 1;
    long long rows = drawHeight ? std::min(drawHeight, height) : height;
    long long w = drawWidth;
    long long dx = x, dy = y, skipped = 0;
    if (dy < 0) {
        skipped = -dy;
        rows += dy;
        dy = 0;
    }
    if (dx < 0) {
        w += dx;
        dx = 0;
    }
    w = std::min<long long>(w, display.layoutWidth - dx);
    rows = std::min<long long>(rows, display.layoutHeight - dy);
    if (w <= 0 || rows <= 0) return 1;

    // With a plane the first drawn row's value sets one alpha for the whole strip.
    GfxSpanRule rule;
    const WORD key = pixels[0];
    bool draws;
    if (HasAlphaPlane()) {
        int effective = static_cast<int>((ClampAlpha(alphaValue) * alpha[skipped]) >> 5);
        draws = GfxChooseSpanRule(mode == DrawColorKeyAlpha ? DrawColorKey : DrawBlend, effective, false, key,
                                  display.BlendForm(), rule);
    } else {
        draws = GfxChooseSpanRule(mode, alphaValue, false, key, display.BlendForm(), rule);
    }
    if (!draws) return 1;

    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(display.layoutOrigin) +
                                          dx * display.layoutXStep + dy * display.layoutYStep);
    const std::ptrdiff_t xStep = display.layoutXStep / 2;
    const std::ptrdiff_t yStep = display.layoutYStep / 2;
    const WORD* colors = pixels + skipped;
    if (std::abs(xStep) == 1 || std::abs(yStep) != 1) {
        const bool keyed = rule.kind == GfxSpanKind::KeyCopy || rule.kind == GfxSpanKind::KeyBlend;
        const bool copies = rule.kind == GfxSpanKind::Copy || rule.kind == GfxSpanKind::KeyCopy;
        for (long long row = 0; row < rows; ++row) {
            if (keyed && colors[row] == key) continue;
            GfxFillSpan(first + row * yStep, xStep, colors[row], copies ? GfxOpaque : rule.alpha, rule.form,
                        static_cast<int>(w));
        }
    } else {
        for (long long column = 0; column < w; ++column)
            GfxRunSpan(rule, first + column * xStep, yStep, colors, 1, nullptr, static_cast<int>(rows));
    }
    return 1;
}

int GfxImage::CaptureScreen(const GfxDisplay& display)
{
    if (!display.frameBuffer || !SetSize(display.physicalWidth, display.physicalHeight)) return 0;
    DropAlphaPlane();
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    for (LONG row = 0; row < height; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * static_cast<size_t>(width),
                    display.frameBuffer + static_cast<std::ptrdiff_t>(row) * display.frameBufferPitch, rowBytes);
    return 1;
}

int GfxImage::PutFullScreen(GfxDisplay& display, int brightness) const
{
    if (!HasPixels() || !display.backBuffer) return 0;
    if (width != display.physicalWidth || height != display.physicalHeight) return 0;
    const unsigned factor = ClampAlpha(brightness);
    if (factor == GfxOpaque) {
        std::memcpy(display.backBuffer, pixels, static_cast<size_t>(display.byteCount));
        return 1;
    }
    const GfxBlendForm form = display.BlendForm();
    for (LONG i = 0; i < display.pixelCount; ++i) display.backBuffer[i] = GfxDarken(pixels[i], factor, form);
    return 1;
}
