// The theme's pictures as the scenarios read them from the phone's gfx
// folder (with their alpha), and where a screenshot shows them.
#pragma once

#include "platform/tests/screenshot_reader.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    uint32_t Rgb(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

// Empty when the file cannot be read.
inline Picture ReadPicture(const std::string& path)
{
    Picture picture;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return picture;
    png.format = PNG_FORMAT_RGBA;
    picture.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, picture.rgba.data(), 0, nullptr)) return Picture{};
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    return picture;
}

inline int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

// Within what the 16-bit screen loses.
inline bool Close(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 12) return false;
    return true;
}

// Every opaque pixel of the picture that falls on the screen shows at x, y.
inline bool ShowsAt(const shot::Image& screen, const Picture& picture, int x, int y)
{
    int opaque = 0;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            if (picture.Alpha(px, py) != 255 || x + px < 0 || x + px >= screen.width) continue;
            ++opaque;
            if (!Close(screen.At(x + px, y + py), picture.Rgb(px, py))) return false;
        }
    return opaque > 0;
}

// Near white: the suite's text.
inline bool Bright(uint32_t rgb) { return Channel(rgb, 16) > 200 && Channel(rgb, 8) > 200 && Channel(rgb, 0) > 200; }

}  // namespace e2e
