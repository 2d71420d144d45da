#include "browser/texts.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "foundation/lang.h"
#include "foundation/text.h"
#include "foundation/screen_density.h"
#include "platform/gdi.h"

#include <type_traits>
#include <utility>

namespace {

// A COLORREF holds red in its lowest byte and blue in its third. The colours here are all greys
// with three equal bytes, so the order does not show until one is changed.
constexpr COLORREF kDarkText = 0x0A0A0A;
constexpr COLORREF kBarGrey = 0xC8C8C8;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
// Behind the "file corrupted." text in a thumbnail's place.
constexpr COLORREF kCorruptBackground = 0x303030;

struct TextRow {
    LPCWSTR key;
    LPCWSTR builtIn;
    // Gives the buffer inside the BrowserTexts passed in, so the table itself holds no pointer
    // into the browser's state.
    WCHAR* (*field)(BrowserTexts&);
    size_t size;  // characters, with the terminator
};

// The member is a template argument so that its array type survives and the size follows from it:
// ok is WCHAR[10], so its row gets 10. A buffer resized in the header needs no change here.
template <auto Member> constexpr TextRow Row(LPCWSTR key, LPCWSTR builtIn)
{
    using Buffer = std::remove_reference_t<decltype(std::declval<BrowserTexts&>().*Member)>;
    return {key, builtIn, [](BrowserTexts& texts) -> WCHAR* { return texts.*Member; }, std::extent_v<Buffer>};
}

// In the order they are read.
const TextRow kTexts[] = {
    Row<&BrowserTexts::ok>(u"s_OK=", u"OK"),
    Row<&BrowserTexts::noService>(u"s_NoService=", u"No Service"),
    Row<&BrowserTexts::flightMode>(u"s_FlightMode=", u"Flight Mode"),
    Row<&BrowserTexts::wallpaperFolder>(u"s_KelvoWallpaperFolder=", u"Set as Kelvo Wallpaper Folder"),
    Row<&BrowserTexts::wallpaper>(u"s_KelvoWallpaper=", u"Set as Kelvo Wallpaper"),
    Row<&BrowserTexts::portrait>(u"s_Portrait=", u"Portrait"),
    Row<&BrowserTexts::landscape>(u"s_Landscape=", u"Landscape"),
    Row<&BrowserTexts::cancel>(u"s_Cancel=", u"Cancel"),
    Row<&BrowserTexts::deletePicture>(u"s_Delete=", u"Delete"),
    Row<&BrowserTexts::sortByTime>(u"s_SortByTime=", u"Sort by Time"),
    Row<&BrowserTexts::sortByName>(u"s_SortByName=", u"Sort by Name"),
    Row<&BrowserTexts::refresh>(u"s_Refresh=", u"Refresh"),
    Row<&BrowserTexts::sound>(u"s_KelvoSound=", u"Set as Lock/Unlock Sound"),
    Row<&BrowserTexts::play>(u"s_Play=", u"Play"),
    Row<&BrowserTexts::stop>(u"s_Stop=", u"Stop"),
    Row<&BrowserTexts::lock>(u"s_Lock=", u"Lock"),
    Row<&BrowserTexts::unlock>(u"s_Unlock=", u"Unlock"),
    Row<&BrowserTexts::loadTheme>(u"s_LoadThisTheme=", u"Load this Theme"),
    Row<&BrowserTexts::noPicture>(u"s_NoPicture=", u"no picture here."),
    Row<&BrowserTexts::fileCorrupt>(u"s_FileCorrupt=", u"file corrupted."),
};

void RenderWith(HFONT font, GfxImage& image, COLORREF color, LPCWSTR text, COLORREF background)
{
    image.RenderTextWithFont(mainDisplay, font, color, text, DT_SINGLELINE, 0, 0, 0, background, false, 0);
}

// The text centred on a square of a thumbnail's size, so that it takes a
// picture's place in the grid.
void MakeCorruptThumbnail(LPCWSTR text)
{
    const int side = browser.grid.metrics.thumbSize;
    GfxImage lines;
    // On failure the function leaves before anything writes to the pixels.
    if (!corruptThumbnail.CreateBlank(mainDisplay, side, side, 0, false, 0)) return;
    const WORD fill = mainDisplay.RgbToNative(kCorruptBackground & 0xFF, (kCorruptBackground >> 8) & 0xFF,
                                              (kCorruptBackground >> 16) & 0xFF);
    // Pixels are 16 bits wide, so half the byte count covers the whole buffer.
    for (DWORD i = 0; i < corruptThumbnail.pixelBytes / 2; ++i) corruptThumbnail.pixels[i] = fill;
    // If the text cannot be rendered, the plain grey square remains as the thumbnail.
    if (!lines.RenderText(mainDisplay, TextHeight(), FW_NORMAL, kWhite, text, DT_CENTER | DT_WORDBREAK, side, side, 0,
                          kCorruptBackground, false, 0))
        return;
    corruptThumbnail.Compose(mainDisplay, lines, 0, (side - lines.height) / 2, 0, 0, 0, 0, DrawCopy, 32);
}

}  // namespace

int TextHeight() { return ScaleValue(15); }

void RenderBarLabel(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, TextHeight(), FW_BOLD, kDarkText, text, DT_SINGLELINE, 0, 0, 0, kBarGrey, false, 0);
}

void RenderTitle(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, TextHeight(), FW_BOLD, kWhite, text, DT_SINGLELINE, 0, 0, 0, kBlack, false, 0);
}

void LoadBrowserTexts()
{
    FILE* lang = OpenLangFile(browser.place.programFolder);
    HFONT bold = CreateTahomaFont(TextHeight(), FW_BOLD);
    // This text is fixed and not in the language file, so it can be rendered before the reading.
    RenderWith(bold, questionSuffix, kWhite, u" ?", kBlack);
    BrowserTexts& texts = browser.texts;
    for (const TextRow& row : kTexts) ReadLangString(lang, row.key, row.field(texts), row.builtIn, row.size);
    RenderWith(bold, okLabel, kDarkText, texts.ok, kBarGrey);
    RenderWith(bold, cancelLabel, kDarkText, texts.cancel, kBarGrey);
    // The close button shows the Cancel text too, but white on black, so it needs a picture of its
    // own.
    RenderWith(bold, closeLabel, kWhite, texts.cancel, kBlack);
    noPictureLabel.RenderText(mainDisplay, TextHeight(), FW_NORMAL, kDarkText, texts.noPicture, DT_SINGLELINE, 0, 0, 0,
                              kBarGrey, false, 0);
    // Has to follow the loop above, which fills the text it draws.
    MakeCorruptThumbnail(texts.fileCorrupt);
    // The font is owned here and shared by the RenderWith calls, so it goes only after the last of
    // them.
    if (bold != nullptr) DeleteObject(bold);
    CloseLangFile(lang);
}
