/*
 * Draws the theme page with its Save and Load buttons and, over it, the progress panel of a
 * running job, and turns pen presses into requests to the workers. BuildThemePage loads the
 * pictures and must run before drawing or hit tests, since LayOut takes positions from picture
 * sizes. Page and jobs meet in themeJobs: busy tells which job state holds, panelFade how visible
 * the panel is, textsVersion when its texts must be rendered again. A save starts on pen up; a
 * load takes two steps, with the picker opened first and BeginThemeLoad called once a path has
 * been picked.
 */
#include "settings/theme_page.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/bottom_bar.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/other_programs.h"
#include "settings/program.h"
#include "settings/settings_texts.h"
#include "settings/theme_jobs.h"
#include "settings/theme_workers.h"
#include "settings/touch.h"

#include <algorithm>

ThemePageState themePage;

namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Ink = 0x050505;
constexpr COLORREF ButtonGround = 0xC8C8C8;
constexpr COLORREF PanelGround = 0x101010;
// The alpha scale of this page runs from 0 to 32. The panel starts at 2 and gains 6 a draw (2, 8,
// 14, 20, 26, 32), then loses 8 a draw on its way out (32, 24, 16, 8, 0).
constexpr int Opaque = 32;
constexpr int FadeIn = 6, FadeOut = 8;
// Counted in bytes, as the registry does: 260 bytes hold 130 characters. A longer value makes the
// query fail and the pick is dropped.
constexpr DWORD LoadThemeBytes = MAX_PATH;

GfxImage themeBackground;
// Holds the normal and the pressed look side by side, so the button is half as wide as the
// picture. The panel's button picture is split the same way.
GfxImage themeButtonImage;
GfxImage saveThemeLabel, loadThemeLabel;
GfxImage panelImage;
GfxImage panelButtonImage;
GfxImage panelCancelLabel;
GfxImage barOnImage, barOffImage;
GfxImage jobTitleImage, jobNameImage, jobErrorImage;

int s(int value) { return ScaleValue(value); }

// The right and bottom edges lie outside, so a point cannot hit two areas that touch.
bool Inside(int left, int top, int width, int height, int x, int y)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

void DrawCentredAt(const GfxImage& image, int x0, int y, int alpha)
{
    if (image.HasPixels()) image.DrawWhole(mainDisplay, x0 + (screenWidth - image.width) / 2, y, DrawColorKey, alpha);
}

// A button picture's normal half, its label centred on it and, when held,
// the pressed half over it.
void DrawButton(const GfxImage& picture, int width, const GfxImage& label, int left, int top, bool pressed, int alpha)
{
    if (picture.HasPixels()) picture.DrawPart(mainDisplay, left, top, width, picture.height, 0, 0, DrawColorKey, alpha);
    if (label.HasPixels())
        label.DrawWhole(mainDisplay, left + (width - label.width) / 2, top + (picture.height - label.height) / 2,
                        DrawColorKey, alpha);
    if (pressed && picture.HasPixels())
        picture.DrawPart(mainDisplay, left, top, width, picture.height, width, 0, DrawColorKey, alpha);
}

// Renders again only when the version has moved, as this is called on each draw of the panel. An
// empty text or a failed render resets its image, and the drawing code takes an image without
// pixels as a text that is absent.
void RenderJobTexts()
{
    if (themePage.textsShown == themeJobs.textsVersion) return;
    themePage.textsShown = themeJobs.textsVersion;
    const int width = std::max(themePage.panelWidth - s(12), s(40));
    auto render = [width](GfxImage& image, LPCWSTR text, LONG weight, UINT format) {
        if (text[0] == 0 || !image.RenderText(mainDisplay, s(15), weight, White, text, format, width,
                                              themePage.panelHeight, 0, PanelGround, false, 0))
            image.Reset(false);
    };
    render(jobTitleImage, themeJobs.title, FW_NORMAL, DT_WORDBREAK | DT_CENTER);
    render(jobNameImage, themeJobs.name, FW_BOLD, DT_SINGLELINE | DT_CENTER);
    // The refused entry's name may be long: one line, cut.
    render(jobErrorImage, themeJobs.error, FW_NORMAL, DT_SINGLELINE | DT_CENTER);
}

