// The five clock styles the settings offer, each a folder of pictures:
//   clock\   thin geometric digits (the default)
//   clockH\  heavy condensed digits, with a ghost zero for a leading zero
//   clockD\  segment digits on a panel, with AM and PM lamps
//   clockA\  an analog clock on a dark face, with a second hand
//   clockS\  an analog clock on a light face, with a second hand
// A digit clock has one picture per character ("0" to "9", "C" for the
// colon, "S" for a blank or any other sign, the letters of AM and PM and
// "D"), all of the same height. An analog clock has the face "cc", the hand
// pictures for the first quarter hour ("cs", "cm", "ch" 0 to 14, six degrees
// apart, turned by quarter turns for the rest) and the "ca"/"cp" marks.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace palette;

constexpr double kDegree = M_PI / 180.0;

void SaveGlyph(Theme& theme, const std::string& folder, const std::string& name, const Canvas& canvas)
{
    SavePng(theme, folder + "/" + name + ".png", canvas, PngAlpha::Keep);
}

// ---- clock\ : digits drawn as strokes of one weight -------------------

constexpr double kLineHeight = 64;  // picture height
constexpr double kLineTop = 5;      // top of the digits' ink
constexpr double kLineInk = 52;     // height of the digits' ink
constexpr double kLineWidth = 26;   // width of the digits' ink
constexpr double kLineStroke = 4.4;

// The path of one character, ink box from (0, 0) to (kLineWidth, kLineInk);
// letters are half height and stand on the baseline.
void LineCharacterPath(cairo_t* cr, char c)
{
    const double w = kLineWidth, h = kLineInk, r = w / 2;
    cairo_new_path(cr);
    switch (c) {
    case '0': RoundedRectPath(cr, 0, 0, w, h, r); break;
    case '1':
        cairo_move_to(cr, w * 0.22, h * 0.17);
        cairo_line_to(cr, w * 0.6, 0);
        cairo_line_to(cr, w * 0.6, h);
        break;
    case '2':
        cairo_arc(cr, r, r, r, 195 * kDegree, 385 * kDegree);
        cairo_line_to(cr, 0, h);
        cairo_line_to(cr, w, h);
        break;
    case '3':
        cairo_arc(cr, r, 12, 12, 200 * kDegree, 450 * kDegree);
        cairo_new_sub_path(cr);
        cairo_arc(cr, r, h - 13.5, 13.5, -90 * kDegree, 160 * kDegree);
        break;
    case '4':
        cairo_move_to(cr, w * 0.74, h);
        cairo_line_to(cr, w * 0.74, 0);
        cairo_line_to(cr, 0, h * 0.68);
        cairo_line_to(cr, w, h * 0.68);
        break;
    case '5':
        cairo_move_to(cr, w * 0.92, 0);
        cairo_line_to(cr, w * 0.14, 0);
        cairo_line_to(cr, r + 13.6 * std::cos(232 * kDegree), h - 13.6 + 13.6 * std::sin(232 * kDegree));
        cairo_arc(cr, r, h - 13.6, 13.6, 232 * kDegree, 510 * kDegree);
        break;
    case '6':
        cairo_arc(cr, r, h - 13.5, 13.5, 0, 2 * M_PI);
        cairo_move_to(cr, w * 0.70, 0);
        cairo_line_to(cr, r + 13.5 * std::cos(200 * kDegree), h - 13.5 + 13.5 * std::sin(200 * kDegree));
        break;
    case '7':
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        cairo_line_to(cr, w * 0.32, h);
        break;
    case '8':
        cairo_arc(cr, r, 11.5, 11.5, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, r, h - 13.5, 13.5, 0, 2 * M_PI);
        break;
    case '9':
        cairo_arc(cr, r, 13.5, 13.5, 0, 2 * M_PI);
        cairo_move_to(cr, w * 0.30, h);
        cairo_line_to(cr, r + 13.5 * std::cos(20 * kDegree), 13.5 + 13.5 * std::sin(20 * kDegree));
        break;
    case 'A':
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 10, h - 26);
        cairo_line_to(cr, 20, h);
        cairo_move_to(cr, 3.6, h - 9);
        cairo_line_to(cr, 16.4, h - 9);
        break;
    case 'M':
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, h - 26);
        cairo_line_to(cr, 11, h - 8);
        cairo_line_to(cr, 22, h - 26);
        cairo_line_to(cr, 22, h);
        break;
    case 'P':
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, h - 26);
        cairo_line_to(cr, 8, h - 26);
        cairo_arc(cr, 8, h - 19.5, 6.5, -90 * kDegree, 90 * kDegree);
        cairo_line_to(cr, 0, h - 13);
        break;
    case 'D':
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, h - 26);
        cairo_line_to(cr, 6, h - 26);
        cairo_arc(cr, 6, h - 13, 13, -90 * kDegree, 90 * kDegree);
        cairo_close_path(cr);
        break;
    }
}

