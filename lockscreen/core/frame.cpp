#include "lockscreen/core/frame.h"

#include "foundation/screen_density.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/pin_pad.h"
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

LockFrameState lockFrame;

namespace {

void Put(const GfxImage& image, int x, int y, GfxDrawMode mode, int alpha)
{
    if (image.HasPixels()) image.DrawPart(mainDisplay, x, y, 0, 0, 0, 0, mode, alpha);
}

// A one-pixel-wide curtain drawn across the screen.
void PutAcross(const GfxImage& curtain, int y, int alpha)
{
    if (curtain.HasPixels()) curtain.Draw(mainDisplay, 0, y, screenWidth, curtain.height, DrawBlend, alpha);
}

// Grows a fade by step up to 32.
void RaiseFade(BYTE& fade, int step) { fade = static_cast<BYTE>(std::min(32, fade + step)); }

void DrawStatusBarParts()
{
    DrawStatusBarBack(12);
    DrawStatusBarCentre();
    DrawStatusBar();
}

void DrawGlyphRow(int x, int y, int gap, int alpha, bool advanceOverEmpty)
{
    const int count = std::min<int>(clockGlyphCount, ClockGlyphCount);
    for (int i = 0; i < count; ++i) {
        const GfxImage& glyph = glyphImages[i];
        if (glyph.HasPixels()) {
            Put(glyph, x, y, DrawColorKey, alpha);
            x += glyph.width + gap;
        } else if (advanceOverEmpty) {
            x += gap;
        }
    }
}

void DrawClock(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const int y = lockFrame.topCurtainY + ScaleValue(7);
    const int gap = ScaleValue(3);
    const int a = std::min<int>(lockFrame.clockAlpha, alpha);
    switch (clockKind) {
    case ClockDigits: DrawGlyphRow(l.clockX, y, gap, a, true); break;
    case ClockDigitsOnBackground: {
        Put(clockBackgroundImage, l.clockBackgroundX, y, DrawColorKey, a);
        const int glyphY = y + (clockBackgroundImage.height - glyphImages[0].height) / 2;
        DrawGlyphRow(l.clockX, glyphY, gap, a, false);
        if (clockShowsAmPm)
            Put(clockAmPmImage, l.clockX, glyphY + glyphImages[0].height - clockAmPmImage.height, DrawColorKey, a);
        break;
    }
    case ClockAnalog: {
        const GfxImage& face = glyphImages[0];
        Put(face, l.clockX, y, DrawColorKey, a);
        Put(glyphImages[1], l.amPmX, y + face.height - 2 * glyphImages[1].height, DrawColorKey, a);
        const int handX[3] = {l.hourHandX, l.minuteHandX, secondHandX};
        for (int hand = 0; hand < 3; ++hand) {
            const GfxImage& image = glyphImages[2 + hand];
            Put(image, handX[hand], y + (face.height - image.height) / 2, DrawColorKey, a);
        }
        break;
    }
    }
    RaiseFade(lockFrame.clockAlpha, 8);
}

void DrawAlarmLine(int alpha)
{
    if (alarmLineImage.height == 0) return;
    const int gap = ScaleValue(3);
    const int y = lockLayout.alarmLineY;
    if (statusGlyphs.HasPixels())
        statusGlyphs.DrawPart(mainDisplay, alarmX - 2 * gap, y, alarmGlyphWidth, 0, alarmGlyphSourceX, 0, DrawColorKey,
                              std::min(alpha, 29));
    Put(alarmLineImage, alarmX + 2 * gap, y, DrawColorKey, alpha);
}

int CreditLeft() { return static_cast<int>(std::min(lockFrame.creditPosition, 0.0)); }

bool CreditStillShown()
{
    return creditLineImage.HasPixels() && lockFrame.creditPosition > -static_cast<double>(creditLineImage.width);
}

// The owner line keeps right of the credit line while that one still shows.
void DrawOwnerLine(int alpha)
{
    const int pushed = CreditLeft() + static_cast<int>(creditLineImage.width) + ScaleValue(10);
    Put(ownerLineImage, std::max(lockLayout.ownerX, pushed), lockLayout.ownerY, DrawColorKey, std::min(alpha, 28));
}

// The step of a per-frame motion: its full size on a late frame, else in
// proportion to the time since the last one.
double FrameShare(DWORD elapsed, double perFrame, double perFrameTime)
{
    return elapsed < 61 ? elapsed / perFrameTime * perFrame : perFrame;
}

bool SomethingMoves()
{
    const LockScreenState& s = lockScreen;
    return s.lastCallShown || s.powerState != 0 || (lockSettings.GifEndless && gifFrameCount >= 2) ||
           lockFrame.clockAlpha != 32 || s.musicControlShown || IsMissedCallLineFading() || IsMusicControlFading() ||
           IsChargingOverlayFading() || AreAppointmentLinesFading() || lockLayout.knobX != lockLayout.knobStartX ||
           CreditStillShown() || s.screenMode != ModeLock;
}

}  // namespace

