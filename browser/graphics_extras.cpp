#include "browser/graphics_extras.h"

#include <cstddef>

int GfxDrawImagePartUnrotated(const GfxImage& image, GfxDisplay& display, LONG x, LONG y, LONG width, LONG height,
                              LONG srcX, LONG srcY, GfxDrawMode mode, int alpha)
{
    if (!image.HasPixels() || display.backBuffer == nullptr) return 0;
    GfxPart part{srcX, srcY, x, y, width != 0 ? width : image.width, height != 0 ? height : image.height};
    if (!GfxClipPart(part, image.width, image.height, display.physicalWidth, display.physicalHeight)) return 1;
    const bool withPlane = image.HasAlphaPlane();
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(part.srcY * image.width + part.srcX);
    const WORD key = image.pixels[part.srcY * image.width + (srcX > 0 ? srcX : 0)];
    GfxSpanRule rule;
    // With a plane every mode blends through it.
    if (!GfxChooseSpanRule(withPlane ? DrawBlend : mode, alpha, withPlane, key, display.BlendForm(), rule)) return 1;
    BYTE* first = reinterpret_cast<BYTE*>(display.backBuffer) + part.x * display.xStride + part.y * display.yStride;
    const std::ptrdiff_t xStep = display.xStride / 2;
    for (long long row = 0; row < part.height; ++row) {
        const std::ptrdiff_t offset = start + static_cast<std::ptrdiff_t>(row * image.width);
        GfxRunSpan(rule, reinterpret_cast<WORD*>(first + row * display.yStride), xStep, image.pixels + offset, 1,
                   withPlane ? image.alpha + offset : nullptr, static_cast<int>(part.width));
    }
    return 1;
}
