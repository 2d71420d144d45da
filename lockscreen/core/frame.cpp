/*
 * Composes the lock screen's frames and keeps its animations going. RedrawScreen opens a frame on
 * mainDisplay, calls the draw handler of the current mode and presents the result; ScreenTimerTick
 * repeats this, and CheckScreenTimer, reached from DrawLockFrame, stops the timer once nothing
 * moves. Drawing is not free of side effects: the pad's fade, the GIF position and the credit line
 * advance as they are drawn, so the order and number of draws matter.
 */
#include "lockscreen/core/frame.h"

#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/screen_modes.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/panels/volume.h"
#include "lockscreen/panels/weather.h"
#include "platform/time.h"

#include <algorithm>

LockFrameState& lockFrame = lockScreen.frame;
FramePictures& framePictures = lockScreen.framePictures;

namespace {

// A one-pixel-wide curtain drawn across the screen.
void PutAcross(const GfxImage& curtain, int y, int alpha)
{
    if (curtain.HasPixels()) curtain.Draw(mainDisplay, 0, y, screenWidth, curtain.height, DrawBlend, alpha);
}

// Grows a fade by step up to 32.
void RaiseFade(BYTE& fade, int step) { fade = static_cast<BYTE>(std::min(32, fade + step)); }

// A position above 0 works as a waiting time: the line stands at the left edge until the position
// falls below 0, then moves out to the left.
int CreditLeft() { return static_cast<int>(std::min(lockFrame.creditPosition, 0.0)); }

bool CreditStillShown()
{
    return framePictures.creditLine.HasPixels() &&
           lockFrame.creditPosition > -static_cast<double>(framePictures.creditLine.width);
}

// The owner line keeps right of the credit line while that one still shows.
void DrawOwnerLine(int alpha)
{
    const int pushed = CreditLeft() + static_cast<int>(framePictures.creditLine.width) + ScaleValue(10);
    framePictures.ownerLine.DrawWhole(mainDisplay, std::max(lockLayout.ownerX, pushed), lockLayout.ownerY, DrawColorKey,
                                      std::min(alpha, 28));
}

// The step of a per-frame motion: its full size on a late frame, else in
// proportion to the time since the last one.
double FrameShare(DWORD elapsed, double perFrame, double perFrameTime)
{
    // With 6 per 60 ms, a frame after 30 ms moves 3. From 61 ms on the step stays at 6, so a long
    // pause causes no jump.
    return elapsed < 61 ? elapsed / perFrameTime * perFrame : perFrame;
}

bool SomethingMoves()
{
    // What moves without input has to be listed here, or the timer stops in the middle of its
    // motion. A mode other than ModeLock counts as moving.
    return infoColumn.lastCallShown || statusBar.powerState != 0 ||
           (lockSettings.GifEndless && wallpaper.gifFrameCount >= 2) || IsClockFading() || musicPanel.controlShown ||
           IsMissedCallLineFading() || IsMusicControlFading() || IsChargingOverlayFading() ||
           AreAppointmentLinesFading() || lockLayout.knobX != lockLayout.knobStartX || CreditStillShown() ||
           lockState.screenMode != ModeLock;
}

}  // namespace

void DrawStatusBarParts()
{
    DrawStatusBarBack(12);
    DrawStatusBarCentre();
    DrawStatusBar();
}

void RedrawScreen(int alpha, int backgroundAlpha)
{
    if (lockState.redrawFrozen) return;
    // While suspended the frame still goes into the back buffer; only the
    // presenting is refused.
    mainDisplay.BeginDraw();
    if (void (*draw)(int, int) = HandlersOf(lockState.screenMode).draw) draw(alpha, backgroundAlpha);
    mainDisplay.EndDraw();
    mainDisplay.Present();
}

void DrawLockScreen(int alpha, int backgroundAlpha)
{
    DrawWallpaper(backgroundAlpha);
    DrawLockFrame(alpha);
    DrawStatusBarParts();
    DrawPopup(alpha);
}

void ScreenTimerTick()
{
    if (!slider.knobFrozen) KnobTick();
    // Tested after KnobTick, so if the timer is stopped by then, no further frame is drawn.
    if (!lockTimers.screenTimerRunning) return;
    if (lockState.screenMode == ModeIncomingCall && !callScreen.busySmsOffered && IsIncomingCall())
        RaiseLockWindow(false);
    RedrawScreen(32, 32);
    InertiaStep();
}

void DrawWallpaper(int alpha)
{
    if (IsChargingOverlayShown()) {
        DrawChargingOverlay(alpha);
        // The frame that ends the overlay's fade shows the wallpaper again:
        // no frame may follow to do it.
        if (IsChargingOverlayShown()) return;
    }
    if (wallpaper.gifFrameCount >= 2 && !musicPanel.albumArtShown) {
        DrawGifFrame(alpha);
        AdvanceGifFrame();
    } else if (!framePictures.wallpaper.PutFullScreen(mainDisplay, alpha)) {
        // A wallpaper that did not load, or does not cover the screen, leaves
        // black: never what the last frame left.
        mainDisplay.Clear(0);
    }
}

