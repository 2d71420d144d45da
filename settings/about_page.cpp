/*
 * Builds the About page as one tall image and keeps the donate button apart, because the button
 * changes with presses while the texts do not. BuildAboutPage must run first: it sets the scroll
 * range, fills pageImage, measures the title into linkWidth and loads the two button images that
 * DrawDonateButton later paints over the page. The two Open functions share one helper that reads
 * an address from the suite key and hands it to the shell.
 */
#include "settings/about_page.h"

#include "foundation/credit_line.h"
#include "foundation/first_start.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/other_programs.h"
#include "settings/settings_texts.h"
#include "settings/touch.h"

#include <cwctype>
#include <iterator>

int linkWidth = 0;
GfxImage donateButtonImage;
GfxImage donateWordImage;

namespace {

// COLORREF stores blue in the high byte, so this is red 64, green 136, blue 184.
constexpr COLORREF LinkColor = 0xB88840;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF ButtonGround = 0xC8C8C8;
constexpr size_t WebAddressLength = 260;

int s(int value) { return ScaleValue(value); }

// Word-wrapped into the width less S(20); the image keeps the rows drawn,
// within a bound that holds either paragraph at any density.
bool RenderParagraph(GfxImage& image, LPCWSTR text)
{
    return image.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, Ink, text, DT_WORDBREAK, screenWidth - s(20),
                            3 * screenHeight, 0, White, false, 0) != 0;
}

// The heading in lower case at (S(8), y); its height.
int DrawHeading(LPCWSTR heading, int y)
{
    WCHAR lower[40] = {};
    // The bound keeps the last element zero: at most 39 characters are copied and a longer heading
    // is cut.
    for (size_t i = 0; heading[i] != 0 && i + 1 < std::size(lower); ++i)
        lower[i] = static_cast<WCHAR>(std::towlower(heading[i]));
    GfxImage image;
    if (!image.RenderText(mainDisplay, labelFontHeight, FW_BOLD, LinkColor, lower, DT_SINGLELINE, 0, 0, 0, White, false,
                          0))
        return 0;
    // Returning 0 above when rendering fails lets the caller's y stay put, so the paragraph moves
    // up instead of leaving a gap.
    pageImage.Compose(mainDisplay, image, s(8), y, 0, 0, 0, 0, DrawColorKey, 32);
    return image.height;
}

// With a null valueName the option itself is read; with a name, that value is read and the option
// plays no part.
void OpenAddressOf(SuiteOption option, LPCWSTR valueName)
{
    WCHAR address[WebAddressLength] = {};
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    const bool read = valueName == nullptr
                          ? ReadOption(key, option, {.textValue = address, .textCapacity = WebAddressLength})
                          : ReadRegistryText(key, valueName, address, WebAddressLength) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || address[0] == 0) return;
    if (logEnabled) LogPrintf(u"Open %s", address);
    StartWithShell(address, nullptr);
}

}  // namespace

bool BuildAboutPage()
{
    const int w = screenWidth, h = screenHeight;
    GfxImage licence, disclaimer;
    RenderParagraph(licence, kLicenceText);
    RenderParagraph(disclaimer, kDisclaimerText);
    const int rowHeight = pictureSizes.rowHeight;
    // The three label lines stand for the two headings and the blank line between licence and
    // disclaimer; the two rows are the band between title and texts.
    const int contentHeight = 3 * labelFontHeight + licence.height + disclaimer.height + 2 * rowHeight;
    UseScrollRange(PageScrollRange(contentHeight));
    // The image is one screen taller than the content, and everything is placed half a screen
    // down. With h = 480, a scale of 1 and rowHeight = 40, the title starts at 265 and the first
    // heading at 370.
    if (!pageImage.CreateBlank(mainDisplay, w, contentHeight + h, 255, false, 0)) {
        pageImage.Reset(false);
        return false;
    }
    if (logEnabled) LogPrintf(u"BG height %d", contentHeight);

    GfxImage title;
    // Cleared first, so a title that fails to render leaves a link of no width rather than the
    // previous one.
    linkWidth = 0;
    if (title.RenderText(mainDisplay, s(16), FW_BOLD, LinkColor, kSuiteVersion, DT_SINGLELINE, 0, 0, 0, White, false,
                         0)) {
        pageImage.Compose(mainDisplay, title, (w - title.width) / 2, s(25) + h / 2, 0, 0, 0, 0, DrawColorKey, 32);
        linkWidth = title.width;
    }
    int y = s(50) + h / 2 + 2 * rowHeight;
    y += DrawHeading(u"FREEWARE LICENSE", y);
    if (licence.HasPixels()) pageImage.Compose(mainDisplay, licence, s(8), y, 0, 0, 0, 0, DrawCopy, 32);
    y += labelFontHeight + licence.height;
    y += DrawHeading(u"DISCLAIMER", y);
    if (disclaimer.HasPixels()) pageImage.Compose(mainDisplay, disclaimer, s(8), y, 0, 0, 0, 0, DrawCopy, 32);
    LoadSettingsPicture(donateButtonImage, u"buttonG.png");
    donateWordImage.RenderText(mainDisplay, s(18), FW_BOLD, Ink, settingsTexts.donate, DT_SINGLELINE, 0, 0, 0,
                               ButtonGround, false, 0);
    return true;
}

void DrawDonateButton(int x0, int top, bool pressed, int alpha)
{
    // The rectangle lacks the sliding offset x0, which is added at each draw below.
    const RECT button = DonateRect(top + s(5));
    // The picture holds two states side by side: if it is 200 wide, the normal one starts at 0 and
    // the pressed one at 100.
    const LONG half = donateButtonImage.width / 2;
    if (donateButtonImage.HasPixels())
        donateButtonImage.DrawPart(mainDisplay, x0 + button.left, button.top, half, 0, pressed ? half : 0, 0,
                                   DrawColorKey, alpha);
    GfxImage& word = donateWordImage;
    const int centreX = (button.left + button.right) / 2;
    const int centreY = (button.top + button.bottom) / 2;
    if (word.HasPixels())
        word.DrawWhole(mainDisplay, x0 + centreX - word.width / 2, centreY - word.height / 2, DrawColorKey, alpha);
}

void OpenProductPage() { OpenAddressOf(SuiteOption::CreditURL, nullptr); }

void OpenDonationPage() { OpenAddressOf(SuiteOption::CreditURL, kDonateUrlValue); }
