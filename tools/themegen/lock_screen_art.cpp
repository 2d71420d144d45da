// The lock screen's own pictures: curtains, the status strip, the unread
// icons and their count bubble, the slider and its knobs, the PIN pad, the
// charging battery, the music control, the volume overlay and the popup
// panel.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <cmath>
#include <string>

namespace {

using namespace palette;

const Rgba kWhiteInk = Hex(kWhite);

void SaveAlpha(Theme& theme, const std::string& name, const Canvas& canvas)
{
    SavePng(theme, name, canvas, PngAlpha::Keep);
}

// The curtain behind the clock, the slider and the PIN pad. The programs
// scale it to a one-pixel column and blend it at the curtain opacity, so
// only its vertical run of colour matters and it must have no alpha.
void DrawTopBar(Theme& theme)
{
    Canvas canvas(8, 96, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_pattern_t* gradient = VerticalGradient(0, 96, Hex(0x05070B), Hex(0x171B24));
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    SavePng(theme, "topbar.png", canvas, PngAlpha::Drop);
}

// The highlight laid over a held icon or button.
void DrawPressed(Theme& theme)
{
    Canvas canvas(40, 40, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_pattern_t* glow = cairo_pattern_create_radial(20, 20, 0, 20, 20, 20);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1, 1, 1, 0.62);
    cairo_pattern_add_color_stop_rgba(glow, 0.55, 1, 1, 1, 0.42);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    SaveAlpha(theme, "ppressed.png", canvas);
}

// The battery outline of the lock screen: the programs fill its inside
// from the glyph's left edge, 14 pixels wide at most, rows 5 to 10.
void BatteryOutlineFromLeftEdge(cairo_t* cr, Rgba colour)
{
    RoundedRectPath(cr, 0.5, 4.5, 14, 7, 0.8);
    cairo_set_line_width(cr, 1);
    SetColour(cr, colour);
    cairo_stroke(cr);
    FillRoundedRect(cr, 15, 6, 2, 4, 0.5, colour);
}

// The status strip of the lock screen, white for the dark status band. The
// glyphs sit at the fixed source offsets the status bar cuts them from.
void DrawSystemStrip(Theme& theme)
{
    Canvas canvas(224, 16, theme.scale);
    cairo_t* cr = canvas.Context();
    const Rgba ink = kWhiteInk;
    BatteryOutlineFromLeftEdge(cr, ink);
    StatusSpeaker(cr, 23, 0, false, true, ink);  // silent
    StatusSpeaker(cr, 45, 0, true, false, ink);  // ring
    StatusVibrate(cr, 66, 0, ink);
    StatusBluetooth(cr, 89 + 6.5, 0, 13, ink);
    StatusWifi(cr, 110, 0, ink);
    StatusPadlock(cr, 132, 0, ink);
    StatusAlarm(cr, 140, 0, ink);
    StatusHeadphones(cr, 152, 0, 17, ink);
    StatusData(cr, 170, 0, ink);
    StatusHeadphones(cr, 188, 1, 12, ink);
    StatusBluetooth(cr, 188 + 14, 0, 9, ink);
    StatusEarpiece(cr, 206, 0, ink);
    StatusBluetooth(cr, 206 + 12.5, 0, 11, ink);
    SaveAlpha(theme, "system.png", canvas);
}

// Network-type glyphs, one cell each: GPRS, 1xRTT, EV-DO, EDGE, UMTS, EV-DV, HSDPA.
void DrawNetworkStrip(Theme& theme, const std::string& name, Rgba ink)
{
    static const char* const kLabels[] = {"G", "1X", "EV", "E", "3G", "DV", "H"};
    Canvas canvas(7 * 14, 14, theme.scale);
    cairo_t* cr = canvas.Context();
    SelectFont(cr, Font::TahomaBold, 10);
    for (int cell = 0; cell < 7; ++cell) {
        const std::string label = kLabels[cell];
        const double width = TextWidth(cr, label);
        // Two letters are squeezed a little to keep a gap between cells.
        const double squeeze = width > 12.5 ? 12.5 / width : 1.0;
        cairo_save(cr);
        cairo_translate(cr, cell * 14 + 7, 0);
        cairo_scale(cr, squeeze, 1);
        DrawText(cr, label, 0, 11.5, Align::Centre, ink);
        cairo_restore(cr);
    }
    SaveAlpha(theme, name, canvas);
}

// The nine unread icons in counter order: a coloured tile with a white
// pictogram each. The count bubble covers their lower right.
void DrawUnreadIcons(Theme& theme)
{
    constexpr int kCell = 30;
    static const uint32_t kTileColours[9] = {kRed,     0x8E4EC6, kGreen,   0x12A594, 0x3E63DD,
                                             0xF76B15, 0x0090FF, 0xF5A000, 0x5B5BD6};
    Canvas canvas(9 * kCell, kCell, theme.scale);
    cairo_t* cr = canvas.Context();
    for (int slot = 0; slot < 9; ++slot) {
        const double x = slot * kCell + 2, y = 2, size = 26;
        DrawWithShadow(canvas, 1.5, 0, 1, Hex(0x000000, 0.45),
                       [&](cairo_t* layer) { FillRoundedRect(layer, x, y, size, size, 7, Hex(kTileColours[slot])); });
        cairo_pattern_t* sheen = VerticalGradient(y, y + size, Hex(kWhite, 0.18), Hex(kWhite, 0.0));
        RoundedRectPath(cr, x, y, size, size, 7);
        cairo_set_source(cr, sheen);
        cairo_fill(cr);
        cairo_pattern_destroy(sheen);
        const double cx = x + size / 2, cy = y + size / 2;
        switch (slot) {
        case 0: GlyphMissedCall(cr, cx, cy, 19, kWhiteInk); break;
        case 1: GlyphVoicemail(cr, cx, cy, 20, kWhiteInk); break;
        case 2: GlyphSpeechBubble(cr, cx, cy + 0.5, 20, kWhiteInk); break;
        case 3: GlyphPicture(cr, cx, cy, 20, kWhiteInk); break;
        case 4: GlyphEnvelope(cr, cx, cy, 20, kWhiteInk); break;
        case 5: GlyphExpressMail(cr, cx, cy, 20, kWhiteInk); break;
        case 6: GlyphBuddies(cr, cx, cy, 20, kWhiteInk); break;
        case 7: GlyphBell(cr, cx, cy, 19, kWhiteInk); break;
        case 8: GlyphChecklist(cr, cx, cy, 20, kWhiteInk); break;
        }
    }
    SaveAlpha(theme, "notice.png", canvas);
}

// Two count bubbles of equal cells: round for one digit, a pill for more.
void DrawCountBubbles(Theme& theme)
{
    Canvas canvas(44, 16, theme.scale);
    cairo_t* cr = canvas.Context();
    auto bubble = [&](double x, double w) {
        RoundedRectPath(cr, x, 0.5, w, 15, 7.5);
        SetColour(cr, kWhiteInk);
        cairo_fill(cr);
        RoundedRectPath(cr, x + 1.3, 1.8, w - 2.6, 12.4, 6.2);
        SetColour(cr, Hex(kRed));
        cairo_fill(cr);
    };
    bubble(3.5, 15);
    bubble(22.5, 21);
    SaveAlpha(theme, "RedCircle.png", canvas);
}

// The marker under a single appointment: more are waiting.
void DrawMoreMarker(Theme& theme)
{
    Canvas canvas(12, 7, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_move_to(cr, 1.5, 1);
    cairo_line_to(cr, 10.5, 1);
    cairo_line_to(cr, 6, 6);
    cairo_close_path(cr);
    SetColour(cr, Hex(kWhite, 0.9));
    cairo_fill(cr);
    SaveAlpha(theme, "triangle.png", canvas);
}

constexpr double kKnobW = 48, kKnobH = 30;

// One knob of the slider in a 48 x 30 cell at x: a raised pill.
void Knob(Canvas& canvas, double x, Rgba face, Rgba faceBottom)
{
    DrawWithShadow(canvas, 1.5, 0, 1, Hex(0x000000, 0.5), [&](cairo_t* layer) {
        RoundedRectPath(layer, x + 2, 1.5, kKnobW - 4, kKnobH - 4.5, 10);
        cairo_pattern_t* fill = VerticalGradient(1.5, kKnobH - 3, face, faceBottom);
        cairo_set_source(layer, fill);
        cairo_fill(layer);
        cairo_pattern_destroy(fill);
    });
}

void DrawKnobs(Theme& theme)
{
    const double cy = (kKnobH - 3) / 2 + 1.5;
    {
        Canvas canvas(2 * kKnobW, kKnobH, theme.scale);
        cairo_t* cr = canvas.Context();
        Knob(canvas, 0, Hex(kWhite), Hex(0xE3E7ED));
        GlyphChevron(cr, kKnobW / 2 - 4, cy, 12, Direction::Right, 2.4, Hex(kAccent));
        GlyphChevron(cr, kKnobW / 2 + 4, cy, 12, Direction::Right, 2.4, Hex(kAccent, 0.55));
        Knob(canvas, kKnobW, Hex(0x3BB97C), Hex(kGreenDeep));
        GlyphHandset(cr, kKnobW * 1.5, cy, 17, 0, kWhiteInk);
        SaveAlpha(theme, "arrows.png", canvas);
    }
    {
        // Two-sided caller slider: the ignore picture, then the answer picture.
        Canvas canvas(2 * kKnobW, kKnobH, theme.scale);
        cairo_t* cr = canvas.Context();
        Knob(canvas, 0, Hex(0xEE5A5F), Hex(kRedDeep));
        GlyphHandset(cr, kKnobW / 2, cy + 1, 17, 135, kWhiteInk);
        Knob(canvas, kKnobW, Hex(0x3BB97C), Hex(kGreenDeep));
        GlyphHandset(cr, kKnobW * 1.5, cy, 17, 0, kWhiteInk);
        SaveAlpha(theme, "zqearrows.png", canvas);
    }
    {
        Canvas canvas(kKnobW, kKnobH, theme.scale);
        cairo_t* cr = canvas.Context();
        Knob(canvas, 0, Hex(0xEE5A5F), Hex(kRedDeep));
        GlyphPower(cr, kKnobW / 2, cy, 16, kWhiteInk);
        SaveAlpha(theme, "arrowR.png", canvas);
    }
}

// The slider's track; drawn at about half strength by the programs.
void DrawSliderBar(Theme& theme)
{
    Canvas canvas(208, 34, theme.scale);
    cairo_t* cr = canvas.Context();
    RoundedRectPath(cr, 0.5, 0.5, 207, 33, 16.5);
    SetColour(cr, Hex(0x000000, 0.78));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(kWhite, 0.30));
    cairo_stroke(cr);
    SaveAlpha(theme, "sliden.png", canvas);
}

// The full-screen charging battery: three outline parts that the program
// places side by side, the fill (normal, then low) and the charging bolt.
// The program centres the battery and sets the bolt left of it, so the
// bolt must fit in half of what the battery leaves of a 240 wide screen.
void DrawChargingBattery(Theme& theme)
{
    constexpr int kLeft = 12, kBody = 140, kRight = 18, kHeight = 72, kSign = 32;
    Canvas whole(kLeft + kBody + kRight, kHeight, theme.scale);
    DrawWithShadow(whole, 2, 0, 1.5, Hex(0x000000, 0.45), [&](cairo_t* layer) {
        RoundedRectPath(layer, 2, 2, kLeft + kBody + 8, 68, 11);
        cairo_set_line_width(layer, 4);
        SetColour(layer, kWhiteInk);
        cairo_stroke(layer);
        RoundedRectPathCorners(layer, kLeft + kBody + 12, 24, 5, 24, 3, false, true, true, false);
        SetColour(layer, kWhiteInk);
        cairo_fill(layer);
    });
    const char* const names[] = {"battery1.png", "battery2.png", "battery3.png"};
    const int widths[] = {kLeft, kBody, kRight};
    int x = 0;
    for (int part = 0; part < 3; ++part) {
        Canvas canvas(widths[part], kHeight, theme.scale);
        canvas.Blit(whole, x, 0, widths[part], kHeight, 0, 0);
        SaveAlpha(theme, names[part], canvas);
        x += widths[part];
    }
    {
        // The fill sits inside the outline: 8 pixels clear of each wall.
        Canvas canvas(2 * kBody, kHeight, theme.scale);
        cairo_t* cr = canvas.Context();
        auto fill = [&](double left, uint32_t top, uint32_t bottom) {
            cairo_pattern_t* gradient = VerticalGradient(10, 62, Hex(top), Hex(bottom));
            cairo_rectangle(cr, left, 10, kBody, 52);
            cairo_set_source(cr, gradient);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
        };
        fill(0, 0x4CCB8C, kGreenDeep);
        fill(kBody, 0xF0676B, kRedDeep);
        SaveAlpha(theme, "batteryg.png", canvas);
    }
    {
        Canvas canvas(kSign, kHeight, theme.scale);
        DrawWithShadow(canvas, 2, 0, 1, Hex(0x000000, 0.5),
                       [&](cairo_t* layer) { GlyphBolt(layer, kSign / 2.0, 36, 42, Hex(kAmber)); });
        SaveAlpha(theme, "batteryc.png", canvas);
    }
}

void DrawMusicControl(Theme& theme)
{
    struct Button {
        const char* name;
        int kind;
    };
    const Button buttons[] = {{"pplay.png", 0}, {"ppause.png", 1}, {"pforward.png", 2}, {"pbackward.png", 3}};
    for (const Button& button : buttons) {
        Canvas canvas(36, 36, theme.scale);
        cairo_t* cr = canvas.Context();
        if (button.kind <= 1) {
            cairo_arc(cr, 18, 18, 16.5, 0, 2 * M_PI);
            SetColour(cr, Hex(kWhite, 0.16));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.2);
            SetColour(cr, Hex(kWhite, 0.55));
            cairo_stroke(cr);
        }
        DrawWithShadow(canvas, 1.5, 0, 1, Hex(0x000000, 0.5), [&](cairo_t* layer) {
            if (button.kind == 0) GlyphPlay(layer, 19, 18, 22, kWhiteInk);
            if (button.kind == 1) GlyphPause(layer, 18, 18, 22, kWhiteInk);
            if (button.kind == 2) GlyphSkip(layer, 18, 18, 26, true, kWhiteInk);
            if (button.kind == 3) GlyphSkip(layer, 18, 18, 26, false, kWhiteInk);
        });
        SaveAlpha(theme, button.name, canvas);
    }
    {
        Canvas canvas(16, 16, theme.scale);
        DrawWithShadow(canvas, 1.2, 0, 0.8, Hex(0x000000, 0.55), [&](cairo_t* layer) {
            cairo_arc(layer, 8, 7.5, 6, 0, 2 * M_PI);
            SetColour(layer, kWhiteInk);
            cairo_fill(layer);
        });
        SaveAlpha(theme, "pbarbutton.png", canvas);
    }
    for (int on = 0; on < 2; ++on) {
        Canvas canvas(150, 6, theme.scale);
        FillRoundedRect(canvas.Context(), 0.5, 1, 149, 4, 2, on ? Hex(kAccentLight) : Hex(kWhite, 0.3));
        SaveAlpha(theme, on ? "pbaron.png" : "pbaroff.png", canvas);
    }
}

// The volume bar strip, four cells: empty, the two-cell top of the filled
// part, and a filled cell.
void DrawVolumeBar(Theme& theme, const std::string& name, uint32_t fillColour)
{
    Canvas canvas(40, 32, theme.scale);
    cairo_t* cr = canvas.Context();
    auto segment = [&](int row, Rgba fill, Rgba edge) {
        RoundedRectPath(cr, 2.5, row * 8 + 1.5, 35, 5, 2);
        SetColour(cr, fill);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, edge);
        cairo_stroke(cr);
    };
    segment(0, Hex(kWhite, 0.08), Hex(kWhite, 0.28));
    segment(1, Hex(kWhite), Hex(kWhite));
    segment(2, Hex(0xDCE6F7), Hex(0xDCE6F7));
    segment(3, Hex(fillColour), Mix(Hex(fillColour), Hex(kWhite), 0.35));
    SaveAlpha(theme, name, canvas);
}

