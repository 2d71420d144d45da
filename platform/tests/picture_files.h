// Test-only: picture files made in memory with the same libraries the
// imaging service reads them with (libpng, libjpeg, giflib) and a plain BMP
// writer, from 0xAARRGGBB pixels. Used by the imaging and loading tests, the
// fuzz seed maker and the benchmark's picture maker.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<uint8_t>;

// Each part must lie in 0 to 255; a larger one would spill into its neighbour. Argb(255, 1, 2, 3)
// gives 0xFF010203.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A smooth opaque pattern: red across, green down, blue from both.
inline std::vector<uint32_t> Gradient(uint32_t width, uint32_t height)
{
    // Widened before the multiplication, so that the count of pixels is not cut to 32 bits.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // Red and green reach 255 at the last column and row: with width 5, x = 1 gives 255 / 4 = 63
    // and x = 4 gives 255. A width or height of 1 divides by 1 and not by 0. Blue stays below 255:
    // in a 5 by 5 picture the last corner has 8 * 255 / 10 = 204.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                Argb(255, x * 255 / (width > 1 ? width - 1 : 1), y * 255 / (height > 1 ? height - 1 : 1),
                     (x + y) * 255 / (width + height));
    return pixels;
}

// Writes an 8-bit RGB or RGBA picture. The pixels are expected row by row from the top, at least
// width x height of them. Without withAlpha their top byte is dropped.
inline Bytes Png(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, bool withAlpha)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands its output over in pieces; the function appends them to out, which it reaches
    // through the io pointer. It has no captures, as it must convert to a plain C function
    // pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Room for four bytes a pixel in both cases. For RGB, libpng reads the first three quarters of
    // the row.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (uint32_t y = 0; y < height; ++y) {
        size_t n = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            // PNG wants the bytes as red, green, blue, alpha, whatever the machine's byte order,
            // so they are shifted out one by one: 0x80112233 becomes 11 22 33 80.
            row[n++] = static_cast<uint8_t>(p >> 16);
            row[n++] = static_cast<uint8_t>(p >> 8);
            row[n++] = static_cast<uint8_t>(p);
            if (withAlpha) row[n++] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    // Writes the closing chunk, and has to run before the structures are destroyed for the file to
    // be complete.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG written row by row: fill puts row y, width x components bytes.
inline Bytes JpegOf(uint32_t width, uint32_t height, int components, J_COLOR_SPACE space, int quality, bool progressive,
                    const std::function<void(uint8_t* row, uint32_t y)>& fill)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // failures through it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Null and zero make the library allocate the output itself, and grow it as needed. The buffer
    // then belongs to this function, which frees it at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // Needs the input colour space set above. It resets the other parameters, so the quality and
    // the progressive script have to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own and
    // fill gets the rows in order from 0.
    while (info.next_scanline < height) {
        fill(row.data(), info.next_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer's address and size are final once jpeg_finish_compress has run. Destroying the
    // compressor does not free this memory.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

inline Bytes Jpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, int quality = 90,
                  bool progressive = false)
{
    // Three bytes a pixel in the order red, green, blue; the alpha byte is dropped, as JPEG has no
    // place for it.
    return JpegOf(width, height, 3, JCS_RGB, quality, progressive, [&](uint8_t* row, uint32_t y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p);
        }
    });
}

// A grey JPEG of one shade: a large one costs no picture in memory.
inline Bytes FlatGreyJpeg(uint32_t width, uint32_t height, uint8_t shade, bool progressive)
{
    // With one component a row is width bytes, so memory for the input stays at a single row
    // however tall the picture is.
    return JpegOf(width, height, 1, JCS_GRAYSCALE, 75, progressive,
                  [&](uint8_t* row, uint32_t) { std::memset(row, shade, width); });
}

// A small grey JPEG whose frame header says width x height: the picture a
// decoder sizes everything from, without the data to fill it.
inline Bytes JpegHeaderSaying(uint16_t width, uint16_t height)
{
    // Not progressive, so that the frame header has the baseline marker FF C0 that the loop looks
    // for; a progressive file would have FF C2.
    Bytes bytes = FlatGreyJpeg(16, 16, 128, false);
    // Begins after the two bytes of the start marker. The bound keeps i + 8, the last byte
    // written, inside the file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC0) continue;
        // After the two marker bytes come two of length and one of precision, so the height starts
        // at 5 and the width at 7. Both are stored high byte first: a height of 300 is 0x012C and
        // is written as 01 2C.
        bytes[i + 5] = static_cast<uint8_t>(height >> 8);
        bytes[i + 6] = static_cast<uint8_t>(height);
        bytes[i + 7] = static_cast<uint8_t>(width >> 8);
        bytes[i + 8] = static_cast<uint8_t>(width);
        break;
    }
    return bytes;
}

