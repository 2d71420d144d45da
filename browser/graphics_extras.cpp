/*
 * Adds blitting, scaling, turning and cropping on top of GfxImage. Results that need a finer or
 * different size are made again from the source's kept picture, while the turns work on pixels
 * already decoded. For a zoomed view, ComputeCropWindow first converts screen offsets to a
 * rectangle in the unturned picture, and GfxCropKeptPicture then decodes just that rectangle,
 * leaving the turn to its caller. Pixels are 16-bit words in tightly packed rows, with an optional
 * alpha plane indexed the same way.
 */
#include "browser/graphics_extras.h"

#include "foundation/image_load.h"
#include "platform/error.h"
#include "platform/imaging.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

int GfxDrawImagePartUnrotated(const GfxImage& image, GfxDisplay& display, LONG x, LONG y, LONG width, LONG height,
                              LONG srcX, LONG srcY, GfxDrawMode mode, int alpha)
{
    if (!image.HasPixels() || display.backBuffer == nullptr) return 0;
    GfxPart part{srcX, srcY, x, y, width != 0 ? width : image.width, height != 0 ? height : image.height};
    // Clipping uses the physical size, matching the unrotated coordinates. A part wholly outside
    // the buffer counts as success with nothing drawn.
    if (!GfxClipPart(part, image.width, image.height, display.physicalWidth, display.physicalHeight)) return 1;
    const bool withPlane = image.HasAlphaPlane();
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(part.srcY * image.width + part.srcX);
    // The row is the clipped one but the column is the caller's srcX, so cutting off the left side
    // at the screen edge does not change the key colour.
    const WORD key = image.pixels[part.srcY * image.width + (srcX > 0 ? srcX : 0)];
    GfxSpanRule rule;
    // With a plane every mode blends through it.
    if (!GfxChooseSpanRule(withPlane ? DrawBlend : mode, alpha, withPlane, key, display.BlendForm(), rule)) return 1;
    // Both strides are in bytes, and the step between neighbouring pixels is halved because the
    // span runner counts in words. If xStride is 480, the next pixel to the right lies 240 words
    // on.
    BYTE* first = reinterpret_cast<BYTE*>(display.backBuffer) + part.x * display.xStride + part.y * display.yStride;
    const std::ptrdiff_t xStep = display.xStride / 2;
    for (long long row = 0; row < part.height; ++row) {
        const std::ptrdiff_t offset = start + static_cast<std::ptrdiff_t>(row * image.width);
        GfxRunSpan(rule, reinterpret_cast<WORD*>(first + row * display.yStride), xStep, image.pixels + offset, 1,
                   withPlane ? image.alpha + offset : nullptr, static_cast<int>(part.width));
    }
    return 1;
}