struct CharacterCell {
    char character;  // drawn character ('C' colon, 'S' blank)
    const char* name;
    double width;     // picture width
    double inkWidth;  // width of the ink, centred in the picture
};

constexpr CharacterCell kLineCells[] = {
    {'0', "0", 34, kLineWidth}, {'1', "1", 34, kLineWidth}, {'2', "2", 34, kLineWidth}, {'3', "3", 34, kLineWidth},
    {'4', "4", 34, kLineWidth}, {'5', "5", 34, kLineWidth}, {'6', "6", 34, kLineWidth}, {'7', "7", 34, kLineWidth},
    {'8', "8", 34, kLineWidth}, {'9', "9", 34, kLineWidth}, {'C', "C", 14, 0},          {'S', "S", 12, 0},
    {'A', "A", 26, 20},         {'M', "M", 28, 22},         {'P', "P", 22, 14.5},       {'D', "D", 26, 19},
};

void DrawLineStyle(Theme& theme)
{
    for (const CharacterCell& cell : kLineCells) {
        Canvas canvas(static_cast<int>(cell.width), static_cast<int>(kLineHeight), theme.scale);
        if (cell.character != 'S') {
            DrawWithShadow(canvas, 2.2, 0, 1.5, Hex(0x000000, 0.55), [&](cairo_t* cr) {
                SetColour(cr, Hex(kWhite));
                if (cell.character == 'C') {
                    for (double y : {0.36, 0.74}) {
                        cairo_arc(cr, cell.width / 2, kLineTop + kLineInk * y, 2.9, 0, 2 * M_PI);
                        cairo_fill(cr);
                    }
                    return;
                }
                cairo_save(cr);
                cairo_translate(cr, (cell.width - cell.inkWidth) / 2, kLineTop);
                LineCharacterPath(cr, cell.character);
                cairo_restore(cr);
                cairo_set_line_width(cr, kLineStroke);
                cairo_stroke(cr);
            });
        }
        SaveGlyph(theme, "clock", cell.name, canvas);
    }
}

// ---- clockH\ : heavy condensed digits from the installed sans font -------

constexpr double kHeavyHeight = 60;
constexpr double kHeavyDigitSize = 58;

void DrawHeavyStyle(Theme& theme)
{
    struct HeavyCell {
        const char* text;
        const char* name;
        double size;  // font size
        Rgba colour;
    };
    const Rgba white = Hex(kWhite), ghost = Hex(kWhite, 0.24), colon = Hex(kAccentLight);
    const HeavyCell cells[] = {
        {"0", "0", 58, white}, {"1", "1", 58, white}, {"2", "2", 58, white}, {"3", "3", 58, white},
        {"4", "4", 58, white}, {"5", "5", 58, white}, {"6", "6", 58, white}, {"7", "7", 58, white},
        {"8", "8", 58, white}, {"9", "9", 58, white}, {":", "C", 58, colon}, {" ", "S", 58, white},
        {"A", "A", 24, white}, {"M", "M", 24, white}, {"P", "P", 24, white}, {"D", "D", 24, white},
        {"0", "b", 58, ghost},
    };
    // Digits share one cell width so the clock does not shift as they change.
    Canvas probe(8, 8, 1);
    SelectFont(probe.Context(), Font::SansCondensedBold, kHeavyDigitSize);
    double digitWidth = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        digitWidth = std::max(digitWidth, TextInk(probe.Context(), std::string(1, digit)).width);
    const double baseline = 53;
    for (const HeavyCell& cell : cells) {
        SelectFont(probe.Context(), Font::SansCondensedBold, cell.size);
        const std::string text = cell.text;
        const bool digit = cell.size == kHeavyDigitSize && text != ":" && text != " ";
        const InkBox ink = TextInk(probe.Context(), text);
        double width = digit ? digitWidth + 4 : ink.width + 4;
        if (text == ":") width = ink.width + 6;
        if (text == " ") width = 10;
        Canvas canvas(static_cast<int>(std::ceil(width)), static_cast<int>(kHeavyHeight), theme.scale);
        if (text != " ") {
            auto paint = [&](cairo_t* cr) {
                SelectFont(cr, Font::SansCondensedBold, cell.size);
                cairo_move_to(cr, (width - ink.width) / 2 - ink.left, text == ":" ? baseline - 4 : baseline);
                SetColour(cr, cell.colour);
                cairo_show_text(cr, text.c_str());
            };
            if (cell.colour.a < 1) {
                paint(canvas.Context());
            } else {
                DrawWithShadow(canvas, 2.6, 0, 2, Hex(0x000000, 0.6), paint);
            }
        }
        SaveGlyph(theme, "clockH", cell.name, canvas);
    }
}