// One GIF frame: palette indices of its rectangle, its delay (-1: no
// control block) and its transparent index (-1: none).
struct GifFrameSpec {
    // The rectangle should lie within the picture given to Gif; its corner is counted from the top
    // left.
    uint32_t left, top, width, height;
    // Row by row, width x height entries; Gif reads them without checking the length.
    std::vector<uint8_t> indices;
    // In hundredths of a second, the unit of the GIF format.
    int delay;
    // Travels in the same control block as the delay, so it has an effect when delay is 0 or more.
    int transparent;
};

inline Bytes Gif(uint32_t width, uint32_t height, const std::vector<uint32_t>& palette,
                 const std::vector<GifFrameSpec>& frames)
{
    Bytes out;
    int error = 0;
    // The output goes to the vector through UserData. The callback has to return the number of
    // bytes taken, since giflib treats a different number as a failed write.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int size) {
            auto* bytes = static_cast<Bytes*>(g->UserData);
            bytes->insert(bytes->end(), data, data + size);
            return size;
        },
        &error);
    // The map is given 256 entries whatever the palette's size, because GifMakeMapObject wants a
    // power of two. Missing colours stay black and those past 256 are left out.
    std::vector<GifColorType> colours(256);
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                                  static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Selects GIF89a, the version that has control blocks. It must come before the screen
    // description, with which the version is written.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, map);
    for (const GifFrameSpec& f : frames) {
        if (f.delay >= 0) {
            // 0x04 says that the frame stays in place when the next one is drawn, and the lowest
            // bit says that a transparent index follows. The delay is stored low byte first: 300
            // becomes 2C 01.
            GifByteType control[4] = {static_cast<GifByteType>(f.transparent >= 0 ? 0x05 : 0x04),
                                      static_cast<GifByteType>(f.delay & 0xFF), static_cast<GifByteType>(f.delay >> 8),
                                      static_cast<GifByteType>(f.transparent >= 0 ? f.transparent : 0)};
            // A control block applies to the image that follows it, so it is written ahead of the
            // image's description.
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        // With no map of its own the frame uses the shared palette, so its indices refer to the
        // palette argument.
        EGifPutImageDesc(gif, static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.width),
                         static_cast<int>(f.height), false, nullptr);
        for (uint32_t y = 0; y < f.height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data()) + static_cast<size_t>(y) * f.width,
                        static_cast<int>(f.width));
    }
    // Writes the trailer through the callback and releases gif, so out is complete after this line
    // and not before. The map made above is a separate object and is freed on its own.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A frame of one colour index over the whole screen.
inline GifFrameSpec SolidGifFrame(uint32_t width, uint32_t height, uint8_t index, int delay, int transparent = -1)
{
    return GifFrameSpec{
        0, 0, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, index), delay, transparent};
}

// How a pixel is stored: 16 bits as 5-5-5 or 5-6-5, 24 bits, 32 bits with a zero top byte, or 32
// bits with alpha.
enum class BmpKind { Rgb555, Rgb565, Rgb24, Rgb32, Argb32 };

