/*
 * Composes the two tall images the lists scroll, the main menu's and the open page's. Each build
 * sets the title's margin, fits the box frames to the width, takes the scroll range from the
 * content's height and lays down the background, then adds title, frames, labels and arrows over
 * it. Values and highlights are not in the images, since list_drawing.cpp draws those live, and
 * the row heights here have to match the ones it counts with. A missing picture or text is left
 * out; a build fails only when the image itself can't be made.
 */
#include "settings/menu_image.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/option_table.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"

#include <cstring>

GfxImage menuImage;
GfxImage pageImage;

namespace {

constexpr COLORREF Ink = 0x050505;
constexpr COLORREF Ground = 0xC8C8C8;
constexpr COLORREF White = 0xFFFFFF;
// The menu's entries are the first pages of optionTable, so the table needs at least this many.
constexpr int MenuEntries = 13;

// The left half of the picture, its middle column repeated, its right half.
bool StretchFromMiddle(GfxImage& image, const GfxImage& source, int width)
{
    if (!source.HasPixels() || width < source.width) return false;
    if (!image.SetSize(width, source.height)) return false;
    const bool plane = source.HasAlphaPlane();
    if (plane && !image.MakeAlphaPlane()) return false;
    // The target may have been used before, so a plane left in it is dropped when the source has
    // none.
    if (!plane) image.alphaBytes = 0;
    const LONG half = source.width / 2, grown = width - source.width;
    for (LONG y = 0; y < source.height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            // A source 20 wide stretched to 220 has half = 10 and grown = 200: x 0 to 9 copy
            // columns 0 to 9, x 10 to 209 repeat column 10, and x 210 to 219 copy columns 10 to
            // 19. A width below the source's would make grown negative, hence the check at the
            // top.
            const LONG from = x < half ? x : x < half + grown ? half : x - grown;
            const size_t to = static_cast<size_t>(y) * width + x, at = static_cast<size_t>(y) * source.width + from;
            image.pixels[to] = source.pixels[at];
            if (plane) image.alpha[to] = source.alpha[at];
        }
    }
    return true;
}

void StretchPicture(GfxImage& image, LPCWSTR name, int width)
{
    GfxImage picture;
    // A failure empties the image, which the frame drawing takes as no frame, instead of leaving
    // one of an old width.
    if (!LoadSettingsPicture(picture, name) || !StretchFromMiddle(image, picture, width)) image.Reset(false);
}

void ComposeCentredText(GfxImage& image, LPCWSTR text, LONG height, LONG weight, COLORREF color, COLORREF ground,
                        bool shadow, int dx, int top)
{
    GfxImage rendered;
    if (!rendered.RenderText(mainDisplay, height, weight, color, text, DT_SINGLELINE, 0, 0, 0, ground, shadow,
                             stored.shadow.dropShadowOffset))
        return;
    const LONG x = (image.width - rendered.width) / 2 + dx;
    image.Compose(mainDisplay, rendered, x, top, 0, 0, 0, 0, DrawColorKey, 32);
}

void DrawEntry(int entry, int y)
{
    const int rowHeight = pictureSizes.rowHeight;
    // The frame goes first, since the title and the arrow are composed over it.
    DrawMenuFrame(entry, rightMargin / 2, y, 0);
    GfxImage title;
    if (title.RenderText(mainDisplay, ScaleValue(15), FW_MEDIUM, Ink, optionTable.pages[entry].title, DT_SINGLELINE, 0,
                         0, 0, Ground, false, 0))
        menuImage.Compose(mainDisplay, title, ScaleValue(16), y + (rowHeight - title.height) / 2, 0, 0, 0, 0,
                          DrawColorKey, 32);
    if (rowArrowImage.HasPixels())
        menuImage.Compose(mainDisplay, rowArrowImage, screenWidth - ScaleValue(16) - rowArrowImage.width,
                          y + (rowHeight - rowArrowImage.height) / 2, 0, 0, 0, 0, DrawColorKey, 32);
}

