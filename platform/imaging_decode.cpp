// The imaging service's common decode steps: the limits, telling the file
// formats apart by their first bytes, the choice of decoder, and resizing
// decoded pixels to the size a caller asked for.
#include "platform/imaging_codecs.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imaging {

// Pixels are made here in two steps that must keep their order. ReadHeader comes first, since it
// sets the format DecodePicture switches on and, for a GIF, the animation it draws from. Resample
// and Crop then work on decoded pixels alone, sizing their output through Allocate, which applies
// the limits tested here. A false return means the output must not be used.
bool FitsLimits(uint64_t width, uint64_t height)
{
    // The sides are tested before the product, so the multiplication cannot overflow. The byte
    // limit is the tighter one for large squares: 4096 x 2048 comes to exactly 32 MiB and passes,
    // 4096 x 4096 would take 64 MiB and fails.
    return width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide && width * height * 4 <= kMaxBytes;
}

// Width and height change only once the memory is there, so after a failure they still describe
// the old pixels. New words are zero, which is transparent black, but words already in a reused
// object are kept.
bool Pixels::Allocate(uint32_t newWidth, uint32_t newHeight)
{
    if (!FitsLimits(newWidth, newHeight)) return false;
    try {
        argb.resize(static_cast<size_t>(newWidth) * newHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = newWidth;
    height = newHeight;
    return true;
}

// Each test checks the size before it touches the data, so empty or very short input ends as
// Unknown.
ImageFormat Sniff(const uint8_t* data, size_t size)
{
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageFormat::Gif;
    // Two bytes are a weak signature, so a match here only picks the reader; ReadBmpHeader still
    // checks the sizes and offsets.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

bool ReadHeader(Source& source)
{
    // The format stays set even when the reader chosen by it then fails.
    source.format = Sniff(source.bytes.data(), source.bytes.size());
    switch (source.format) {
    case ImageFormat::Png: return ReadPngHeader(source);
    case ImageFormat::Jpeg: return ReadJpegHeader(source);
    case ImageFormat::Gif: return ReadGifHeader(source);
    case ImageFormat::Bmp: return ReadBmpHeader(source);
    case ImageFormat::Unknown: break;
    }
    return false;
}

// The wanted size reaches only the JPEG decoder. The other formats come out at their own size, and
// even a JPEG may come out larger than asked, so a caller needing an exact size resamples
// afterwards.
bool DecodePicture(const Source& source, uint32_t wantWidth, uint32_t wantHeight, Pixels& out)
{
    switch (source.format) {
    case ImageFormat::Png: return DecodePng(source, out);
    case ImageFormat::Jpeg: return DecodeJpeg(source, wantWidth, wantHeight, out);
    // A GIF is drawn from its first frame, out of the animation ReadGifHeader stored; without that
    // the call fails.
    case ImageFormat::Gif: return source.animation != nullptr && ComposeGifFrame(*source.animation, 0, out);
    case ImageFormat::Bmp: return DecodeBmp(source, out);
    case ImageFormat::Unknown: break;
    }
    return false;
}

namespace {

// Source columns (or rows) [first[i], first[i + 1]) make output column i;
// at least one each, so an enlargement repeats pixels.
std::vector<uint32_t> Spans(uint32_t from, uint32_t to)
{
    std::vector<uint32_t> starts(static_cast<size_t>(to) + 1);
    // The last entry is always from, so the spans cover the source without gaps. Bringing 10
    // columns to 4 gives 0, 2, 5, 7, 10, spans of 2, 3, 2 and 3; bringing 3 to 5 gives 0, 0, 1, 1,
    // 2, 3, where the empty spans are widened by AverageBoxes.
    for (uint32_t i = 0; i <= to; ++i) starts[i] = static_cast<uint32_t>(static_cast<uint64_t>(i) * from / to);
    return starts;
}

// Sum must hold 255 * 255 for each pixel of the largest box; Resample picks the type by that.
template <typename Sum>
void AverageBoxes(const Pixels& from, const std::vector<uint32_t>& columns, const std::vector<uint32_t>& rows,
                  Pixels& out)
{
    const uint32_t width = out.width, height = out.height;
    // Five sums for each output column: alpha, then red, green and blue times alpha, then the
    // number of pixels. A whole output row is gathered at once, so source rows are read in memory
    // order.
    std::vector<Sum> sums(static_cast<size_t>(width) * 5);
    for (uint32_t y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        // An empty span is widened to one row. This stays inside the picture because rows[y] is
        // below the source height for every output row.
        const uint32_t lastRow = std::max(rows[y + 1], rows[y] + 1);
        for (uint32_t sy = rows[y]; sy < lastRow; ++sy) {
            const uint32_t* row = from.argb.data() + static_cast<size_t>(sy) * from.width;
            Sum* s = sums.data();
            for (uint32_t x = 0; x < width; ++x, s += 5) {
                const uint32_t last = std::max(columns[x + 1], columns[x] + 1);
                for (uint32_t sx = columns[x]; sx < last; ++sx) {
                    const uint32_t p = row[sx];
                    const uint32_t a = p >> 24;
                    s[0] += a;
                    s[1] += a * ((p >> 16) & 0xFF);
                    s[2] += a * ((p >> 8) & 0xFF);
                    s[3] += a * (p & 0xFF);
                    s[4] += 1;
                }
            }
        }
        uint32_t* target = out.argb.data() + static_cast<size_t>(y) * width;
        const Sum* s = sums.data();
        for (uint32_t x = 0; x < width; ++x, s += 5) {
            // With no alpha in the box there is no colour to weigh, and the division below would
            // be by zero.
            if (s[0] == 0) {
                target[x] = 0;
                continue;
            }
            // One division a pixel: the colour sums share their divisor.
            const double weight = 1.0 / static_cast<double>(s[0]);
            // Alpha is divided by the pixel count but colour by the alpha sum. One opaque red
            // pixel and one transparent green one give alpha (255 + 1) / 2 = 128 and red 65025 /
            // 255 = 255, with no green.
            const uint32_t a = static_cast<uint32_t>((s[0] + s[4] / 2) / s[4]);
            const uint32_t r = static_cast<uint32_t>(static_cast<double>(s[1]) * weight + 0.5);
            const uint32_t g = static_cast<uint32_t>(static_cast<double>(s[2]) * weight + 0.5);
            const uint32_t b = static_cast<uint32_t>(static_cast<double>(s[3]) * weight + 0.5);
            target[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

}  // namespace

// from and out must be different objects, because out is resized before from is read.
bool Resample(const Pixels& from, uint32_t width, uint32_t height, InterpolationHint hint, Pixels& out)
{
    if (from.width == 0 || from.height == 0 || !out.Allocate(width, height)) return false;
    // An equal size is copied unchanged whatever the hint; averaging would turn the colour of
    // fully transparent pixels to 0.
    if (width == from.width && height == from.height) {
        out.argb = from.argb;
        return true;
    }
    if (hint == InterpolationHintNearestNeighbor) {
        for (uint32_t y = 0; y < height; ++y) {
            // Rounding down keeps the index below the source height: 10 rows brought to 4 take
            // rows 0, 2, 5 and 7.
            const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * from.height / height);
            const uint32_t* row = from.argb.data() + static_cast<size_t>(sy) * from.width;
            uint32_t* target = out.argb.data() + static_cast<size_t>(y) * width;
            for (uint32_t x = 0; x < width; ++x) target[x] = row[static_cast<uint64_t>(x) * from.width / width];
        }
        return true;
    }
    // The covered pixels averaged, colours weighted by alpha so that the
    // colour of transparent pixels does not bleed into the edges. 32-bit sums
    // do while a box holds fewer pixels than would overflow them.
    const std::vector<uint32_t> columns = Spans(from.width, width), rows = Spans(from.height, height);
    // An upper bound for the pixels in one box, as a span is at most one longer than the whole
    // quotient. 4096 x 2048 to 16 x 16 gives 258 * 130 = 33540, which fits 32-bit sums; to 8 x 8
    // it gives 514 * 258 = 132612, which needs 64-bit ones.
    const uint64_t box =
        (static_cast<uint64_t>(from.width) / width + 2) * (static_cast<uint64_t>(from.height) / height + 2);
    if (box * 255 * 255 < (1ull << 32)) AverageBoxes<uint32_t>(from, columns, rows, out);
    else AverageBoxes<uint64_t>(from, columns, rows, out);
    return true;
}

bool Crop(const Pixels& from, const RECT& rect, Pixels& out)
{
    // A rectangle that is empty or reaches outside fails and is not clipped. The negative sides
    // are refused first, so the casts to unsigned keep their values.
    if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
        static_cast<uint32_t>(rect.right) > from.width || static_cast<uint32_t>(rect.bottom) > from.height)
        return false;
    const uint32_t w = static_cast<uint32_t>(rect.right - rect.left), h = static_cast<uint32_t>(rect.bottom - rect.top);
    if (!out.Allocate(w, h)) return false;
    // Rows are copied singly because source and copy differ in row length. With a source 10 wide
    // and a rectangle at left 2, top 3, the first copied word is 3 * 10 + 2 = 32.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(out.argb.data() + static_cast<size_t>(y) * w,
                    from.argb.data() + static_cast<size_t>(rect.top + static_cast<LONG>(y)) * from.width + rect.left,
                    static_cast<size_t>(w) * 4);
    return true;
}

}  // namespace imaging