// BMP numbers are stored low byte first. Bits above the sixteenth are dropped.
inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v)
{
    // Low half first, so 0x11223344 ends up as 44 33 22 11.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Bottom-up rows unless topDown; the bit-field kinds carry their masks after
// the 40-byte header (alpha too for Argb32).
inline Bytes Bmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, BmpKind kind, bool topDown = false)
{
    const uint32_t bits = kind == BmpKind::Rgb24 ? 24 : (kind == BmpKind::Rgb555 || kind == BmpKind::Rgb565) ? 16 : 32;
    const bool fields = kind == BmpKind::Rgb565 || kind == BmpKind::Argb32;
    const uint32_t maskBytes = kind == BmpKind::Argb32 ? 16 : fields ? 12 : 0;
    // Rows are padded to a multiple of four bytes. Three pixels at 24 bits take 72 bits: (72 + 31)
    // / 32 = 3 words, so 12 bytes for 9 bytes of colour.
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    // The pixels begin after the 14-byte file header, the 40-byte picture header and the masks: at
    // 54 without masks, 66 for Rgb565 and 70 for Argb32.
    const uint32_t offset = 14 + 40 + maskBytes;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + stride * height);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, width);
    // A negative height marks a picture stored from the top down; 2 rows become 0xFFFFFFFE.
    Put32(b, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    Put16(b, 1);
    Put16(b, bits);
    // 3 announces three colour masks, 6 adds one for alpha and 0 means plain pixels. The value
    // must fit maskBytes, or a reader would take masks for pixels.
    Put32(b, kind == BmpKind::Argb32 ? 6 : fields ? 3 : 0);
    Put32(b, stride * height);
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    if (kind == BmpKind::Rgb565) {
        // The masks come in the order red, green, blue, and their 12 bytes are those counted in
        // maskBytes.
        Put32(b, 0xF800);
        Put32(b, 0x07E0);
        Put32(b, 0x001F);
    } else if (kind == BmpKind::Argb32) {
        Put32(b, 0x00FF0000);
        Put32(b, 0x0000FF00);
        Put32(b, 0x000000FF);
        Put32(b, 0xFF000000);
    }
    for (uint32_t row = 0; row < height; ++row) {
        // Chooses the source row for the row being written. Bottom-up with height 3, the rows
        // taken are 2, 1, 0.
        const uint32_t y = topDown ? row : height - 1 - row;
        // The padding after the pixels is measured from here, so that it depends on this row and
        // not on the headers before it.
        const size_t start = b.size();
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * width + x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            switch (kind) {
            case BmpKind::Rgb555: Put16(b, (r >> 3) << 10 | (g >> 3) << 5 | bl >> 3); break;
            // The low bits of each colour are cut off. Red 255, green 128, blue 0 give 31 << 11 |
            // 32 << 5 = 0xFC00.
            case BmpKind::Rgb565: Put16(b, (r >> 3) << 11 | (g >> 2) << 5 | bl >> 3); break;
            case BmpKind::Rgb24:
                // Stored as blue, green, red, the same order the low-byte-first 32-bit kinds end
                // up with.
                b.push_back(static_cast<uint8_t>(bl));
                b.push_back(static_cast<uint8_t>(g));
                b.push_back(static_cast<uint8_t>(r));
                break;
            case BmpKind::Rgb32: Put32(b, p & 0xFFFFFF); break;
            case BmpKind::Argb32: Put32(b, p); break;
            }
        }
        while (b.size() - start < stride) b.push_back(0);
    }
    return b;
}

// A run-length BMP: 8 bits compressed as RLE8 or 4 bits as RLE4 (or the
// compression given), the palette, then the encoded data as it stands. A
// negative height is a top-down picture.
inline Bytes BmpRunLength(uint32_t width, int32_t height, uint32_t bits, const std::vector<uint32_t>& palette,
                          const Bytes& data, uint32_t compression = 0)
{
    // Four bytes for each palette entry lie between the header and the data, so two colours move
    // the data to 62.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + static_cast<uint32_t>(data.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, width);
    // The cast keeps the bits, so a height of -2 is stored as 0xFFFFFFFE and read as top-down.
    Put32(b, static_cast<uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    // A compression of 0 means that the bit depth decides: 1, RLE8, for 8 bits and 2, RLE4, for
    // the rest.
    Put32(b, compression != 0 ? compression : bits == 8 ? 1 : 2);
    Put32(b, static_cast<uint32_t>(data.size()));
    Put32(b, 0);
    Put32(b, 0);
    // Written out because a count of 0 would mean the full palette of the bit depth, and a reader
    // would then look for the data too far on.
    Put32(b, static_cast<uint32_t>(palette.size()));
    Put32(b, 0);
    // Each entry is blue, green, red and a reserved byte, which is kept at zero by dropping the
    // alpha.
    for (uint32_t colour : palette) Put32(b, colour & 0xFFFFFF);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline bool SaveFile(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first in the expression, so the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail to reach the disk at that moment.
    return std::fclose(file) == 0 && ok;
}

}  // namespace pictures
