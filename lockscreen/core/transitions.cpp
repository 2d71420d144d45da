#include "lockscreen/core/transitions.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/time.h"

#include <algorithm>

namespace {

constexpr int TopGroupSize = 8;
constexpr int BottomGroupSize = 7;

// The positions that leave upwards and come down from above.
struct TopGroup {
    int* positions[TopGroupSize];
    // Of those, the ones that start just above the screen when coming in
    // (the rest start a whole curtain height above).
    bool nearTop[TopGroupSize];
};

TopGroup MakeTopGroup()
{
    LockScreenLayout& l = lockLayout;
    return TopGroup{{&lockFrame.topCurtainY, &l.appointmentColumnY, &l.musicButtonsY, &l.musicBarY, &l.musicKnobY,
                     &l.callLineY, &l.dateLineY, &l.alarmLineY},
                    {false, false, false, false, false, true, true, true}};
}

// The positions that leave downwards and come up from the bottom.
void BottomGroup(int* (&positions)[BottomGroupSize])
{
    LockScreenLayout& l = lockLayout;
    int* all[BottomGroupSize] = {&l.bottomBarY,   &l.sliderY,      &l.knobY,      &l.iconRowY,
                                 &l.weatherIconY, &l.weatherTextY, &l.sliderTextY};
    std::copy(all, all + BottomGroupSize, positions);
}

// The lock elements leaving: the top group up by topStep, the bottom group
// down by the distance to the screen's bottom over the steps.
struct Leaving {
    int topStep = 0;
    int* bottom[BottomGroupSize] = {};
    int bottomStep[BottomGroupSize] = {};

    explicit Leaving(int steps)
    {
        topStep = std::max(static_cast<int>(framePictures.topCurtain.height) / steps, ScaleValue(30));
        BottomGroup(bottom);
        for (int i = 0; i < BottomGroupSize; ++i) bottomStep[i] = (screenHeight - *bottom[i]) / steps + 1;
    }
    void Step()
    {
        for (int* position : MakeTopGroup().positions) *position -= topStep;
        for (int i = 0; i < BottomGroupSize; ++i) *bottom[i] += bottomStep[i];
    }
};

// The lock elements coming in: each starts off the screen and reaches its
// place of the layout after the steps.
struct Entering {
    TopGroup top = MakeTopGroup();
    int topStep[TopGroupSize] = {};
    int* bottom[BottomGroupSize] = {};
    int bottomStep[BottomGroupSize] = {};

    explicit Entering(int steps)
    {
        const int curtainStart = framePictures.topCurtain.height;
        const int lineStart = ScaleValue(30);
        for (int i = 0; i < TopGroupSize; ++i) {
            const int distance = top.nearTop[i] ? lineStart : curtainStart;
            topStep[i] = (distance + *top.positions[i]) / steps;
            *top.positions[i] = -distance;
        }
        BottomGroup(bottom);
        for (int i = 0; i < BottomGroupSize; ++i) {
            bottomStep[i] = (screenHeight - *bottom[i]) / steps;
            *bottom[i] = screenHeight;
        }
    }
    void Step()
    {
        for (int i = 0; i < TopGroupSize; ++i) *top.positions[i] += topStep[i];
        for (int i = 0; i < BottomGroupSize; ++i) *bottom[i] -= bottomStep[i];
    }
};

// Every moved position back to its place.
void EndMoves()
{
    RestartShine();
    lockFrame.topCurtainY = ScaleValue(16);
    LayoutLockScreen();
    LayoutInfoColumn();
}

// The pad drawn over the leaving or entering lock frame, with the curtain
// at its resting place.
void DrawPadStep(int xOffset, int alpha, int digitAlpha, int backgroundAlpha)
{
    DrawLockFrameUnpresented(alpha, backgroundAlpha);
    const int curtainY = lockFrame.topCurtainY;
    lockFrame.topCurtainY = ScaleValue(16);
    DrawPinPad(xOffset, 0, 32 - alpha, digitAlpha);
    lockFrame.topCurtainY = curtainY;
    mainDisplay.EndDraw();
    mainDisplay.Present();
}

// A pulse that climbs by one a frame and starts again low.
void Pulse(BYTE& alpha) { alpha = alpha > 45 ? 3 : static_cast<BYTE>(alpha + 1); }

}  // namespace

DisplayForSteps::DisplayForSteps() : wasSuspended_(mainDisplay.IsSuspended())
{
    if (wasSuspended_) mainDisplay.Resume();
}

DisplayForSteps::~DisplayForSteps()
{
    if (wasSuspended_) mainDisplay.Suspend();
}

void WaitRestOfStep(DWORD stepStart)
{
    const DWORD took = GetTickCount() - stepStart;
    if (took < TransitionStepTime) Sleep(TransitionStepTime - took);
}