bool IsMusicPanelActive() { return lockScreen.musicPanelActive != 0; }

void RedrawScreen(int alpha, int backgroundAlpha)
{
    if (lockScreen.redrawFrozen) return;
    // While suspended the frame still goes into the back buffer; only the
    // presenting is refused.
    mainDisplay.BeginDraw();
    switch (lockScreen.screenMode) {
    case ModeIncomingCall:
    case ModeDialing:
        DrawCallScreen(alpha);
        AdvanceAnimationCounters();
        break;
    case ModeRingerVolume:
        DrawRingerVolume();
        AdvanceAnimationCounters();
        break;
    case ModeInCallVolume:
        DrawInCallVolume();
        AdvanceAnimationCounters();
        break;
    case ModePassword:
    case ModeEmergencyDialer:
        DrawPinPadScreen(0, alpha, backgroundAlpha);
        AdvanceAnimationCounters();
        break;
    case ModeBusySmsOverApp:
        // The snapshot of the program underneath, under the prompt.
        wallpaperImage.PutFullScreen(mainDisplay, 32);
        DrawPopup(alpha);
        break;
    case ModeShutDown:
        DrawShutDownScreen(alpha);
        AdvanceAnimationCounters();
        break;
    case ModeLock:
    case ModeBusySms:
    case ModeReminder:
    case ModeMessage:
    case ModeMissedCalls:
    case ModeTasks:
        DrawWallpaper(backgroundAlpha);
        DrawLockFrame(alpha);
        DrawStatusBarParts();
        DrawPopup(alpha);
        break;
    default: break;
    }
    mainDisplay.EndDraw();
    mainDisplay.Present();
}

void DrawWallpaper(int alpha)
{
    if (IsChargingOverlayShown()) {
        DrawChargingOverlay(alpha);
    } else if (gifFrameCount >= 2 && !lockScreen.albumArtShown) {
        DrawGifFrame(alpha);
        AdvanceGifFrame();
    } else {
        wallpaperImage.PutFullScreen(mainDisplay, alpha);
    }
}

void DrawGifFrame(int alpha)
{
    mainDisplay.Clear(0);
    if (gifFrameCount < 1 || gifFrameWidth <= 0 || !wallpaperImage.HasPixels()) return;
    // Never past the last frame the strip holds.
    const LONG framesInStrip = wallpaperImage.width / gifFrameWidth;
    const LONG lastFrame = std::min<LONG>(static_cast<LONG>(gifFrameCount), framesInStrip) - 1;
    if (lastFrame < 0) return;
    const LONG frame = std::clamp<LONG>(static_cast<LONG>(lockScreen.gifPosition - 1.0), 0, lastFrame);
    const int x = (screenWidth - gifFrameWidth) / 2;
    const int y = (screenHeight - static_cast<int>(wallpaperImage.height)) / 2;
    wallpaperImage.DrawPart(mainDisplay, x, y, gifFrameWidth, wallpaperImage.height, frame * gifFrameWidth, 0,
                            DrawBlend, alpha);
}