void DrawVolumeOverlay(Theme& theme)
{
    DrawVolumeBar(theme, "vcbar.png", kAccent);
    DrawVolumeBar(theme, "vcibar.png", kGreen);
    {
        // Profile button: normal, then selected. The label is laid on top.
        Canvas canvas(2 * 160, 36, theme.scale);
        cairo_t* cr = canvas.Context();
        for (int selected = 0; selected < 2; ++selected) {
            const double x = selected * 160;
            RoundedRectPath(cr, x + 4.5, 2.5, 151, 31, 15.5);
            SetColour(cr, selected ? Hex(kAccent, 0.95) : Hex(kSlate700, 0.88));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColour(cr, selected ? Hex(kAccentLight) : Hex(kWhite, 0.25));
            cairo_stroke(cr);
        }
        SaveAlpha(theme, "vcbutton.png", canvas);
    }
    {
        Canvas canvas(240, 320, theme.scale);
        cairo_t* cr = canvas.Context();
        cairo_pattern_t* glow = cairo_pattern_create_radial(120, 130, 10, 120, 160, 240);
        cairo_pattern_add_color_stop_rgb(glow, 0, 0.14, 0.19, 0.30);
        cairo_pattern_add_color_stop_rgb(glow, 0.55, 0.07, 0.09, 0.14);
        cairo_pattern_add_color_stop_rgb(glow, 1, 0.02, 0.03, 0.05);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        SavePng(theme, "vcbg.png", canvas, PngAlpha::Drop);
    }
}

