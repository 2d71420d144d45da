// GfxImage buffers and the operations that size, fill, copy and mask them.
#include "foundation/gfx_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// Largest buffer an image may ask for; sizes come from pictures and callers.
constexpr uint64_t MaxImageBytes = 0x7FFFFFFF;

// Grows buffer to hold bytes; a new buffer starts zeroed. False (buffer and
// capacity cleared) when it cannot be had.
template <typename T> bool Reserve(T*& buffer, DWORD& capacity, DWORD bytes)
{
    // A buffer that is large enough is reused with its old contents; only a new allocation starts
    // zeroed.
    if (bytes <= capacity && buffer) return true;
    std::free(buffer);
    // calloc may return null for zero bytes, which would look like a failure, so an empty image
    // still gets one byte.
    buffer = static_cast<T*>(std::calloc(bytes ? bytes : 1, 1));
    capacity = buffer ? bytes : 0;
    return buffer != nullptr;
}
}  // namespace

GfxImage::~GfxImage()
{
    ReleaseKeptPicture();
    ReleaseKeptBitmap();
    std::free(pixels);
    std::free(alpha);
}

GfxImage::GfxImage(GfxImage&& other) noexcept { *this = std::move(other); }

GfxImage& GfxImage::operator=(GfxImage&& other) noexcept
{
    // Swapping gives each buffer exactly one owner: what this object held passes to other and is
    // freed by its destructor.
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(pixels, other.pixels);
    std::swap(pixelBytes, other.pixelBytes);
    std::swap(alpha, other.alpha);
    std::swap(alphaBytes, other.alphaBytes);
    std::swap(frameDelays, other.frameDelays);
    std::swap(keptPicture, other.keptPicture);
    std::swap(keptBitmap, other.keptBitmap);
    std::swap(pixelCapacity, other.pixelCapacity);
    std::swap(alphaCapacity, other.alphaCapacity);
    return *this;
}

int GfxImage::Reset(bool freeBuffers)
{
    width = 0;
    height = 0;
    pixelBytes = 0;
    alphaBytes = 0;
    frameDelays.clear();
    ReleaseKeptPicture();
    ReleaseKeptBitmap();
    // Without freeBuffers the capacities stay, so a later SetSize can reuse the memory. The image
    // counts as empty either way.
    if (freeBuffers) {
        std::free(pixels);
        std::free(alpha);
        pixels = nullptr;
        alpha = nullptr;
        pixelCapacity = 0;
        alphaCapacity = 0;
    }
    return 1;
}

SIZE GfxImage::GetSize() const { return SIZE{width, height}; }

int GfxImage::SetSize(LONG newWidth, LONG newHeight)
{
    // Negative sizes become 0 here so that the unsigned conversion cannot wrap; the test below
    // still rejects them. Even two maximal LONGs give less than 2^63, so the product cannot
    // overflow.
    uint64_t bytes =
        2ull * static_cast<uint64_t>(std::max<LONG>(newWidth, 0)) * static_cast<uint64_t>(std::max<LONG>(newHeight, 0));
    // Reserve comes last, so it sees only sizes within MaxImageBytes and the cast to DWORD loses
    // nothing.
    if (newWidth < 0 || newHeight < 0 || bytes > MaxImageBytes ||
        !Reserve(pixels, pixelCapacity, static_cast<DWORD>(bytes))) {
        width = 0;
        height = 0;
        pixelBytes = 0;
        alphaBytes = 0;
        return 0;
    }
    width = newWidth;
    height = newHeight;
    pixelBytes = static_cast<DWORD>(bytes);
    return 1;
}

int GfxImage::MakeAlphaPlane()
{
    if (!HasPixels()) return 0;
    // Cannot overflow: HasPixels has just shown that twice this product fits in pixelBytes.
    DWORD bytes = static_cast<DWORD>(width) * static_cast<DWORD>(height);
    if (!Reserve(alpha, alphaCapacity, bytes)) {
        alphaBytes = 0;
        return 0;
    }
    alphaBytes = bytes;
    return 1;
}

void GfxImage::DropAlphaPlane()
{
    std::free(alpha);
    alpha = nullptr;
    alphaCapacity = 0;
    alphaBytes = 0;
}

