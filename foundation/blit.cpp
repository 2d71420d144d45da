// Putting images on the display's back buffer: the part blitter, the strip
// painter, the full-screen copy and the screen capture, and the span kernels
// they all run (plain loops, with vector versions beside them for spans that
// walk both source and destination forwards, built for the baseline CPU and
// for AVX2, chosen once at run time).
#include "foundation/gfx_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Handles every kind with any steps, which count pixels and may be negative. The plane is walked
// with the source step, because it has one value for each source pixel. The vector code also hands
// its leftover pixels to this.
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
            // Both factors run to 32 for opaque: alpha 16 with a plane value of 20 gives 320 >> 5
            // = 10. A small product can round down to 0, which leaves the pixel alone.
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

#if defined(__GNUC__)
// Many pixels at a time, per channel: (old x (32 - e) + new x e) >> 5, which
// is what the spread-form blend gives. At e = 0 and e = 32 this rebuilds the
// old or new pixel exactly in 565; in 555 the unused top bit would be lost, so
// those lanes take the stored pixels as they are. Eight lanes for the
// baseline CPU, sixteen where AVX2 is there.
// The lane helpers are inlined internal functions: how a 32-byte vector would
// cross a call between differently built objects does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint16_t Lanes8 __attribute__((vector_size(16)));
// One byte for each 16-bit lane, so a load of plane values widens lane by lane into Lanes8.
typedef uint8_t LaneBytes8 __attribute__((vector_size(8)));
typedef uint16_t Lanes16 __attribute__((vector_size(32)));
typedef uint8_t LaneBytes16 __attribute__((vector_size(16)));