// A row's label in the page image: word-wrapped beside its switch or
// arrows, a heading bold on one line; centred in the height given.
void DrawLabel(LPCWSTR label, int y, int height, int extraWidth, bool heading)
{
    if (label[0] == 0) return;
    GfxImage text;
    const UINT format = heading ? DT_SINGLELINE : DT_WORDBREAK;
    if (!text.RenderText(mainDisplay, labelFontHeight, heading ? FW_BOLD : FW_MEDIUM, Ink, label, format,
                         heading ? 0 : screenWidth, heading ? 0 : screenHeight, heading ? 0 : extraWidth, Ground, false,
                         0))
        return;
    pageImage.Compose(mainDisplay, text, ScaleValue(8), y + (height - text.height) / 2, 0, 0, 0, 0, DrawColorKey, 32);
}

void DrawRowArrow(int y)
{
    if (!rowArrowImage.HasPixels()) return;
    // The arrow leaves its own width free at its right. DrawOnOff in list_drawing.cpp counts from
    // the same place, so the two have to change together.
    pageImage.Compose(mainDisplay, rowArrowImage, screenWidth - 2 * rowArrowImage.width,
                      y + (pictureSizes.rowHeight - rowArrowImage.height) / 2, 0, 0, 0, 0, DrawColorKey, 32);
}

// The row's frame, label and arrow into the page image; the height it took.
int DrawPageRow(BYTE page, BYTE row, int y)
{
    const OptionRow& option = optionTable.pages[page].rows[row];
    const int rowHeight = pictureSizes.rowHeight, x = rightMargin / 2;
    // Passed as the label's extra width, negative to keep the text clear of what is drawn live at
    // the right; the arrow pair takes S(20) more than the switch.
    const int withSwitch = -ScaleValue(100), withArrows = -ScaleValue(120);
    const OptionKind kind = option.kind;
    if (kind == KindHeading) {
        DrawLabel(option.label, y, headingHeight, 0, true);
        return headingHeight;
    }
    const int span = RowSpan(kind);
    if (span == 0) return 0;
    if (span == rowHeight) {
        DrawRowFrame(page, row, x, y, 0);
        DrawLabel(option.label, y, rowHeight, kind == KindToggle || kind == KindPin ? withSwitch : withArrows, false);
        if (kind == KindPin) DrawRowArrow(y);
        return rowHeight;
    }
    // This leans on the order of OptionKind: a two-row kind from KindWallpaperPortrait on gets an
    // arrow, an earlier one the wider gap for its value box.
    const bool fileRow = kind >= KindWallpaperPortrait;
    DrawRowFrame(page, row, x, y, 1);
    DrawLabel(option.label, y, rowHeight, fileRow ? withSwitch : withArrows, false);
    if (fileRow) DrawRowArrow(y);
    // The lower row's frame stays without text here, because DrawSecondLine centres the value over
    // it live.
    DrawRowFrame(page, row, x, y + rowHeight, 2);
    return span;
}

}  // namespace

void DrawListTitle(GfxImage& image, LPCWSTR title, LONG fontHeight)
{
    DrawScreenTitle(image, title, fontHeight, layout.halfHeight);
}

void DrawScreenTitle(GfxImage& image, LPCWSTR title, LONG fontHeight, int top)
{
    if (stored.shadow.dropShadow) {
        ComposeCentredText(image, title, fontHeight, FW_BOLD, White, Ground, true, 0, ScaleValue(19) + top);
        return;
    }
    // Without the shadow, two dark copies up-left and down-right give the white text an edge. With
    // S(n) = n they lie at (0, 18) and (2, 20) around its (1, 19). The white comes last, or they
    // would cover it.
    ComposeCentredText(image, title, fontHeight, FW_BOLD, Ink, Ground, false, 0, ScaleValue(18) + top);
    ComposeCentredText(image, title, fontHeight, FW_BOLD, Ink, Ground, false, 2, ScaleValue(20) + top);
    ComposeCentredText(image, title, fontHeight, FW_BOLD, White, Ground, false, 1, ScaleValue(19) + top);
}

