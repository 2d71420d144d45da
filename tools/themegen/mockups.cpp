// Screen mock-ups: the generated pictures put together roughly as the
// programs place them (lock screen, PIN pad, incoming call, settings page,
// picture grid and the clock styles), at the density's portrait screen
// size. They are for judging the theme by eye, not a copy of the programs.
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace palette;

// Composes each mock-up on one of these records: NewScreen opens it, a draw function paints it and
// Save writes and frees it. The draw functions look pictures up in the theme by file name and lay
// them down back to front, wallpaper or background first, then bands, pictures and text, with the
// status bar near or at the end. The surface and context belong to the record, which is passed by
// reference while painting, so Save has to run once for each NewScreen and nothing may be painted
// afterwards.
struct Screen {
    cairo_surface_t* surface;
    cairo_t* cr;
    // Fixed layout distances are multiplied by this, while sizes read from pictures are already
    // pixels and must not be. Mixing the two would look right at scale 1 and go wrong at scale 2.
    int s;     // density scale
    int w, h;  // pixels
};

// Takes the size in unscaled units, so 240 by 320 at scale 2 gives 480 by 640 pixels. The opaque
// black ground matters: half-transparent pictures blend against it, and Save later drops the alpha
// channel.
Screen NewScreen(int scale, int baseW, int baseH)
{
    Screen screen;
    screen.s = scale;
    screen.w = baseW * scale;
    screen.h = baseH * scale;
    screen.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screen.w, screen.h);
    screen.cr = cairo_create(screen.surface);
    cairo_set_source_rgb(screen.cr, 0, 0, 0);
    cairo_paint(screen.cr);
    return screen;
}

// Matches the full name, folder part included, as in "clock/0.png", and returns the first hit. The
// surface stays in the theme's list, so callers here must not destroy it. A missing name gives
// nullptr, which Put and Strip skip and W and H count as zero.
cairo_surface_t* Find(const Theme& theme, const std::string& name)
{
    for (const SheetPicture& picture : theme.pictures)
        if (picture.name == name) return picture.surface;
    return nullptr;
}

int W(cairo_surface_t* s) { return s ? cairo_image_surface_get_width(s) : 0; }
int H(cairo_surface_t* s) { return s ? cairo_image_surface_get_height(s) : 0; }

// Draws part of a picture at a pixel position with an alpha 0..32.
void Put(Screen& screen, cairo_surface_t* picture, double x, double y, int alpha32 = 32, int srcX = 0, int srcW = 0,
         int srcH = 0)
{
    if (picture == nullptr) return;
    // Zero for srcW means everything from srcX to the right edge, and zero for srcH means the full
    // height. A computed width of zero therefore draws the rest of the picture, not nothing.
    const int width = srcW ? srcW : W(picture) - srcX;
    cairo_save(screen.cr);
    cairo_rectangle(screen.cr, x, y, width, srcH ? srcH : H(picture));
    cairo_clip(screen.cr);
    // The picture is shifted left by srcX so that its column srcX lands on x, and the clip hides
    // the neighbouring cells. With srcX 45 and x 200 the picture starts at 155. There is no
    // vertical offset, so a part is always taken from the top row down.
    cairo_set_source_surface(screen.cr, picture, x - srcX, y);
    cairo_paint_with_alpha(screen.cr, alpha32 / 32.0);
    cairo_restore(screen.cr);
}

