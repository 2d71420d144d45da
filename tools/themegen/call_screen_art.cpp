// The wide buttons of the call screens, the emergency dialer and the
// power-off screen, and the caller pictures shown when a caller has none.
// Buttons hold two states side by side; where the program lays the pressed
// state over the label, that state tints instead of covering.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <cmath>

namespace {

using namespace palette;

constexpr double kButtonHeight = 34;

void ButtonFace(cairo_t* cr, double x, double w, Rgba top, Rgba bottom, Rgba edge)
{
    RoundedRectPath(cr, x + 1.5, 1.5, w - 3, kButtonHeight - 3, 9);
    cairo_pattern_t* fill = VerticalGradient(1.5, kButtonHeight - 1.5, top, bottom);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1);
    SetColour(cr, edge);
    cairo_stroke(cr);
}

void SolidFace(cairo_t* cr, double x, double w, uint32_t colour)
{
    const Rgba base = Hex(colour);
    ButtonFace(cr, x, w, Mix(base, Hex(kWhite), 0.12), Mix(base, Hex(0x000000), 0.10), Mix(base, Hex(kWhite), 0.3));
}

void TintFace(cairo_t* cr, double x, double w, Rgba tint)
{
    RoundedRectPath(cr, x + 1.5, 1.5, w - 3, kButtonHeight - 3, 9);
    SetColour(cr, tint);
    cairo_fill(cr);
}

// Answer and Ignore (and the dialer's Call): four pictures, icon only.
void DrawAnswerIgnore(Theme& theme)
{
    constexpr double w = 100;
    Canvas canvas(4 * w, kButtonHeight, theme.scale);
    cairo_t* cr = canvas.Context();
    const double cy = kButtonHeight / 2;
    SolidFace(cr, 0, w, kGreen);
    GlyphHandset(cr, w / 2, cy, 22, 0, Hex(kWhite));
    SolidFace(cr, w, w, kGreenDeep);
    GlyphHandset(cr, w * 1.5, cy + 1, 22, 0, Hex(0xE4E8EE));
    SolidFace(cr, 2 * w, w, kRed);
    GlyphHandset(cr, w * 2.5, cy + 1, 22, 135, Hex(kWhite));
    SolidFace(cr, 3 * w, w, kRedDeep);
    GlyphHandset(cr, w * 3.5, cy + 2, 22, 135, Hex(0xE4E8EE));
    SavePng(theme, "buttons.png", canvas, PngAlpha::Keep);
}

// A labelled button: normal face, then the tint laid over the label.
void DrawLabelledButton(Theme& theme, const char* name, double w, uint32_t colour, Rgba pressedTint)
{
    Canvas canvas(2 * w, kButtonHeight, theme.scale);
    cairo_t* cr = canvas.Context();
    SolidFace(cr, 0, w, colour);
    TintFace(cr, w, w, pressedTint);
    SavePng(theme, name, canvas, PngAlpha::Keep);
}

// The dialing screen's End button carries its own sign: no label is drawn.
void DrawEndButton(Theme& theme)
{
    constexpr double w = 208;
    Canvas canvas(2 * w, kButtonHeight, theme.scale);
    cairo_t* cr = canvas.Context();
    SolidFace(cr, 0, w, kRed);
    GlyphHandset(cr, w / 2, kButtonHeight / 2 + 1, 22, 135, Hex(kWhite));
    SolidFace(cr, w, w, kRedDeep);
    GlyphHandset(cr, w * 1.5, kButtonHeight / 2 + 2, 22, 135, Hex(0xE4E8EE));
    SavePng(theme, "buttonD.png", canvas, PngAlpha::Keep);
}

// The light button with a dark label: power-off Cancel, the theme page's
// buttons and the donate button.
void DrawLightButton(Theme& theme)
{
    constexpr double w = 208;
    Canvas canvas(2 * w, kButtonHeight, theme.scale);
    cairo_t* cr = canvas.Context();
    ButtonFace(cr, 0, w, Hex(0xEEF0F3), Hex(0xD6DAE0), Hex(0xA9B0BB));
    TintFace(cr, w, w, Hex(kAccent, 0.55));
    SavePng(theme, "buttonG.png", canvas, PngAlpha::Keep);
}

// A caller picture: a round avatar, or framed for the framed caller style.
void DrawCallerPicture(Theme& theme, const char* name, bool unknown, bool framed)
{
    const int side = framed ? 128 : 120;
    Canvas canvas(side, side, theme.scale);
    cairo_t* cr = canvas.Context();
    const double c = side / 2.0;
    if (framed) {
        FillRoundedRect(cr, 0, 0, side, side, 6, Hex(kWhite));
        cairo_rectangle(cr, 4, 4, 120, 120);
        cairo_clip(cr);
        cairo_pattern_t* ground = VerticalGradient(4, 124, Hex(0x4A5468), Hex(0x2C3342));
        cairo_set_source(cr, ground);
        cairo_paint(cr);
        cairo_pattern_destroy(ground);
    } else {
        cairo_arc(cr, c, c, 59, 0, 2 * M_PI);
        cairo_pattern_t* ground = VerticalGradient(1, 119, Hex(0x4A5468), Hex(0x2C3342));
        cairo_set_source(cr, ground);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(ground);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, Hex(kWhite, 0.35));
        cairo_stroke(cr);
        cairo_arc(cr, c, c, 58, 0, 2 * M_PI);
        cairo_clip(cr);
    }
    if (unknown) {
        SelectFont(cr, Font::SansBold, 64);
        DrawTextCentred(cr, "?", c, c, Hex(0xB4BFD0));
    } else {
        GlyphPerson(cr, c, c + 10, 92, Hex(0x9AA6BC));
    }
    cairo_reset_clip(cr);
    SavePng(theme, name, canvas, PngAlpha::Keep);
}

}  // namespace

void DrawCallScreenArt(Theme& theme)
{
    DrawAnswerIgnore(theme);
    DrawLabelledButton(theme, "buttonB.png", 100, kSlate600, Hex(kAccent, 0.6));
    DrawLabelledButton(theme, "buttonL.png", 208, kSlate600, Hex(kAccent, 0.6));
    DrawLabelledButton(theme, "buttonR.png", 208, kRed, Hex(kRedDeep, 0.62));
    DrawLabelledButton(theme, "buttonLG.png", 140, kAccent, Hex(kAccentDeep, 0.6));
    DrawEndButton(theme);
    DrawLightButton(theme);
    DrawCallerPicture(theme, "nopic.png", false, false);
    DrawCallerPicture(theme, "unknown.png", true, false);
    DrawCallerPicture(theme, "fnopic.png", false, true);
    DrawCallerPicture(theme, "funknown.png", true, true);
}
