/*
 * Saves cairo image surfaces as PNG or JPEG and sample buffers as WAV. Both picture writers first
 * have SurfaceRows turn cairo's premultiplied 32-bit pixels into tightly packed bytes, then pass
 * those to libpng or libjpeg. The WAV writer assembles header and samples in memory and writes
 * them in one go. Each writer reports an unwritable path by returning false with a message in
 * `error`, which is written without a null test and so must point to a string.
 */
#include "tools/themegen/image_io.h"

#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <memory>

namespace {

// unique_ptr does not call its deleter for a null pointer, so fclose is not reached when the open
// failed.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Replaces the contents of an existing file. On failure it sets the message and returns an empty
// File, which the callers test; binary mode keeps the bytes as they are.
File OpenForWriting(const std::string& path, std::string* error)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) *error = "cannot write " + path;
    return file;
}

// Straight (not premultiplied) RGBA of one pixel of a cairo ARGB32 surface.
void Unpremultiply(uint32_t argb, uint8_t* rgba)
{
    const uint32_t a = argb >> 24;
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Alpha 0 would divide by zero, and at 255 the premultiplied and the straight values are the
    // same, so both skip the division.
    if (a != 0 && a != 255) {
        // Adding a / 2 rounds to the nearest value. With alpha 128 and stored red 64 this is
        // (16320 + 64) / 128 = 128.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
    }
    // A colour larger than its alpha gives more than 255; the limit keeps the cast from wrapping
    // it round to a dark value.
    rgba[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
    rgba[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
    rgba[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
    rgba[3] = static_cast<uint8_t>(a);
}

// Rows of the surface as 8-bit RGBA or, composited over black, RGB.
std::vector<uint8_t> SurfaceRows(cairo_surface_t* surface, bool withAlpha)
{
    // Pending drawing has to reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Rows in the surface are `stride` bytes apart, which may be more than width * 4. Pixels
        // are read as whole 32-bit numbers, so the shifts work in either byte order.
        const auto* source = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        // The target has no padding: at width 10 in RGB, row 2 starts at byte 60. Both writers
        // count on this packing.
        uint8_t* target = rows.data() + static_cast<size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            if (withAlpha) {
                Unpremultiply(source[x], target + x * 4);
            } else {
                // Premultiplied colour over black is the colour itself.
                target[x * 3 + 0] = static_cast<uint8_t>((source[x] >> 16) & 0xFF);
                target[x * 3 + 1] = static_cast<uint8_t>((source[x] >> 8) & 0xFF);
                target[x * 3 + 2] = static_cast<uint8_t>(source[x] & 0xFF);
            }
        }
    }
    return rows;
}

}  // namespace

bool WritePng(cairo_surface_t* surface, const std::string& path, PngAlpha alpha, std::string* error)
{
    const bool withAlpha = alpha == PngAlpha::Keep;
    std::vector<uint8_t> rows = SurfaceRows(surface, withAlpha);
    // libpng requires the structure to be zeroed before the version and the other fields are set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(cairo_image_surface_get_width(surface));
    image.height = static_cast<png_uint_32>(cairo_image_surface_get_height(surface));
    // The format must agree with the 4 or 3 bytes per pixel that SurfaceRows produced for the same
    // flag.
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The first 0 asks for no conversion to 8 bits, the second for a row stride worked out from
    // width and format, which fits the packed rows. The null is the colour map, unused for these
    // formats.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr)) {
        *error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// The file is opened before the pixels are converted, so a bad path costs no work. It closes when
// `file` goes out of scope, after the compressor has been destroyed.
bool WriteJpeg(cairo_surface_t* surface, const std::string& path, int quality, std::string* error)
{
    File file = OpenForWriting(path, error);
    if (!file) return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    std::vector<uint8_t> rows = SurfaceRows(surface, false);
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file.get());
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // Reads in_color_space, so that is set first. It also resets quality and sampling, so these
    // are set afterwards.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, quality, TRUE);
    // Full-resolution colour: the wallpapers are smooth gradients that show
    // chroma blocks at half resolution.
    compress.comp_info[0].h_samp_factor = 1;
    // Only component 0, the brightness, needs changing: the defaults give it 2 x 2 and the two
    // colour components 1 x 1, so now all three have the same resolution.
    compress.comp_info[0].v_samp_factor = 1;
    // Computes Huffman tables for this very picture, which makes a smaller file at the cost of an
    // extra pass.
    compress.optimize_coding = TRUE;
    jpeg_start_compress(&compress, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = rows.data() + static_cast<size_t>(compress.next_scanline) * width * 3;
        jpeg_write_scanlines(&compress, &row, 1);
    }
    // Writes out what is still buffered, so it must come before the destroy and while the file is
    // open.
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    return true;
}

namespace {

// Appends the lowest `bytes` bytes of the value, least significant first, whatever the machine's
// own order: 0x1234 in 2 bytes becomes 34 12. At most 4 bytes make sense for a 32-bit value.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Writes a 44-byte header followed by the samples; an empty list gives a valid header with no
// data.
bool WriteWav(const std::vector<int16_t>& samples, int sampleRate, const std::string& path, std::string* error)
{
    File file = OpenForWriting(path, error);
    if (!file) return false;
    // The format stores sizes in 32 bits, so the samples plus 36 bytes must stay below 4 GiB.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header. Three samples give 36 + 6 = 42 in a file of 50 bytes.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);                                     // format chunk size
    PutLe(out, 1, 2);                                      // PCM
    PutLe(out, 1, 2);                                      // mono
    PutLe(out, static_cast<uint32_t>(sampleRate), 4);      // samples per second
    PutLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLe(out, 2, 2);                                      // block align
    PutLe(out, 16, 2);                                     // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (int16_t sample : samples) PutLe(out, static_cast<uint16_t>(sample), 2);
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