// ---- clockD\ : segment digits on a panel (the background style) ---------

constexpr double kSegHeight = 56, kSegWidth = 30;
constexpr double kSegThick = 5.2;
constexpr double kSegSlant = 0.09;  // x shift per pixel upwards
const Rgba kSegLit = Hex(0xCFE6FF);
const Rgba kSegGhost = Hex(kWhite, 0.075);

// Segments a..g: top, upper right, lower right, bottom, lower left, upper
// left, middle.
void SegmentPath(cairo_t* cr, int segment, double x0, double w)
{
    const double h = kSegHeight - 4, top = 2, t = kSegThick, gap = 0.9;
    const double mid = top + h / 2;
    auto point = [&](double x, double y) { return std::pair<double, double>(x0 + x + (top + h - y) * kSegSlant, y); };
    auto horizontal = [&](double y) {
        const double l = t / 2 + gap, r = w - t / 2 - gap;
        auto [ax, ay] = point(l, y);
        auto [bx, by] = point(l + t / 2, y - t / 2);
        auto [cx, cy] = point(r - t / 2, y - t / 2);
        auto [dx, dy] = point(r, y);
        auto [ex, ey] = point(r - t / 2, y + t / 2);
        auto [fx, fy] = point(l + t / 2, y + t / 2);
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, bx, by);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, dx, dy);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, fx, fy);
        cairo_close_path(cr);
    };
    auto vertical = [&](double x, double y0, double y1) {
        const double a = y0 + t / 2 + gap, b = y1 - t / 2 - gap;
        auto [p1x, p1y] = point(x, a);
        auto [p2x, p2y] = point(x + t / 2, a + t / 2);
        auto [p3x, p3y] = point(x + t / 2, b - t / 2);
        auto [p4x, p4y] = point(x, b);
        auto [p5x, p5y] = point(x - t / 2, b - t / 2);
        auto [p6x, p6y] = point(x - t / 2, a + t / 2);
        cairo_move_to(cr, p1x, p1y);
        cairo_line_to(cr, p2x, p2y);
        cairo_line_to(cr, p3x, p3y);
        cairo_line_to(cr, p4x, p4y);
        cairo_line_to(cr, p5x, p5y);
        cairo_line_to(cr, p6x, p6y);
        cairo_close_path(cr);
    };
    switch (segment) {
    case 0: horizontal(top + t / 2); break;
    case 1: vertical(w - t / 2, top + t / 2, mid); break;
    case 2: vertical(w - t / 2, mid, top + h - t / 2); break;
    case 3: horizontal(top + h - t / 2); break;
    case 4: vertical(t / 2, mid, top + h - t / 2); break;
    case 5: vertical(t / 2, top + t / 2, mid); break;
    case 6: horizontal(mid); break;
    }
}