bool GfxImage::HasPixels() const
{
    return pixels && width >= 0 && height >= 0 &&
           pixelBytes >= 2ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

bool GfxImage::HasAlphaPlane() const
{
    // alphaBytes decides whether there is a plane. It can be 0 while the alpha buffer is kept for
    // reuse, and an image without pixels has no plane.
    return alphaBytes != 0 && alpha && alphaBytes >= static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

int GfxImage::CreateBlank(const GfxDisplay& display, LONG newWidth, LONG newHeight, BYTE fill, bool withAlpha,
                          BYTE alphaFill)
{
    // A width or height of 0 stands for the display's physical one, each on its own.
    if (!SetSize(newWidth ? newWidth : display.physicalWidth, newHeight ? newHeight : display.physicalHeight)) return 0;
    // fill is a byte, not a colour: 0x12 makes every pixel 0x1212.
    std::memset(pixels, fill, pixelBytes);
    if (!withAlpha) {
        alphaBytes = 0;
        return 1;
    }
    if (!MakeAlphaPlane()) return 0;
    std::memset(alpha, alphaFill, alphaBytes);
    return 1;
}

int GfxImage::MakeColorKeyAlpha(BYTE alphaValue)
{
    // An empty image is refused because the key is read from its first pixel.
    if (!HasPixels() || width == 0 || height == 0) return 0;
    if (!HasAlphaPlane() && !MakeAlphaPlane()) return 0;
    const WORD key = pixels[0];
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The top-left pixel's colour becomes transparent wherever it occurs. Pixels 5, 7, 5 with
    // alphaValue 32 give alpha 0, 32, 0.
    for (size_t i = 0; i < count; ++i) alpha[i] = pixels[i] == key ? 0 : alphaValue;
    return 1;
}

int GfxImage::SetAlphaBand(LONG x, LONG bandWidth)
{
    // Under 3 columns the band has no thirds to rise and fall over.
    if (!HasPixels() || x > width || bandWidth < 3) return 0;
    if (!HasAlphaPlane() && !MakeAlphaPlane()) return 0;
    const long long third = bandWidth / 3;
    const long long step = 32 / third;
    std::vector<BYTE> row(static_cast<size_t>(std::max<LONG>(width, 0)));
    for (LONG c = 0; c < width; ++c) {
        // k is the column within the band; x may be negative, which cuts off the band's left part.
        // For x 10 and bandWidth 12, third is 4 and step 8: columns 10 to 13 get 8, 16, 24, 32,
        // columns 14 to 17 stay at 32, and columns 18 to 21 get 24, 16, 8, 0.
        long long k = static_cast<long long>(c) - x;
        long long value = 0;
        if (k >= 0 && k < third) value = step * (k + 1);
        else if (k >= third && k < 2 * third) value = 32;
        else if (k >= 2 * third && k < 3 * third) value = 32 - step * (k - 2 * third + 1);
        row[static_cast<size_t>(c)] = static_cast<BYTE>(value);
    }
    // The values depend on the column alone, so one finished row serves for all, replacing any
    // earlier plane.
    for (LONG r = 0; r < height; ++r)
        std::memcpy(alpha + static_cast<size_t>(r) * static_cast<size_t>(width), row.data(), row.size());
    return 1;
}

int GfxImage::CopyFrom(const GfxImage& source, LONG copyWidth, LONG copyHeight, LONG srcX, LONG srcY, BYTE fill)
{
    if (!source.HasPixels()) return 0;
    // SetSize below may free or resize the very pixels being read, so copying from itself goes
    // through a temporary whole copy.
    if (&source == this) {
        GfxImage whole;
        if (!whole.CopyFrom(source, 0, 0, 0, 0, 0)) return 0;
        return CopyFrom(whole, copyWidth, copyHeight, srcX, srcY, fill);
    }
    // Only all four zeros mean the whole source. A zero width with any other argument set asks for
    // an empty copy.
    const bool wholeSource = copyWidth == 0 && copyHeight == 0 && srcX == 0 && srcY == 0;
    if (wholeSource) {
        copyWidth = source.width;
        copyHeight = source.height;
    }
    const LONG newWidth = std::min(copyWidth, source.width);
    const LONG newHeight = std::min(copyHeight, source.height);
    // Columns past the right edge fail the call, while rows past the bottom are merely cut off
    // further down. From a source 100 wide, srcX 60 with width 50 returns 0.
    if (newWidth < 0 || newHeight < 0 || srcX < 0 || srcY < 0 || static_cast<long long>(srcX) + newWidth > source.width)
        return 0;
    if (!SetSize(newWidth, newHeight)) return 0;
    if (fill != 0) std::memset(pixels, fill, pixelBytes);

    const bool withPlane = source.HasAlphaPlane();
    if (withPlane) {
        if (!MakeAlphaPlane()) return 0;
    } else {
        DropAlphaPlane();
    }
    // A 100-row source with srcY 80 and height 50 gives a 50-row image of which 20 rows are
    // copied. With srcY beyond the source no row is copied and the call still returns 1.
    const LONG rows = std::max<LONG>(0, std::min<LONG>(source.height - srcY, newHeight));
    for (LONG r = 0; r < rows; ++r) {
        const size_t from =
            static_cast<size_t>(srcY + r) * static_cast<size_t>(source.width) + static_cast<size_t>(srcX);
        const size_t to = static_cast<size_t>(r) * static_cast<size_t>(newWidth);
        std::memcpy(pixels + to, source.pixels + from, static_cast<size_t>(newWidth) * 2);
        if (withPlane) std::memcpy(alpha + to, source.alpha + from, static_cast<size_t>(newWidth));
    }
    return 1;
}

DWORD GfxImage::GetFrameDelay(int frame) const
{
    // Frames count from 1; a number outside the list gives 0.
    if (frame < 1 || static_cast<size_t>(frame) > frameDelays.size()) return 0;
    return frameDelays[static_cast<size_t>(frame) - 1];
}