template <typename Lanes> [[gnu::always_inline]] inline Lanes LoadLanes(const WORD* from)
{
    // Copied with memcpy because a span can start at any pixel, not just at a vector's alignment;
    // StoreLanes does the same.
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <typename Lanes> [[gnu::always_inline]] inline void StoreLanes(WORD* to, Lanes lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

template <typename Lanes, typename Mask>
[[gnu::always_inline]] inline Lanes Select(Mask mask, Lanes ifSet, Lanes otherwise)
{
    // A vector comparison gives all ones or all zeros in each lane, so the mask picks whole pixels
    // without a branch.
    const Lanes chosen = reinterpret_cast<Lanes>(mask);
    return (chosen & ifSet) | (~chosen & otherwise);
}

// Whether count plane values are all value (count 8 or 16).
[[gnu::always_inline]] inline bool PlaneIs(const BYTE* plane, int count, uint64_t value)
{
    // The second half starts out equal to value, so with a count of 8 only the first eight bytes
    // decide.
    uint64_t first, second = value;
    std::memcpy(&first, plane, 8);
    if (count > 8) std::memcpy(&second, plane + 8, 8);
    return first == value && second == value;
}

template <typename Lanes, typename LaneBytes, GfxSpanKind Kind, bool Is565>
[[gnu::always_inline]] inline void RunLanes(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane,
                                            int count)
{
    constexpr int laneCount = sizeof(Lanes) / sizeof(WORD);
    constexpr bool withPlane = Kind == GfxSpanKind::Plane || Kind == GfxSpanKind::KeyPlane;
    constexpr bool keyed = Kind == GfxSpanKind::KeyBlend || Kind == GfxSpanKind::KeyPlane;
    // The shift that brings red down to bit 0: green has six bits in 565 and five in 555.
    constexpr unsigned redShift = Is565 ? 11 : 10;
    constexpr WORD greenMask = Is565 ? 0x07E0 : 0x03E0;
    // In 565 red is the top field and needs no mask.
    constexpr WORD redMask = Is565 ? 0xFFFF : 0x1F;
    // Adding a scalar to a zero vector copies it into every lane.
    const Lanes key = Lanes{} + rule.key;
    const Lanes alpha = Lanes{} + static_cast<WORD>(rule.alpha);
    int i = 0;
    for (; i + laneCount <= count; i += laneCount) {
        const Lanes s = LoadLanes<Lanes>(src + i);
        if constexpr (Kind == GfxSpanKind::KeyCopy) {
            // Lanes that hold the key colour get the destination's own pixel back, so the store
            // can cover the whole vector.
            StoreLanes(dst + i, Select(s == key, LoadLanes<Lanes>(dst + i), s));
            continue;
        }
        Lanes e = alpha;
        if constexpr (withPlane) {
            // Fully transparent and fully opaque stretches skip the arithmetic. Each byte of the
            // constant is 0x20, or 32, and the second shortcut needs an opaque rule alpha as well.
            if (PlaneIs(plane + i, laneCount, 0)) continue;
            if (rule.alpha == GfxOpaque && PlaneIs(plane + i, laneCount, 0x2020202020202020ull)) {
                if constexpr (keyed) StoreLanes(dst + i, Select(s == key, LoadLanes<Lanes>(dst + i), s));
                else StoreLanes(dst + i, s);
                continue;
            }
            LaneBytes values;
            std::memcpy(&values, plane + i, sizeof values);
            e = __builtin_convertvector(values, Lanes);
            if (rule.alpha != GfxOpaque) e = (e * alpha) >> 5;
        }
        // A weight of 0 makes the blend keep the old pixel, so key-coloured lanes need no other
        // treatment below.
        if constexpr (keyed) e = Select(s == key, Lanes{}, e);
        const Lanes d = LoadLanes<Lanes>(dst + i);
        const Lanes keep = 32 - e;
        // Blue 31 over 0 with a weight of 16 gives 496 >> 5 = 15. Green can stay in place, since
        // 0x07E0 * 32 = 64512 still fits 16 bits; red in its own place would overflow, so it is
        // shifted down first.
        const Lanes blue = (s & 0x1F) * e + (d & 0x1F) * keep;
        const Lanes green = (s & greenMask) * e + (d & greenMask) * keep;
        const Lanes red = ((s >> redShift) & redMask) * e + ((d >> redShift) & redMask) * keep;
        // Green's division leaves fraction bits below its field, and the mask removes them before
        // they reach blue.
        Lanes mixed = ((red >> 5) << redShift) | ((green >> 5) & greenMask) | (blue >> 5);
        // A constant alpha of 1..31 never reaches the ends.
        if constexpr (!Is565 && Kind != GfxSpanKind::Blend) {
            mixed = Select(e == 0, d, mixed);
            mixed = Select(e == 32, s, mixed);
        }
        StoreLanes(dst + i, mixed);
    }
    // Finishes the pixels that do not fill a vector: with 8 lanes, a span of 21 does 16 above and
    // 5 here.
    RunPlain(rule, dst + i, 1, src + i, 1, withPlane ? plane + i : nullptr, count - i);
}

template <typename Lanes, typename LaneBytes, bool Is565>
[[gnu::always_inline]] inline void RunForward(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane,
                                              int count)
{
    // Picks a loop built for one kind, so the kind is tested once per span and not for each
    // vector.
    switch (rule.kind) {
    // A plain memcpy, so source and destination must not overlap.
    case GfxSpanKind::Copy: std::memcpy(dst, src, static_cast<size_t>(count) * 2); break;
    case GfxSpanKind::KeyCopy:
        RunLanes<Lanes, LaneBytes, GfxSpanKind::KeyCopy, Is565>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::Blend: RunLanes<Lanes, LaneBytes, GfxSpanKind::Blend, Is565>(rule, dst, src, plane, count); break;
    case GfxSpanKind::KeyBlend:
        RunLanes<Lanes, LaneBytes, GfxSpanKind::KeyBlend, Is565>(rule, dst, src, plane, count);
        break;
    case GfxSpanKind::Plane: RunLanes<Lanes, LaneBytes, GfxSpanKind::Plane, Is565>(rule, dst, src, plane, count); break;
    case GfxSpanKind::KeyPlane:
        RunLanes<Lanes, LaneBytes, GfxSpanKind::KeyPlane, Is565>(rule, dst, src, plane, count);
        break;
    }
}

void RunForwardBaseline(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane, int count)
{
    // GfxRunSpan lets only the green masks 0x07E0 and 0x03E0 through, so the other branch is 555.
    if (rule.form.greenMask == 0x07E0) RunForward<Lanes8, LaneBytes8, true>(rule, dst, src, plane, count);
    else RunForward<Lanes8, LaneBytes8, false>(rule, dst, src, plane, count);
}

#if defined(__x86_64__)
// Only this function, with the lane code inlined into it, is built for AVX2; it must not be called
// before the CPU has been found to support it.
__attribute__((target("avx2"))) void RunForwardAvx2(const GfxSpanRule& rule, WORD* dst, const WORD* src,
                                                    const BYTE* plane, int count)
{
    if (rule.form.greenMask == 0x07E0) RunForward<Lanes16, LaneBytes16, true>(rule, dst, src, plane, count);
    else RunForward<Lanes16, LaneBytes16, false>(rule, dst, src, plane, count);
}

using ForwardRunner = void (*)(const GfxSpanRule&, WORD*, const WORD*, const BYTE*, int);

ForwardRunner ChooseForwardRunner()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? RunForwardAvx2 : RunForwardBaseline;
}
#endif

void RunForwardVectors(const GfxSpanRule& rule, WORD* dst, const WORD* src, const BYTE* plane, int count)
{
#if defined(__x86_64__)
    // Chosen at the first call and kept; C++ makes the initialisation of a local static happen
    // once, even with several threads.
    static const ForwardRunner runner = ChooseForwardRunner();
    runner(rule, dst, src, plane, count);
#else
    RunForwardBaseline(rule, dst, src, plane, count);
#endif
}
#endif
}  // namespace

