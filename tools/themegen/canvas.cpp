/*
 * Drawing helpers built on cairo and FreeType: colours, a scaled pixel canvas, rounded paths,
 * blurred shadows and text. Callers draw in base units, and the canvas matrix turns these into
 * pixels, so one drawing routine serves each scale. Shadows and glows paint into a separate layer
 * of the same pixel size, blur a copy of it and lay that on the canvas as a tinted mask. Text
 * relies on process-wide font faces: LoadFonts fills them, then SelectFont puts one on a context
 * before text is measured or drawn.
 */
#include "tools/themegen/canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

// Channels become fractions with alpha kept separate, not premultiplied: 0xD3D7DD gives red 211 /
// 255, about 0.83.
Rgba Hex(uint32_t rgb, double alpha)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Rgba WithAlpha(Rgba colour, double alpha)
{
    colour.a = alpha;
    return colour;
}

// Alpha is mixed along with the colour. t is not clamped: 0 gives from, 1 gives to, and black to
// white at 0.12 gives 0.12 in each channel.
Rgba Mix(Rgba from, Rgba to, double t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// The surface is allocated in pixels while the context is scaled to base units: 64 by 32 at scale
// 2 makes 128 by 64 pixels, still drawn on as 64 by 32.
Canvas::Canvas(int baseWidth, int baseHeight, int scale) : baseWidth_(baseWidth), baseHeight_(baseHeight), scale_(scale)
{
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, baseWidth * scale, baseHeight * scale);
    context_ = cairo_create(surface_);
    cairo_scale(context_, scale, scale);
    cairo_set_antialias(context_, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_cap(context_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(context_, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas()
{
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

// Copies the w by h area at x, y of the source to dx, dy, all in base units. Both canvases need
// the same scale, because pixels are copied one to one.
void Canvas::Blit(const Canvas& source, int x, int y, int w, int h, int dx, int dy)
{
    cairo_save(context_);
    cairo_rectangle(context_, dx, dy, w, h);
    cairo_clip(context_);
    // The clip was set under the scaled matrix and stays in place when the matrix is reset. From
    // here offsets are in pixels: x 10, dx 30 at scale 2 shifts the source by 40, so its pixel 20
    // lands on 60.
    cairo_identity_matrix(context_);
    // Replaces what is there, so transparent source pixels also clear the target instead of
    // letting it show through.
    cairo_set_operator(context_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(context_, source.Surface(), (dx - x) * scale_, (dy - y) * scale_);
    cairo_paint(context_);
    cairo_restore(context_);
}

void SetColour(cairo_t* cr, Rgba colour) { cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a); }

void RoundedRectPathCorners(cairo_t* cr, double x, double y, double w, double h, double radius, bool topLeft,
                            bool topRight, bool bottomRight, bool bottomLeft)
{
    // Keeps opposite arcs from overlapping: a 10 by 4 box asked for radius 7 gets 2.
    const double r = std::min(radius, std::min(w, h) / 2);
    // Without a new sub-path, the first arc would be joined by a line to whatever point the
    // context was left at. The outline then runs clockwise from the top right, cairo joining the
    // arcs with straight edges.
    cairo_new_sub_path(cr);
    if (topRight) {
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    } else {
        cairo_move_to(cr, x + w, y);
    }
    if (bottomRight) {
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    } else {
        cairo_line_to(cr, x + w, y + h);
    }
    if (bottomLeft) {
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    } else {
        cairo_line_to(cr, x, y + h);
    }
    if (topLeft) {
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    } else {
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    RoundedRectPathCorners(cr, x, y, w, h, radius, true, true, true, true);
}

void FillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius, Rgba colour)
{
    RoundedRectPath(cr, x, y, w, h, radius);
    SetColour(cr, colour);
    cairo_fill(cr);
}

// The caller owns the returned pattern and must destroy it. Above y0 and below y1 the end colours
// simply continue.
cairo_pattern_t* VerticalGradient(double y0, double y1, Rgba top, Rgba bottom)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    return pattern;
}

void StrokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgba colour)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

namespace {

// One pass of a horizontal box blur over premultiplied ARGB rows.
void BoxBlurRows(std::vector<uint32_t>& pixels, int rows, int stride, int length, int radius)
{
    // Results are written back in place, so the window reads from this copy of the row; otherwise
    // it would sum pixels already blurred.
    std::vector<uint32_t> line(length);
    const int window = 2 * radius + 1;
    for (int row = 0; row < rows; ++row) {
        uint32_t* start = pixels.data() + static_cast<size_t>(row) * stride;
        for (int i = 0; i < length; ++i) line[i] = start[i];
        int sum[4] = {0, 0, 0, 0};
        // Pixels beyond the row count as zero, so shapes fade out towards the picture's edge.
        auto channel = [&](int index, int c) -> int {
            if (index < 0 || index >= length) return 0;
            return (line[index] >> (8 * c)) & 0xFF;
        };
        // Fills the window around pixel 0; after that each step adds one pixel and drops one, so
        // the cost does not grow with the radius.
        for (int i = -radius; i <= radius; ++i) {
            for (int c = 0; c < 4; ++c) sum[c] += channel(i, c);
        }
        for (int i = 0; i < length; ++i) {
            uint32_t value = 0;
            // Half the window is added to round to nearest: at radius 1, a lone 255 gives (255 +
            // 1) / 3 = 85.
            for (int c = 0; c < 4; ++c) value |= static_cast<uint32_t>((sum[c] + window / 2) / window) << (8 * c);
            start[i] = value;
            // Moves the window on to pixel i + 1: at radius 1 and i = 0, index 2 enters and index
            // -1 leaves.
            for (int c = 0; c < 4; ++c) sum[c] += channel(i + radius + 1, c) - channel(i - radius, c);
        }
    }
}

}  // namespace

// Blurs in place; a radius of zero or less leaves the surface untouched. The surface must have
// four bytes per pixel, as the stride is converted from bytes to pixels.
void BlurSurface(cairo_surface_t* surface, int radiusPixels)
{
    if (radiusPixels <= 0) return;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    std::vector<uint32_t> pixels(data, data + stride * height);
    // Three box passes of half the radius each approach a gaussian.
    const int passRadius = std::max(1, radiusPixels / 2);
    // Radius 5 runs three passes of 2; radius 1 would halve to 0 and is raised to 1.
    for (int pass = 0; pass < 3; ++pass) {
        BoxBlurRows(pixels, height, stride, width, passRadius);
        // Columns are blurred as the rows of the transposed picture.
        std::vector<uint32_t> transposed(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) transposed[static_cast<size_t>(x) * height + y] = pixels[y * stride + x];
        BoxBlurRows(transposed, width, height, height, passRadius);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[y * stride + x] = transposed[static_cast<size_t>(x) * height + y];
    }
    std::copy(pixels.begin(), pixels.end(), data);
    // Cairo must be told that the pixels changed behind its back, just as the flush above had to
    // finish its drawing before they were read.
    cairo_surface_mark_dirty(surface);
}

namespace {

// Repeats the scale and pen settings of a fresh Canvas, so paint works in base units here too.
// Other state of the canvas context, such as its font or clip, is not carried over. The caller
// destroys the layer.
cairo_surface_t* PaintToLayer(Canvas& canvas, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas.PixelWidth(), canvas.PixelHeight());
    cairo_t* cr = cairo_create(layer);
    cairo_scale(cr, canvas.Scale(), canvas.Scale());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(layer);
    return layer;
}

// Only the alpha of the blurred copy matters: it is the mask through which the tint is painted.
// Blurring a copy leaves the layer sharp for the caller.
void MaskTinted(Canvas& canvas, cairo_surface_t* layer, double blurRadius, double dx, double dy, Rgba tint)
{
    cairo_surface_t* blurred =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas.PixelWidth(), canvas.PixelHeight());
    cairo_t* copy = cairo_create(blurred);
    cairo_set_source_surface(copy, layer, 0, 0);
    cairo_paint(copy);
    cairo_destroy(copy);
    // Rounded to whole pixels: 1.2 at scale 2 is 2.4, so 2.
    BlurSurface(blurred, static_cast<int>(std::lround(blurRadius * canvas.Scale())));
    cairo_t* cr = canvas.Context();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    SetColour(cr, tint);
    cairo_mask_surface(cr, blurred, dx * canvas.Scale(), dy * canvas.Scale());
    cairo_restore(cr);
    cairo_surface_destroy(blurred);
}

}  // namespace

// The shadow goes down first and the sharp layer over it. Paint must draw on the context it is
// handed; anything drawn straight on the canvas would get no shadow.
void DrawWithShadow(Canvas& canvas, double blurRadius, double dx, double dy, Rgba shadow,
                    const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* layer = PaintToLayer(canvas, paint);
    MaskTinted(canvas, layer, blurRadius, dx, dy, shadow);
    cairo_t* cr = canvas.Context();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(layer);
}

// Lays down just the blurred tint; the shape itself is not drawn, so a caller wanting it visible
// paints it afterwards.
void DrawGlow(Canvas& canvas, double blurRadius, double dx, double dy, Rgba glow,
              const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* layer = PaintToLayer(canvas, paint);
    MaskTinted(canvas, layer, blurRadius, dx, dy, glow);
    cairo_surface_destroy(layer);
}

namespace {

struct FontFile {
    Font font;
    const char* path;
};

constexpr FontFile kFontFiles[] = {
    {Font::Tahoma, "/usr/share/wine/fonts/tahoma.ttf"},
    {Font::TahomaBold, "/usr/share/wine/fonts/tahomabd.ttf"},
    {Font::Sans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {Font::SansBold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {Font::SansCondensedBold, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
    {Font::SansLight, "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf"},
};

FT_Library freeType = nullptr;
// Slot i holds the face for entry i of kFontFiles.
cairo_font_face_t* fontFaces[std::size(kFontFiles)] = {};

}  // namespace

// Can be called again: loaded faces are skipped, so after a failure the next call resumes at the
// missing one. The error text is written only on failure.
bool LoadFonts(std::string* error)
{
    if (freeType == nullptr && FT_Init_FreeType(&freeType) != 0) {
        *error = "FreeType cannot start";
        return false;
    }
    for (size_t i = 0; i < std::size(kFontFiles); ++i) {
        if (fontFaces[i] != nullptr) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(freeType, kFontFiles[i].path, 0, &face) != 0) {
            *error = std::string("missing font ") + kFontFiles[i].path;
            return false;
        }
        // Cairo does not take over the FreeType face, which has to outlive the cairo face built on
        // it.
        fontFaces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    return true;
}

// Needs LoadFonts to have succeeded; an empty slot would make cairo fall back to its default font.
void SelectFont(cairo_t* cr, Font font, double size)
{
    for (size_t i = 0; i < std::size(kFontFiles); ++i) {
        if (kFontFiles[i].font == font) cairo_set_font_face(cr, fontFaces[i]);
    }
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Keeps advances from being rounded to whole pixels, so text widths stay in proportion across
    // scales.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Returns the advance, which includes trailing spaces, unlike the ink width from TextInk. Uses the
// font currently selected on the context.
double TextWidth(cairo_t* cr, const std::string& utf8)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    return extents.x_advance;
}

void DrawText(cairo_t* cr, const std::string& utf8, double x, double baseline, Align align, Rgba colour)
{
    const double width = TextWidth(cr, utf8);
    double left = x;
    if (align == Align::Centre) left = x - width / 2;
    if (align == Align::Right) left = x - width;
    cairo_move_to(cr, left, baseline);
    SetColour(cr, colour);
    cairo_show_text(cr, utf8.c_str());
}

// The box is relative to the text's origin on the baseline, so top is negative for ink above it.
InkBox TextInk(cairo_t* cr, const std::string& utf8)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    return {extents.x_bearing, extents.y_bearing, extents.width, extents.height};
}

// Centres the visible ink, not the advance and baseline. With ink left 2, width 20 and cx 60, the
// origin is 48 and the ink spans 50 to 70; with top -30, height 30 and cy 60, the baseline is 75.
void DrawTextCentred(cairo_t* cr, const std::string& utf8, double cx, double cy, Rgba colour)
{
    const InkBox ink = TextInk(cr, utf8);
    cairo_move_to(cr, cx - ink.width / 2 - ink.left, cy - ink.height / 2 - ink.top);
    SetColour(cr, colour);
    cairo_show_text(cr, utf8.c_str());
}
