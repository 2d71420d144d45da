// Making one image from another: quarter turns, box blur, nearest-neighbour
// scaling and the reflection strip. The source is never changed; an image
// given as its own source is first copied.
#include "foundation/transform.h"

#include "foundation/gfx_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {
// Alpha of every reflection pixel; the drawing alpha adds the fade.
constexpr BYTE ReflectionAlpha = 20;

// Writes a width x height picture of elements T turned by the rotation.
template <typename T> void WriteTurned(const T* source, LONG width, LONG height, T* target, ScreenRotation rotation)
{
    // GfxSetupRotation changes its arguments, so it works on copies: the loops below go on
    // counting in the source's own width and height.
    LONG turnedWidth = width, turnedHeight = height;
    LONG xStep = sizeof(T), yStep = static_cast<LONG>(sizeof(T)) * width;
    BYTE* start = reinterpret_cast<BYTE*>(target);
    GfxSetupRotation(turnedWidth, turnedHeight, xStep, yStep, start, rotation);
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            // Each turn makes at least one step negative, so the offset is signed; it counts
            // bytes, hence the BYTE start. The source is still read in order and only the place
            // written moves.
            const std::ptrdiff_t offset =
                static_cast<std::ptrdiff_t>(y) * yStep + static_cast<std::ptrdiff_t>(x) * xStep;
            *reinterpret_cast<T*>(start + offset) =
                source[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        }
    }
}

// Picks source indices for nearest-neighbour scaling with 8.8 fixed-point steps.
std::vector<size_t> ScaleSteps(LONG sourceLength, LONG length)
{
    std::vector<size_t> indices(static_cast<size_t>(length));
    // The step is rounded down, which keeps each index below sourceLength: 5 pixels into 3 give a
    // step of 1280 / 3 = 426 and the indices 0, 1 and 3. When length is more than 256 times
    // sourceLength the step is 0 and pixel 0 is repeated throughout. A length of 0 would divide by
    // zero, so Scale calls this for non-empty results only.
    const uint64_t step = (static_cast<uint64_t>(sourceLength) * 256) / static_cast<uint64_t>(length);
    for (LONG i = 0; i < length; ++i) indices[static_cast<size_t>(i)] = static_cast<size_t>((i * step) >> 8);
    return indices;
}
}  // namespace

// Moves start to where the first source pixel lands and redefines both steps to match. A 3 x 2
// picture of 2-byte pixels comes in with steps 2 and 6; turned by 90 it starts at byte 2, the top
// right corner, with steps 4 and -2. Its first row then runs down the right column at bytes 2, 6
// and 10, its second down the left at 0, 4 and 8.
BYTE* GfxSetupRotation(LONG& width, LONG& height, LONG& xStep, LONG& yStep, BYTE*& start, ScreenRotation rotation)
{
    const LONG element = xStep;
    const bool hasPixels = width > 0 && height > 0;
    std::ptrdiff_t move = 0;
    switch (rotation) {
    case ScreenRotation90:
        // move needs the source's height, so it is taken before the swap; xStep needs the turned
        // row length, so it is set after.
        move = static_cast<std::ptrdiff_t>(xStep) * (height - 1);
        std::swap(width, height);
        xStep = element * width;
        yStep = -element;
        break;
    case ScreenRotation180:
        move = static_cast<std::ptrdiff_t>(height) * yStep - xStep;
        xStep = -xStep;
        yStep = -yStep;
        break;
    case ScreenRotation270:
        // The first pixel goes to the bottom left corner, width - 1 turned rows down: for the 3 x
        // 2 picture 2 * 2 * 2 = byte 8.
        move = static_cast<std::ptrdiff_t>(height) * (width - 1) * xStep;
        std::swap(width, height);
        xStep = -(element * width);
        yStep = element;
        break;
    default: break;
    }
    // An empty picture writes nothing; its start must not leave the buffer.
    if (hasPixels) start += move;
    return start;
}

