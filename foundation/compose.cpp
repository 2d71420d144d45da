// Image-to-image composition in the target image's own row-major layout
// (text halos, popups). The display only supplies the pixel format.
#include "foundation/gfx_image.h"

#include <algorithm>

int GfxImage::Compose(const GfxDisplay& display, const GfxImage& source, LONG x, LONG y, LONG partWidth,
                      LONG partHeight, LONG srcX, LONG srcY, GfxDrawMode mode, int alphaValue)
{
    if (!HasPixels() || !source.HasPixels()) return 0;
    if (&source == this) {
        GfxImage copy;
        if (!copy.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return Compose(display, copy, x, y, partWidth, partHeight, srcX, srcY, mode, alphaValue);
    }
    GfxPart part{srcX, srcY, x, y, partWidth ? partWidth : source.width, partHeight ? partHeight : source.height};
    if (!GfxClipPart(part, source.width, source.height, width, height)) return 1;
    const long long sy = part.srcY, w = part.width, h = part.height;
    // The key sits at the asked column of the first composed row, also when
    // the part starts left of this image.
    const long long keyColumn = std::max<LONG>(srcX, 0);
    const WORD key = source.pixels[sy * source.width + keyColumn];
    const unsigned a = static_cast<unsigned>(std::clamp(alphaValue, 0, 32));
    const GfxBlendForm form = display.BlendForm();
    const bool sourcePlane = source.HasAlphaPlane();
    const long long srcStart = sy * source.width + part.srcX;
    const long long dstStart = part.y * width + part.x;

    if (HasAlphaPlane()) {
        // The composed pixels also leave their alpha in this image's plane.
        if (!sourcePlane && a == 0) return 1;
        for (long long row = 0; row < h; ++row) {
            const WORD* src = source.pixels + srcStart + row * source.width;
            const BYTE* srcAlpha = sourcePlane ? source.alpha + srcStart + row * source.width : nullptr;
            WORD* dst = pixels + dstStart + row * width;
            BYTE* dstAlpha = alpha + dstStart + row * width;
            for (long long i = 0; i < w; ++i) {
                unsigned e = a;
                if (sourcePlane) {
                    e = (a * srcAlpha[i]) >> 5;
                    if (e == 0) continue;
                } else if (src[i] == key) {
                    continue;
                }
                dst[i] = e >= GfxOpaque ? src[i] : GfxBlend(dst[i], src[i], e, form);
                dstAlpha[i] = static_cast<BYTE>(e);
            }
        }
        return 1;
    }

    GfxSpanRule rule;
    if (!GfxChooseSpanRule(sourcePlane ? DrawBlend : mode, alphaValue, sourcePlane, key, form, rule)) return 1;
    for (long long row = 0; row < h; ++row)
        GfxRunSpan(rule, pixels + dstStart + row * width, 1, source.pixels + srcStart + row * source.width, 1,
                   sourcePlane ? source.alpha + srcStart + row * source.width : nullptr, static_cast<int>(w));
    return 1;
}
