// The built-in wallpapers: an abstract night sky of soft light ribbons, as
// JPEG. Each density gets the size of its tallest screen (the lock screen
// centres a smaller picture on black and cuts a larger one), one portrait
// and one landscape picture.
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A small fixed-seed generator: the same wallpaper on every run.
struct Random {
    uint32_t state;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

struct Ribbon {
    double y0, y1;     // left and right ends, as fractions of the height
    double bend;       // how far the middle rises, as a fraction of the height
    double thickness;  // fraction of the height
    uint32_t colour;
    double alpha;
};

void RibbonPath(cairo_t* cr, double w, double h, const Ribbon& ribbon, double offset)
{
    const double a = ribbon.y0 * h + offset, b = ribbon.y1 * h + offset, bend = ribbon.bend * h;
    cairo_move_to(cr, -0.1 * w, a);
    cairo_curve_to(cr, 0.3 * w, a - bend, 0.6 * w, b + bend * 0.6, 1.1 * w, b);
}

void DrawWallpaper(Theme& theme, const char* name, int w, int h)
{
    Canvas canvas(w, h, theme.scale);
    cairo_t* cr = canvas.Context();
    const double portrait = h > w ? 1.0 : 0.0;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, w * 0.4, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.09, 0.15, 0.29);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.05, 0.07, 0.15);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.03, 0.04, 0.09);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    auto glow = [&](double x, double y, double radius, double r, double g, double b, double alpha) {
        cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, radius);
        cairo_pattern_add_color_stop_rgba(light, 0, r, g, b, alpha);
        cairo_pattern_add_color_stop_rgba(light, 1, r, g, b, 0);
        cairo_set_source(cr, light);
        cairo_paint(cr);
        cairo_pattern_destroy(light);
    };
    glow(w * 0.15, h * 0.78, std::max(w, h) * 0.6, 0.36, 0.22, 0.62, 0.55);
    glow(w * 0.9, h * 0.18, std::max(w, h) * 0.5, 0.10, 0.45, 0.60, 0.35);

    // The ribbons go on a layer of their own that is blurred soft.
    Canvas layer(w, h, theme.scale);
    cairo_t* lc = layer.Context();
    const Ribbon ribbons[] = {
        {0.62, 0.40, 0.18 + 0.06 * portrait, 0.10, 0x4F8DF0, 0.55},
        {0.70, 0.52, 0.14, 0.07, 0x8A5CF0, 0.50},
        {0.56, 0.30, 0.22, 0.05, 0x4FD6E6, 0.40},
        {0.80, 0.66, 0.10, 0.12, 0x3B5FD0, 0.35},
    };
    for (const Ribbon& ribbon : ribbons) {
        for (int strand = 0; strand < 10; ++strand) {
            const double t = strand / 9.0;
            RibbonPath(lc, w, h, ribbon, (t - 0.5) * ribbon.thickness * h);
            cairo_set_line_width(lc, 0.9 + 1.6 * (1 - std::fabs(t - 0.5) * 2));
            SetColour(lc, Hex(ribbon.colour, ribbon.alpha * (0.35 + 0.65 * (1 - std::fabs(t - 0.5) * 2))));
            cairo_stroke(lc);
        }
    }
    BlurSurface(layer.Surface(), 3 * theme.scale);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_source_surface(cr, layer.Surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.9);
    cairo_restore(cr);

    // Soft specks of light.
    Random random{0x4B454C56u + static_cast<uint32_t>(w)};
    Canvas specks(w, h, theme.scale);
    cairo_t* sc = specks.Context();
    for (int speck = 0; speck < 70; ++speck) {
        const double x = random.Next() * w, y = random.Next() * h;
        const double size = random.Next();
        const double r = 0.35 + size * size * 1.2;
        cairo_arc(sc, x, y, r, 0, 2 * M_PI);
        SetColour(sc, Hex(0xDDE8FF, 0.35 + random.Next() * 0.55));
        cairo_fill(sc);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, specks.Surface(), 0, 0);
    cairo_paint_with_alpha(cr, 0.7);
    cairo_restore(cr);

    // A little grain keeps the gradients from banding on 16-bit screens.
    cairo_surface_t* surface = canvas.Surface();
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas.PixelHeight(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < canvas.PixelWidth(); ++x) {
            const int grain = static_cast<int>(random.Next() * 9) - 4;
            uint32_t pixel = 0xFF000000;
            for (int shift : {16, 8, 0}) {
                const int value = std::clamp(static_cast<int>((row[x] >> shift) & 0xFF) + grain, 0, 255);
                pixel |= static_cast<uint32_t>(value) << shift;
            }
            row[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(surface);
    SaveJpeg(theme, name, canvas);
}

}  // namespace

void DrawWallpapers(Theme& theme)
{
    DrawWallpaper(theme, "wallpaper.jpg", 240, 400);
    DrawWallpaper(theme, "wallpaperL.jpg", 400, 240);
}