// Colours and opacity go through the same walk, so they stay aligned. If MakeAlphaPlane fails, the
// 0 comes after size and colours have already changed.
int GfxImage::Rotate(const GfxImage& source, ScreenRotation rotation)
{
    if (!source.HasPixels()) return 0;
    // Turning in place would overwrite pixels that are still to be read.
    if (&source == this) {
        GfxImage copy;
        if (!copy.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return Rotate(copy, rotation);
    }
    const bool swapped = rotation == ScreenRotation90 || rotation == ScreenRotation270;
    const LONG w = source.width, h = source.height;
    if (!SetSize(swapped ? h : w, swapped ? w : h)) return 0;
    WriteTurned(source.pixels, w, h, pixels, rotation);
    if (!source.HasAlphaPlane()) {
        DropAlphaPlane();
        return 1;
    }
    if (!MakeAlphaPlane()) return 0;
    WriteTurned(source.alpha, w, h, alpha, rotation);
    return 1;
}

// Divides the sum of the window around a pixel by kernel squared. The window is always odd, so an
// even kernel sums more samples than it divides by and brightens: kernel 4 sums 25 and divides by
// 16, which makes 250 / 16 = 15 of a uniform field of 10.
int GfxImage::Blur(const GfxDisplay& display, const GfxImage& source, int kernel)
{
    if (!source.HasPixels() || kernel < 1) return 0;
    if (&source == this) {
        GfxImage copy;
        if (!copy.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return Blur(display, copy, kernel);
    }
    const long long w = source.width, h = source.height;
    if (!SetSize(source.width, source.height)) return 0;
    // The border that no window is centred on keeps the source's colours.
    std::memcpy(pixels, source.pixels, pixelBytes);
    const bool withPlane = source.HasAlphaPlane();
    if (withPlane) {
        if (!MakeAlphaPlane()) return 0;
        // The shifted opacity writes start at row and column 2 * radius; the rows and columns
        // before that are not written and keep this zero.
        std::memset(alpha, 0, alphaBytes);
    } else {
        DropAlphaPlane();
    }
    const long long radius = kernel / 2;
    const long long window = kernel | 1;
    const uint64_t divisor = static_cast<uint64_t>(kernel) * static_cast<uint64_t>(kernel);
    // No window fits: the colours stay as copied, a plane stays all zero, and the call still
    // succeeds.
    if (window > w || window > h) return 1;

    const unsigned redShift = display.redShift;
    // The green field at its full value, both mask and upper limit: 0x3F for 565 pixels, 0x1F for
    // 555.
    const unsigned greenField = display.greenMask >> 5;
    // These bounds keep the whole window inside the picture, and the shifted opacity write too:
    // the largest y + radius is h - 1.
    for (long long y = radius; y < h - radius; ++y) {
        for (long long x = radius; x < w - radius; ++x) {
            uint64_t red = 0, green = 0, blue = 0, opacity = 0;
            for (long long wy = y - radius; wy <= y + radius; ++wy) {
                const long long row = wy * w;
                for (long long wx = x - radius; wx <= x + radius; ++wx) {
                    const unsigned pixel = source.pixels[row + wx];
                    red += pixel >> redShift;
                    green += (pixel >> 5) & greenField;
                    blue += pixel & 0x1F;
                    if (withPlane) opacity += source.alpha[row + wx];
                }
            }
            // Bright content under an even kernel can overflow a field: it saturates.
            const uint64_t r = std::min<uint64_t>(red / divisor, 0x1F);
            const uint64_t g = std::min<uint64_t>(green / divisor, greenField);
            const uint64_t b = std::min<uint64_t>(blue / divisor, 0x1F);
            pixels[y * w + x] = static_cast<WORD>((r << redShift) | (g << 5) | b);
            // The halo texts expect the opacity r pixels right of and below its colour.
            if (withPlane)
                alpha[(y + radius) * w + x + radius] = static_cast<BYTE>(std::min<uint64_t>(opacity / divisor, 32));
        }
    }
    return 1;
}

// A new width or height of 0 takes the source's. A result with no area succeeds without reading a
// pixel.
int GfxImage::Scale(const GfxDisplay& display, const GfxImage& source, LONG newWidth, LONG newHeight)
{
    if (!source.HasPixels()) return 0;
    if (&source == this) {
        GfxImage copy;
        if (!copy.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return Scale(display, copy, newWidth, newHeight);
    }
    const LONG w = newWidth ? newWidth : source.width;
    const LONG h = newHeight ? newHeight : source.height;
    const bool empty = w == 0 || h == 0;
    if (!empty && (source.width == 0 || source.height == 0)) return 0;
    if (!SetSize(w, h)) return 0;
    const bool withPlane = source.HasAlphaPlane();
    if (withPlane) {
        if (!MakeAlphaPlane()) return 0;
    } else {
        DropAlphaPlane();
    }
    // Readers see an empty image until every pixel is in place.
    width = 0;
    height = 0;
    if (!empty) {
        // The column choice is the same for each row, so it is worked out once. From here w and h
        // must be used, as width and height are 0.
        const std::vector<size_t> columns = ScaleSteps(source.width, w);
        const std::vector<size_t> rows = ScaleSteps(source.height, h);
        for (LONG y = 0; y < h; ++y) {
            const size_t from = rows[static_cast<size_t>(y)] * static_cast<size_t>(source.width);
            const size_t to = static_cast<size_t>(y) * static_cast<size_t>(w);
            for (size_t x = 0; x < columns.size(); ++x) {
                pixels[to + x] = source.pixels[from + columns[x]];
                if (withPlane) alpha[to + x] = source.alpha[from + columns[x]];
            }
        }
    }
    width = w;
    height = h;
    return 1;
}

// Flips the bottom rows upside down: a source 5 high with rows 0 gives 2 rows, copied from source
// rows 4 and 3. The source's own alpha plane is not read.
int GfxImage::Reflect(const GfxImage& source, LONG rows)
{
    if (!source.HasPixels()) return 0;
    if (&source == this) {
        GfxImage copy;
        if (!copy.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return Reflect(copy, rows);
    }
    if (rows == 0) rows = source.height / 2;
    // The strip reads source rows upwards from the last; there are no more.
    if (rows < 0 || rows > source.height) return 0;
    if (!SetSize(source.width, rows)) return 0;
    const size_t rowPixels = static_cast<size_t>(source.width);
    for (LONG k = 0; k < rows; ++k)
        std::memcpy(pixels + static_cast<size_t>(k) * rowPixels,
                    source.pixels + static_cast<size_t>(source.height - 1 - k) * rowPixels, rowPixels * 2);
    if (!MakeAlphaPlane()) return 0;
    std::memset(alpha, ReflectionAlpha, alphaBytes);
    return 1;
}
