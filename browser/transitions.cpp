/*
 * Plays each transition as a loop on the calling thread, so the caller resumes only after the last
 * step. A step composes a whole frame, from images or from DrawModeContent, and hands it to
 * EndStep, which adds the bars and presents it. A step whose BeginDraw fails is skipped, but its
 * time still passes. SlideOutTransition draws introShot, which IntroTransition captures, so the
 * intro must have run first.
 */
#include "browser/transitions.h"

#include "browser/browser_state.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/graphics_extras.h"
#include "browser/picture_grid.h"
#include "browser/timer_ids.h"
#include "foundation/screen_density.h"
#include "platform/message.h"
#include "platform/time.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int kIntroSteps = 5;
constexpr int kIntroAlpha[kIntroSteps] = {30, 24, 18, 12, 6};
constexpr int kBounceSteps = 8;

// The frame timer stops while a transition runs and starts again after it,
// when it was running before.
class FrameTimerPaused {
public:
    FrameTimerPaused() : running_(browser.program.screenTimerRunning != 0)
    {
        if (running_) KillTimer(browser.program.mainWindow, SCREEN_TIMER);
    }
    ~FrameTimerPaused()
    {
        if (running_) SetTimer(browser.program.mainWindow, SCREEN_TIMER, ScreenTimerMs, nullptr);
    }
    FrameTimerPaused(const FrameTimerPaused&) = delete;
    FrameTimerPaused& operator=(const FrameTimerPaused&) = delete;

private:
    bool running_;
};

// The bars over the step's picture, presented.
void EndStep()
{
    DrawButtonBars();
    DrawStatusBar();
    mainDisplay.EndDraw();
    mainDisplay.Present();
}

void WaitRestOfStep(DWORD stepStart, DWORD stepTime)
{
    // A 50 ms step that took 18 ms sleeps for 32. The comparison is needed because stepTime - took
    // is unsigned and would wrap to a huge sleep when the step ran over.
    const DWORD took = GetTickCount() - stepStart;
    if (took < stepTime) Sleep(stepTime - took);
}

int CentredX(const GfxImage& image, int x) { return x != 0 ? x : (screenWidth - image.width) / 2; }

int CentredY(const GfxImage& image, int y) { return y != 0 ? y : (screenHeight - image.height) / 2; }

void DrawAt(const GfxImage& image, int x, int y) { image.DrawPart(mainDisplay, x, y, 0, 0, 0, 0, DrawCopy, 32); }

}  // namespace

void SlideTransition(const GfxImage& first, const GfxImage& second, int firstX, int firstY, int secondX, int secondY,
                     SlideDirection direction, bool moveHighlight, DWORD pause, bool fast)
{
    FrameTimerPaused paused;
    const int steps = fast ? 4 : 8;
    const int step = screenWidth / steps;
    const int gap = screenWidth + ScaleValue(2);
    const bool outFirst = direction == SlideLeft;
    const GfxImage& leaving = outFirst ? first : second;
    const GfxImage& coming = outFirst ? second : first;
    const int leaveX = outFirst ? CentredX(first, firstX) : CentredX(second, secondX);
    const int leaveY = outFirst ? CentredY(first, firstY) : CentredY(second, secondY);
    const int comeX = outFirst ? CentredX(second, secondX) : CentredX(first, firstX);
    const int comeY = outFirst ? CentredY(second, secondY) : CentredY(first, firstY);
    // Leftwards for direction 1, rightwards for direction 2.
    const int sign = outFirst ? -1 : 1;
    const RECT highlight = browser.pen.pressedThumbnail >= 0 ? ThumbnailBox(browser.pen.pressedThumbnail) : RECT{};
    for (int k = 1; k <= steps; ++k) {
        Sleep(pause);
        // With a width of 480 and a gap of 482, a fast leftward slide puts the coming image 362,
        // 242 and 122 pixels right of its goal. The fourth step would still leave it 2 short, as
        // the steps add up to less than the gap, so the last one is set to comeX exactly.
        int comingX = comeX - sign * gap + sign * k * step;
        comingX = outFirst ? std::max(comingX, comeX) : std::min(comingX, comeX);
        if (k == steps) comingX = comeX;
        if (!mainDisplay.BeginDraw()) continue;
        mainDisplay.Clear(0);
        const int moved = sign * k * step;
        if (comingX != comeX) DrawAt(leaving, leaveX + moved, leaveY);
        DrawAt(coming, comingX, comeY);
        // Shifted by the same amount as the leaving image, the box stays over the picture that was
        // pressed.
        if (moveHighlight && browser.pen.pressedThumbnail >= 0) {
            mainDisplay.Select(&pressedBrush);
            mainDisplay.FillRect(highlight.left + moved, highlight.top, highlight.right + moved, highlight.bottom, 15,
                                 mainDisplay.rotation);
        }
        EndStep();
        if (comingX == comeX) break;
    }
}