// PIN pad and emergency dialer: a key, an entry box, the entry mark, the
// backspace and the dialer's star.
void DrawPinPad(Theme& theme)
{
    {
        Canvas canvas(80, 40, theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 2.5, 2.5, 75, 35, 7);
        SetColour(cr, Hex(kWhite, 0.16));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kWhite, 0.30));
        cairo_stroke(cr);
        SaveAlpha(theme, "pwkey.png", canvas);
    }
    {
        Canvas canvas(36, 32, theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 1, 1, 34, 30, 7);
        SetColour(cr, Hex(0x000000, 0.40));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, Hex(kWhite, 0.80));
        cairo_stroke(cr);
        SaveAlpha(theme, "pwbox.png", canvas);
    }
    {
        Canvas canvas(14, 14, theme.scale);
        cairo_t* cr = canvas.Context();
        cairo_arc(cr, 7, 7, 5.5, 0, 2 * M_PI);
        SetColour(cr, kWhiteInk);
        cairo_fill(cr);
        SaveAlpha(theme, "pwasterik.png", canvas);
    }
    {
        Canvas canvas(36, 24, theme.scale);
        DrawWithShadow(canvas, 1.2, 0, 1, Hex(0x000000, 0.5),
                       [&](cairo_t* layer) { GlyphBackspace(layer, 18, 12, 26, kWhiteInk); });
        SaveAlpha(theme, "pwback.png", canvas);
    }
    {
        Canvas canvas(20, 20, theme.scale);
        DrawWithShadow(canvas, 1.2, 0, 1, Hex(0x000000, 0.5),
                       [&](cairo_t* layer) { GlyphAsterisk(layer, 10, 10, 18, kWhiteInk); });
        SaveAlpha(theme, "ecasterik.png", canvas);
    }
}

