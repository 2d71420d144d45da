// The contact sheet: every picture of one density at its own pixel size on
// a checkered ground with its name under it, in pages, for a person to look
// over the whole theme at once.
#include "tools/themegen/theme.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kPageWidth = 1600;
constexpr int kPageHeight = 1400;
constexpr int kGap = 14;
constexpr int kLabelHeight = 14;

// The picture pointer is borrowed from the theme's list, which must stay unchanged until the page
// is written; the rectangle is in page pixels.
struct Placed {
    const SheetPicture* picture;
    int x, y, w, h;
};

// The clip trims squares that overhang the picture: a width of 20 draws columns at 0, 8 and 16,
// the last cut to 4 pixels. Save and restore keep that clip off the label and later pictures.
void Checker(cairo_t* cr, int x, int y, int w, int h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    constexpr int kSquare = 8;
    for (int row = 0; row * kSquare < h; ++row) {
        for (int column = 0; column * kSquare < w; ++column) {
            const double shade = (row + column) % 2 ? 0.36 : 0.46;
            cairo_set_source_rgb(cr, shade, shade, shade * 1.04);
            cairo_rectangle(cr, x + column * kSquare, y + row * kSquare, kSquare, kSquare);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

bool WritePage(const std::vector<Placed>& placed, int height, const std::string& path, std::string* error)
{
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageWidth, height);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.15, 0.16, 0.18);
    cairo_paint(cr);
    SelectFont(cr, Font::Sans, 10);
    for (const Placed& item : placed) {
        Checker(cr, item.x, item.y, item.w, item.h);
        cairo_set_source_surface(cr, item.picture->surface, item.x, item.y);
        cairo_paint(cr);
        DrawText(cr, item.picture->name, item.x, item.y + item.h + 11, Align::Left, Hex(0xD8DCE2));
    }
    cairo_destroy(cr);
    // The result is held so that the page surface is released on failure as well as on success.
    const bool written = WritePng(page, path, PngAlpha::Drop, error);
    cairo_surface_destroy(page);
    return written;
}

}  // namespace

bool WriteContactSheet(const Theme& theme, const std::filesystem::path& path, std::string* error)
{
    std::vector<Placed> placed;
    int x = kGap, y = kGap, rowHeight = 0, page = 1;
    const std::string stem = path.stem().string();
    auto pagePath = [&](int number) {
        return (path.parent_path() / (stem + "-" + std::to_string(number) + ".png")).string();
    };
    for (const SheetPicture& picture : theme.pictures) {
        const int w = cairo_image_surface_get_width(picture.surface);
        const int h = cairo_image_surface_get_height(picture.surface);
        // A cell reserves 6 pixels per byte of the name, so a 10-byte name under a 34-pixel
        // picture takes 60 pixels.
        const int cellWidth = std::max(w, 8 * static_cast<int>(picture.name.size()) * 3 / 4);
        // A picture too wide for the page stays in a row it starts, since wrapping again would
        // gain no room.
        if (x + cellWidth > kPageWidth - kGap && x > kGap) {
            x = kGap;
            y += rowHeight + kLabelHeight + kGap;
            rowHeight = 0;
        }
        // Tested after the row wrap, so y is already the picture's final row. An empty page is
        // never written, even for a picture taller than the page.
        if (y + h + kLabelHeight > kPageHeight && !placed.empty()) {
            if (!WritePage(placed, kPageHeight, pagePath(page++), error)) return false;
            placed.clear();
            x = kGap;
            y = kGap;
            rowHeight = 0;
        }
        placed.push_back({&picture, x, y, w, h});
        x += cellWidth + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    // The last page shrinks to its content, but not below 350 pixels.
    const int height = std::max(kPageHeight / 4, y + rowHeight + kLabelHeight + kGap);
    // A theme without pictures writes no page and counts as success.
    return placed.empty() || WritePage(placed, height, pagePath(page), error);
}
