// BMP, read by our own code: the core and the info headers (and their later
// lengthened forms), 1, 4 and 8 bits through a palette, 4 and 8 bits
// run-length compressed, 16 bits as 555 or by bit fields, 24 bits, 32 bits
// as BGRX or by bit fields with alpha; bottom-up and top-down rows. Every
// size and offset is checked against the file before a row is read.
#include "platform/imaging_codecs.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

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

// The colour table after the header: colours entries (0: all of them).
bool ReadPalette(const std::vector<uint8_t>& file, uint32_t headerSize, uint32_t entrySize, uint32_t colours,
                 Layout& layout)
{
    const uint32_t most = 1u << layout.bits;
    const uint32_t count = colours == 0 || colours > most ? most : colours;
    const uint64_t start = 14ull + headerSize;
    if (start + static_cast<uint64_t>(count) * entrySize > file.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = file.data() + start + static_cast<size_t>(i) * entrySize;
        layout.palette.push_back(0xFF000000u | static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 |
                                 e[0]);
    }
    return true;
}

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
            if (!ReadPalette(file, headerSize, paletteEntry, colours, layout)) return false;
        } else if (b != 24 && b != 32) {
            return false;
        }
    } else if (layout.compression == kRle8 || layout.compression == kRle4) {
        if (b != (layout.compression == kRle8 ? 8u : 4u) ||
            !ReadPalette(file, headerSize, paletteEntry, colours, layout))
            return false;
    } else {
        return false;  // embedded JPEG and PNG are not read
    }
    if (layout.pixelOffset < 14 + headerSize || layout.pixelOffset > size) return false;
    // A compressed picture's length shows only while it is expanded.
    if (layout.compression == kRle8 || layout.compression == kRle4) return true;
    const uint64_t stride = (static_cast<uint64_t>(layout.width) * b + 31) / 32 * 4;
    return stride * layout.height <= size - layout.pixelOffset;
}

uint32_t ColourOf(const Layout& layout, uint32_t index)
{
    return index < layout.palette.size() ? layout.palette[index] : 0xFF000000u;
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
        return ColourOf(layout, (byte >> shift) & ((1u << layout.bits) - 1));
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

// Run-length data, rows in file order: a pair of a count and indices paints
// count pixels (at 4 bits the pair's two indices alternate); a count of 0
// is followed by a code: 0 ends the line, 1 the picture, 2 moves right and
// up by the next two bytes, and 3 to 255 are that many indices as they
// stand, padded to a 16-bit boundary. Pixels the data passes over keep the
// first colour. A run or a move that leaves the picture, or data that ends
// before the picture does, fails.
bool ExpandRunLength(const Layout& layout, const uint8_t* data, size_t size, Pixels& out)
{
    const bool fourBits = layout.compression == kRle4;
    std::fill(out.argb.begin(), out.argb.end(), ColourOf(layout, 0));
    uint32_t x = 0, y = 0;
    auto put = [&](uint32_t index) {
        const uint32_t row = layout.topDown ? y : layout.height - 1 - y;
        out.argb[static_cast<size_t>(row) * layout.width + x++] = ColourOf(layout, index);
    };
    for (size_t at = 0;;) {
        // A picture whose last line ended needs no end code.
        if (size - at < 2) return y == layout.height;
        const uint32_t count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) {
            if (y >= layout.height || count > layout.width - x) return false;
            for (uint32_t i = 0; i < count; ++i) put(fourBits ? (i % 2 == 0 ? code >> 4 : code & 0xF) : code);
        } else if (code == 0) {
            if (y >= layout.height) return false;
            x = 0;
            ++y;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            if (size - at < 2) return false;
            const uint32_t right = data[at], up = data[at + 1];
            at += 2;
            if (right > layout.width - x || up > layout.height - y) return false;
            x += right;
            y += up;
        } else {
            const size_t bytes = fourBits ? (code + 1) / 2 : code;
            const size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
            if (y >= layout.height || code > layout.width - x || padded > size - at) return false;
            for (uint32_t i = 0; i < code; ++i)
                put(fourBits ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 0xF) : data[at + i]);
            at += padded;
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
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return ExpandRunLength(layout, source.bytes.data() + layout.pixelOffset,
                               source.bytes.size() - layout.pixelOffset, out);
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