// Lit segments of each digit, a to g.
constexpr const char* kSegmentsOf[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                         "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

void DrawSegments(Canvas& canvas, double x0, double w, const std::string& lit, bool ghosts)
{
    cairo_t* cr = canvas.Context();
    if (ghosts) {
        for (int s = 0; s < 7; ++s) {
            SegmentPath(cr, s, x0, w);
            SetColour(cr, kSegGhost);
            cairo_fill(cr);
        }
    }
    if (lit.empty()) return;
    auto paint = [&](cairo_t* layer) {
        for (char s : lit) {
            SegmentPath(layer, s - 'a', x0, w);
            SetColour(layer, kSegLit);
            cairo_fill(layer);
        }
    };
    DrawGlow(canvas, 3, 0, 0, Hex(kAccent, 0.9), paint);
    paint(cr);
}

void DrawSegmentStyle(Theme& theme)
{
    const std::string folder = "clockD";
    const double cellWidth = kSegWidth + 6;
    for (int digit = 0; digit <= 9; ++digit) {
        Canvas canvas(static_cast<int>(cellWidth), static_cast<int>(kSegHeight), theme.scale);
        DrawSegments(canvas, 1, kSegWidth, kSegmentsOf[digit], true);
        SaveGlyph(theme, folder, std::to_string(digit), canvas);
    }
    {
        // The leading blank: an unlit digit.
        Canvas canvas(static_cast<int>(cellWidth), static_cast<int>(kSegHeight), theme.scale);
        DrawSegments(canvas, 1, kSegWidth, "", true);
        SaveGlyph(theme, folder, "b", canvas);
    }
    for (const char* name : {"C", "D"}) {
        // The separator; this style's clock always shows "D" in its place.
        Canvas canvas(12, static_cast<int>(kSegHeight), theme.scale);
        auto paint = [&](cairo_t* cr) {
            for (double y : {kSegHeight * 0.34, kSegHeight * 0.70}) {
                const double x = 6 + (kSegHeight - y) * kSegSlant - 2;
                RoundedRectPath(cr, x - 2.6, y - 2.6, 5.2, 5.2, 1);
                SetColour(cr, kSegLit);
                cairo_fill(cr);
            }
        };
        DrawGlow(canvas, 3, 0, 0, Hex(kAccent, 0.9), paint);
        paint(canvas.Context());
        SaveGlyph(theme, folder, name, canvas);
    }
    {
        Canvas canvas(14, static_cast<int>(kSegHeight), theme.scale);
        SaveGlyph(theme, folder, "S", canvas);
    }
    {
        // "M" of a segment face: two narrow arches.
        Canvas canvas(static_cast<int>(cellWidth), static_cast<int>(kSegHeight), theme.scale);
        DrawSegments(canvas, 1, kSegWidth / 2 + 2, "abcef", false);
        DrawSegments(canvas, kSegWidth / 2 - 1, kSegWidth / 2 + 2, "abcef", false);
        SaveGlyph(theme, folder, "M", canvas);
    }
    {
        // The panel: 12 pixels above and below the digits.
        constexpr double w = 176, h = kSegHeight + 24;
        Canvas canvas(static_cast<int>(w), static_cast<int>(h), theme.scale);
        cairo_t* cr = canvas.Context();
        RoundedRectPath(cr, 1.5, 1.5, w - 3, h - 3, 12);
        SetColour(cr, Hex(0x080B11, 0.66));
        cairo_fill(cr);
        RoundedRectPath(cr, 1.5, 1.5, w - 3, h - 3, 12);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Hex(kWhite, 0.16));
        cairo_stroke(cr);
        SaveGlyph(theme, folder, "bg", canvas);
    }
    // AM and PM lamps: drawn at the left of the digits and aligned to their
    // bottom, so the lamps stand in the panel's top margin.
    for (int pm = 0; pm < 2; ++pm) {
        Canvas canvas(36, static_cast<int>(kSegHeight + 12), theme.scale);
        cairo_t* cr = canvas.Context();
        SelectFont(cr, Font::TahomaBold, 8);
        DrawText(cr, "AM", 2, 9, Align::Left, pm ? Hex(kWhite, 0.16) : kSegLit);
        DrawText(cr, "PM", 19, 9, Align::Left, pm ? kSegLit : Hex(kWhite, 0.16));
        SaveGlyph(theme, folder, pm ? "p" : "a", canvas);
    }
}

// ---- analog clocks -------------------------------------------------------

struct AnalogStyle {
    const char* folder;
    Rgba faceFill, faceRing, hourMark, minuteMark, hand, second, markText;
    Rgba handGlow;
};

constexpr double kFace = 112;