void AdvanceGifFrame()
{
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - lockFrame.lastGifTick;
    double& position = lockScreen.gifPosition;
    const double frames = static_cast<double>(gifFrameCount);
    double step = 0.0;
    if (lockSettings.gifSpeedFactor == 0.0) {
        const int frame = static_cast<int>(std::clamp(position, 1.0, std::max(frames, 1.0)));
        DWORD delay = wallpaperImage.GetFrameDelay(frame);
        if (delay == 0) delay = DefaultGifFrameDelay;
        step = FrameShare(elapsed, 6.0, 60.0) / delay;
    } else {
        step = FrameShare(elapsed, lockSettings.gifSpeedFactor, 60.0);
    }
    position += step;
    lockFrame.lastGifTick = now;
    // The last frame gets its share of time before an endless animation starts over.
    if (lockSettings.GifEndless) {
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
    Put(creditLineImage, CreditLeft(), lockLayout.creditY, DrawColorKey, 25);
    lockFrame.creditPosition -= FrameShare(elapsed, scaleUnit, 60.0);
    lockFrame.lastCreditTick = now;
}

void DrawCreditTail()
{
    Put(creditLineImage, lockLayout.creditTailWidth - static_cast<int>(creditLineImage.width), lockLayout.creditY,
        DrawColorKey, 28);
}

void DrawLockFrame(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const LockSettings& o = lockSettings;
    if (!o.NoSoftKey) {
        PutAcross(bottomCurtainImage, l.bottomBarY, o.CurtainAlpha);
        Put(sliderBarImage, l.sliderBarX, l.sliderY, DrawColorKey, 15);
        DrawSlider(alpha);
    }
    if (o.ShowWeather != 0 && weatherShown) {
        Put(weatherIconImage, weatherIconX, l.weatherIconY, DrawColorKey, alpha);
        Put(weatherTextImage, weatherTextX, l.weatherTextY, DrawColorKey, alpha);
    }
    DrawUnreadRow(alpha);
    PutAcross(topCurtainImage, lockFrame.topCurtainY, o.CurtainAlpha);
    DrawAppointmentLines(alpha);
    if (lockScreen.lastCallShown) DrawLastCallLine(alpha);
    else DrawMissedCallLine(alpha);
    DrawClock(alpha);
    if (o.ShowAlarm) DrawAlarmLine(alpha);
    if (!lockScreen.knobFrozen) CheckScreenTimer();
    if (o.ShowOwnerInfo) DrawOwnerLine(alpha);
    DrawCreditTicker();
    Put(dateLineImage, l.dateX, l.dateLineY, DrawColorKey, alpha);
    if (lockScreen.musicPanelActive) DrawMusicControl(alpha);
}

void DrawPinPadScreen(int entryOffset, int alpha, int backgroundAlpha)
{
    DrawWallpaper(backgroundAlpha);
    if (lockScreen.screenMode == ModePassword)
        DrawPinPad(0, entryOffset, alpha, std::min<int>(lockFrame.keypadAlpha, alpha));
    else if (lockScreen.screenMode == ModeEmergencyDialer) DrawDialer(0, entryOffset, alpha);
    DrawStatusBarParts();
    DrawCreditTicker();
    RaiseFade(lockFrame.keypadAlpha, 8);
}

void CheckScreenTimer()
{
    const bool shineMoved = StepShine();
    AdvanceAnimationCounters();
    if (shineMoved || SomethingMoves()) {
        EnsureScreenTimer(0);
        return;
    }
    lockScreen.screenTimerRunning = 0;
    KillScreenTimer();
}

void MakeBottomCurtain(int height)
{
    if (lockSettings.BottomCurtain) bottomCurtainImage.Scale(mainDisplay, topBarImage, 1, height);
}
