// What every decoder fuzz target does with an input taken as its format:
// read the header, decode at the own size and at a reduced size, and resize
// the result both ways. Any fault is for the sanitizers to find.
#pragma once

#include "platform/imaging_codecs.h"

#include <cstddef>
#include <cstdint>

inline void FuzzDecode(const uint8_t* data, size_t size, ImageFormat format, bool (*readHeader)(imaging::Source&))
{
    imaging::Source source;
    source.bytes.assign(data, data + size);
    source.format = format;
    if (!readHeader(source)) return;
    imaging::Pixels pixels, resized;
    if (imaging::DecodePicture(source, 0, 0, pixels)) {
        imaging::Resample(pixels, 7, 5, InterpolationHintAveraging, resized);
        imaging::Resample(pixels, pixels.width + 3, 2, InterpolationHintNearestNeighbor, resized);
    }
    imaging::DecodePicture(source, (source.width + 3) / 4, (source.height + 3) / 4, pixels);
    if (source.animation != nullptr)
        for (uint32_t frame = 0; frame < source.animation->frames.size(); ++frame)
            imaging::ComposeGifFrame(*source.animation, frame, pixels);
}
