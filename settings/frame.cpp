/*
 * Composes the program's picture from back to front, choosing the main layer by
 * settingsProgram.screenState. DrawFrame does the whole job from BeginDraw to Present. DrawScreen
 * and DrawFrameTop draw parts at a given offset and alpha and present nothing themselves, so their
 * caller has to begin and end the drawing.
 */
#include "settings/frame.h"

#include "settings/bottom_bar.h"
#include "settings/credit_ticker.h"
#include "settings/graphics.h"
#include "settings/list_drawing.h"
#include "settings/menu_image.h"
#include "settings/pin_setup.h"
#include "settings/program.h"
#include "settings/sleep_timer.h"
#include "settings/theme_page.h"
#include "settings/theme_workers.h"
#include "settings/title_bar.h"
#include "settings/touch.h"

namespace {

constexpr int HalfBright = 16;

bool ShowsOverlay() { return touch.confirmMode != ConfirmNone || themeJobs.busy != 0; }

}  // namespace

void DrawScreen(int x, int alpha)
{
    switch (settingsProgram.screenState) {
    case ScreenMainMenu:
        DrawMenuPage(x, alpha);
        DrawScrollIndicator(x);
        break;
    case ScreenOptionPage:
        // A page whose image could not be made shows black.
        if (!pageImage.HasPixels()) mainDisplay.Clear(0);
        DrawOptionPage(x, alpha);
        DrawScrollIndicator(x);
        break;
    case ScreenPinKeypad: DrawKeypad(x, alpha); break;
    case ScreenSleepTimer: DrawSleepPicker(x, alpha); break;
    case ScreenTheme:
        if (!pageImage.HasPixels()) mainDisplay.Clear(0);
        DrawThemePage(x, alpha);
        break;
    }
}

void DrawFrameTop(int barX, int barAlpha)
{
    if (settingsProgram.screenState != ScreenPinKeypad) DrawBottomBar(barX, barAlpha);
    DrawCreditTicker();
    DrawTitleBar();
}

void DrawFrame()
{
    // When drawing cannot begin, the frame is dropped and nothing is presented.
    if (!mainDisplay.BeginDraw()) return;
    DrawScreen(0, 32);
    DrawTitleBar();
    // The place of this step decides what goes dark: the screen layer and title bar are already
    // drawn, while the bottom bar, theme progress and credit line follow at full brightness.
    if (ShowsOverlay()) GfxDimDisplay(mainDisplay, HalfBright);
    if (settingsProgram.screenState != ScreenPinKeypad) DrawBottomBar(0, 32);
    DrawThemeProgress();
    DrawCreditTicker();
    mainDisplay.EndDraw();
    mainDisplay.Present();
}