int GfxCreateKeptBitmap(GfxImage& image, const GfxDisplay& display, const GfxImage& source, LONG width, LONG height)
{
    IImagingFactory* factory = GfxGetImagingFactory();
    if (factory == nullptr || source.keptPicture == nullptr || width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    IBitmapImage* bitmap = nullptr;
    if (FAILED(factory->CreateBitmapFromImage(source.keptPicture, static_cast<UINT>(width), static_cast<UINT>(height),
                                              display.pixelFormatId, InterpolationHintAveraging, &bitmap)))
        return 0;
    // The old bitmap is released only once the new one exists, so a failed call leaves the image's
    // previous bitmap in place. The image then owns the new reference.
    image.ReleaseKeptBitmap();
    image.keptBitmap = bitmap;
    return 1;
}

int GfxCopyKeptBitmapRect(GfxImage& image, const GfxDisplay& display, LONG left, LONG top, LONG right, LONG bottom)
{
    // Cleared before the checks, so the image has no alpha plane even when the call fails.
    image.alphaBytes = 0;
    if (image.keptBitmap == nullptr || right <= left || bottom <= top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!image.SetSize(right - left, bottom - top)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const RECT rect{left, top, right, bottom};
    BitmapData data{};
    if (FAILED(image.keptBitmap->LockBits(&rect, ImageLockModeRead, display.pixelFormatId, &data))) {
        image.SetSize(0, 0);
        return 0;
    }
    // Copied row by row because the bitmap's stride may include padding: 101 pixels take 202
    // bytes, yet the stride may be 204. The signed offset also allows a negative stride.
    for (UINT y = 0; y < data.Height; ++y)
        std::memcpy(image.pixels + static_cast<size_t>(y) * data.Width,
                    static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                    static_cast<size_t>(data.Width) * 2);
    image.keptBitmap->UnlockBits(&data);
    return 1;
}

int GfxReserveImageLike(GfxImage& image, const GfxImage& other)
{
    if (!image.SetSize(other.width, other.height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Relies on SetSize keeping the buffer when the size shrinks; otherwise the reservation would
    // be lost here.
    image.SetSize(0, 0);
    image.alphaBytes = 0;
    return 1;
}

int GfxRotateImageInPlace(GfxImage& image, ScreenRotation rotation)
{
    if (!image.HasPixels()) return 0;
    if (rotation != ScreenRotation90 && rotation != ScreenRotation180 && rotation != ScreenRotation270) return 1;
    // The turn goes through a temporary picture, so memory for a second copy is needed for a
    // moment. If Rotate fails, the image has not been touched.
    GfxImage turned;
    if (!turned.Rotate(image, rotation)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Copied back: the image keeps its own buffers and what it keeps.
    if (!image.CopyFrom(turned, 0, 0, 0, 0, 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return 1;
}

// Works backwards from the target: each pixel of the box is turned back into the source and takes
// the nearest lower pixel there, so the result has no holes. Source and target must differ, since
// resizing the target would spoil the pixels still to be read.
int GfxRotateImageByAngle(GfxImage& image, const GfxImage& source, int degrees, BYTE fill)
{
    if (!source.HasPixels() || &image == &source) return 0;
    const float r = static_cast<float>(degrees * 3.14159265358979 / 180.0);
    const float c = std::cos(r), s = std::sin(r);
    // Cosine and sine in 1/256 steps, so the loop needs only integer additions.
    const int cx = static_cast<int>(c * 256), sx = static_cast<int>(s * 256);
    const LONG w = source.width, h = source.height;
    // The four corners turned about (0, 0). A 100 x 50 source at 90 degrees gives x from -50 to 0
    // and y from 0 to 100, a box of 50 x 100.
    const LONG xs[4] = {0, static_cast<LONG>(w * c), static_cast<LONG>(-h * s), static_cast<LONG>(w * c - h * s)};
    const LONG ys[4] = {0, static_cast<LONG>(w * s), static_cast<LONG>(h * c), static_cast<LONG>(w * s + h * c)};
    const LONG left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const LONG top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    if (!image.SetSize(right - left, bottom - top)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const bool withPlane = source.HasAlphaPlane();
    // Drops the target's earlier plane, so a source without alpha gives a result without alpha.
    // The new plane is made after SetSize because it must match the new size.
    image.alphaBytes = 0;
    if (withPlane && !image.MakeAlphaPlane()) return 0;
    // The fill is repeated in both bytes of a pixel, so 0x20 becomes the colour 0x2020.
    std::memset(image.pixels, fill, image.pixelBytes);
    if (withPlane) std::memset(image.alpha, 0, image.alphaBytes);
    // The inverse turn stepped along each row: u grows by cx and v falls by
    // sx from one pixel to the next.
    const long long limitU = static_cast<long long>(w) << 8, limitV = static_cast<long long>(h) << 8;
    WORD* to = image.pixels;
    for (LONG y = top; y < bottom; ++y) {
        // At 90 degrees cx is 0 and sx is 256, so target (-20, 10) gives u = 2560 and v = 5120,
        // which is source column 10, row 20.
        long long u = static_cast<long long>(cx) * left + static_cast<long long>(sx) * y;
        long long v = static_cast<long long>(cx) * y - static_cast<long long>(sx) * left;
        for (LONG x = left; x < right; ++x, ++to, u += cx, v -= sx) {
            // Tested before the shift, while the fractions are still there. The limits are
            // exclusive: u equal to limitU would be column w, one past the row's end.
            if (u < 0 || v < 0 || u >= limitU || v >= limitV) continue;
            const size_t from = static_cast<size_t>(v >> 8) * static_cast<size_t>(w) + static_cast<size_t>(u >> 8);
            *to = source.pixels[from];
            if (withPlane) image.alpha[to - image.pixels] = source.alpha[from];
        }
    }
    return 1;
}

bool ComputeCropWindow(LONG scaledWidth, LONG scaledHeight, LONG offsetX, LONG offsetY, LONG windowWidth,
                       LONG windowHeight, ScreenRotation rotation, CropWindow& window)
{
    const LONG a = scaledWidth, b = scaledHeight;
    LONG ox = offsetX, oy = offsetY, w = windowWidth, h = windowHeight;
    // A picture narrower or lower than the screen is taken whole on that axis.
    if (ox > 0) {
        w = a;
        ox = 0;
    }
    if (oy > 0) {
        h = b;
        oy = 0;
    }
    // The visible part ends at the window's or the picture's edge, whichever comes first. An
    // offset that moves the picture wholly off the screen gives zero or less, and the call returns
    // false with window unchanged.
    const LONG vw = std::min(w, a + ox), vh = std::min(h, b + oy);
    if (a <= 0 || b <= 0 || vw <= 0 || vh <= 0) return false;
    // What remains hidden beyond the right and bottom edges. A 1000 x 800 picture at (-300, -100)
    // in a 480 x 400 window gives rx = 220 and by = 300.
    const LONG rx = a - vw + ox, by = b - vh + oy;
    switch (rotation) {
    // A quarter turn swaps the axes, so the same example asks for an 800 x 1000 decode and the
    // rectangle at (100, 220), 400 wide and 480 high.
    case ScreenRotation90: window = CropWindow{b, a, -oy, rx, vh, vw}; return true;
    case ScreenRotation180: window = CropWindow{a, b, rx, by, vw, vh}; return true;
    case ScreenRotation270: window = CropWindow{b, a, by, -ox, vh, vw}; return true;
    default: window = CropWindow{a, b, -ox, -oy, vw, vh}; return true;
    }
}

int GfxCropKeptPicture(GfxImage& image, const GfxDisplay& display, const GfxImage& source, LONG scaledWidth,
                       LONG scaledHeight, LONG offsetX, LONG offsetY, LONG windowWidth, LONG windowHeight,
                       ScreenRotation rotation)
{
    // Emptied first, so a failure in the checks below leaves no old picture to be shown by
    // mistake.
    image.SetSize(0, 0);
    image.alphaBytes = 0;
    CropWindow window{};
    if (source.keptPicture == nullptr ||
        !ComputeCropWindow(scaledWidth, scaledHeight, offsetX, offsetY, windowWidth, windowHeight, rotation, window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!image.SetSize(window.width, window.height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    const LONG right = window.left + window.width, bottom = window.top + window.height;
    int decoded = 0;
    if (source.HasAlphaPlane()) {
        // The plane has to exist before the decoder writes to it; if it cannot be made, the decode
        // is skipped and the failure path below empties the image.
        decoded = image.MakeAlphaPlane() &&
                  image.DecodeWithAlpha(display, source.keptPicture, window.decodeWidth, window.decodeHeight,
                                        window.left, window.top, right, bottom);
    } else {
        decoded = image.DecodeNative(display, source.keptPicture, window.decodeWidth, window.decodeHeight, window.left,
                                     window.top, right, bottom);
    }
    if (!decoded) {
        image.SetSize(0, 0);
        image.alphaBytes = 0;
        return 0;
    }
    return 1;
}
