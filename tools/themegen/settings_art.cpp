// The settings program's pictures: the slate background, the light row
// cards, switches and value boxes, the bottom bar, the title-bar strip for
// light bars, the sleep-timer wheels and the theme progress bar.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <cmath>

namespace {

using namespace palette;

void SaveAlpha(Theme& theme, const char* name, const Canvas& canvas) { SavePng(theme, name, canvas, PngAlpha::Keep); }

void FillWith(cairo_t* cr, cairo_pattern_t* pattern)
{
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Scaled to every screen size, so only smooth gradients and no alpha.
void DrawBackground(Theme& theme)
{
    Canvas canvas(240, 320, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_rectangle(cr, 0, 0, 240, 320);
    FillWith(cr, VerticalGradient(0, 320, Hex(0x2C3547), Hex(0x12161F)));
    cairo_pattern_t* light = cairo_pattern_create_radial(120, -40, 10, 120, -40, 230);
    cairo_pattern_add_color_stop_rgba(light, 0, 0.45, 0.60, 0.90, 0.22);
    cairo_pattern_add_color_stop_rgba(light, 1, 0.45, 0.60, 0.90, 0.0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    SavePng(theme, "stbg.png", canvas, PngAlpha::Drop);
}

void DrawBarStrip(Theme& theme)
{
    Canvas canvas(4, 40, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_rectangle(cr, 0, 0, 4, 40);
    FillWith(cr, VerticalGradient(0, 40, Hex(0x384257), Hex(0x161A23)));
    SavePng(theme, "sttopbar.png", canvas, PngAlpha::Drop);
}

// The row frames: first of a group (round top), middle, last (round bottom).
// The programs stretch them from their middle column.
void DrawRowFrames(Theme& theme)
{
    constexpr double w = 40, h = 39, radius = 8;
    struct Frame {
        const char* name;
        bool roundTop, roundBottom;
    };
    for (const Frame& frame : {Frame{"stbox.png", false, false}, Frame{"stfirstbox.png", true, false},
                               Frame{"stlastbox.png", false, true}}) {
        Canvas canvas(static_cast<int>(w), static_cast<int>(h), theme.scale);
        cairo_t* cr = canvas.Context();
        const double top = frame.roundTop ? 0.5 : -2, bottom = frame.roundBottom ? h - 0.5 : h + 2;
        RoundedRectPathCorners(cr, 0.5, top, w - 1, bottom - top, radius, frame.roundTop, frame.roundTop,
                               frame.roundBottom, frame.roundBottom);
        SetColour(cr, Hex(kCard));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kCardEdge));
        cairo_stroke(cr);
        SaveAlpha(theme, frame.name, canvas);
    }
}

void DrawRowArrow(Theme& theme)
{
    Canvas canvas(10, 14, theme.scale);
    GlyphChevron(canvas.Context(), 5, 7, 12, Direction::Right, 2, Hex(0x5C6576));
    SaveAlpha(theme, "starrow.png", canvas);
}

// On/off switch: the ticked state, then the unticked one.
void DrawSwitch(Theme& theme)
{
    Canvas canvas(2 * 52, 26, theme.scale);
    cairo_t* cr = canvas.Context();
    for (int off = 0; off < 2; ++off) {
        const double x = off * 52;
        RoundedRectPath(cr, x + 2.5, 3.5, 47, 19, 9.5);
        SetColour(cr, off ? Hex(0x98A0AC) : Hex(kAccent));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, off ? Hex(0x858D99) : Hex(kAccentDeep));
        cairo_stroke(cr);
        const double knobX = off ? x + 12.5 : x + 39.5;
        DrawWithShadow(canvas, 1.2, 0, 0.8, Hex(0x000000, 0.35), [&](cairo_t* layer) {
            cairo_arc(layer, knobX, 13, 7.5, 0, 2 * M_PI);
            SetColour(layer, Hex(kWhite));
            cairo_fill(layer);
        });
    }
    SaveAlpha(theme, "stonoff.png", canvas);
}

constexpr double kBoxW = 100, kBoxH = 26, kArrowZone = 20;

void ValueBoxPath(cairo_t* cr, double x) { RoundedRectPath(cr, x + 1.5, 2.5, kBoxW - 3, kBoxH - 5, 10.5); }

void BoxArrows(cairo_t* cr, double x, Rgba colour)
{
    GlyphChevron(cr, x + 11, 13, 10, Direction::Left, 2, colour);
    GlyphChevron(cr, x + kBoxW - 11, 13, 10, Direction::Right, 2, colour);
}

// Value box with arrows at its ends: the empty (off) box, then the on box,
// whose flat fill is the ground the value texts are rendered on.
void DrawValueBoxes(Theme& theme)
{
    {
        Canvas canvas(static_cast<int>(2 * kBoxW), static_cast<int>(kBoxH), theme.scale);
        cairo_t* cr = canvas.Context();
        ValueBoxPath(cr, 0);
        SetColour(cr, Hex(0xA3AAB5));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(0x8C94A0));
        cairo_stroke(cr);
        BoxArrows(cr, 0, Hex(kWhite, 0.95));
        StrokeLine(cr, kBoxW / 2 - 6, 13, kBoxW / 2 + 6, 13, 2, Hex(kWhite, 0.8));
        ValueBoxPath(cr, kBoxW);
        SetColour(cr, Hex(kAccent));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kAccentDeep));
        cairo_stroke(cr);
        BoxArrows(cr, kBoxW, Hex(kWhite));
        SaveAlpha(theme, "stlrL.png", canvas);
    }
    {
        // The held arrow: the box's left end, then its right end, darkened.
        Canvas canvas(static_cast<int>(2 * kArrowZone), static_cast<int>(kBoxH), theme.scale);
        cairo_t* cr = canvas.Context();
        for (int right = 0; right < 2; ++right) {
            cairo_save(cr);
            cairo_rectangle(cr, right * kArrowZone, 0, kArrowZone, kBoxH);
            cairo_clip(cr);
            const double shift = right ? 2 * kArrowZone - kBoxW : 0;
            ValueBoxPath(cr, shift);
            SetColour(cr, Hex(kAccentDeep));
            cairo_fill(cr);
            BoxArrows(cr, shift, Hex(kWhite));
            cairo_restore(cr);
        }
        SaveAlpha(theme, "stlrs.png", canvas);
    }
}

