// Pixel rules of the graphics engine: the two 16-bit pixel formats (565 and
// 555) with the constants every blending routine needs, the spread form that
// keeps the three colour channels apart in one 32-bit value, the blend and
// darkening rules built on it, and the span kernels that the blitters, the
// composition and the fills run their inner loops through.
// Alpha runs from 0 (keep the old pixel) to 32 (all new colour) everywhere.
#pragma once

#include "platform/types.h"

#include <algorithm>
#include <cstddef>

// One pixel format as the display keeps it.
struct GfxPixelFormat {
    DWORD pixelFormatId;  // the imaging service's id of the format
    LONG formatFlag;
    BYTE blendShift;  // moves green above red in the spread form
    BYTE redShift;
    BYTE greenShift;  // low bits dropped from an 8-bit green
    DWORD blendMask;
    DWORD greenMask;
};

inline constexpr GfxPixelFormat GfxFormat565 = {0x21006, 128, 16, 11, 2, 0x07E0F81Fu, 0x07E0u};
inline constexpr GfxPixelFormat GfxFormat555 = {0x21005, 64, 15, 10, 3, 0x01F07C1Fu, 0x03E0u};

inline constexpr unsigned GfxOpaque = 32;

// An alpha argument brought into 0..32.
inline unsigned ClampAlpha(int alpha)
{
    return static_cast<unsigned>(std::clamp(alpha, 0, static_cast<int>(GfxOpaque)));
}

// What the blend needs of the display's format.
struct GfxBlendForm {
    unsigned blendShift;
    DWORD blendMask;
    unsigned redShift;
    DWORD greenMask;
};

inline DWORD GfxSpread(WORD pixel, unsigned blendShift, DWORD blendMask)
{
    DWORD p = pixel;
    return (p | (p << blendShift)) & blendMask;
}

inline WORD GfxFold(DWORD spread, unsigned blendShift) { return static_cast<WORD>(spread | (spread >> blendShift)); }

// The old pixel mixed with the new colour at alpha 0..32. The subtraction may
// wrap: the fields keep empty bits between them, so the wrap only reaches bits
// that the mask drops again.
inline WORD GfxBlend(WORD oldPixel, WORD newPixel, unsigned alpha, const GfxBlendForm& form)
{
    DWORD p = GfxSpread(oldPixel, form.blendShift, form.blendMask);
    DWORD q = GfxSpread(newPixel, form.blendShift, form.blendMask);
    DWORD r = (p + ((alpha * (q - p)) >> 5)) & form.blendMask;
    return GfxFold(r, form.blendShift);
}

// The pixel scaled towards black by factor / 32 (fades and brightness).
inline WORD GfxDarken(WORD pixel, unsigned factor, const GfxBlendForm& form)
{
    DWORD r = ((factor * GfxSpread(pixel, form.blendShift, form.blendMask)) >> 5) & form.blendMask;
    return GfxFold(r, form.blendShift);
}

// The mode argument of the blitters. Any other value draws nothing for an
// image without alpha plane.
enum GfxDrawMode : DWORD {
    DrawBlend = 1001,
    DrawColorKey = 1002,
    DrawColorKeyAlpha = 1003,
    DrawCopy = 0xCC0020,
};

// How the pixels of one span are put down. Every blitter reduces its mode,
// alpha and alpha plane to one of these before its loops start.
enum class GfxSpanKind {
    Copy,      // store the source
    KeyCopy,   // store the source unless it equals the key
    Blend,     // blend at the rule's alpha
    KeyBlend,  // blend at the rule's alpha unless the source equals the key
    Plane,     // blend at (rule alpha x plane value) >> 5, walked beside the source
    KeyPlane,  // the same, skipping the key
};

struct GfxSpanRule {
    GfxSpanKind kind;
    unsigned alpha;
    WORD key;
    GfxBlendForm form;
};

// The rule for drawing with mode and alpha; withPlane when the source's alpha
// plane is walked beside its pixels. False when the combination draws nothing.
bool GfxChooseSpanRule(GfxDrawMode mode, int alpha, bool withPlane, WORD key, const GfxBlendForm& form,
                       GfxSpanRule& rule);

// count pixels from src (step srcStep, in pixels) onto dst (step dstStep);
// plane is walked with the source's step (Plane kinds only).
void GfxRunSpan(const GfxSpanRule& rule, WORD* dst, std::ptrdiff_t dstStep, const WORD* src, std::ptrdiff_t srcStep,
                const BYTE* plane, int count);

// count pixels of dst (step dstStep) := colour, or the colour blended at alpha.
void GfxFillSpan(WORD* dst, std::ptrdiff_t dstStep, WORD colour, unsigned alpha, const GfxBlendForm& form, int count);
