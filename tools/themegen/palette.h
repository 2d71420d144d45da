// The theme's colours, 0xRRGGBB. One accent blue runs through every program
// (it is also the ground the settings program renders its value texts on),
// dark slate surfaces carry white text, light cool greys carry dark text.
#pragma once

#include <cstdint>

namespace palette {

constexpr uint32_t kAccent = 0x4682DC;      // value boxes, switches, fills
constexpr uint32_t kAccentDeep = 0x2F63B9;  // pressed accent
constexpr uint32_t kAccentLight = 0x8FB6F0;
constexpr uint32_t kGreen = 0x2FA36B;  // answer, call, charging
constexpr uint32_t kGreenDeep = 0x217D51;
constexpr uint32_t kRed = 0xE5484D;  // ignore, end, badges, low battery
constexpr uint32_t kRedDeep = 0xB5363B;
constexpr uint32_t kAmber = 0xFFB224;
constexpr uint32_t kCoral = 0xFF6F4F;  // second hands

constexpr uint32_t kSlate800 = 0x1B2029;
constexpr uint32_t kSlate700 = 0x2A3140;
constexpr uint32_t kSlate600 = 0x3A4252;
constexpr uint32_t kSlate500 = 0x596275;
constexpr uint32_t kSlate400 = 0x8A93A3;

constexpr uint32_t kCard = 0xD0D4DA;  // settings rows, close to the 0xC8C8C8 text ground
constexpr uint32_t kCardEdge = 0xAEB5C0;
constexpr uint32_t kInk = 0x262A31;  // glyphs on light bars
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace palette