void DrawFace(Theme& theme, const AnalogStyle& style)
{
    Canvas canvas(static_cast<int>(kFace), static_cast<int>(kFace), theme.scale);
    cairo_t* cr = canvas.Context();
    const double c = kFace / 2;
    DrawWithShadow(canvas, 3, 0, 1.5, Hex(0x000000, 0.35), [&](cairo_t* layer) {
        cairo_arc(layer, c, c, c - 3, 0, 2 * M_PI);
        SetColour(layer, style.faceFill);
        cairo_fill(layer);
    });
    cairo_new_path(cr);
    cairo_arc(cr, c, c, c - 3.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, style.faceRing);
    cairo_stroke(cr);
    for (int minute = 0; minute < 60; ++minute) {
        const double a = minute * 6 * kDegree;
        const bool hour = minute % 5 == 0, quarter = minute % 15 == 0;
        const double outer = c - 9, inner = quarter ? c - 20 : hour ? c - 17 : c - 12;
        cairo_move_to(cr, c + outer * std::sin(a), c - outer * std::cos(a));
        cairo_line_to(cr, c + inner * std::sin(a), c - inner * std::cos(a));
        cairo_set_line_cap(cr, hour ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, quarter ? 3.2 : hour ? 2.2 : 1);
        SetColour(cr, hour ? style.hourMark : style.minuteMark);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SaveGlyph(theme, style.folder, "cc", canvas);
}

enum class Hand { Hour, Minute, Second };

// One hand picture: the face's size, the pivot in its centre, pointing at
// `step` x 6 degrees past twelve. The glow has no offset, so the pictures
// stay right when the clock turns them by quarter turns.
void DrawHand(Theme& theme, const AnalogStyle& style, Hand hand, int step)
{
    Canvas canvas(static_cast<int>(kFace), static_cast<int>(kFace), theme.scale);
    const double c = kFace / 2, a = step * 6 * kDegree;
    auto paint = [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, a);
        if (hand == Hand::Hour) {
            StrokeLine(cr, 0, 6, 0, -30, 5.2, style.hand);
        } else if (hand == Hand::Minute) {
            StrokeLine(cr, 0, 7, 0, -45, 3.4, style.hand);
        } else {
            StrokeLine(cr, 0, 13, 0, -49, 1.4, style.second);
            cairo_arc(cr, 0, 0, 3.6, 0, 2 * M_PI);
            SetColour(cr, style.second);
            cairo_fill(cr);
            cairo_arc(cr, 0, 0, 1.3, 0, 2 * M_PI);
            SetColour(cr, Hex(kWhite));
            cairo_fill(cr);
        }
        cairo_restore(cr);
    };
    DrawGlow(canvas, 2, 0, 0, style.handGlow, paint);
    paint(canvas.Context());
    const char* prefix = hand == Hand::Hour ? "ch" : hand == Hand::Minute ? "cm" : "cs";
    SaveGlyph(theme, style.folder, prefix + std::to_string(step), canvas);
}

void DrawAmPmMarks(Theme& theme, const AnalogStyle& style)
{
    for (int pm = 0; pm < 2; ++pm) {
        Canvas canvas(24, 12, theme.scale);
        cairo_t* cr = canvas.Context();
        SelectFont(cr, Font::TahomaBold, 9);
        DrawTextCentred(cr, pm ? "PM" : "AM", 12, 6, style.markText);
        SaveGlyph(theme, style.folder, pm ? "cp" : "ca", canvas);
    }
}

void DrawAnalogStyle(Theme& theme, const AnalogStyle& style)
{
    DrawFace(theme, style);
    for (Hand hand : {Hand::Hour, Hand::Minute, Hand::Second})
        for (int step = 0; step < 15; ++step) DrawHand(theme, style, hand, step);
    DrawAmPmMarks(theme, style);
}

}  // namespace

void DrawClockStyles(Theme& theme)
{
    DrawLineStyle(theme);
    DrawHeavyStyle(theme);
    DrawSegmentStyle(theme);
    DrawAnalogStyle(theme, {"clockA", Hex(0x0B0E14, 0.55), Hex(kWhite, 0.55), Hex(kWhite), Hex(kWhite, 0.38),
                            Hex(kWhite), Hex(kCoral), Hex(kWhite, 0.7), Hex(0x000000, 0.55)});
    DrawAnalogStyle(theme, {"clockS", Hex(0xF4F5F7, 0.92), Hex(0xB9C0CA), Hex(kSlate800), Hex(kSlate500, 0.6),
                            Hex(kSlate800), Hex(kCoral), Hex(kSlate500), Hex(0x000000, 0.25)});
}
