// Inside the imaging service: the decoders of the four file formats, the
// limits every decode keeps to, the decoded 32-bit pixels and the resampler
// that brings them to the size a caller asked for. Only the imaging files
// include this.
#pragma once

#include "platform/imaging.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

// What one decoded picture may take on the phone.
constexpr uint32_t kMaxSide = ImagingMaxSide;
constexpr uint64_t kMaxBytes = ImagingMaxBytes;
constexpr uint32_t kMaxGifFrames = 256;
constexpr int kMaxJpegScans = 64;
// What libjpeg may take while it decodes: a progressive file holds all its
// coefficients at full size, whatever the scale it is decoded at.
constexpr uint64_t kMaxJpegWorkBytes = 2 * kMaxBytes;
// A picture file read whole into memory.
constexpr uint64_t kMaxFileBytes = 64ull << 20;

// width x height within the side and byte limits (and neither 0).
bool FitsLimits(uint64_t width, uint64_t height);

// Decoded pixels, 0xAARRGGBB, row-major, top row first.
struct Pixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb;
    bool Allocate(uint32_t newWidth, uint32_t newHeight);  // false beyond the limits
};

struct Animation;

// The encoded bytes of a picture and what its header says.
struct Source {
    std::vector<uint8_t> bytes;
    ImageFormat format = ImageFormat::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;                       // the format can carry transparency and this picture does
    std::shared_ptr<const Animation> animation;  // a GIF's frames, read with its header
};

ImageFormat Sniff(const uint8_t* data, size_t size);
// Reads the header of the bytes into the source; false for a file that is
// not a picture we read or whose size is 0.
bool ReadHeader(Source& source);

// Decodes at the own size, or for a JPEG at the smallest of its reduced
// scales (the eighths 1/8 to 7/8 of its size) that is still at least
// wantWidth x wantHeight (0 x 0: own size). False on any fault in the data or beyond the limits.
bool DecodePicture(const Source& source, uint32_t wantWidth, uint32_t wantHeight, Pixels& out);

bool ReadPngHeader(Source& source);
bool DecodePng(const Source& source, Pixels& out);
bool ReadJpegHeader(Source& source);
bool DecodeJpeg(const Source& source, uint32_t wantWidth, uint32_t wantHeight, Pixels& out);
bool ReadBmpHeader(Source& source);
bool DecodeBmp(const Source& source, Pixels& out);

// An animated GIF: the frames as giflib read them, composed on the logical
// screen only when one is decoded.
struct GifFrame {
    uint32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;   // width x height
    std::vector<uint32_t> palette;  // 0xFFRRGGBB
    int transparent = -1;
    uint32_t delay = 0;  // hundredths of a second as the file says (0 when missing)
};
struct Animation {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<GifFrame> frames;
};
// Reads every frame (at most kMaxGifFrames, their pixels within kMaxBytes)
// into the source's animation.
bool ReadGifHeader(Source& source);
// Frame index alone on the logical screen, transparent around it.
bool ComposeGifFrame(const Animation& animation, uint32_t index, Pixels& out);
// The same into width x height words of the caller's; index must be a frame.
void ComposeGifFrameInto(const Animation& animation, uint32_t index, uint32_t* pixels);

// from resized to width x height: nearest neighbour, or for every other
// hint the average of the covered source pixels weighted by their alpha.
bool Resample(const Pixels& from, uint32_t width, uint32_t height, InterpolationHint hint, Pixels& out);

// A copy of the rectangle (already inside the picture).
bool Crop(const Pixels& from, const RECT& rect, Pixels& out);

}  // namespace imaging