void DrawGifFrame(int alpha)
{
    mainDisplay.Clear(0);
    // A missing picture or frame size leaves the cleared black screen, and the width test keeps
    // the division below from dividing by zero.
    if (wallpaper.gifFrameCount < 1 || wallpaper.gifFrameWidth <= 0 || !framePictures.wallpaper.HasPixels()) return;
    // Never past the last frame the strip holds.
    const LONG framesInStrip = framePictures.wallpaper.width / wallpaper.gifFrameWidth;
    const LONG lastFrame = std::min<LONG>(static_cast<LONG>(wallpaper.gifFrameCount), framesInStrip) - 1;
    if (lastFrame < 0) return;
    // Positions count from 1, so 2.5 shows frame 1, the second in the strip. With 10 frames
    // counted but a strip of 900 holding frames of 100, lastFrame is 9 - 1 = 8 and the clamp stops
    // there.
    const LONG frame = std::clamp<LONG>(static_cast<LONG>(wallpaper.gifPosition - 1.0), 0, lastFrame);
    const int x = (screenWidth - wallpaper.gifFrameWidth) / 2;
    const int y = (screenHeight - static_cast<int>(framePictures.wallpaper.height)) / 2;
    framePictures.wallpaper.DrawPart(mainDisplay, x, y, wallpaper.gifFrameWidth, framePictures.wallpaper.height,
                                     frame * wallpaper.gifFrameWidth, 0, DrawBlend, alpha);
}

void AdvanceGifFrame()
{
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - lockFrame.lastGifTick;
    double& position = wallpaper.gifPosition;
    const double frames = static_cast<double>(wallpaper.gifFrameCount);
    double step = 0.0;
    if (lockSettings.gifSpeedFactor == 0.0) {
        // The inner max keeps the upper bound at 1 or more; std::clamp needs its bounds in order
        // even when no frames are counted.
        const int frame = static_cast<int>(std::clamp(position, 1.0, std::max(frames, 1.0)));
        DWORD delay = framePictures.wallpaper.GetFrameDelay(frame);
        // Without a replacement, a delay of 0 would divide by zero below.
        if (delay == 0) delay = DefaultGifFrameDelay;
        // FrameShare turns the time into hundredths of a second, the unit of GIF delays: 50 ms
        // give 5, and with a delay of 10 the position moves half a frame.
        step = FrameShare(elapsed, 6.0, 60.0) / delay;
    } else {
        step = FrameShare(elapsed, lockSettings.gifSpeedFactor, 60.0);
    }
    position += step;
    lockFrame.lastGifTick = now;
    // The last frame gets its share of time before an endless animation starts over.
    if (lockSettings.GifEndless) {
        // With 8 frames, positions from 8.0 up to 9.0 still show the last one; at 9.0 the first
        // comes again.
        if (position >= frames + 1.0) position = 1.0;
    } else if (position > frames) {
        position = frames;
    }
}

void DrawCreditTicker()
{
    if (!CreditStillShown()) return;
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - lockFrame.lastCreditTick;
    framePictures.creditLine.DrawWhole(mainDisplay, CreditLeft(), lockLayout.creditY, DrawColorKey, 25);
    // Moves by scaleUnit per 60 ms, after the line is drawn at its old place.
    lockFrame.creditPosition -= FrameShare(elapsed, scaleUnit, 60.0);
    lockFrame.lastCreditTick = now;
}

void DrawCreditTail()
{
    const GfxImage& credit = framePictures.creditLine;
    credit.DrawWhole(mainDisplay, lockLayout.creditTailWidth - static_cast<int>(credit.width), lockLayout.creditY,
                     DrawColorKey, 28);
}

void DrawLockFrame(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const LockSettings& o = lockSettings;
    if (!o.NoSoftKey) {
        PutAcross(framePictures.bottomCurtain, l.bottomBarY, o.CurtainAlpha);
        sliderPictures.bar.DrawWhole(mainDisplay, l.sliderBarX, l.sliderY, DrawColorKey, 15);
        DrawSlider(alpha);
    }
    DrawWeather(alpha);
    DrawUnreadRow(alpha);
    PutAcross(framePictures.topCurtain, lockFrame.topCurtainY, o.CurtainAlpha);
    DrawAppointmentLines(alpha);
    if (infoColumn.lastCallShown) DrawLastCallLine(alpha);
    else DrawMissedCallLine(alpha);
    DrawClock(alpha);
    if (o.ShowAlarm) DrawAlarmLine(alpha);
    // A frozen knob leaves the timer as it is, and the shine and the animation counters do not
    // step either.
    if (!slider.knobFrozen) CheckScreenTimer();
    if (o.ShowOwnerInfo) DrawOwnerLine(alpha);
    DrawCreditTicker();
    DrawDateLine(alpha);
    if (musicPanel.active) DrawMusicControl(alpha);
}

void DrawPinPadScreen(int entryOffset, int alpha, int backgroundAlpha)
{
    DrawWallpaper(backgroundAlpha);
    if (lockState.screenMode == ModePassword)
        DrawPinPad(0, entryOffset, alpha, std::min<int>(lockFrame.keypadAlpha, alpha));
    else if (lockState.screenMode == ModeEmergencyDialer) DrawDialer(0, entryOffset, alpha);
    DrawStatusBarParts();
    // Raised after drawing, so from 0 the first frame shows no keys and the fifth shows them at
    // full strength, if alpha allows.
    RaiseFade(lockFrame.keypadAlpha, 8);
}

void CheckScreenTimer()
{
    // Stepped before the test, so the shine moves on even when something else already keeps the
    // timer running.
    const bool shineMoved = StepShine();
    AdvanceAnimationCounters();
    if (shineMoved || SomethingMoves()) {
        EnsureScreenTimer(0);
        return;
    }
    StopFrameTimer();
}

void MakeBottomCurtain(int height)
{
    // One pixel wide is enough, as PutAcross draws it over the whole width. With the option off
    // the picture is not made here, and PutAcross skips an empty one.
    if (lockSettings.BottomCurtain) framePictures.bottomCurtain.Scale(mainDisplay, framePictures.topBar, 1, height);
}