// Dialog and confirmation buttons: normal, pressed and a muted third state.
void DrawDialogButtons(Theme& theme)
{
    constexpr double w = 72, h = 30;
    Canvas canvas(static_cast<int>(3 * w), static_cast<int>(h), theme.scale);
    cairo_t* cr = canvas.Context();
    const uint32_t fills[3] = {0xD2D6DC, 0xB3C9EE, 0xBFC4CB};
    const uint32_t edges[3] = {0x98A0AC, kAccent, 0xA7AEB8};
    for (int state = 0; state < 3; ++state) {
        RoundedRectPath(cr, state * w + 1.5, 1.5, w - 3, h - 3, 7);
        SetColour(cr, Hex(fills[state]));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, state == 1 ? 1.5 : 1);
        SetColour(cr, Hex(edges[state]));
        cairo_stroke(cr);
    }
    SaveAlpha(theme, "stbutton.png", canvas);
}

// The battery outline of the light title bars: the programs fill its inside
// two pixels in from the glyph's left edge, 16 pixels wide, rows 4 to 11.
void BatteryOutlineInset(cairo_t* cr, Rgba colour)
{
    RoundedRectPath(cr, 1.5, 3.5, 17, 9, 1);
    cairo_set_line_width(cr, 1);
    SetColour(cr, colour);
    cairo_stroke(cr);
    FillRoundedRect(cr, 19, 6, 2, 4, 0.5, colour);
}

// The status strip of the light title bars (settings and content browser):
// dark glyphs at the same offsets as the lock screen's, and at x 132 the
// battery fill, normal row above and low row below.
void DrawLightSystemStrip(Theme& theme)
{
    Canvas canvas(224, 16, theme.scale);
    cairo_t* cr = canvas.Context();
    const Rgba ink = Hex(kInk);
    BatteryOutlineInset(cr, ink);
    StatusSpeaker(cr, 23, 0, false, true, ink);
    StatusSpeaker(cr, 45, 0, true, false, ink);
    StatusVibrate(cr, 66, 0, ink);
    StatusBluetooth(cr, 89 + 6.5, 0, 13, ink);
    StatusWifi(cr, 110, 0, ink);
    cairo_rectangle(cr, 132, 0, 16, 8);
    SetColour(cr, Hex(0x4A5160));
    cairo_fill(cr);
    cairo_rectangle(cr, 132, 8, 16, 8);
    SetColour(cr, Hex(kRed));
    cairo_fill(cr);
    StatusHeadphones(cr, 152, 0, 17, ink);
    StatusData(cr, 170, 0, ink);
    StatusHeadphones(cr, 188, 1, 12, ink);
    StatusBluetooth(cr, 188 + 14, 0, 9, ink);
    StatusEarpiece(cr, 206, 0, ink);
    StatusBluetooth(cr, 206 + 12.5, 0, 11, ink);
    SaveAlpha(theme, "stsystem.png", canvas);
}

