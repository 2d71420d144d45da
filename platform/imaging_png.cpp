// PNG through libpng, read from memory. Every colour type comes out as
// 8-bit BGRA (0xAARRGGBB words); a palette or grey transparency counts as
// alpha. libpng reports faults by a long jump, so the two steps that may
// jump keep no C++ objects of their own.
#include "platform/imaging_codecs.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace imaging {

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadBytes(png_structp png, png_bytep out, size_t count)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->offset) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->offset, count);
    reader->offset += count;
}

void Fault(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warning(png_structp, png_const_charp) {}

// libpng's own chunk limit only warns while reading, and a chunk's buffer is
// allocated from the length its header claims, before any of it is read: a
// file of a hundred bytes could claim gigabytes. No picture within the
// limits needs one block larger than this.
constexpr png_alloc_size_t kMaxBlock = 16u << 20;

png_voidp Allocate(png_structp, png_alloc_size_t size) { return size > kMaxBlock ? nullptr : std::malloc(size); }
void Release(png_structp, png_voidp block) { std::free(block); }

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    bool hasAlpha;
};

// Opens the stream, reads up to the pixels and sets the transforms.
bool ReadInfo(png_structp png, png_infop info, Header& header)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header.width = width;
    header.height = height;
    header.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!((colourType & PNG_COLOR_MASK_ALPHA) || transparency)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Up to the end chunk: a file cut short after its pixels is still cut short.
    png_read_end(png, nullptr);
    return true;
}

// One libpng reader over the source's bytes, destroyed with the object.
struct Decoder {
    Reader reader;
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit Decoder(const Source& source) : reader{source.bytes.data(), source.bytes.size(), 0}
    {
        png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fault, Warning, nullptr, Allocate, Release);
#ifdef KELVO_FUZZING
        // Random bytes rarely carry a right checksum: the fuzz build takes
        // every chunk and zlib stream as it stands, so that the decoding
        // behind the checks is reached.
        if (png != nullptr) {
            png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
            png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
        }
#endif
        if (png != nullptr) info = png_create_info_struct(png);
        if (info != nullptr) png_set_read_fn(png, &reader, ReadBytes);
    }
    ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

}  // namespace

bool ReadPngHeader(Source& source)
{
    Decoder decoder(source);
    Header header{};
    if (decoder.info == nullptr || !ReadInfo(decoder.png, decoder.info, header)) return false;
    source.width = header.width;
    source.height = header.height;
    source.hasAlpha = header.hasAlpha;
    return FitsLimits(header.width, header.height);
}

bool DecodePng(const Source& source, Pixels& out)
{
    Decoder decoder(source);
    Header header{};
    if (decoder.info == nullptr || !ReadInfo(decoder.png, decoder.info, header)) return false;
    if (!out.Allocate(header.width, header.height)) return false;
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.argb.data() + static_cast<size_t>(y) * header.width);
    return ReadRows(decoder.png, rows.data());
}

}  // namespace imaging