// Reduces a draw mode and alpha to the cheapest span kind that gives the same picture, such as a
// plain copy for an opaque blend. False means there is nothing to draw, and the rule is then not
// for use.
bool GfxChooseSpanRule(GfxDrawMode mode, int alphaValue, bool withPlane, WORD key, const GfxBlendForm& form,
                       GfxSpanRule& rule)
{
    const unsigned a = ClampAlpha(alphaValue);
    rule = GfxSpanRule{GfxSpanKind::Copy, a, key, form};
    // With a plane the mode decides only whether the key colour is left out; the alpha scales the
    // plane's values.
    if (withPlane) {
        rule.kind = mode == DrawColorKeyAlpha ? GfxSpanKind::KeyPlane : GfxSpanKind::Plane;
        return a != 0;
    }
    switch (mode) {
    // A copy ignores the alpha value, even 0, though rule.alpha still holds it.
    case DrawCopy: return true;
    case DrawBlend: rule.kind = a == GfxOpaque ? GfxSpanKind::Copy : GfxSpanKind::Blend; return a != 0;
    case DrawColorKey: rule.kind = a == GfxOpaque ? GfxSpanKind::KeyCopy : GfxSpanKind::KeyBlend; return a != 0;
    // A mode that needs an alpha plane draws nothing without one.
    default: return false;
    }
}

// Clips to the source first and then to the target, moving both origins together so that pixels
// keep their places. With srcX -3, x 10 and width 20 the part becomes srcX 0, x 13 and width 17.
// Sizes can go negative on the way; only the test at the end decides.
bool GfxClipPart(GfxPart& part, LONG sourceWidth, LONG sourceHeight, LONG targetWidth, LONG targetHeight)
{
    // Source columns left of or above the source are not there to draw.
    if (part.srcX < 0) {
        part.x -= part.srcX;
        part.width += part.srcX;
        part.srcX = 0;
    }
    if (part.srcY < 0) {
        part.y -= part.srcY;
        part.height += part.srcY;
        part.srcY = 0;
    }
    part.width = std::min<long long>(part.width, sourceWidth - part.srcX);
    part.height = std::min<long long>(part.height, sourceHeight - part.srcY);
    // What hangs over the target's left edge is skipped in the source too: x -5 with width 20
    // starts 5 source pixels further in and keeps 15.
    if (part.x < 0) {
        part.srcX -= part.x;
        part.width += part.x;
        part.x = 0;
    }
    if (part.y < 0) {
        part.srcY -= part.y;
        part.height += part.y;
        part.y = 0;
    }
    part.width = std::min<long long>(part.width, targetWidth - part.x);
    part.height = std::min<long long>(part.height, targetHeight - part.y);
    return part.width > 0 && part.height > 0;
}

