// Text rendering: a text is turned into a GfxImage once, each time it
// changes, and that image is blitted every frame. The plain text image is
// the text on a solid background (whose top-left pixel serves as colour
// key), optionally with a hard drop shadow; the halo text image of the
// "TextShadow" setting adds a blurred dark outline that keeps a text
// readable on any wallpaper, in the "Normal" and "Glow" styles, and carries
// an alpha plane. The font face is "Tahoma".
#pragma once

#include "foundation/gfx_image.h"
#include "platform/gdi.h"
#include "platform/types.h"

// The value of the "TextShadow" setting.
enum TextShadowStyle : BYTE {
    TextShadowNone = 0,
    TextShadowNormal = 1,
    TextShadowGlow = 2,  // and any other non-zero value
};

// What each program's settings reader sets: dropShadow and dropShadowOffset
// are 1 when TextShadow is not 0 and the scaled unit is above 1, else 0.
struct TextShadowSettings {
    TextShadowStyle style = TextShadowNone;
    BYTE dropShadow = 0;
    BYTE dropShadowOffset = 0;
};

// Colours of the drop shadow and the halo passes (0x00BBGGRR).
inline constexpr COLORREF DropShadowBackground = 0x5A5A5A;
inline constexpr COLORREF DropShadowText = 0x0A0A0A;
inline constexpr COLORREF HaloGrey = 0x636363;
inline constexpr COLORREF HaloDarkWithSize = 0x0A0A0A;
inline constexpr COLORREF HaloDarkWithFont = 0x080808;

// "Tahoma" of that cell height and weight; the caller deletes it.
HFONT CreateTahomaFont(LONG height, LONG weight);
// The width of the text in "Tahoma" of that cell height and weight, without
// any halo or shadow; 0 when it cannot be measured.
LONG MeasureTahomaText(LONG height, LONG weight, LPCWSTR text);

// The halo text into image: with a "Tahoma" font of the height and weight
// (deleted afterwards), or with the caller's font. style picks the halo;
// scaleShift sizes the margin of a given font. A step that fails leaves the
// image as the last successful step left it.
void RenderShadowText(GfxImage& image, const GfxDisplay& display, TextShadowStyle style, LONG fontHeight, LONG weight,
                      COLORREF color, LPCWSTR text, UINT format, LONG textWidth, LONG textHeight, LONG extraWidth,
                      COLORREF background);
void RenderShadowTextWithFont(GfxImage& image, const GfxDisplay& display, TextShadowStyle style, int scaleShift,
                              HFONT font, COLORREF color, LPCWSTR text, UINT format, LONG textWidth, LONG textHeight,
                              LONG extraWidth, COLORREF background);