bool BuildMenuImage()
{
    const int w = screenWidth, h = screenHeight;
    layout.halfHeight = h / 2;
    StretchBoxImages(w - rightMargin);
    const int rowHeight = pictureSizes.rowHeight;
    // With S(40) = 40 and rows of 40 this is 40 + 13 * 40 = 560, which on a screen 320 high is
    // over the limit of 270, so the menu scrolls.
    const int contentHeight = ScaleValue(40) + MenuEntries * rowHeight;
    const ScrollRange range = MenuScrollRange(contentHeight);
    UseScrollRange(range);
    // Kept apart because building a page overwrites the range in use; UseMenuScrollRange puts
    // these back.
    list.menuListMin = range.listMin;
    list.menuQuarter = h / 4;
    list.menuIndicatorRange = range.indicatorRange;
    list.menuIndicatorHeight = range.indicatorHeight;

    GfxImage background;
    const bool made = LoadSettingsPicture(background, u"stbg.png")
                          ? menuImage.Scale(mainDisplay, background, w, range.imageHeight)
                          : menuImage.CreateBlank(mainDisplay, w, range.imageHeight, 0, false, 0);
    if (!made) return false;
    if (logEnabled)
        LogPrintf(u"Main BG height %d CH=%d MCY=%d RMCY=%d sbH=%d", contentHeight, rowHeight, range.listMin,
                  range.indicatorRange, range.indicatorHeight);

    WCHAR title[80];
    FormatString(title, 80, u"%s %s", u"Kelvo", settingsTexts.settings);
    DrawListTitle(menuImage, title, ScaleValue(18));
    int y = ScaleValue(40) + layout.halfHeight;
    for (int entry = 0; entry < MenuEntries; ++entry, y += rowHeight) DrawEntry(entry, y);
    return true;
}

void StretchBoxImages(int width)
{
    // The width changes when the screen is turned. Only boxImage is asked, as the three are made
    // together; if it has no pixels, the next build tries all of them again.
    if (boxImage.HasPixels() && boxImage.width == width) return;
    StretchPicture(boxImage, u"stbox.png", width);
    StretchPicture(firstBoxImage, u"stfirstbox.png", width);
    StretchPicture(lastBoxImage, u"stlastbox.png", width);
}

void DrawMenuFrame(int entry, int x, int y, int part)
{
    const GfxImage* frame = &boxImage;
    // part is 0 for a row in a single frame, 1 for the upper and 2 for the lower frame of a
    // two-row one, so a lower frame is never the list's first and an upper one never its last.
    if (entry == 0 && part != 2) frame = &firstBoxImage;
    else if (entry == MenuEntries - 1 && part != 1) frame = &lastBoxImage;
    if (frame->HasPixels()) menuImage.Compose(mainDisplay, *frame, x, y, 0, 0, 0, 0, DrawColorKey, 32);
}

bool BuildPageImage(BYTE page)
{
    const int w = screenWidth, h = screenHeight;
    const OptionPage& options = optionTable.pages[page];
    layout.halfHeight = h / 2;
    StretchBoxImages(w - rightMargin);
    const int contentHeight = PageContentHeight(options);
    const ScrollRange range = PageScrollRange(contentHeight);
    UseScrollRange(range);
    GfxImage background;
    const bool made = LoadSettingsPicture(background, u"stbg.png")
                          ? pageImage.Scale(mainDisplay, background, w, range.imageHeight)
                          : pageImage.CreateBlank(mainDisplay, w, range.imageHeight, 0, false, 0);
    if (!made) {
        // Otherwise the page built before would stay and be drawn under the new page's values.
        pageImage.Reset(false);
        return false;
    }
    if (logEnabled) LogPrintf(u"BG height %d", contentHeight);
    DrawListTitle(pageImage, options.title, ScaleValue(16));
    int y = ScaleValue(40) + layout.halfHeight;
    // Each row starts where the one before ended; a kind that takes no height leaves y as it is.
    for (BYTE row = 0; row < options.rowCount; ++row) y += DrawPageRow(page, row, y);
    return true;
}

void DrawRowFrame(BYTE page, BYTE row, int x, int y, int part)
{
    const OptionPage& options = optionTable.pages[page];
    const bool afterHeading = row > 0 && options.rows[row - 1].kind == KindHeading;
    const bool beforeHeading = row + 1 < options.rowCount && options.rows[row + 1].kind == KindHeading;
    const GfxImage* frame = &boxImage;
    // Headings split a page into groups, each with its own first and last frame. A two-row row
    // alone in its group gets the first frame above and the last below; a single row alone passes
    // both tests and takes the first.
    if ((row == 0 || afterHeading) && part != 2) frame = &firstBoxImage;
    else if ((row + 1 == options.rowCount || beforeHeading) && part != 1) frame = &lastBoxImage;
    if (frame->HasPixels()) pageImage.Compose(mainDisplay, *frame, x, y, 0, 0, 0, 0, DrawColorKey, 32);
}

void ResetMenuImages()
{
    menuImage.Reset(true);
    pageImage.Reset(true);
}