// The charging mark laid over the title-bar battery: charging (a bolt),
// then full (a tick). Eight pixels high, so plain solid shapes.
void DrawChargeMark(Theme& theme)
{
    Canvas canvas(2 * 12, 8, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_move_to(cr, 1.5, 4.6);
    cairo_line_to(cr, 7.2, 0.4);
    cairo_line_to(cr, 6.4, 3.4);
    cairo_line_to(cr, 10.5, 3.4);
    cairo_line_to(cr, 4.8, 7.6);
    cairo_line_to(cr, 5.6, 4.6);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xFFD23F));
    cairo_fill(cr);
    cairo_move_to(cr, 15, 4.2);
    cairo_line_to(cr, 17.3, 6.4);
    cairo_line_to(cr, 21.2, 1.6);
    cairo_set_line_width(cr, 1.7);
    SetColour(cr, Hex(kWhite));
    cairo_stroke(cr);
    SaveAlpha(theme, "stcharge.png", canvas);
}

// The bar buttons, white on the dark bottom bar.
void DrawBarButtons(Theme& theme)
{
    {
        Canvas canvas(32, 32, theme.scale);
        DrawWithShadow(canvas, 1.2, 0, 1, Hex(0x000000, 0.5),
                       [&](cairo_t* layer) { GlyphArrow(layer, 16, 16, 26, Direction::Left, Hex(kWhite)); });
        SaveAlpha(theme, "sback.png", canvas);
    }
    {
        Canvas canvas(32, 32, theme.scale);
        DrawWithShadow(canvas, 1.2, 0, 1, Hex(0x000000, 0.5),
                       [&](cairo_t* layer) { GlyphCross(layer, 16, 16, 24, 2.6, Hex(kWhite)); });
        SaveAlpha(theme, "exit.png", canvas);
    }
}

// The sleep timer's two wheels (hours, minutes) and the frame over the
// chosen row. The digits are rendered on mid grey, so the drums stay grey.
constexpr double kWheelW = 220, kWheelH = 176, kDrumGap = 4;

void DrumPaths(cairo_t* cr, double top, double height)
{
    const double drum = (kWheelW - kDrumGap) / 2;
    RoundedRectPath(cr, 0.5, top, drum - 1, height, 9);
    RoundedRectPath(cr, drum + kDrumGap + 0.5, top, drum - 1, height, 9);
}

void DrawWheels(Theme& theme)
{
    {
        Canvas canvas(static_cast<int>(kWheelW), static_cast<int>(kWheelH), theme.scale);
        cairo_t* cr = canvas.Context();
        DrumPaths(cr, 0.5, kWheelH - 1);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, kWheelH);
        cairo_pattern_add_color_stop_rgb(shade, 0.0, 0.36, 0.39, 0.43);
        cairo_pattern_add_color_stop_rgb(shade, 0.32, 0.70, 0.72, 0.75);
        cairo_pattern_add_color_stop_rgb(shade, 0.5, 0.80, 0.82, 0.85);
        cairo_pattern_add_color_stop_rgb(shade, 0.68, 0.70, 0.72, 0.75);
        cairo_pattern_add_color_stop_rgb(shade, 1.0, 0.36, 0.39, 0.43);
        cairo_set_source(cr, shade);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(shade);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(0x000000, 0.45));
        cairo_stroke(cr);
        SaveAlpha(theme, "srroll.png", canvas);
    }
    {
        constexpr double h = 44;
        Canvas canvas(static_cast<int>(kWheelW), static_cast<int>(h), theme.scale);
        cairo_t* cr = canvas.Context();
        DrumPaths(cr, 1, h - 2);
        SetColour(cr, Hex(kAccent, 0.22));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        SetColour(cr, Hex(kAccent, 0.95));
        cairo_stroke(cr);
        SaveAlpha(theme, "srcover.png", canvas);
    }
}

void DrawProgressBars(Theme& theme)
{
    for (int on = 0; on < 2; ++on) {
        Canvas canvas(180, 10, theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 0.5, 0.5, 179, 9, 4.5);
        if (on) {
            cairo_pattern_t* fill = VerticalGradient(0, 10, Hex(kAccentLight), Hex(kAccent));
            cairo_set_source(cr, fill);
            cairo_fill(cr);
            cairo_pattern_destroy(fill);
        } else {
            SetColour(cr, Hex(0x000000, 0.55));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColour(cr, Hex(kWhite, 0.25));
            cairo_stroke(cr);
        }
        SaveAlpha(theme, on ? "tbaron.png" : "tbaroff.png", canvas);
    }
}

}  // namespace

void DrawSettingsArt(Theme& theme)
{
    DrawBackground(theme);
    DrawBarStrip(theme);
    DrawRowFrames(theme);
    DrawRowArrow(theme);
    DrawSwitch(theme);
    DrawValueBoxes(theme);
    DrawDialogButtons(theme);
    DrawLightSystemStrip(theme);
    DrawChargeMark(theme);
    DrawBarButtons(theme);
    DrawWheels(theme);
    DrawProgressBars(theme);
}