// A picture scaled to a one-pixel column and painted across a band, as the
// programs paint their curtains.
void Strip(Screen& screen, cairo_surface_t* picture, double y, double bandH, int alpha32)
{
    if (picture == nullptr) return;
    cairo_save(screen.cr);
    // The clip is set before the scaling, so the band is given in screen pixels.
    cairo_rectangle(screen.cr, 0, y, screen.w, bandH);
    cairo_clip(screen.cr);
    cairo_translate(screen.cr, 0, y);
    cairo_scale(screen.cr, static_cast<double>(screen.w) / W(picture), bandH / H(picture));
    // The source is set after the translate and scale so that it takes on both, stretching the
    // picture over the full width and the band's height. The filter belongs to the current source
    // pattern, so it has to follow this call. Nearest sampling keeps the band's edges from
    // blending with the transparent area outside the picture.
    cairo_set_source_surface(screen.cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(screen.cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(screen.cr, alpha32 / 32.0);
    cairo_restore(screen.cr);
}

// Centres without scaling: a picture larger than the screen gets a negative offset and is cropped
// on both sides, and a smaller one leaves the black ground showing around it.
void Cover(Screen& screen, cairo_surface_t* picture, int alpha32 = 32)
{
    Put(screen, picture, (screen.w - W(picture)) / 2, (screen.h - H(picture)) / 2, alpha32);
}

// The size is in unscaled units and multiplied here, but x and baseline are already pixels.
void Text(Screen& screen, const std::string& text, double size, Font font, double x, double baseline, Align align,
          Rgba colour, bool halo)
{
    cairo_t* cr = screen.cr;
    SelectFont(cr, font, size * screen.s);
    // The halo is nine faint black copies around a point one unit below the text, so it reads as a
    // soft drop shadow. Where all nine overlap they add up to about 68% black (1 - 0.88^9). The
    // real text has to come last to stay crisp on top.
    if (halo) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                DrawText(cr, text, x + dx * screen.s, baseline + dy * screen.s + screen.s, align, Hex(0, 0.12));
    }
    DrawText(cr, text, x, baseline, align, colour);
}

void Fill(Screen& screen, double x, double y, double w, double h, Rgba colour)
{
    cairo_rectangle(screen.cr, x, y, w, h);
    SetColour(screen.cr, colour);
    cairo_fill(screen.cr);
}

// Lays out a digit clock's glyphs centred at y; returns its height.
int DigitClock(Screen& screen, const Theme& theme, const std::string& folder, const std::string& glyphs, double y,
               int alpha32 = 32)
{
    // Each glyph is counted with one gap after it, and the extra gap in total cancels out in the
    // start position. Five glyphs 30 wide at scale 1 give a total of 168 and a start at (240 + 3 -
    // 168) / 2 = 37.5.
    const int gap = 3 * screen.s;
    int total = gap;
    std::vector<cairo_surface_t*> row;
    for (char c : glyphs) {
        // The character itself is the file name, so letters such as C or b pick special glyphs. A
        // missing one takes up just its gap.
        cairo_surface_t* glyph = Find(theme, folder + "/" + std::string(1, c) + ".png");
        row.push_back(glyph);
        total += W(glyph) + gap;
    }
    double x = (screen.w + gap - total) / 2.0;
    for (cairo_surface_t* glyph : row) {
        Put(screen, glyph, x, y, alpha32);
        x += W(glyph) + gap;
    }
    return row.empty() ? 0 : H(row[0]);
}

void StatusBar(Screen& screen, const Theme& theme, bool light)
{
    const int s = screen.s;
    cairo_surface_t* strip = Find(theme, light ? "stsystem.png" : "system.png");
    if (light) {
        Fill(screen, 0, 0, screen.w, 16 * s, Hex(0xF0F0F0));
        Fill(screen, 0, 16 * s, screen.w, s, Hex(0xAAAAAA));
    } else {
        Fill(screen, 0, 0, screen.w, 16 * s, Hex(0, 12 / 32.0));
    }
    const Rgba ink = light ? Hex(kInk) : Hex(kWhite);
    // The battery glyph is the first 21 units of the strip and sits flush with the right edge; the
    // icons after it are placed from here.
    const int batteryX = screen.w - 21 * s;
    Put(screen, strip, batteryX, 0, 29, 0, 21 * s);
    if (light) {
        // Multiplying before dividing keeps the rounding small: 74 * 8 / 50 gives 11 at scale 1
        // and 23 at scale 2. With 100 in place of 72 the result is 16, the full inside of the
        // outline. The source height of 8 units takes the upper fill row and leaves out the red
        // one below it.
        Put(screen, strip, screen.w - 19 * s, 4 * s, 32, 132 * s, (72 + 2) * 8 * s / 50, 8 * s);
    } else {
        Fill(screen, batteryX, 5 * s, (72 + 2) * 7 * s / 50, 6 * s, Hex(0xE6E6E6, 29 / 32.0));
    }
    // Ring, Bluetooth and Wi-Fi, leftwards from the battery.
    const int glyphX[] = {45, 89, 110}, glyphW[] = {18, 13, 21};
    int x = batteryX;
    for (int i = 0; i < 3; ++i) {
        // x is the left edge of the glyph placed before, so the width and one unit of space come
        // off before drawing. At scale 1 the positions are 200, 186 and 164.
        x -= (glyphW[i] + 1) * s;
        Put(screen, strip, x, 0, 29, glyphX[i] * s, glyphW[i] * s);
    }
    for (int bar = 0; bar < 5; ++bar) {
        // Four bars rise from 2 to 8 units high, with tops at 10, 8, 6 and 4, and the fifth is a
        // stub one unit high. All of them end on row 12.
        const double top = bar < 4 ? (10 - 2 * bar) * s : 11 * s;
        Fill(screen, s + bar * 4 * s, top, 3 * s, 12 * s - top, WithAlpha(ink, light ? 1.0 : 29 / 32.0));
    }
    Text(screen, "Kelvo Mobile", 12, Font::Tahoma, 22 * s, 12 * s, Align::Left, ink, false);
    cairo_surface_t* network = Find(theme, light ? "stconicon.png" : "conicon.png");
    // The picture is a row of seven equal cells and this shows the fifth. Dividing before
    // multiplying keeps the offset on a whole cell border.
    Put(screen, network, 22 * s + 70 * s, s, 29, W(network) / 7 * 4, W(network) / 7);
    if (light) {
        Text(screen, "12:45", 12, Font::Tahoma, screen.w / 2.0, 12 * s, Align::Centre, ink, false);
    } else {
        Put(screen, strip, screen.w / 2 - 4 * s, 0, 29, 132 * s, 8 * s);
    }
}

void LockScreen(const Theme& theme, Screen& screen)
{
    const int s = screen.s, w = screen.w, h = screen.h;
    Cover(screen, Find(theme, "wallpaper.jpg"));
    cairo_surface_t* topbar = Find(theme, "topbar.png");
    const int clockY = 16 * s + 7 * s;
    const int clockH = H(Find(theme, "clock/0.png"));
    // The rows hang on the clock's height, so taller digits push the date and alarm down. With
    // digits 50 high at scale 1 the date row starts at 78 and the alarm row at 98.
    const int dateY = 28 * s + clockH;
    const int alarmY = dateY + 17 * s + 3 * s;
    // The band starts under the status bar and ends two units below the 16 unit alarm row. In the
    // example above it runs from 16 to 116.
    Strip(screen, topbar, 16 * s, alarmY + 16 * s + 2 * s - 16 * s, 15);
    DigitClock(screen, theme, "clock", "12C45", clockY);
    Text(screen, "Saturday, 21 December", 14, Font::Tahoma, w / 2.0, dateY + 13 * s, Align::Centre, Hex(kWhite), true);
    cairo_surface_t* strip = Find(theme, "system.png");
    // TextWidth measures with the font now selected in the context, so this has to come first and
    // agree with the size given to Text below.
    SelectFont(screen.cr, Font::Tahoma, 13 * s);
    const std::string alarm = "7:30am (in 9 hours 15 minutes)";
    const double alarmX = (w - TextWidth(screen.cr, alarm)) / 2;
    // Icon and text move six units apart from the centred text position, which keeps the pair
    // centred. The 11 unit icon ends one unit before the text.
    Put(screen, strip, alarmX - 6 * s, alarmY, 29, 140 * s, 11 * s);
    Text(screen, alarm, 13, Font::Tahoma, alarmX + 6 * s, alarmY + 12 * s, Align::Left, Hex(kWhite), true);

    const int bottomBarY = h - 60 * s;
    Strip(screen, topbar, bottomBarY, 60 * s, 15);
    cairo_surface_t* bar = Find(theme, "sliden.png");
    const int barX = (w - W(bar)) / 2, sliderY = bottomBarY + (60 * s - H(bar)) / 2;
    Put(screen, bar, barX, sliderY, 15);
    cairo_surface_t* knob = Find(theme, "arrows.png");
    // The knob picture holds two states side by side and the first is drawn. The remainder leaves
    // widths below 256 unchanged, so 120 gives 60; the picture has to stay under that width for
    // this to be its half.
    const int knobW = (W(knob) % 256) / 2;
    SelectFont(screen.cr, Font::Tahoma, 19 * s);
    const std::string slide = "slide to unlock";
    const double textW = TextWidth(screen.cr, slide);
    // Centres the words in the part of the bar right of the knob. With a bar of 208 at 16, a knob
    // of 60 and text 100 wide, the text starts at 100, leaving 24 on either side.
    const double textX = (W(bar) - knobW - textW) / 2 + barX + knobW;
    Text(screen, slide, 19, Font::Tahoma, textX, sliderY + H(bar) / 2.0 + 6.5 * s, Align::Left,
         Hex(0x969696, 20 / 32.0), false);
    // The second pass lies exactly on the grey one. Together they cover about 81% of what is
    // behind, so some of the bar still shows through the words.
    Text(screen, slide, 19, Font::Tahoma, textX, sliderY + H(bar) / 2.0 + 6.5 * s, Align::Left, Hex(kWhite, 0.5),
         false);
    Put(screen, knob, w / 2 - 100 * s, sliderY + (H(bar) - H(knob)) / 2, 32, 0, knobW);

    cairo_surface_t* icons = Find(theme, "notice.png");
    cairo_surface_t* bubble = Find(theme, "RedCircle.png");
    const int iconW = W(icons) / 9, iconRowY = bottomBarY - H(icons);
    struct Unread {
        int slot, count;
    };
    // The icons are laid out from right to left, each step being 1.2 icon widths, so the first
    // entry in the list ends up rightmost. Slot 4 is drawn opaque and the others at 22/32.
    double x = w - 30 * s;
    for (Unread unread : {Unread{7, 1}, Unread{4, 12}, Unread{2, 3}, Unread{0, 2}}) {
        Put(screen, icons, x, iconRowY, unread.slot == 4 ? 32 : 22, unread.slot * iconW, iconW);
        const int half = W(bubble) / 2;
        // The bubble picture has two halves, one for single digits and one for longer numbers: a
        // count of 3 takes the left half and 12 the right. The number is then centred on that
        // half, not on the whole picture.
        Put(screen, bubble, x + 10 * s, iconRowY + 17 * s, unread.slot == 4 ? 32 : 22, unread.count < 10 ? 0 : half,
            half);
        SelectFont(screen.cr, Font::TahomaBold, 12 * s);
        DrawTextCentred(screen.cr, std::to_string(unread.count), x + 10 * s + half / 2.0,
                        iconRowY + 17 * s + H(bubble) / 2.0, Hex(kWhite));
        x -= iconW * 1.2;
    }
    Text(screen, "Kelvo - www.kelvo.example", 10, Font::Tahoma, 2 * s, h - 3 * s, Align::Left, Hex(kWhite, 25 / 32.0),
         false);
    StatusBar(screen, theme, false);
}

void PinPad(const Theme& theme, Screen& screen)
{
    const int s = screen.s, w = screen.w, h = screen.h;
    Cover(screen, Find(theme, "wallpaper.jpg"));
    cairo_surface_t* key = Find(theme, "pwkey.png");
    cairo_surface_t* box = Find(theme, "pwbox.png");
    const int keyW = W(key), keyH = H(key), padGap = 8 * s, titleH = 24 * s;
    const int panelH = 3 * padGap + H(box) + titleH;
    Strip(screen, Find(theme, "topbar.png"), 16 * s, panelH, 18);
    Text(screen, "Enter Password", 20, Font::TahomaBold, w / 2.0, 16 * s + padGap + 19 * s, Align::Centre, Hex(kWhite),
         true);
    // The spare width is split into seven parts: two at either side and one between neighbouring
    // boxes. Boxes 36 wide on a 240 screen give 96 / 7 = 13 and start at 26, 75, 124 and 173; the
    // rounding remainder falls to the right.
    const int l = (w - 4 * W(box)) / 7, boxY = 16 * s + 2 * padGap + titleH;
    for (int i = 0; i < 4; ++i) {
        const int bx = 2 * l + i * (W(box) + l);
        Put(screen, box, bx, boxY);
        if (i < 2) {
            cairo_surface_t* mark = Find(theme, "pwasterik.png");
            Put(screen, mark, bx + (W(box) - W(mark)) / 2, boxY + (H(box) - H(mark)) / 2);
        }
    }
    // Listed from the bottom row up, because row 0 is placed at the screen's lower edge. Index 7
    // is column 1 of row 2, the "5". The empty label is the key that gets a picture in place of
    // text.
    const char* labels[12] = {"Emergency", "0", "", "7", "8", "9", "4", "5", "6", "1", "2", "3"};
    const int left = (w - 3 * keyW) / 2;
    for (int index = 0; index < 12; ++index) {
        const int column = index % 3, row = index / 3;
        const int kx = left + column * keyW, ky = h - keyH - row * keyH;
        Put(screen, key, kx, ky, 20);
        if (index == 2) {
            cairo_surface_t* back = Find(theme, "pwback.png");
            Put(screen, back, kx + (keyW - W(back)) / 2, ky + (keyH - H(back)) / 2);
            continue;
        }
        const bool small = index == 0;
        // The word needs a fixed small size to fit its key, while digits grow with the key. keyW
        // is already in pixels, so that branch is not multiplied by s.
        SelectFont(screen.cr, Font::TahomaBold, small ? 12 * s : keyW / 3.5);
        DrawTextCentred(screen.cr, labels[index], kx + keyW / 2.0, ky + keyH / 2.0, Hex(kWhite));
        // Painted after the label, so the blue tints the digit as well as the key.
        if (index == 7) Fill(screen, kx, ky, keyW, keyH, Hex(0x0032F0, 0.5));
    }
    StatusBar(screen, theme, false);
}

void IncomingCall(const Theme& theme, Screen& screen)
{
    const int s = screen.s, w = screen.w, h = screen.h;
    // At 11/32 over the black ground the wallpaper is dimmed to about a third, which lets the
    // caller's picture and text stand out.
    Cover(screen, Find(theme, "wallpaper.jpg"), 11);
    Strip(screen, Find(theme, "topbar.png"), 16 * s, 68 * s, 15);
    cairo_surface_t* picture = Find(theme, "nopic.png");
    Put(screen, picture, (w - W(picture)) / 2, (h - H(picture)) / 2);
    Text(screen, "Anna Jansen", 20, Font::TahomaBold, w / 2.0, 42 * s, Align::Centre, Hex(kWhite), true);
    Text(screen, "+1 (555) 010-4477", 20, Font::TahomaBold, w / 2.0, 70 * s, Align::Centre, Hex(kWhite), true);
    const int bottomBarY = h - 60 * s;
    Strip(screen, Find(theme, "topbar.png"), bottomBarY, 60 * s, 15);
    cairo_surface_t* buttons = Find(theme, "buttons.png");
    // The button picture has four equal cells; the first and third are used. Both buttons keep the
    // same margin, 16 units on a 240 screen, measured from their outer edges.
    const int bw = W(buttons) / 4, barX = (w - 208 * s) / 2, sliderY = h - 47 * s;
    Put(screen, buttons, barX, sliderY, 32, 0, bw);
    Put(screen, buttons, w - barX - bw, sliderY, 32, 2 * bw, bw);
    StatusBar(screen, theme, false);
}

void SettingsPage(const Theme& theme, Screen& screen)
{
    const int s = screen.s, w = screen.w, h = screen.h;
    Strip(screen, Find(theme, "stbg.png"), 0, h, 32);
    Text(screen, "General", 16, Font::TahomaBold, w / 2.0 + s, 34 * s, Align::Centre, Hex(kWhite), false);
    cairo_surface_t* box = Find(theme, "stbox.png");
    cairo_surface_t* first = Find(theme, "stfirstbox.png");
    cairo_surface_t* last = Find(theme, "stlastbox.png");
    cairo_surface_t* toggle = Find(theme, "stonoff.png");
    cairo_surface_t* values = Find(theme, "stlrL.png");
    // Rows advance by one unit less than the frame's height, so neighbouring frames overlap and no
    // background shows between them. With frames 39 high the tops run 40, 78 and so on to 230, and
    // the last ends at 269, above the bar at 280.
    const int rowH = H(box) - s;
    struct Row {
        const char* label;
        int kind;  // 0 switch on, 1 switch off, 2 value box, 3 value off, 4 arrow
    };
    const Row rows[] = {
        {"Lock when device wakes up", 0}, {"Lock when Screen is Blank", 1}, {"Password Lock", 4},
        {"Require Password", 2},          {"Lock System Notification", 0},  {"Auto-dismiss Notification", 3}};
    int y = 40 * s;
    for (size_t i = 0; i < std::size(rows); ++i) {
        cairo_surface_t* frame = i == 0 ? first : i + 1 == std::size(rows) ? last : box;
        // The frame stretched from its middle column across the list.
        const int fw = W(frame), half = fw / 2, x = 5 * s, target = w - 10 * s;
        Put(screen, frame, x, y, 32, 0, half);
        // Repeating one column fills the middle while the rounded ends keep their shape. A 40 wide
        // frame stretched to 230 has its ends at 0 and 210 and copies column 20 into 20 to 209.
        // Each column is painted once, so half-transparent edges do not build up; the right end
        // takes the extra column of an odd width.
        for (int column = half; column < target - (fw - half); ++column) Put(screen, frame, x + column, y, 32, half, 1);
        Put(screen, frame, x + target - (fw - half), y, 32, half, fw - half);
        Text(screen, rows[i].label, 14, Font::Tahoma, 8 * s + x, y + rowH / 2.0 + 5 * s, Align::Left, Hex(0x050505),
             false);
        const int cy = y + (rowH - H(toggle)) / 2;
        if (rows[i].kind <= 1) {
            const int half2 = W(toggle) / 2;
            // The kind doubles as the cell number, since the switch picture has its on state first
            // and its off state second.
            Put(screen, toggle, w - half2 - 10 * s, cy, 32, rows[i].kind * half2, half2);
        } else if (rows[i].kind <= 3) {
            const int half2 = W(values) / 2;
            // This picture is ordered the other way round, off box first and on box second. The
            // off box already contains a dash, so text is added just for kind 2.
            Put(screen, values, w - half2 - 10 * s, cy, 32, rows[i].kind == 2 ? half2 : 0, half2);
            if (rows[i].kind == 2) {
                Text(screen, "After 1 minute", 12, Font::Tahoma, w - half2 / 2.0 - 10 * s,
                     cy + H(values) / 2.0 + 4.5 * s, Align::Centre, Hex(kWhite), false);
            }
        } else {
            Text(screen, "On", 15, Font::TahomaBold, w - 40 * s, y + rowH / 2.0 + 5 * s, Align::Right, Hex(0x325085),
                 false);
            cairo_surface_t* arrow = Find(theme, "starrow.png");
            Put(screen, arrow, w - 2 * W(arrow), y + (rowH - H(arrow)) / 2);
        }
        y += rowH;
    }
    const int barTop = h - 40 * s;
    // The band is 70 units high but 40 fit on the screen, so the lower part of the gradient is cut
    // off.
    Strip(screen, Find(theme, "sttopbar.png"), barTop, 70 * s, 32);
    // Four cells are spread over a width 20 units larger than the screen and shifted left by 10,
    // which moves the outer buttons towards the edges. At scale 1 a cell is 65 wide and the
    // centres fall at 22.5, 87.5, 152.5 and 217.5.
    const int quarter = (w + 20 * s) / 4;
    cairo_surface_t* back = Find(theme, "sback.png");
    cairo_surface_t* exit = Find(theme, "exit.png");
    Put(screen, back, (quarter - W(back)) / 2 - 10 * s, barTop + (40 * s - H(back)) / 2);
    Text(screen, "Save", 15, Font::TahomaBold, quarter * 1.5 - 10 * s, barTop + 25 * s, Align::Centre, Hex(kWhite),
         true);
    Text(screen, "Default", 15, Font::TahomaBold, quarter * 2.5 - 10 * s, barTop + 25 * s, Align::Centre, Hex(kWhite),
         true);
    Put(screen, exit, 3 * quarter + (quarter - W(exit)) / 2 - 10 * s, barTop + (40 * s - H(exit)) / 2);
    StatusBar(screen, theme, true);
}

void PictureGrid(const Theme& theme, Screen& screen)
{
    const int s = screen.s, w = screen.w, h = screen.h;
    Strip(screen, Find(theme, "pbg.png"), 0, h, 32);
    Text(screen, "\\My Documents\\My Pictures (7)", 15, Font::Tahoma, w / 2.0, 36 * s, Align::Centre, Hex(0x0A0A0A),
         false);
    // Fits as many cells of at least 60 units as the width allows, then shares the width among
    // them. A 240 wide screen gets 4 columns of 60 with 58 wide tiles, and the seven tiles fill
    // one row and three places of the next.
    const int columns = w / (60 * s), cell = w / columns, thumb = cell - 2 * s;
    const uint32_t tints[] = {0x6A8CC7, 0xC77A6A, 0x6AC79A, 0xB7A35A, 0x8A6AC7, 0x5AA6B7, 0xC76AA8};
    for (int i = 0; i < 7; ++i) {
        const int x = s + cell * (i % columns), y = (i / columns) * cell + 50 * s;
        Fill(screen, x, y, thumb, thumb, Hex(tints[i]));
    }
    const int barH = 40 * s, top = h - barH;
    Strip(screen, Find(theme, "sttopbar.png"), top, barH, 28);
    cairo_surface_t* back = Find(theme, "sback.png");
    cairo_surface_t* menu = Find(theme, "smenu.png");
    Put(screen, back, (w / 3 - W(back)) / 2, top + (barH - H(back)) / 2);
    Put(screen, menu, (w - W(menu)) / 2, top + (barH - H(back)) / 2);
    Text(screen, "Cancel", 15, Font::TahomaBold, w - w / 6.0, top + 25 * s, Align::Centre, Hex(kWhite), false);
    StatusBar(screen, theme, true);
}

void AnalogClock(const Theme& theme, Screen& screen, const std::string& folder, int y, int hour, int minute, int second)
{
    // Positions run from 0 to 59, but each hand has pictures for just the first 15; the rest are
    // quarter turns clockwise. Second 37 is picture 7 turned by 180 degrees.
    auto hand = [&](const std::string& prefix, int index) {
        cairo_surface_t* picture = Find(theme, folder + "/" + prefix + std::to_string(index % 15) + ".png");
        const int quarter = index / 15;
        // The centre comes from the hand picture's own height, so hands must be as tall as the
        // face to turn about its middle.
        const double cx = screen.w / 2.0, cy = y + H(picture) / 2.0;
        cairo_save(screen.cr);
        cairo_translate(screen.cr, cx, cy);
        cairo_rotate(screen.cr, quarter * M_PI / 2);
        // The origin now lies at the clock's centre, so shifting the picture back by half its size
        // makes it turn about its own middle.
        cairo_set_source_surface(screen.cr, picture, -W(picture) / 2.0, -H(picture) / 2.0);
        cairo_paint(screen.cr);
        cairo_restore(screen.cr);
    };
    cairo_surface_t* face = Find(theme, folder + "/cc.png");
    Put(screen, face, (screen.w - W(face)) / 2, y);
    cairo_surface_t* pm = Find(theme, folder + "/cp.png");
    Put(screen, pm, (screen.w - W(pm)) / 2, y + H(face) - 2 * H(pm));
    // The hour hand moves five positions an hour plus one for every twelve full minutes. 4:46
    // gives 20 + 3 = 23, which is picture 8 turned once. The second hand is drawn last and lies on
    // top.
    hand("ch", (hour % 12) * 5 + minute / 12);
    hand("cm", minute);
    hand("cs", second);
}

void ClockStyles(const Theme& theme, Screen& screen)
{
    const int s = screen.s;
    Cover(screen, Find(theme, "wallpaper.jpg"));
    AnalogClock(theme, screen, "clockA", 20 * s, 22, 8, 37);
    AnalogClock(theme, screen, "clockS", 150 * s, 4, 46, 12);
    cairo_surface_t* panel = Find(theme, "clockD/bg.png");
    const int panelY = 280 * s;
    Put(screen, panel, (screen.w - W(panel)) / 2, panelY);
    const int digitH = H(Find(theme, "clockD/0.png"));
    // The digit height is taken from "0" and used for the whole row, so the glyphs are expected to
    // share it.
    const int glyphY = panelY + (H(panel) - digitH) / 2;
    // "09:41" with the leading zero shown as the blank and the separator "D".
    const std::string digits = "b9D41";
    // Same spacing as DigitClock, worked out here because the start of the row is needed again for
    // the lamp.
    const int gap = 3 * s;
    int total = gap;
    for (char c : digits) total += W(Find(theme, "clockD/" + std::string(1, c) + ".png")) + gap;
    double x = (screen.w + gap - total) / 2.0;
    const double firstX = x;
    for (char c : digits) {
        cairo_surface_t* glyph = Find(theme, "clockD/" + std::string(1, c) + ".png");
        Put(screen, glyph, x, glyphY);
        x += W(glyph) + gap;
    }
    cairo_surface_t* pmLamp = Find(theme, "clockD/p.png");
    // The lamp stands on the digits' bottom line at the row's left end, over the blank glyph, so
    // it must be drawn after the digits.
    Put(screen, pmLamp, firstX, glyphY + digitH - H(pmLamp));
    DigitClock(screen, theme, "clockH", "b7C05SPM", 380 * s);
}

// Ends the screen's life: context and surface are released whether or not the write succeeds. The
// context goes first so that drawing is finished before the pixels are written.
bool Save(Screen& screen, const std::filesystem::path& path, std::string* error)
{
    cairo_destroy(screen.cr);
    const bool ok = WritePng(screen.surface, path.string(), PngAlpha::Drop, error);
    cairo_surface_destroy(screen.surface);
    return ok;
}

}  // namespace

// The theme's pictures must be in its list before this is called. The first failed write ends the
// run with false, and mock-ups already written stay on disk.
bool WriteScreenMockups(const Theme& theme, const std::filesystem::path& folder, std::string* error)
{
    // Scale 1 gets the 96 dpi name and any other scale the 192 one.
    const std::string suffix = theme.scale == 1 ? "-dpi96.png" : "-dpi192.png";
    struct Mockup {
        const char* name;
        int baseH;
        void (*draw)(const Theme&, Screen&);
    };
    // A new mock-up needs a draw function of this signature and an entry here. The clock page is
    // 460 units high because its four styles are stacked, the last starting at 380.
    const Mockup mockups[] = {{"mock-lock", 320, LockScreen},   {"mock-pin", 320, PinPad},
                              {"mock-call", 320, IncomingCall}, {"mock-settings", 320, SettingsPage},
                              {"mock-grid", 320, PictureGrid},  {"mock-clocks", 460, ClockStyles}};
    for (const Mockup& mockup : mockups) {
        Screen screen = NewScreen(theme.scale, 240, mockup.baseH);
        mockup.draw(theme, screen);
        if (!Save(screen, folder / (std::string(mockup.name) + suffix), error)) return false;
    }
    return true;
}