void GfxRunSpan(const GfxSpanRule& rule, WORD* dst, std::ptrdiff_t dstStep, const WORD* src, std::ptrdiff_t srcStep,
                const BYTE* plane, int count)
{
    if (count <= 0) return;
#if defined(__GNUC__)
    // The vector code needs both sides to walk forwards one pixel at a time and one of the two
    // known pixel formats; everything else goes through the plain loops.
    if (dstStep == 1 && srcStep == 1 && (rule.form.greenMask == 0x07E0 || rule.form.greenMask == 0x03E0)) {
        RunForwardVectors(rule, dst, src, plane, count);
        return;
    }
#endif
    RunPlain(rule, dst, dstStep, src, srcStep, plane, count);
}

// Returns 0 only without pixels or a back buffer; a part that is clipped away or fully transparent
// counts as drawn and gives 1.
int GfxImage::DrawPart(GfxDisplay& display, LONG x, LONG y, LONG partWidth, LONG partHeight, LONG srcX, LONG srcY,
                       GfxDrawMode mode, int alphaValue) const
{
    if (!HasPixels() || !display.backBuffer) return 0;
    // Must come before the rule is chosen, which reads pixels[0], the top left pixel, as the key
    // colour.
    if (width == 0 || height == 0) return 1;
    const bool withPlane = HasAlphaPlane();
    GfxSpanRule rule;
    if (!GfxChooseSpanRule(mode, alphaValue, withPlane, pixels[0], display.BlendForm(), rule)) return 1;

    // A part width or height of 0 stands for the image's own.
    GfxPart part{srcX, srcY, x, y, partWidth ? partWidth : width, partHeight ? partHeight : height};
    if (!GfxClipPart(part, width, height, display.layoutWidth, display.layoutHeight)) return 1;
    const long long sx = part.srcX, sy = part.srcY, dx = part.x, dy = part.y, w = part.width, h = part.height;

    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(display.layoutOrigin) + dx * display.layoutXStep +
                                          dy * display.layoutYStep);
    // The layout steps are in bytes, and the spans count 16-bit pixels.
    const std::ptrdiff_t xStep = display.layoutXStep / 2;
    const std::ptrdiff_t yStep = display.layoutYStep / 2;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(sy * width + sx);
    const WORD* src = pixels + start;
    const BYTE* plane = withPlane ? alpha + start : nullptr;
    // The inner loop runs along consecutive back-buffer pixels: along layout
    // rows normally, along layout columns when the axes are swapped.
    if (xStep == 1 && yStep == w && w == width) {
        // Whole rows on both sides: one span.
        GfxRunSpan(rule, first, 1, src, 1, plane, static_cast<int>(w * h));
    } else if (std::abs(xStep) == 1 || std::abs(yStep) != 1) {
        for (long long row = 0; row < h; ++row)
            GfxRunSpan(rule, first + row * yStep, xStep, src + row * width, 1, plane ? plane + row * width : nullptr,
                       static_cast<int>(w));
    } else {
        // With the axes swapped, a layout column is what lies together in the back buffer, so each
        // span goes down one column and the source steps a whole image row per pixel.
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
    // Each drawn row takes one colour, read from consecutive pixels, and is painted drawWidth
    // wide; the row count never exceeds the image's height.
    long long rows = drawHeight ? std::min(drawHeight, height) : height;
    long long w = drawWidth;
    long long dx = x, dy = y, skipped = 0;
    if (dy < 0) {
        // Rows above the display are skipped in the colours too: y -4 with 20 rows starts at
        // colour 4 and draws 16.
        skipped = -dy;
        rows += dy;
        dy = 0;
    }
    if (dx < 0) {
        // Nothing is skipped in the source here, because a row has the same colour all along.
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
        // Reading at skipped is within the plane, because the test above left at least one row to
        // draw.
        int effective = static_cast<int>((ClampAlpha(alphaValue) * alpha[skipped]) >> 5);
        // The plane's value is already part of the effective alpha, so the rule is chosen as if
        // there were no plane.
        draws = GfxChooseSpanRule(mode == DrawColorKeyAlpha ? DrawColorKey : DrawBlend, effective, false, key,
                                  display.BlendForm(), rule);
    } else {
        draws = GfxChooseSpanRule(mode, alphaValue, false, key, display.BlendForm(), rule);
    }
    if (!draws) return 1;

    WORD* first = reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(display.layoutOrigin) + dx * display.layoutXStep +
                                          dy * display.layoutYStep);
    const std::ptrdiff_t xStep = display.layoutXStep / 2;
    const std::ptrdiff_t yStep = display.layoutYStep / 2;
    const WORD* colors = pixels + skipped;
    if (std::abs(xStep) == 1 || std::abs(yStep) != 1) {
        const bool keyed = rule.kind == GfxSpanKind::KeyCopy || rule.kind == GfxSpanKind::KeyBlend;
        const bool copies = rule.kind == GfxSpanKind::Copy || rule.kind == GfxSpanKind::KeyCopy;
        for (long long row = 0; row < rows; ++row) {
            // One test skips the whole row, as all its pixels would be the key colour.
            if (keyed && colors[row] == key) continue;
            // Copy kinds pass full opacity themselves, since DrawCopy leaves the caller's alpha in
            // the rule and the fill would blend with it.
            GfxFillSpan(first + row * yStep, xStep, colors[row], copies ? GfxOpaque : rule.alpha, rule.form,
                        static_cast<int>(w));
        }
    } else {
        // Every column repeats the same run of colours, so the spans can follow the back buffer's
        // consecutive pixels.
        for (long long column = 0; column < w; ++column)
            GfxRunSpan(rule, first + column * xStep, yStep, colors, 1, nullptr, static_cast<int>(rows));
    }
    return 1;
}