// Needs the pictures loaded and the panel already stretched. On a screen 480 wide, a button
// picture of 400 gives a button of 200 at left 140; a row height of 60 puts Save at 90 and Load at
// 180.
void LayOut()
{
    ThemePageState& page = themePage;
    const int rowHeight = pictureSizes.rowHeight, w = screenWidth, h = screenHeight;
    page.buttonWidth = themeButtonImage.width / 2;
    page.buttonHeight = themeButtonImage.height;
    page.buttonLeft = (w - page.buttonWidth) / 2;
    page.saveTop = rowHeight + rowHeight / 2;
    page.loadTop = page.saveTop + rowHeight + rowHeight / 2;
    page.panelWidth = panelImage.width;
    page.panelHeight = panelImage.height;
    page.panelLeft = (w - page.panelWidth) / 2;
    page.panelTop = (h - page.panelHeight) / 2;
    page.barLeft = (w - barOffImage.width) / 2;
    page.barTop = page.panelTop + s(30) + rowHeight / 2;
    page.barWidth = barOffImage.width;
    page.barHeight = barOffImage.height;
    page.panelButtonWidth = panelButtonImage.width / 2;
    page.panelButtonHeight = panelButtonImage.height;
    page.panelButtonLeft = (w - page.panelButtonWidth) / 2;
    page.panelButtonTop = page.panelTop + page.panelHeight - s(6) - pictureSizes.buttonHeight;
}

bool HitsPanelButton(int x, int y)
{
    const ThemePageState& page = themePage;
    return Inside(page.panelButtonLeft, page.panelButtonTop, page.panelButtonWidth, page.panelButtonHeight, x, y);
}

bool HitsSave(int x, int y)
{
    const ThemePageState& page = themePage;
    return Inside(page.buttonLeft, page.saveTop, page.buttonWidth, page.buttonHeight, x, y);
}

bool HitsLoad(int x, int y)
{
    const ThemePageState& page = themePage;
    return Inside(page.buttonLeft, page.loadTop, page.buttonWidth, page.buttonHeight, x, y);
}

// Clears the earlier press first, so at most one slot is held. Other slots of the bar do not react
// on this page.
void PressBarSlot(int x, int y)
{
    std::fill(std::begin(touch.barPressed), std::end(touch.barPressed), 0);
    // Back leaves the screen only while no job runs; Cancel always counts.
    for (const BarSlot slot : {SlotBack, SlotCancel}) {
        if (slot == SlotBack && themeJobs.busy != 0) continue;
        if (!IsInside(BarSlotHitRect(slot), x, y)) continue;
        touch.barPressed[slot] = 1;
        RedrawNow();
        return;
    }
}

void StartSave()
{
    SetJobTexts(settingsTexts.savingTheme, u"THEME.KELVO", u"");
    // Busy at once: a second tap before the worker runs asks nothing more.
    themeJobs.busy = 1;
    // A nonzero start makes the panel faintly visible from the first draw; DrawThemeProgress
    // raises it from there. All of this is set before the request, so a worker that starts at once
    // finds it in place.
    themeJobs.panelFade = 2;
    RequestThemeSave();
}

void AskForPackage()
{
    // Overwrites the last pick before asking, so BeginThemeLoad cannot take an old path for a new
    // one.
    RegistrySetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"LoadTheme", u"");
    // Lets a single pick through; BeginThemeLoad clears it again.
    themeJobs.loadAsked = 1;
    WCHAR pattern[MAX_PATH];
    FormatString(pattern, MAX_PATH, u"%s\\*.kelvo", settingsProgram.programFolder);
    OpenContentPicker(pattern, suite::PickTheme);
}

}  // namespace

// Makes the panel taller without distorting its edges: the halves keep their size and the row
// where they meet is stretched between them. A picture of 101 rows stretched to 150 gives 50
// upper, 49 stretched and 51 lower rows.
void StretchPanel(int height)
{
    GfxImage source = std::move(panelImage);
    const int upper = source.height / 2, lower = source.height - upper, middle = height - source.height;
    GfxImage row, stretched;
    // The steps run in order and stop at the first failure. A height that adds nothing ends here
    // too, and the original picture, moved out above, is put back.
    if (middle <= 0 || !panelImage.CreateBlank(mainDisplay, source.width, height, 0, false, 0) ||
        !row.CopyFrom(source, source.width, 1, 0, upper, 0) ||
        !stretched.Scale(mainDisplay, row, source.width, middle)) {
        panelImage = std::move(source);
        return;
    }
    panelImage.Compose(mainDisplay, source, 0, 0, source.width, upper, 0, 0, DrawCopy, Opaque);
    panelImage.Compose(mainDisplay, stretched, 0, upper, 0, 0, 0, 0, DrawCopy, Opaque);
    panelImage.Compose(mainDisplay, source, 0, upper + middle, source.width, lower, 0, upper, DrawCopy, Opaque);
}

