// The weather icons of gfx\weather: the numbered set ("0" to "47", the
// common forty-eight-condition numbering), the strip "weather.png" of 31
// icons for the sky codes of the strip source, and the "HH_WEATHER_" set
// named by the two-digit forecast icon codes ("01" to "44", and the
// one-digit names "1" to "9" for data that drops the leading zero).
// Every icon is composed from the same parts: sun, moon, clouds and what
// falls from them.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace palette;

// Cairo takes radians, and with y pointing down its angles grow clockwise on screen: 0 is right,
// 90 down, 180 left and 270 up.
constexpr double kDegree = M_PI / 180.0;
// Side of one icon in drawing units. The parts below use fixed coordinates inside this square,
// such as 20, 20 for its centre, so changing the number alone would resize the canvas and the
// strip's spacing but not the drawings.
constexpr int kIcon = 40;

// The conditions that the three tables map their codes to; DrawSky has one case for each. The
// tables use the names, so the order is free except for the first: a table with too few entries
// would be filled up with value 0, which is ClearDay, without any error.
enum class Sky {
    ClearDay,
    ClearNight,
    FairDay,
    FairNight,
    PartlyCloudyDay,
    PartlyCloudyNight,
    MostlyCloudyDay,
    MostlyCloudyNight,
    Cloudy,
    Overcast,
    Fog,
    Haze,
    Smoke,
    Dust,
    Windy,
    Blustery,
    Hot,
    Cold,
    Drizzle,
    FreezingDrizzle,
    Showers,
    ShowersDay,
    ShowersNight,
    Rain,
    HeavyRain,
    FreezingRain,
    Sleet,
    RainSnow,
    RainSleet,
    SnowSleet,
    RainHail,
    Hail,
    Ice,
    Flurries,
    FlurriesDay,
    LightSnow,
    Snow,
    SnowDay,
    SnowNight,
    HeavySnow,
    BlowingSnow,
    Thunder,
    ThunderDay,
    ThunderNight,
    SevereThunder,
    ThunderShowers,
    Tornado,
    TropicalStorm,
    Hurricane,
};

// ---- parts ----------------------------------------------------------------

void Sun(cairo_t* cr, double cx, double cy, double r, bool rays)
{
    // Eight rays, 45 degrees apart, start at 1.35 r so that a gap stays between them and the disc.
    // With r = 9 they run from 12.15 to 15.75 units from the centre, which fits an icon centred on
    // 20.
    if (rays) {
        for (int ray = 0; ray < 8; ++ray) {
            const double a = ray * 45 * kDegree;
            StrokeLine(cr, cx + std::cos(a) * r * 1.35, cy + std::sin(a) * r * 1.35, cx + std::cos(a) * r * 1.75,
                       cy + std::sin(a) * r * 1.75, r * 0.28, Hex(kAmber));
        }
    }
    // The inner circle sits up and to the left of the centre, which puts the highlight there; the
    // outer circle is the disc itself, so the darker orange is reached exactly at the rim.
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(disc, 0, 1.0, 0.86, 0.35);
    cairo_pattern_add_color_stop_rgb(disc, 1, 1.0, 0.66, 0.10);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, disc);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);
}

