// The content browser's pictures: the bar buttons of the viewer, the menu
// rows, the folder list's icon and sub-folder marker, the light grid ground
// and the stand-in shown after a picture was deleted.
#include "tools/themegen/glyphs.h"
#include "tools/themegen/palette.h"
#include "tools/themegen/theme.h"

namespace {

using namespace palette;

void SaveAlpha(Theme& theme, const char* name, const Canvas& canvas) { SavePng(theme, name, canvas, PngAlpha::Keep); }

// A white bar button with the soft shadow every bar button has.
template <typename Paint> void BarButton(Canvas& canvas, double cx, Paint paint)
{
    DrawWithShadow(canvas, 1.2, 0, 1, Hex(0x000000, 0.5), [&](cairo_t* layer) { paint(layer, cx); });
}

void DrawViewerButtons(Theme& theme)
{
    {
        Canvas canvas(2 * 32, 32, theme.scale);
        BarButton(canvas, 16, [](cairo_t* cr, double cx) { GlyphMagnifier(cr, cx, 16, 26, false, Hex(kWhite)); });
        BarButton(canvas, 48, [](cairo_t* cr, double cx) { GlyphMagnifier(cr, cx, 16, 26, true, Hex(kWhite)); });
        SaveAlpha(theme, "zoominout.png", canvas);
    }
    {
        Canvas canvas(2 * 32, 32, theme.scale);
        BarButton(canvas, 16,
                  [](cairo_t* cr, double cx) { GlyphChevron(cr, cx, 16, 22, Direction::Left, 2.8, Hex(kWhite)); });
        BarButton(canvas, 48,
                  [](cairo_t* cr, double cx) { GlyphChevron(cr, cx, 16, 22, Direction::Right, 2.8, Hex(kWhite)); });
        SaveAlpha(theme, "sarrows.png", canvas);
    }
    {
        Canvas canvas(32, 32, theme.scale);
        BarButton(canvas, 16, [](cairo_t* cr, double cx) { GlyphMenu(cr, cx, 16, 26, Hex(kWhite)); });
        SaveAlpha(theme, "smenu.png", canvas);
    }
}

// Menu rows: the row, then the mark laid over a chosen row and its text.
void DrawMenuRows(Theme& theme)
{
    constexpr double w = 200, h = 32;
    Canvas canvas(static_cast<int>(2 * w), static_cast<int>(h), theme.scale);
    cairo_t* cr = canvas.Context();
    RoundedRectPath(cr, 1.5, 1.5, w - 3, h - 3, 7);
    SetColour(cr, Hex(0xD3D7DD));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(0x98A0AC));
    cairo_stroke(cr);
    RoundedRectPath(cr, w + 1.5, 1.5, w - 3, h - 3, 7);
    SetColour(cr, Hex(kAccent, 0.38));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Hex(kAccent));
    cairo_stroke(cr);
    SaveAlpha(theme, "stbuttonL.png", canvas);
}

void DrawFolderListArt(Theme& theme)
{
    {
        Canvas canvas(24, 20, theme.scale);
        GlyphFolder(canvas.Context(), 12, 10, 22, Hex(0x2F63B9), Hex(0x5A93E6));
        SaveAlpha(theme, "iconfolder.png", canvas);
    }
    {
        Canvas canvas(8, 14, theme.scale);
        GlyphChevron(canvas.Context(), 4, 7, 11, Direction::Right, 1.8, Hex(0x8C94A0));
        SaveAlpha(theme, "subbutton.png", canvas);
    }
}

// The thumbnail grid's ground; scaled to the grid, so a smooth opaque run.
void DrawGridGround(Theme& theme)
{
    Canvas canvas(240, 360, theme.scale);
    cairo_t* cr = canvas.Context();
    cairo_pattern_t* paper = VerticalGradient(0, 360, Hex(0xF4F5F7), Hex(0xE2E5EA));
    cairo_set_source(cr, paper);
    cairo_paint(cr);
    cairo_pattern_destroy(paper);
    SavePng(theme, "pbg.png", canvas, PngAlpha::Drop);
}

// Shown in the viewer once its picture was deleted: an empty frame.
void DrawDeletedStandIn(Theme& theme)
{
    Canvas canvas(120, 96, theme.scale);
    cairo_t* cr = canvas.Context();
    RoundedRectPath(cr, 10, 10, 100, 76, 8);
    const double dashes[] = {6, 5};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(kSlate400, 0.8));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    GlyphPicture(cr, 60, 48, 44, Hex(kSlate400, 0.55));
    SaveAlpha(theme, "null.png", canvas);
}

}  // namespace

void DrawBrowserArt(Theme& theme)
{
    DrawViewerButtons(theme);
    DrawMenuRows(theme);
    DrawFolderListArt(theme);
    DrawGridGround(theme);
    DrawDeletedStandIn(theme);
}