// The popup panel behind views and prompts, and its two-state buttons. The
// panel grows by repeating its middle row, so it has no vertical shading.
void DrawPopupPanel(Theme& theme)
{
    {
        Canvas canvas(216, 120, theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 0.5, 0.5, 215, 119, 10);
        SetColour(cr, Hex(kSlate800, 0.95));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kWhite, 0.18));
        cairo_stroke(cr);
        SaveAlpha(theme, "ptbox.png", canvas);
    }
    struct PanelButton {
        const char* name;
        int width;
    };
    for (const PanelButton& button : {PanelButton{"ptbutton.png", 90}, PanelButton{"ptbuttonL.png", 120}}) {
        Canvas canvas(2 * button.width, 34, theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 1.5, 1.5, button.width - 3, 31, 8);
        SetColour(cr, Hex(kSlate600));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kWhite, 0.22));
        cairo_stroke(cr);
        // The pressed state is laid over the label, so it tints rather than hides.
        RoundedRectPath(cr, button.width + 1.5, 1.5, button.width - 3, 31, 8);
        SetColour(cr, Hex(kAccent, 0.62));
        cairo_fill(cr);
        SaveAlpha(theme, button.name, canvas);
    }
}

void DrawFlightMode(Theme& theme, const std::string& name, Rgba ink)
{
    Canvas canvas(16, 16, theme.scale);
    StatusAirplane(canvas.Context(), 0, 0, ink);
    SaveAlpha(theme, name, canvas);
}

}  // namespace

void DrawLockScreenArt(Theme& theme)
{
    DrawTopBar(theme);
    DrawPressed(theme);
    DrawSystemStrip(theme);
    DrawNetworkStrip(theme, "conicon.png", kWhiteInk);
    DrawNetworkStrip(theme, "stconicon.png", Hex(kInk));
    DrawUnreadIcons(theme);
    DrawCountBubbles(theme);
    DrawMoreMarker(theme);
    DrawKnobs(theme);
    DrawSliderBar(theme);
    DrawChargingBattery(theme);
    DrawMusicControl(theme);
    DrawVolumeOverlay(theme);
    DrawPinPad(theme);
    DrawPopupPanel(theme);
    DrawFlightMode(theme, "flight.png", kWhiteInk);
    DrawFlightMode(theme, "stflight.png", Hex(kInk));
}