void HideTransition(Backdrop backdrop, Pace pace)
{
    DisplayForSteps display;
    const bool fadeBackground = backdrop == Backdrop::Fades;
    const int steps = pace == Pace::Fast ? 4 : 6;
    const int alphaStep = 32 / steps;
    int alpha = alphaStep * steps;
    int backgroundAlpha = fadeBackground ? alpha : 32;
    Leaving leaving(steps);
    const int keypadStep = 4 * static_cast<int>(pinPadPictures.key.height) / steps + 1;
    const bool framesWereStopped = !lockTimers.screenTimerRunning;
    HoldShine();
    for (int i = 0; i < steps; ++i) {
        const DWORD start = GetTickCount();
        leaving.Step();
        lockLayout.keypadY += keypadStep;
        alpha -= alphaStep;
        if (fadeBackground) backgroundAlpha -= alphaStep;
        RedrawScreen(alpha, backgroundAlpha);
        WaitRestOfStep(start);
    }
    EndMoves();
    // The steps' frames may have started the frame timer; a screen going
    // away after its timers were stopped must not keep it ticking.
    if (framesWereStopped) StopFrameTimer();
}

void ShowTransition(Backdrop backdrop)
{
    DisplayForSteps display;
    const bool fadeBackground = backdrop == Backdrop::Fades;
    constexpr int steps = 7;
    constexpr int alphaStep = 32 / steps;
    int alpha = 0;
    int backgroundAlpha = fadeBackground ? 0 : 32;
    Entering entering(steps);
    HoldShine();
    for (int i = 0; i < steps; ++i) {
        const DWORD start = GetTickCount();
        entering.Step();
        alpha += alphaStep;
        if (fadeBackground) backgroundAlpha += alphaStep;
        RedrawScreen(alpha, backgroundAlpha);
        WaitRestOfStep(start);
    }
    EndMoves();
    RedrawScreen(32, 32);
}

void PinPadSlideIn(Backdrop backdrop)
{
    DisplayForSteps display;
    const bool fadeBackground = backdrop == Backdrop::Fades;
    constexpr int steps = 8;
    constexpr int alphaStep = 32 / steps;
    int alpha = 32;
    int backgroundAlpha = 32;
    Leaving leaving(steps);
    int padX = -screenWidth;
    HoldShine();
    for (int i = 0; i < steps; ++i) {
        const DWORD start = GetTickCount();
        leaving.Step();
        alpha -= alphaStep;
        if (fadeBackground) backgroundAlpha -= alphaStep;
        padX = i == steps - 1 ? 0 : padX + screenWidth / steps;
        DrawPadStep(padX, alpha, 0, backgroundAlpha);
        if (i < steps - 1) WaitRestOfStep(start);
    }
    EndMoves();
}

void PinPadSlideOut(Backdrop backdrop)
{
    DisplayForSteps display;
    const bool fadeBackground = backdrop == Backdrop::Fades;
    ResetKnob();
    FadeClockIn();
    constexpr int steps = 8;
    constexpr int alphaStep = 32 / steps;
    int alpha = 0;
    int backgroundAlpha = fadeBackground ? 0 : 32;
    Entering entering(steps);
    int padX = 0;
    HoldShine();
    for (int i = 0; i < steps; ++i) {
        const DWORD start = GetTickCount();
        entering.Step();
        alpha += alphaStep;
        if (fadeBackground) backgroundAlpha += alphaStep;
        padX -= screenWidth / steps;
        DrawPadStep(padX, alpha, 32 - alpha, backgroundAlpha);
        // The clock fades in once the pad is gone.
        FadeClockIn();
        if (i < steps - 1) WaitRestOfStep(start);
    }
    if (lockState.screenMode == ModeEmergencyDialer) CloseDialer();
    UnloadPinPad();
    SetScreenMode(ModeLock);
    EndMoves();
    UnfreezeKnob();
    ForgetPendingView();
}

void DrawLockFrameUnpresented(int alpha, int backgroundAlpha)
{
    mainDisplay.BeginDraw();
    DrawWallpaper(backgroundAlpha);
    DrawLockFrame(alpha);
    DrawStatusBarParts();
    AdvanceAnimationCounters();
}

void AdvanceAnimationCounters()
{
    StatusBarState& bar = statusBar;
    if (bar.powerState == 1) Pulse(bar.batteryAlpha);
    if (bar.activeSyncState == 1) Pulse(bar.networkGlyphAlpha);
    else if (bar.networkGlyphAlpha != 29)
        bar.networkGlyphAlpha =
            static_cast<BYTE>(bar.networkGlyphAlpha < 29 ? bar.networkGlyphAlpha + 1 : bar.networkGlyphAlpha - 1);
}

void ResetAnimLCD()
{
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    ShineAgain();
    if (logEnabled) LogPrintf(u"ResetAnimLCD");
    EnsureScreenTimer(0);
}
