// BMP, read by our own code: the core and the info headers (and their later
// lengthened forms), 1, 4 and 8 bits through a palette, 16 bits as 555 or
// by bit fields, 24 bits, 32 bits as BGRX or by bit fields with alpha;
// bottom-up and top-down rows. Every size and offset is checked against the
// file before a row is read.
#include "platform/imaging_codecs.h"

#include <cstring>

namespace imaging {

namespace {

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// One colour channel by its mask: where it sits and how to bring it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t top = 0;  // largest value after the shift
    uint32_t Of(uint32_t pixel) const
    {
        if (mask == 0) return 0;
        return static_cast<uint32_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + top / 2) / top);
    }
    // Masks must be one run of bits.
    bool Set(uint32_t m)
    {
        mask = m;
        if (m == 0) return true;
        shift = 0;
        while (!((m >> shift) & 1)) ++shift;
        top = m >> shift;
        return (top & (top + 1)) == 0;
    }
};

struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t pixelOffset = 0;
    Channel red, green, blue, alpha;
    std::vector<uint32_t> palette;
};

bool ReadLayout(const std::vector<uint8_t>& file, Layout& layout)
{
    const size_t size = file.size();
    if (size < 26 || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* data = file.data();
    layout.pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    if (headerSize < 12 || headerSize > size - 14) return false;
    const uint8_t* h = data + 14;
    int64_t width = 0, height = 0;
    uint32_t paletteEntry = 4, colours = 0;
    if (headerSize == 12) {
        width = U16(h + 4);
        height = static_cast<int16_t>(U16(h + 6));
        layout.bits = U16(h + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return false;
        width = static_cast<int32_t>(U32(h + 4));
        height = static_cast<int32_t>(U32(h + 8));
        layout.bits = U16(h + 14);
        layout.compression = U32(h + 16);
        colours = U32(h + 32);
    }
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || !FitsLimits(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
        return false;
    layout.width = static_cast<uint32_t>(width);
    layout.height = static_cast<uint32_t>(height);

    const uint32_t b = layout.bits;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        if (b != 16 && b != 32) return false;
        // The masks end the info header, or follow it when it is the short one.
        const bool withAlpha = layout.compression == kAlphaBitFields || headerSize >= 56;
        const uint64_t maskBytes = withAlpha ? 16 : 12;
        const uint8_t* masks = h + 40;
        if (14ull + 40 + maskBytes > size) return false;
        if (!layout.red.Set(U32(masks)) || !layout.green.Set(U32(masks + 4)) || !layout.blue.Set(U32(masks + 8)) ||
            !layout.alpha.Set(withAlpha ? U32(masks + 12) : 0))
            return false;
    } else if (layout.compression == kRgb) {
        if (b == 16) {
            layout.red.Set(0x7C00);
            layout.green.Set(0x03E0);
            layout.blue.Set(0x001F);
        } else if (b == 1 || b == 4 || b == 8) {
            const uint32_t most = 1u << b;
            const uint32_t count = colours == 0 || colours > most ? most : colours;
            const uint64_t start = 14ull + headerSize;
            if (start + static_cast<uint64_t>(count) * paletteEntry > size) return false;
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* e = data + start + static_cast<size_t>(i) * paletteEntry;
                layout.palette.push_back(0xFF000000u | static_cast<uint32_t>(e[2]) << 16 |
                                         static_cast<uint32_t>(e[1]) << 8 | e[0]);
            }
        } else if (b != 24 && b != 32) {
            return false;
        }
    } else {
        return false;  // run-length and embedded formats are not read
    }
    const uint64_t stride = (static_cast<uint64_t>(layout.width) * b + 31) / 32 * 4;
    return layout.pixelOffset >= 14 + headerSize && layout.pixelOffset <= size &&
           stride * layout.height <= size - layout.pixelOffset;
}

uint32_t PixelAt(const Layout& layout, const uint8_t* row, uint32_t x)
{
    switch (layout.bits) {
    case 1:
    case 4:
    case 8: {
        const uint32_t perByte = 8 / layout.bits;
        const uint32_t byte = row[x / perByte];
        const uint32_t shift = 8 - layout.bits * (x % perByte + 1);
        const uint32_t index = (byte >> shift) & ((1u << layout.bits) - 1);
        return index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
    }
    case 24: {
        const uint8_t* p = row + 3 * static_cast<size_t>(x);
        return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    case 32:
        if (layout.compression == kRgb) return 0xFF000000u | (U32(row + 4 * static_cast<size_t>(x)) & 0xFFFFFF);
        [[fallthrough]];
    default: {
        const uint32_t p =
            layout.bits == 16 ? U16(row + 2 * static_cast<size_t>(x)) : U32(row + 4 * static_cast<size_t>(x));
        const uint32_t a = layout.alpha.mask ? layout.alpha.Of(p) : 0xFF;
        return a << 24 | layout.red.Of(p) << 16 | layout.green.Of(p) << 8 | layout.blue.Of(p);
    }
    }
}

}  // namespace

bool ReadBmpHeader(Source& source)
{
    Layout layout;
    if (!ReadLayout(source.bytes, layout)) return false;
    source.width = layout.width;
    source.height = layout.height;
    source.hasAlpha = layout.alpha.mask != 0;
    return true;
}

bool DecodeBmp(const Source& source, Pixels& out)
{
    Layout layout;
    if (!ReadLayout(source.bytes, layout) || !out.Allocate(layout.width, layout.height)) return false;
    const size_t stride = (static_cast<size_t>(layout.width) * layout.bits + 31) / 32 * 4;
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint32_t fileRow = layout.topDown ? y : layout.height - 1 - y;
        const uint8_t* row = source.bytes.data() + layout.pixelOffset + stride * fileRow;
        uint32_t* target = out.argb.data() + static_cast<size_t>(y) * layout.width;
        for (uint32_t x = 0; x < layout.width; ++x) target[x] = PixelAt(layout, row, x);
    }
    return true;
}

}  // namespace imaging
