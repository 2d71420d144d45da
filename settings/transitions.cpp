/*
 * Plays the slides between screens as blocking loops on the calling thread. A constant Transition
 * describes what lies below, what moves, in which direction and how it fades, and Run draws its
 * five frames from that. The public functions first set the scroll position that the drawing
 * reads, then call Run, which stops the screen timer and starts it again at the end. The start-up
 * slide works apart from this: it moves the scroll position itself, step by step through
 * SlideStep.
 */
#include "settings/transitions.h"

#include "foundation/screen_density.h"
#include "platform/message.h"
#include "platform/time.h"
#include "settings/bottom_bar.h"
#include "settings/credit_ticker.h"
#include "settings/frame.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/list_drawing.h"
#include "settings/menu_image.h"
#include "settings/program.h"
#include "settings/taskbar.h"
#include "settings/timers.h"
#include "settings/title_bar.h"

namespace {

constexpr int Frames = 5;

// What lies under the moving layer.
enum class Under : BYTE { Screen, Snapshot };
// What moves.
enum class Moving : BYTE { Menu, Page, PageAndBar };

// One move as data. The alphas belong to the moving layer, one per frame, on a scale where 32 is
// what the resting layers are drawn with.
struct Transition {
    Under under;
    Moving moving;
    bool comesIn;  // x runs -W .. -W/5 (in from the left), else 0 .. -4W/5 (out to the left)
    int alphas[Frames];
};

constexpr Transition OpenPage{Under::Screen, Moving::Menu, false, {30, 24, 18, 12, 6}};
constexpr Transition BackToMenu{Under::Snapshot, Moving::Menu, true, {2, 8, 14, 20, 26}};
constexpr Transition OpenPicker{Under::Screen, Moving::Page, false, {32, 28, 24, 20, 16}};
constexpr Transition ClosePicker{Under::Screen, Moving::Page, true, {0, 6, 12, 18, 24}};
constexpr Transition OpenKeypad{Under::Screen, Moving::PageAndBar, false, {32, 28, 24, 20, 16}};
constexpr Transition CloseKeypad{Under::Screen, Moving::PageAndBar, true, {0, 6, 12, 18, 24}};

// Ends a drag still marked as held, so that pen moves do not scroll the screen that follows, and
// hides the scroll indicator.
void PrepareMenuMove()
{
    list.scroll.penDown = 0;
    indicator.alpha = 0;
}

void Run(const Transition& transition)
{
    HWND window = settingsProgram.mainWindow;
    KillTimer(window, SCREEN_TIMER);
    const int w = screenWidth, step = w / Frames;
    GfxImage snapshot;
    // Taken before the first frame is drawn, while the display still holds the old screen.
    if (transition.under == Under::Snapshot) snapshot.CaptureScreen(mainDisplay);
    for (int frame = 0; frame < Frames; ++frame) {
        const DWORD started = GetTickCount();
        // With w = 480 the step is 96: coming in, x runs -480, -384, -288, -192, -96; going out, 0
        // to -384. The resting position is not drawn here but left to the next normal frame.
        const int x = transition.comesIn ? -w + frame * step : -frame * step;
        const int alpha = transition.alphas[frame];
        mainDisplay.BeginDraw();
        if (transition.under == Under::Snapshot) snapshot.PutFullScreen(mainDisplay, 32);
        else DrawScreen(0, 32);
        switch (transition.moving) {
        case Moving::Menu:
            // The menu uses its saved position, since the live one may already belong to the
            // opened page.
            DrawMenuAt(x, alpha, list.menuSavedPos);
            DrawFrameTop(0, 32);
            break;
        case Moving::Page:
            DrawOptionPage(x, alpha);
            DrawFrameTop(0, 32);
            break;
        // Here the bottom bar travels with the page, so the ticker and the title bar are drawn
        // singly at their fixed places.
        case Moving::PageAndBar:
            DrawOptionPage(x, alpha);
            DrawBottomBar(x, alpha);
            DrawCreditTicker();
            DrawTitleBar();
            break;
        }
        mainDisplay.EndDraw();
        mainDisplay.Present();
        WaitRestOfStep(started);
    }
    SetTimer(window, SCREEN_TIMER, ScreenTimerMs, nullptr);
}

}  // namespace

void WaitRestOfStep(DWORD started)
{
    const DWORD took = GetTickCount() - started;
    // A frame that took 18 ms sleeps 32 more. The test keeps the unsigned subtraction from
    // wrapping into a sleep of weeks after a slow frame.
    if (took < TransitionStepMs) Sleep(TransitionStepMs - took);
}

void StartupSlide()
{
    HideTaskbar();
    SettingsProgram& program = settingsProgram;
    if (!program.startupDone) {
        const int kept = list.scroll.position;
        const int h = screenHeight, step = h / 8;
        // The list starts one screen height down. Eight steps of h/8 bring it up while alpha goes
        // from 0 to 28, then it overshoots by 2 * S(5) and comes back by 4 * S(2) + 2 * S(1).
        list.scroll.position += h;
        mainDisplay.BeginDraw();
        DrawScreen(0, 0);
        DrawFrameTop(0, 32);
        mainDisplay.EndDraw();
        for (int alpha = 0; alpha < 32; alpha += 4) SlideStep(-step, alpha);
        for (int i = 0; i < 2; ++i) SlideStep(-ScaleValue(5), 32);
        for (int i = 0; i < 4; ++i) SlideStep(ScaleValue(2), 32);
        for (int i = 0; i < 2; ++i) SlideStep(ScaleValue(1), 32);
        // Sets the exact position again, because rounding can leave a rest: a height of 804 gives
        // steps of 100 and stays 4 short.
        list.scroll.position = kept;
        program.startupDone = 1;
    }
    // The timers start after the slide, so no timer frame falls between its steps, and they start
    // on later calls too.
    SetAllTimer();
}

void SlideStep(int delta, int alpha)
{
    const DWORD started = GetTickCount();
    list.scroll.position += delta;
    mainDisplay.BeginDraw();
    pageImage.DrawPart(mainDisplay, 0, 0, 0, layout.halfHeight, 0, 0, DrawCopy, 32);
    DrawScreen(0, alpha);
    DrawBottomBar(0, alpha);
    DrawCreditTicker();
    DrawTitleBar();
    mainDisplay.EndDraw();
    mainDisplay.Present();
    WaitRestOfStep(started);
}

void OpenPageTransition()
{
    PrepareMenuMove();
    list.scroll.position = 0;
    Run(OpenPage);
}

void OpenThemeTransition()
{
    PrepareMenuMove();
    // OpenEntry has zeroed the position; unlike an option page, the theme screen gets the menu's
    // position back.
    list.scroll.position = list.menuSavedPos;
    Run(OpenPage);
}

void BackToMenuTransition()
{
    PrepareMenuMove();
    // The same position that Run draws the sliding menu at, so the first normal frame does not
    // jump.
    list.scroll.position = list.menuSavedPos;
    UseMenuScrollRange();
    Run(BackToMenu);
}

void OpenPickerTransition() { Run(OpenPicker); }

void ClosePickerTransition() { Run(ClosePicker); }

void OpenKeypadTransition() { Run(OpenKeypad); }

void CloseKeypadTransition() { Run(CloseKeypad); }