// Fails only when there is no background to draw on. Other pictures may be missing, since the
// drawing code tests for pixels before it uses them.
bool BuildThemePage()
{
    const int w = screenWidth, h = screenHeight;
    GfxImage picture;
    const bool made = LoadSettingsPicture(picture, u"stbg.png")
                          ? themeBackground.Scale(mainDisplay, picture, w, h)
                          : themeBackground.CreateBlank(mainDisplay, w, h, 0, false, 0);
    if (!made) return false;
    // Page numbers count from 1, the table from 0.
    const BYTE page = static_cast<BYTE>(optionTable.themePageNumber - 1);
    DrawScreenTitle(themeBackground, optionTable.pages[page].title, s(16), 0);
    LoadSettingsPicture(themeButtonImage, u"buttonG.png");
    LoadSettingsPicture(barOnImage, u"tbaron.png");
    LoadSettingsPicture(barOffImage, u"tbaroff.png");
    LoadSettingsPicture(panelImage, u"ptbox.png");
    saveThemeLabel.RenderText(mainDisplay, s(16), FW_BOLD, Ink, settingsTexts.saveTheme, DT_SINGLELINE, 0, 0, 0,
                              ButtonGround, false, 0);
    loadThemeLabel.RenderText(mainDisplay, s(16), FW_BOLD, Ink, settingsTexts.loadTheme, DT_SINGLELINE, 0, 0, 0,
                              ButtonGround, false, 0);
    panelCancelLabel.RenderText(mainDisplay, s(15), FW_BOLD, White, settingsTexts.cancel, DT_SINGLELINE, 0, 0, 0,
                                PanelGround, false, 0);
    if (!LoadSettingsPicture(panelButtonImage, u"ptbuttonL.png"))
        LoadSettingsPicture(panelButtonImage, u"ptbutton.png");
    // The lowest height with room for the bar row, the button and the texts. The stretch has to
    // come before LayOut, which centres the panel by its height.
    const int lowest = pictureSizes.rowHeight + pictureSizes.buttonHeight + s(40);
    if (panelImage.HasPixels() && panelImage.height < lowest) StretchPanel(lowest);
    LayOut();
    // Forces a mismatch, so the next draw renders the job texts even if they have not changed.
    themePage.textsShown = themeJobs.textsVersion - 1;
    return true;
}

// Lets go of the background, panel and button labels; the button and bar pictures stay until
// ResetThemePageImages.
void UnloadThemePage()
{
    for (GfxImage* image : {&themeBackground, &panelImage, &loadThemeLabel, &saveThemeLabel}) image->Reset(true);
}

void ResetThemePageImages()
{
    UnloadThemePage();
    for (GfxImage* image : {&themeButtonImage, &panelButtonImage, &panelCancelLabel, &barOnImage, &barOffImage,
                            &jobTitleImage, &jobNameImage, &jobErrorImage})
        image->Reset(true);
}

// The layout is kept for a page at x 0, and x0 shifts everything drawn here. Hit tests do not take
// the shift into account. Load is also shown pressed while the picker is open.
void DrawThemePage(int x0, int alpha)
{
    const ThemePageState& page = themePage;
    if (themeBackground.HasPixels())
        themeBackground.DrawWhole(mainDisplay, x0, 0, alpha >= Opaque ? DrawCopy : DrawBlend, alpha);
    DrawButton(themeButtonImage, page.buttonWidth, saveThemeLabel, x0 + page.buttonLeft, page.saveTop,
               page.savePressed != 0, alpha);
    DrawButton(themeButtonImage, page.buttonWidth, loadThemeLabel, x0 + page.buttonLeft, page.loadTop,
               page.loadPressed != 0 || settingsProgram.browserOpen != 0, alpha);
}

// Moves the fade one step per call, so its speed follows the number of draws. It goes on drawing
// after busy has returned to 0, until the panel has faded out.
void DrawThemeProgress()
{
    if (themeJobs.busy == 0 && themeJobs.panelFade == 0) return;
    const ThemePageState& page = themePage;
    const int a = themeJobs.panelFade;
    RenderJobTexts();
    if (panelImage.HasPixels()) panelImage.DrawWhole(mainDisplay, page.panelLeft, page.panelTop, DrawBlend, a);
    int y = page.panelTop + s(6);
    DrawCentredAt(jobTitleImage, 0, y, a);
    y += jobTitleImage.HasPixels() ? jobTitleImage.height : 0;
    if (jobNameImage.HasPixels()) DrawCentredAt(jobNameImage, 0, y, a);
    // An error takes the place of the bar, below the name if there is one.
    if (jobErrorImage.HasPixels()) {
        DrawCentredAt(jobErrorImage, 0, y + (jobNameImage.HasPixels() ? jobNameImage.height : 0), a);
    } else if (barOffImage.HasPixels()) {
        barOffImage.DrawWhole(mainDisplay, page.barLeft, page.barTop, DrawColorKey, a);
        // Progress is a percentage: 45 with a bar 200 wide fills 90 pixels.
        const int filled = static_cast<int>(themeJobs.progress * barOnImage.width / 100);
        if (filled > 0)
            barOnImage.DrawPart(mainDisplay, page.barLeft, page.barTop, filled, barOnImage.height, 0, 0, DrawColorKey,
                                a);
    }
    // The same two states in which ThemePagePenDown accepts a press on Cancel. In state 2 the
    // panel has no button. After a cancelled save the button stays drawn pressed while the worker
    // winds down.
    if (themeJobs.busy == 1 || themeJobs.busy == 3)
        DrawButton(panelButtonImage, page.panelButtonWidth, panelCancelLabel, page.panelButtonLeft, page.panelButtonTop,
                   page.cancelPressed != 0 || themeJobs.saveCancelled != 0, a);
    if (themeJobs.busy != 0) {
        themeJobs.panelFade = static_cast<BYTE>(std::min(Opaque, a + FadeIn));
    } else if (a - FadeOut <= 0) {
        themeJobs.panelFade = 0;
        // Cleared once the panel is gone, so the texts stay readable while it fades.
        SetJobTexts(nullptr, nullptr, u"");
    } else {
        themeJobs.panelFade = static_cast<BYTE>(a - FadeOut);
    }
}

