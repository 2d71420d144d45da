// The bare libjpeg decode the benchmarks time their loaders against: a JPEG
// from memory at scaleNum / scaleDenom of its size, into a buffer of its own.
#pragma once

#include "platform/tests/picture_files.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// pixelBytes: the bytes of one pixel of the colour space asked for.
inline size_t DecodeJpegWithLibrary(const pictures::Bytes& bytes, unsigned scaleNum, unsigned scaleDenom,
                                    J_COLOR_SPACE space, unsigned pixelBytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = scaleNum;
    info.scale_denom = scaleDenom;
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * pixelBytes;
    std::vector<uint8_t> pixels(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size();
}