int GfxImage::CaptureScreen(const GfxDisplay& display)
{
    // Comes before the frame buffer is tested and read below.
    display.RestoreSurface();
    if (!display.frameBuffer || !SetSize(display.physicalWidth, display.physicalHeight)) return 0;
    // The captured pixels have no alpha values of their own, so a plane from an earlier picture
    // must not stay with them.
    DropAlphaPlane();
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    // Copied row by row, because the frame buffer's pitch can differ from the image's packed rows.
    for (LONG row = 0; row < height; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * static_cast<size_t>(width),
                    display.frameBuffer + static_cast<std::ptrdiff_t>(row) * display.frameBufferPitch, rowBytes);
    return 1;
}

int GfxImage::PutFullScreen(GfxDisplay& display, int brightness) const
{
    if (!HasPixels() || !display.backBuffer) return 0;
    // The picture must have the panel's physical size, since it is copied pixel for pixel without
    // regard to the layout's orientation or any clipping.
    if (width != display.physicalWidth || height != display.physicalHeight) return 0;
    const unsigned factor = ClampAlpha(brightness);
    if (factor == GfxOpaque) {
        std::memcpy(display.backBuffer, pixels, static_cast<size_t>(display.byteCount));
        return 1;
    }
    const GfxBlendForm form = display.BlendForm();
    // Below full brightness each pixel is darkened on its way; the image itself is not changed, so
    // a fade can call this again with another value.
    for (LONG i = 0; i < display.pixelCount; ++i) display.backBuffer[i] = GfxDarken(pixels[i], factor, form);
    return 1;
}
