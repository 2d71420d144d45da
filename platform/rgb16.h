// The 16-bit pixels of the phone's screens and bitmaps, RGB 565 and RGB 555,
// as every layer packs and unpacks them: packing drops the low bits of each
// 8-bit channel; unpacking repeats the high bits into the low ones, so that
// full intensity comes back as 255.
#pragma once

#include <cstdint>

// 8-bit channels by the format's shifts: red moved up by redShift (11 or
// 10), greenShift low bits of green dropped (2 or 3). Channels above 255
// spill into their neighbours; the result is cut to 16 bits.
inline constexpr uint16_t PackRgb16(uint32_t red, uint32_t green, uint32_t blue, unsigned redShift, unsigned greenShift)
{
    return static_cast<uint16_t>((red >> 3) << redShift | (green >> greenShift) << 5 | blue >> 3);
}
inline constexpr uint16_t PackRgb565(uint32_t red, uint32_t green, uint32_t blue)
{
    return PackRgb16(red, green, blue, 11, 2);
}
inline constexpr uint16_t PackRgb555(uint32_t red, uint32_t green, uint32_t blue)
{
    return PackRgb16(red, green, blue, 10, 3);
}

struct Rgb8 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

inline constexpr uint8_t WidenChannel(uint32_t value, unsigned bits)
{
    return static_cast<uint8_t>(value << (8 - bits) | value >> (2 * bits - 8));
}
inline constexpr Rgb8 UnpackRgb565(uint16_t pixel)
{
    return Rgb8{WidenChannel(pixel >> 11, 5), WidenChannel((pixel >> 5) & 0x3F, 6), WidenChannel(pixel & 0x1F, 5)};
}
inline constexpr Rgb8 UnpackRgb555(uint16_t pixel)
{
    return Rgb8{WidenChannel((pixel >> 10) & 0x1F, 5), WidenChannel((pixel >> 5) & 0x1F, 5),
                WidenChannel(pixel & 0x1F, 5)};
}
