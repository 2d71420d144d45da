// JPEG through libjpeg(-turbo), read from memory, with its scaled decoding:
// a picture wanted smaller is decoded at the smallest of the eighths of its
// size (1/8, 2/8 ... 7/8) that still covers the size wanted, so a large photo
// never passes through memory at full size. A warning about the
// data (a truncated or corrupt file) fails the decode, as does a file with
// more scans than a phone would decode or one that needs more memory while
// it decodes than kMaxJpegWorkBytes.
#include "platform/imaging_codecs.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

namespace imaging {

namespace {

struct Failure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void Fault(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

// Level -1 is a warning about corrupt data; the rest are trace messages.
void Message(j_common_ptr info, int level)
{
    if (level < 0) Fault(info);
}

void Progress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxJpegScans) Fault(info);
}

struct Header {
    JDIMENSION width;
    JDIMENSION height;
};

// A side decoded at eighths/8 of its size, as libjpeg rounds it.
uint32_t ScaledSide(uint32_t side, unsigned eighths)
{
    return static_cast<uint32_t>((uint64_t{side} * eighths + 7) / 8);
}

// The smallest scale, in eighths, whose size still covers the wanted one.
unsigned EighthsFor(uint32_t width, uint32_t height, uint32_t wantWidth, uint32_t wantHeight)
{
    if (wantWidth == 0 || wantHeight == 0) return 8;
    for (unsigned eighths = 1; eighths < 8; ++eighths)
        if (ScaledSide(width, eighths) >= wantWidth && ScaledSide(height, eighths) >= wantHeight) return eighths;
    return 8;
}

bool ReadHeaderOnly(jpeg_decompress_struct& info, Failure& failure, const Source& source, Header& header)
{
    if (setjmp(failure.jump)) return false;
    jpeg_mem_src(&info, source.bytes.data(), static_cast<unsigned long>(source.bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    header.width = info.image_width;
    header.height = info.image_height;
    return true;
}

// Everything that may jump, with only plain locals; rows go into out, whose
// storage the caller sized from the output size read here first.
bool Start(jpeg_decompress_struct& info, Failure& failure, unsigned eighths, Header& output)
{
    if (setjmp(failure.jump)) return false;
    info.scale_num = eighths;
    info.scale_denom = 8;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&info);
    output.width = info.output_width;
    output.height = info.output_height;
    return true;
}

bool ReadRows(jpeg_decompress_struct& info, Failure& failure, uint32_t* pixels, uint32_t width, uint32_t height)
{
    if (setjmp(failure.jump)) return false;
    if (!jpeg_start_decompress(&info)) return false;
    if (info.output_width != width || info.output_height != height || info.output_components != 4) return false;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    // Inverted CMYK, as the files that carry an Adobe marker store it.
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        uint32_t* row = pixels + static_cast<size_t>(info.output_scanline) * width;
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        if (!cmyk) continue;
        auto* bytes = reinterpret_cast<uint8_t*>(row);
        for (uint32_t x = 0; x < width; ++x) {
            unsigned c = bytes[4 * x], m = bytes[4 * x + 1], y = bytes[4 * x + 2], k = bytes[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            unsigned r = c * k / 255, g = m * k / 255, b = y * k / 255;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    // Reads on to the end marker, so that a file cut after its last row fails too.
    jpeg_finish_decompress(&info);
    return true;
}

// One libjpeg decompressor, destroyed with the object.
struct Decompressor {
    jpeg_decompress_struct info{};
    Failure failure{};
    jpeg_progress_mgr progress{};

    Decompressor()
    {
        info.err = jpeg_std_error(&failure.manager);
        failure.manager.error_exit = Fault;
        failure.manager.emit_message = Message;
        jpeg_create_decompress(&info);
        // Without a backing store libjpeg refuses a file that needs more.
        info.mem->max_memory_to_use = static_cast<long>(kMaxJpegWorkBytes);
        progress.progress_monitor = Progress;
    }
    // Only progressive files can have many scans; the monitor slows the
    // others down for nothing.
    void WatchScans()
    {
        if (info.progressive_mode) info.progress = &progress;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

}  // namespace

bool ReadJpegHeader(Source& source)
{
    Decompressor d;
    Header header{};
    if (!ReadHeaderOnly(d.info, d.failure, source, header)) return false;
    source.width = header.width;
    source.height = header.height;
    source.hasAlpha = false;
    // The source itself may be larger than a decoded picture may be: its
    // eighth must fit.
    return header.width != 0 && header.height != 0 &&
           FitsLimits(ScaledSide(header.width, 1), ScaledSide(header.height, 1));
}

bool DecodeJpeg(const Source& source, uint32_t wantWidth, uint32_t wantHeight, Pixels& out)
{
    Decompressor d;
    Header header{};
    if (!ReadHeaderOnly(d.info, d.failure, source, header)) return false;
    unsigned eighths = EighthsFor(header.width, header.height, wantWidth, wantHeight);
    // A source beyond the limits decodes only at a reduction that fits.
    while (eighths > 1 && !FitsLimits(ScaledSide(header.width, eighths), ScaledSide(header.height, eighths))) --eighths;
    d.WatchScans();
    Header output{};
    if (!Start(d.info, d.failure, eighths, output) || !out.Allocate(output.width, output.height)) return false;
    return ReadRows(d.info, d.failure, out.argb.data(), output.width, output.height);
}

}  // namespace imaging