void BeginThemeLoad()
{
    // Only the pick this program asked for, once, and never over a job.
    if (!themeJobs.loadAsked || themeJobs.busy == 1 || themeJobs.busy == 2) {
        if (logEnabled) LogPrintf(u"Pick ignored");
        return;
    }
    // Used up before the path is looked at, so a pick that turns out empty or missing needs a new
    // request from the page.
    themeJobs.loadAsked = 0;
    WCHAR path[LoadThemeBytes / sizeof(WCHAR) + 1] = {};
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key) == ERROR_SUCCESS) {
        DWORD size = LoadThemeBytes;
        if (RegQueryValueEx(key, u"LoadTheme", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS)
            size = 0;
        // The size is in bytes, so 40 bytes put the zero at index 20. A full 260 bytes put it at
        // 130, the extra element of the array. After a failed query the size is 0 and the path is
        // empty.
        path[size / sizeof(WCHAR)] = 0;
        RegCloseKey(key);
    }
    if (path[0] == 0 || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return;
    const WCHAR* last = wcsrchr(path, u'\\');
    SetJobTexts(settingsTexts.checkingTheme, last != nullptr ? last + 1 : path, u"");
    // Handed over before busy is set and the worker is asked, so the job finds its path ready.
    lstrcpyn(themeJobs.loadPath, path, MAX_PATH);
    themeJobs.busy = 2;
    themeJobs.panelFade = 2;
    RequestThemeLoad();
}

// The bar is tested first and ends the handling. Above it, a running job blocks Save and Load and
// leaves Cancel as the one possible press. Nothing starts here; a press is only remembered and
// shown.
void ThemePagePenDown(int x, int y)
{
    touch.pressedRow = NoRow;
    if (y >= layout.barTop) {
        PressBarSlot(x, y);
        return;
    }
    ClearThemeButtons();
    if (themeJobs.busy != 0) {
        if ((themeJobs.busy == 1 || themeJobs.busy == 3) && HitsPanelButton(x, y)) themePage.cancelPressed = 1;
    } else if (HitsSave(x, y)) {
        themePage.savePressed = 1;
    } else if (HitsLoad(x, y) && !settingsProgram.browserOpen) {
        themePage.loadPressed = 1;
    }
    if (themePage.savePressed || themePage.loadPressed || themePage.cancelPressed) RedrawNow();
}

void ClearThemeButtons() { themePage.savePressed = themePage.loadPressed = themePage.cancelPressed = 0; }

void ThemePagePenUp(int x, int y)
{
    // Copied because the next call wipes the presses. A press counts when the pen is lifted over
    // the button it went down on, so sliding off abandons it. Busy is tested again, since a job
    // may have begun in between.
    const ThemePageState held = themePage;
    ClearThemeButtons();
    if (held.savePressed && themeJobs.busy == 0 && HitsSave(x, y)) StartSave();
    if (held.loadPressed && themeJobs.busy == 0 && HitsLoad(x, y)) AskForPackage();
    if (held.cancelPressed && HitsPanelButton(x, y)) {
        // One button serves both jobs, so both stop flags are raised. In state 1 busy stays set
        // here and the panel remains; in state 3 the page ends the job's display itself, and the
        // panel begins to fade.
        themeJobs.saveCancelled = 1;
        themeJobs.loadFailed = 1;
        if (themeJobs.busy == 3) {
            themeJobs.busy = 0;
            SetJobTexts(nullptr, nullptr, u"");
        }
    }
}