void BounceTransition(const GfxImage& picture, SlideDirection direction)
{
    FrameTimerPaused paused;
    // A tenth of the width per step, four out and four back: at 480, SlideRight gives 48, 96, 144,
    // 192, 144, 96, 48 and 0, so the last frame is centred again.
    const int step = (direction == SlideLeft ? -1 : 1) * (screenWidth / 10);
    const int x = (screenWidth - picture.width) / 2, y = (screenHeight - picture.height) / 2;
    int offset = 0;
    for (int k = 0; k < kBounceSteps; ++k) {
        Sleep(SlideStepPause);
        offset += k < kBounceSteps / 2 ? step : -step;
        if (!mainDisplay.BeginDraw()) continue;
        mainDisplay.Clear(0);
        DrawAt(picture, x + offset, y);
        EndStep();
    }
}

bool CaptureLayout(GfxImage& image)
{
    const GfxDisplay& d = mainDisplay;
    if (d.layoutOrigin == nullptr || !image.SetSize(d.layoutWidth, d.layoutHeight)) return false;
    image.alphaBytes = 0;
    // The steps count bytes: with an x step of 2 and a y step of 960, pixel (3, 1) lies at byte
    // 966. The offsets are signed, so negative steps work too, while the image is filled row by
    // row without gaps.
    const BYTE* origin = reinterpret_cast<const BYTE*>(d.layoutOrigin);
    WORD* to = image.pixels;
    for (LONG y = 0; y < d.layoutHeight; ++y)
        for (LONG x = 0; x < d.layoutWidth; ++x)
            *to++ = *reinterpret_cast<const WORD*>(origin + static_cast<std::ptrdiff_t>(y) * d.layoutYStep +
                                                   static_cast<std::ptrdiff_t>(x) * d.layoutXStep);
    return true;
}

void IntroTransition()
{
    FrameTimerPaused paused;
    // Taken before the first BeginDraw, while the display still holds the previous screen.
    introShot.CaptureScreen(mainDisplay);
    browser.frame.barFade = 0;
    browser.frame.statusFade = 0;
    const int width = mainDisplay.physicalWidth;
    for (int k = 1; k <= kIntroSteps; ++k) {
        const DWORD start = GetTickCount();
        if (mainDisplay.BeginDraw()) {
            DrawModeContent();
            // At a width of 480 the shot moves to -96, -192, -288, -384 and -480 while its alpha
            // falls, so the last step shows the new content alone. The physical width is used
            // because the shot is drawn unrotated.
            GfxDrawImagePartUnrotated(introShot, mainDisplay, -(k * width / kIntroSteps), 0, 0, 0, 0, 0, DrawBlend,
                                      kIntroAlpha[k - 1]);
            EndStep();
        }
        WaitRestOfStep(start, IntroStepTime);
    }
}

void SlideOutTransition()
{
    FrameTimerPaused paused;
    const int width = mainDisplay.physicalWidth;
    // Runs backwards through the offsets, from -384 to 0 at a width of 480, so the shot ends up
    // covering the content.
    for (int k = kIntroSteps - 1; k >= 0; --k) {
        const DWORD start = GetTickCount();
        if (mainDisplay.BeginDraw()) {
            DrawModeContent();
            GfxDrawImagePartUnrotated(introShot, mainDisplay, -(k * width / kIntroSteps), 0, 0, 0, 0, 0, DrawCopy, 32);
            EndStep();
        }
        WaitRestOfStep(start, IntroStepTime);
    }
}