void Moon(cairo_t* cr, double cx, double cy, double r)
{
    // The crescent is made by erasing, and the group confines that to the moon's own pixels. Drawn
    // straight onto the target, the clear operator would also wipe out what lies beneath. Popping
    // the group brings back the earlier operator, so the paint that follows is a normal one.
    cairo_push_group(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColour(cr, Hex(0xF3E3A1));
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The bite is a slightly smaller circle moved up and to the right, leaving a crescent at the
    // lower left. For r = 12 its centre is 6.6 right and 4.2 up, with a radius of 10.2.
    cairo_arc(cr, cx + r * 0.55, cy - r * 0.35, r * 0.85, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

enum class CloudTone { Light, Grey, Dark };

// Traces a cloud w wide and 0.56 w high, centred on cx, cy, clockwise from the lower left: left
// end, small bump, large bump, right end. Cairo joins each arc to the previous one with a straight
// line, so the order of the arcs makes the outline, and closing the path draws the flat base.
void CloudPath(cairo_t* cr, double cx, double cy, double w)
{
    const double h = w * 0.56, left = cx - w / 2, bottom = cy + h / 2, r = h * 0.34;
    cairo_new_path(cr);
    cairo_move_to(cr, left + r, bottom);
    cairo_arc(cr, left + r, bottom - r, r, 90 * kDegree, 270 * kDegree);
    cairo_arc(cr, left + w * 0.38, bottom - h * 0.58, h * 0.36, 200 * kDegree, 320 * kDegree);
    // This bump sets the cloud's height: its centre is 0.56 h above the base and its radius 0.44
    // h, so its top is exactly h above the base. The smaller bump reaches 0.94 h.
    cairo_arc(cr, left + w * 0.64, bottom - h * 0.56, h * 0.44, 220 * kDegree, 340 * kDegree);
    cairo_arc(cr, left + w - r, bottom - r, r, -60 * kDegree, 90 * kDegree);
    cairo_close_path(cr);
}

void Cloud(cairo_t* cr, double cx, double cy, double w, CloudTone tone)
{
    uint32_t top = 0xFFFFFF, bottom = 0xD2D9E3;
    if (tone == CloudTone::Grey) {
        top = 0xC9D0DA;
        bottom = 0x98A2B1;
    }
    if (tone == CloudTone::Dark) {
        top = 0x8D97A7;
        bottom = 0x5E6878;
    }
    CloudPath(cr, cx, cy, w);
    // The gradient ends at the base of the cloud, since half its height is 0.28 w, and starts just
    // above its top. For w = 28 at cy = 17 it runs from 8.6 to 24.84, while the outline begins at
    // 9.16.
    cairo_pattern_t* fill = VerticalGradient(cy - w * 0.3, cy + w * 0.28, Hex(top), Hex(bottom));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

void Drops(cairo_t* cr, double cx, double top, int count, double length, Rgba colour)
{
    for (int i = 0; i < count; ++i) {
        // Centres the row on cx, 7 units apart: three drops around 21 fall at 14, 21 and 28, four
        // at 10.5, 17.5, 24.5 and 31.5. The divisor must be 2.0, as whole-number division would
        // move even counts half a step to the right.
        const double x = cx + (i - (count - 1) / 2.0) * 7;
        const double y = top + (i % 2) * 3;
        // Each drop leans, its lower end 2.5 units left of its upper one.
        StrokeLine(cr, x + 1.5, y, x - 1, y + length, 2.2, colour);
    }
}

void Flakes(cairo_t* cr, double cx, double top, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = cx + (i - (count - 1) / 2.0) * 9;
        // Every second flake hangs 4 units lower, so a row looks scattered; a single flake sits at
        // cx itself.
        const double y = top + 3.5 + (i % 2) * 4;
        GlyphAsterisk(cr, x, y, 8, Hex(kWhite));
    }
}

void Pellets(cairo_t* cr, double cx, double top, int count, Rgba colour)
{
    for (int i = 0; i < count; ++i) {
        const double x = cx + (i - (count - 1) / 2.0) * 7;
        cairo_arc(cr, x, top + 3 + (i % 2) * 3, 1.8, 0, 2 * M_PI);
        SetColour(cr, colour);
        // Filling also empties the path. With one fill after the loop, cairo would join the
        // circles with lines and fill the areas between them.
        cairo_fill(cr);
    }
}

void Bolt(cairo_t* cr, double cx, double cy, double size) { GlyphBolt(cr, cx, cy, size, Hex(0xFFD23F)); }

void Lines(cairo_t* cr, double top, int count, Rgba colour, double inset)
{
    for (int i = 0; i < count; ++i) {
        const double y = top + i * 5;
        const double shift = (i % 2) * 4;
        // Odd lines move 4 units right at the same length: with no inset, even ones run from 6 to
        // 30 and odd ones from 10 to 34. The inset shortens both ends, so 2 gives 8 to 28 and 12
        // to 32.
        StrokeLine(cr, 6 + inset + shift, y, 34 - inset + shift - 4, y, 2.4, colour);
    }
}

void Wind(cairo_t* cr, double top, Rgba colour)
{
    cairo_set_line_width(cr, 2.4);
    SetColour(cr, colour);
    cairo_move_to(cr, 5, top);
    cairo_line_to(cr, 26, top);
    // The arc has to start where the line ends, or cairo would add a joining segment: 90 degrees
    // on a circle of radius 4 around 26, top - 4 is the point 26, top. The second curl hangs below
    // its line, so it starts at 270 degrees and turns the other way.
    cairo_arc(cr, 26, top - 4, 4, 90 * kDegree, 360 * kDegree);
    cairo_stroke(cr);
    cairo_move_to(cr, 5, top + 7);
    cairo_line_to(cr, 30, top + 7);
    cairo_arc_negative(cr, 30, top + 11, 4, 270 * kDegree, 0);
    cairo_stroke(cr);
    cairo_move_to(cr, 9, top + 14);
    cairo_line_to(cr, 20, top + 14);
    cairo_stroke(cr);
}

void Thermometer(cairo_t* cr, bool hot)
{
    const Rgba fluid = hot ? Hex(0xF0484E) : Hex(0x4FA8FF);
    RoundedRectPath(cr, 16, 5, 8, 24, 4);
    SetColour(cr, Hex(kWhite));
    cairo_fill(cr);
    // The bulb overlaps the tube and is still filled white, because a fill leaves the source
    // colour as it was.
    cairo_arc(cr, 20, 30, 6.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 20, 30, 4.5, 0, 2 * M_PI);
    SetColour(cr, fluid);
    cairo_fill(cr);
    // Both columns end at y = 29, inside the coloured bulb that spans 25.5 to 34.5, so they join
    // without a gap. Hot starts at 9 and is 20 high, cold starts at 20 and is 9 high.
    cairo_rectangle(cr, 18.5, hot ? 9 : 20, 3, hot ? 20 : 9);
    cairo_fill(cr);
    if (hot) {
        for (int ray = 0; ray < 3; ++ray) {
            const double y = 9 + ray * 6;
            StrokeLine(cr, 28, y, 33, y, 1.8, Hex(kAmber));
        }
    } else {
        GlyphAsterisk(cr, 31, 11, 9, Hex(0xBFE1FF));
    }
}

void Funnel(cairo_t* cr)
{
    const double widths[] = {28, 22, 17, 12, 8};
    for (int i = 0; i < 5; ++i) {
        // The bands narrow downwards and sway around the middle, odd ones 2 right and even ones 1
        // left: the first runs from 5 to 33, the second from 11 to 33, the last from 15 to 23. The
        // loop's bound must match the number of widths.
        const double y = 8 + i * 6, w = widths[i], x = 20 - w / 2 + (i % 2 ? 2 : -1);
        StrokeLine(cr, x, y, x + w, y, 3, Hex(0xB4BECB));
    }
}

void Spiral(cairo_t* cr, Rgba colour)
{
    cairo_set_line_width(cr, 3.2);
    SetColour(cr, colour);
    // Without an empty path, the arc would be joined by a line to any current point left from
    // earlier drawing.
    cairo_new_path(cr);
    cairo_arc(cr, 20, 20, 12, 200 * kDegree, 330 * kDegree);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // The same 130-degree sweep half a turn further on, which leaves two gaps of 50 degrees in the
    // outer ring.
    cairo_arc(cr, 20, 20, 12, 20 * kDegree, 150 * kDegree);
    cairo_stroke(cr);
    cairo_arc(cr, 20, 20, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// ---- conditions --------------------------------------------------------

const Rgba kRainBlue = Hex(0x5AB4FF);
// Used for ice, sleet pellets and the drops of freezing rain. Hail pellets are white instead,
// which tells hail from sleet.
const Rgba kIceBlue = Hex(0xBFE1FF);

// A small sun or moon peeking behind a cloud.
void Peek(cairo_t* cr, bool night, double cx, double cy, double r)
{
    if (night) {
        Moon(cr, cx, cy, r);
    } else {
        Sun(cr, cx, cy, r, true);
    }
}

// A cloud with precipitation below it, optionally a sun or moon behind it.
void RainyCloud(cairo_t* cr, int peek, CloudTone tone, const std::function<void()>& below)
{
    // 0 draws no sun or moon, a positive value the sun, a negative one the moon. It has to come
    // before the cloud, which then hides its lower right part.
    if (peek != 0) Peek(cr, peek < 0, 12, 12, 6);
    Cloud(cr, 21, 17, 28, tone);
    // Runs last, so it paints over the cloud, whose base is at 24.84; the callers start their
    // drops, flakes and pellets between 26 and 29. The callback is finished before this returns,
    // so the callers' lambdas may capture by reference.
    below();
}

void DrawSky(cairo_t* cr, Sky sky)
{
    // Within a case, parts are painted from back to front, so the order of the calls decides what
    // covers what. There is no default: a new condition without a case would give an empty icon.
    switch (sky) {
    case Sky::ClearDay: Sun(cr, 20, 20, 9, true); break;
    case Sky::ClearNight: Moon(cr, 20, 20, 12); break;
    // As the cover grows from clear to fair, partly and mostly cloudy, the sun's radius shrinks
    // from 9 to 8.5, 7.5 and 6, while the front cloud widens from 18 to 28 and 30.
    case Sky::FairDay:
        Sun(cr, 18, 17, 8.5, true);
        Cloud(cr, 26, 30, 18, CloudTone::Light);
        break;
    case Sky::FairNight:
        Moon(cr, 17, 17, 11);
        Cloud(cr, 26, 30, 18, CloudTone::Light);
        break;
    case Sky::PartlyCloudyDay:
        Sun(cr, 15, 14, 7.5, true);
        Cloud(cr, 22, 25, 28, CloudTone::Light);
        break;
    case Sky::PartlyCloudyNight:
        Moon(cr, 14, 13, 9);
        Cloud(cr, 22, 25, 28, CloudTone::Light);
        break;
    case Sky::MostlyCloudyDay:
        Sun(cr, 13, 12, 6, true);
        Cloud(cr, 16, 20, 22, CloudTone::Grey);
        Cloud(cr, 23, 26, 30, CloudTone::Light);
        break;
    case Sky::MostlyCloudyNight:
        Moon(cr, 13, 12, 7.5);
        Cloud(cr, 16, 20, 22, CloudTone::Grey);
        Cloud(cr, 23, 26, 30, CloudTone::Light);
        break;
    case Sky::Cloudy:
        Cloud(cr, 15, 17, 22, CloudTone::Grey);
        Cloud(cr, 22, 24, 32, CloudTone::Light);
        break;
    // Nearly the layout of Cloudy with both clouds one tone darker, so the tones tell the two
    // apart.
    case Sky::Overcast:
        Cloud(cr, 15, 16, 22, CloudTone::Dark);
        Cloud(cr, 22, 24, 32, CloudTone::Grey);
        break;
    case Sky::Fog:
        Cloud(cr, 20, 14, 28, CloudTone::Grey);
        Lines(cr, 26, 3, Hex(0xC4CBD5), 0);
        break;
    case Sky::Haze:
        Sun(cr, 20, 15, 8, true);
        Lines(cr, 27, 3, Hex(0xD7CFB8), 0);
        break;
    case Sky::Smoke:
        Cloud(cr, 20, 16, 28, CloudTone::Dark);
        Lines(cr, 28, 2, Hex(0x9A8F84), 2);
        break;
    case Sky::Dust:
        // No rays here, which along with the browner lines sets dust apart from haze.
        Sun(cr, 20, 14, 7, false);
        Lines(cr, 25, 3, Hex(0xC9A46A), 0);
        break;
    case Sky::Windy: Wind(cr, 14, Hex(0xDDE4EE)); break;
    case Sky::Blustery:
        Cloud(cr, 24, 12, 20, CloudTone::Light);
        Wind(cr, 22, Hex(0xDDE4EE));
        break;
    case Sky::Hot: Thermometer(cr, true); break;
    case Sky::Cold: Thermometer(cr, false); break;
    // The strength of rain shows in the number and length of the drops and in the cloud: drizzle
    // has three of 4 units, showers three of 7, rain four of 8, and heavy rain four of 10 under a
    // dark cloud.
    case Sky::Drizzle: RainyCloud(cr, 0, CloudTone::Grey, [&] { Drops(cr, 21, 29, 3, 4, kRainBlue); }); break;
    case Sky::FreezingDrizzle:
        RainyCloud(cr, 0, CloudTone::Grey, [&] {
            Drops(cr, 17, 29, 2, 4, kRainBlue);
            Pellets(cr, 28, 28, 1, kIceBlue);
        });
        break;
    case Sky::Showers: RainyCloud(cr, 0, CloudTone::Grey, [&] { Drops(cr, 21, 28, 3, 7, kRainBlue); }); break;
    case Sky::ShowersDay: RainyCloud(cr, 1, CloudTone::Light, [&] { Drops(cr, 21, 28, 3, 7, kRainBlue); }); break;
    case Sky::ShowersNight: RainyCloud(cr, -1, CloudTone::Light, [&] { Drops(cr, 21, 28, 3, 7, kRainBlue); }); break;
    case Sky::Rain: RainyCloud(cr, 0, CloudTone::Grey, [&] { Drops(cr, 21, 28, 4, 8, kRainBlue); }); break;
    case Sky::HeavyRain: RainyCloud(cr, 0, CloudTone::Dark, [&] { Drops(cr, 21, 28, 4, 10, kRainBlue); }); break;
    case Sky::FreezingRain:
        RainyCloud(cr, 0, CloudTone::Grey, [&] {
            // Centred on 17 rather than 21, which puts the drops at 10, 17 and 24 and leaves the
            // right side free for the ice crystal at 32.
            Drops(cr, 17, 28, 3, 7, kIceBlue);
            GlyphAsterisk(cr, 32, 33, 6, Hex(kWhite));
        });
        break;
    case Sky::Sleet: RainyCloud(cr, 0, CloudTone::Grey, [&] { Pellets(cr, 21, 28, 4, kIceBlue); }); break;
    // The mixed kinds split the space under the cloud: two drops around 15, at 11.5 and 18.5, and
    // the second kind around 29 or 30.
    case Sky::RainSnow:
        RainyCloud(cr, 0, CloudTone::Grey, [&] {
            Drops(cr, 15, 28, 2, 7, kRainBlue);
            Flakes(cr, 30, 27, 1);
        });
        break;
    case Sky::RainSleet:
        RainyCloud(cr, 0, CloudTone::Grey, [&] {
            Drops(cr, 15, 28, 2, 7, kRainBlue);
            Pellets(cr, 29, 28, 2, kIceBlue);
        });
        break;
    case Sky::SnowSleet:
        RainyCloud(cr, 0, CloudTone::Grey, [&] {
            Flakes(cr, 15, 27, 2);
            Pellets(cr, 30, 28, 1, kIceBlue);
        });
        break;
    case Sky::RainHail:
        RainyCloud(cr, 0, CloudTone::Dark, [&] {
            Drops(cr, 15, 28, 2, 7, kRainBlue);
            Pellets(cr, 29, 28, 2, Hex(kWhite));
        });
        break;
    case Sky::Hail: RainyCloud(cr, 0, CloudTone::Dark, [&] { Pellets(cr, 21, 28, 4, Hex(kWhite)); }); break;
    case Sky::Ice:
        GlyphAsterisk(cr, 20, 17, 24, kIceBlue);
        StrokeLine(cr, 8, 33, 32, 33, 2.4, kIceBlue);
        break;
    case Sky::Flurries: RainyCloud(cr, 0, CloudTone::Light, [&] { Flakes(cr, 21, 27, 2); }); break;
    case Sky::FlurriesDay: RainyCloud(cr, 1, CloudTone::Light, [&] { Flakes(cr, 21, 27, 2); }); break;
    // Differs from Flurries only in the grey cloud.
    case Sky::LightSnow: RainyCloud(cr, 0, CloudTone::Grey, [&] { Flakes(cr, 21, 27, 2); }); break;
    case Sky::Snow: RainyCloud(cr, 0, CloudTone::Grey, [&] { Flakes(cr, 21, 27, 3); }); break;
    case Sky::SnowDay: RainyCloud(cr, 1, CloudTone::Light, [&] { Flakes(cr, 21, 27, 3); }); break;
    case Sky::SnowNight: RainyCloud(cr, -1, CloudTone::Light, [&] { Flakes(cr, 21, 27, 3); }); break;
    case Sky::HeavySnow:
        // The second row has one flake fewer, so its flakes at 16.5 and 25.5 fall between those of
        // the first row at 12, 21 and 30.
        RainyCloud(cr, 0, CloudTone::Dark, [&] {
            Flakes(cr, 21, 26, 3);
            Flakes(cr, 21, 31, 2);
        });
        break;
    case Sky::BlowingSnow:
        Flakes(cr, 22, 6, 3);
        Wind(cr, 22, Hex(0xDDE4EE));
        break;
    case Sky::Thunder: RainyCloud(cr, 0, CloudTone::Dark, [&] { Bolt(cr, 20, 30, 14); }); break;
    case Sky::ThunderDay: RainyCloud(cr, 1, CloudTone::Grey, [&] { Bolt(cr, 20, 30, 14); }); break;
    case Sky::ThunderNight: RainyCloud(cr, -1, CloudTone::Grey, [&] { Bolt(cr, 20, 30, 14); }); break;
    case Sky::SevereThunder:
        RainyCloud(cr, 0, CloudTone::Dark, [&] {
            Bolt(cr, 15, 30, 14);
            Bolt(cr, 27, 31, 12);
        });
        break;
    case Sky::ThunderShowers:
        RainyCloud(cr, 0, CloudTone::Dark, [&] {
            Drops(cr, 13, 28, 2, 7, kRainBlue);
            Bolt(cr, 28, 30, 13);
        });
        break;
    case Sky::Tornado: Funnel(cr); break;
    case Sky::TropicalStorm:
        Spiral(cr, Hex(0xC9D0DA));
        Drops(cr, 30, 27, 2, 6, kRainBlue);
        break;
    case Sky::Hurricane: Spiral(cr, Hex(0xE7ECF2)); break;
    }
}

// Draws one icon whose left edge is at x; only the strip uses an x other than 0. Nothing clips the
// drawing to its 40 units, so a part reaching past the side would show in the neighbouring icon.
void DrawIcon(Canvas& canvas, double x, Sky sky)
{
    auto paint = [&](cairo_t* cr) {
        // Restoring undoes the shift as well as the colours and line widths that DrawSky leaves
        // behind. Otherwise the shifts would add up along the strip, and the third icon would land
        // at 40 + 80 = 120 instead of 80.
        cairo_save(cr);
        cairo_translate(cr, x, 0);
        DrawSky(cr, sky);
        cairo_restore(cr);
    };
    // A soft dark rim keeps white clouds apart from a light wallpaper.
    DrawGlow(canvas, 2, 0, 0.8, Hex(0x000000, 0.5), paint);
    // The sharp icon goes on after the glow so that it lies on top of it.
    paint(canvas.Context());
}

// The common numbering 0..47.
constexpr Sky kNumbered[48] = {
    Sky::Tornado,
    Sky::TropicalStorm,
    Sky::Hurricane,
    Sky::SevereThunder,
    Sky::Thunder,
    Sky::RainSnow,
    Sky::RainSleet,
    Sky::SnowSleet,
    Sky::FreezingDrizzle,
    Sky::Drizzle,
    Sky::FreezingRain,
    Sky::Showers,
    Sky::Rain,
    Sky::Flurries,
    Sky::LightSnow,
    Sky::BlowingSnow,
    Sky::Snow,
    Sky::Hail,
    Sky::Sleet,
    Sky::Dust,
    Sky::Fog,
    Sky::Haze,
    Sky::Smoke,
    Sky::Blustery,
    Sky::Windy,
    Sky::Cold,
    Sky::Cloudy,
    Sky::MostlyCloudyNight,
    Sky::MostlyCloudyDay,
    Sky::PartlyCloudyNight,
    Sky::PartlyCloudyDay,
    Sky::ClearNight,
    Sky::ClearDay,
    Sky::FairNight,
    Sky::FairDay,
    Sky::RainHail,
    Sky::Hot,
    Sky::ThunderDay,
    Sky::ThunderDay,
    Sky::ThunderDay,
    Sky::ShowersDay,
    Sky::HeavySnow,
    Sky::SnowDay,
    Sky::HeavySnow,
    Sky::PartlyCloudyDay,
    Sky::ThunderShowers,
    Sky::SnowDay,
    Sky::ThunderDay,
};

// The strip's sky codes 0..30.
constexpr Sky kStrip[31] = {
    Sky::ClearDay,
    Sky::FairDay,
    Sky::PartlyCloudyDay,
    Sky::MostlyCloudyDay,
    Sky::Cloudy,
    Sky::Overcast,
    Sky::Fog,
    Sky::Haze,
    Sky::Drizzle,
    Sky::ShowersDay,
    Sky::Showers,
    Sky::Rain,
    Sky::HeavyRain,
    Sky::Thunder,
    Sky::ThunderShowers,
    Sky::SevereThunder,
    Sky::Flurries,
    Sky::LightSnow,
    Sky::Snow,
    Sky::HeavySnow,
    Sky::BlowingSnow,
    Sky::Sleet,
    Sky::RainSnow,
    Sky::FreezingRain,
    Sky::Hail,
    Sky::Windy,
    Sky::ClearNight,
    Sky::PartlyCloudyNight,
    Sky::ShowersNight,
    Sky::Hot,
    Sky::Cold,
};

// The forecast icon codes 1..44 (index 0 unused).
constexpr Sky kForecast[45] = {
    Sky::ClearDay,
    Sky::ClearDay,
    Sky::FairDay,
    Sky::PartlyCloudyDay,
    Sky::PartlyCloudyDay,
    Sky::Haze,
    Sky::MostlyCloudyDay,
    Sky::Cloudy,
    Sky::Overcast,
    Sky::Cloudy,
    Sky::Cloudy,
    Sky::Fog,
    Sky::Showers,
    Sky::ShowersDay,
    Sky::ShowersDay,
    Sky::Thunder,
    Sky::ThunderDay,
    Sky::ThunderDay,
    Sky::Rain,
    Sky::Flurries,
    Sky::FlurriesDay,
    Sky::FlurriesDay,
    Sky::Snow,
    Sky::SnowDay,
    Sky::Ice,
    Sky::Sleet,
    Sky::FreezingRain,
    Sky::RainSleet,
    Sky::RainSnow,
    Sky::RainSnow,
    Sky::Hot,
    Sky::Cold,
    Sky::Windy,
    Sky::ClearNight,
    Sky::FairNight,
    Sky::PartlyCloudyNight,
    Sky::PartlyCloudyNight,
    Sky::Haze,
    Sky::MostlyCloudyNight,
    Sky::ShowersNight,
    Sky::ShowersNight,
    Sky::ThunderNight,
    Sky::ThunderNight,
    Sky::SnowNight,
    Sky::SnowNight,
};

// The name comes without folder or extension. Each icon gets a canvas of its own, and since no
// background is painted, its alpha is kept in the file.
void SaveIcon(Theme& theme, const std::string& name, Sky sky)
{
    Canvas canvas(kIcon, kIcon, theme.scale);
    DrawIcon(canvas, 0, sky);
    SavePng(theme, "weather/" + name + ".png", canvas, PngAlpha::Keep);
}

}  // namespace

// Writes 102 pictures when all goes well: 48 numbered ones, the strip, 44 with two-digit names and
// 9 with one-digit names. The loop bounds repeat the table sizes, so the two must change together.
void DrawWeatherIcons(Theme& theme)
{
    for (int number = 0; number < 48; ++number) SaveIcon(theme, std::to_string(number), kNumbered[number]);
    {
        Canvas canvas(31 * kIcon, kIcon, theme.scale);
        // The code gives the position in the strip: code 30 starts at 1200 of the 1240 units. A
        // new code in the middle would move all those after it.
        for (int code = 0; code < 31; ++code) DrawIcon(canvas, code * kIcon, kStrip[code]);
        SavePng(theme, "weather/weather.png", canvas, PngAlpha::Keep);
    }
    // Starts at 1 because entry 0 of the table is only a filler that lets the code serve as the
    // index.
    for (int code = 1; code <= 44; ++code) {
        char name[24];
        // The prefix has 11 characters, so a name with two digits takes 14 bytes with its end mark
        // and fits the buffer.
        std::snprintf(name, sizeof name, "HH_WEATHER_%02d", code);
        SaveIcon(theme, name, kForecast[code]);
        // Code 7, for example, is saved both as HH_WEATHER_07 and as HH_WEATHER_7, with the same
        // drawing.
        if (code < 10) SaveIcon(theme, "HH_WEATHER_" + std::to_string(code), kForecast[code]);
    }
}
