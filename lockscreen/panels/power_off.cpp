/*
 * Runs the power-off slider from request to frame. PowerOffSliderRequested lets StartShutDown
 * remember what was in front, turn the current screen into a grey background, load and lay out the
 * pictures and slide them in; PowerOffPenDown then takes the pen and DrawShutDownScreen paints the
 * frame. The slide works by writing shifted positions into lockLayout, lockFrame and powerOff,
 * which the drawing reads back, so the layout must be complete before the animation starts. The
 * background lives in the shared wallpaper picture and the button's pressed flag in callScreen.
 */
#include "lockscreen/panels/power_off.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/view_timers.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "platform/window.h"

PowerOffState& powerOff = lockScreen.powerOff;
PowerOffPictures& powerOffPictures = lockScreen.powerOffPictures;

namespace {

int s(int value) { return ScaleValue(value); }

constexpr DWORD ShutDownTimeoutMs = 20000;
constexpr UINT RepeatFrontMs = 200;
constexpr int BackgroundBrightness = 10;
// The label is drawn in the screen's background colour on a light ground
// that is also its colour key.
constexpr COLORREF LabelColor = 0x000000;
constexpr COLORREF LabelGround = 0xC8C8C8;

// False when the value cannot be read, is empty or names no existing file. StartShutDown asks this
// before it changes anything, so a refusal leaves the current screen as it was.
bool ShutDownProgramExists()
{
    WCHAR program[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"ShutDownEXE", program, MAX_PATH))) return false;
    return program[0] != 0 && FileExists(program);
}

// The screen as it was, darkened and grey, becomes the background.
void CaptureGreyBackground()
{
    // The screen is about to show: a hidden kelvo's suspended display wakes.
    if (mainDisplay.IsSuspended()) mainDisplay.Resume();
    GfxImage& background = framePictures.wallpaper;
    // The first capture is drawn back dimmed and turned grey on the display, and the result is
    // captured again, so later frames need no grey pass. When BeginDraw fails, the plain first
    // capture stays as the background.
    background.CaptureScreen(mainDisplay);
    if (mainDisplay.BeginDraw()) {
        background.PutFullScreen(mainDisplay, BackgroundBrightness);
        mainDisplay.Grayscale();
        mainDisplay.EndDraw();
        mainDisplay.Present();
        background.CaptureScreen(mainDisplay);
    }
}

void LoadPowerOffPictures()
{
    // A failed load keeps the old buffer at no size: freed, the built-in knob
    // stands in.
    if (!LoadGfxImage(sliderPictures.knob, u"arrowR.png")) sliderPictures.knob.Reset(true);
    // The knob picture holds one state: all of it is the knob.
    if (sliderPictures.knob.HasPixels()) lockLayout.knobWidth = static_cast<int>(sliderPictures.knob.width);
    else SetKnobWidth();
    GfxImage& button = powerOffPictures.button;
    LoadGfxImage(button, u"buttonG.png");
    // Half of this picture's width becomes the Cancel button's width in CancelBox, so it must hold
    // pixels before the first hit test or draw.
    if (!button.HasPixels()) MakeBuiltInButtons(button, s(100), {RGB(90, 90, 90), RGB(50, 50, 50)});
    powerOffPictures.cancelLabel.RenderText(mainDisplay, buttonTextHeight, FW_BOLD, LabelColor, lockTexts.cancelText,
                                            DT_SINGLELINE, 0, 0, 0, LabelGround, false, 0);
    // One column is enough because the curtain looks the same all the way across;
    // DrawShutDownScreen stretches it to the screen's width.
    if (lockSettings.TopCurtain) powerOffPictures.curtain.Scale(mainDisplay, framePictures.topBar, 1, s(60));
}

// Needs the knob picture loaded first, as the knob is centred on the bar by height: a bar of 40
// and a knob of 30 put the knob 5 below the bar's top.
void LayoutPowerOff()
{
    LockScreenLayout& l = lockLayout;
    l.sliderY = lockFrame.topCurtainY + s(13);
    l.knobY = l.sliderY + (SliderBarHeight() - KnobHeight()) / 2;
    l.knobX = l.knobStartX;
    powerOff.cancelOffset = 0;
    RenderSliderText(lockTexts.powerOffText);
}

// The picture holds two states side by side, so a width of 200 gives a button 100 wide. Both the
// pen test and the drawing use this box, which keeps them in step while cancelOffset moves it.
ButtonBox CancelBox()
{
    const GfxImage& button = powerOffPictures.button;
    return {lockLayout.sliderBarX, CancelButtonY(), static_cast<int>(button.width) / 2,
            static_cast<int>(button.height)};
}

// The places the slide moves: the top group falls in from above the
// screen, the bottom group rises from below it.
struct ShutDownPlaces {
    int topCurtainY, sliderY, sliderTextY, knobY;
    int bottomBarY;
};

ShutDownPlaces CurrentPlaces()
{
    const LockScreenLayout& l = lockLayout;
    return {lockFrame.topCurtainY, l.sliderY, l.sliderTextY, l.knobY, l.bottomBarY};
}

// Offsets are added to the saved places, not to the current ones, so repeated calls do not add up
// and offsets of 0 restore the rest position exactly. The Cancel button has no place in p; it
// travels with the bottom bar through cancelOffset.
void PutPlaces(const ShutDownPlaces& p, int topOffset, int bottomOffset)
{
    LockScreenLayout& l = lockLayout;
    lockFrame.topCurtainY = p.topCurtainY + topOffset;
    l.sliderY = p.sliderY + topOffset;
    l.sliderTextY = p.sliderTextY + topOffset;
    l.knobY = p.knobY + topOffset;
    l.bottomBarY = p.bottomBarY + bottomOffset;
    powerOff.cancelOffset = bottomOffset;
}

void WaitRestOfShutDownStep(DWORD start)
{
    // The unsigned difference stays right when the tick count wraps to 0. A frame that took 25 ms
    // sleeps 35 more; one that took 60 or longer does not sleep.
    const DWORD spent = GetTickCount() - start;
    if (spent < ShutDownStepMs) Sleep(ShutDownStepMs - spent);
}

}  // namespace

int CancelButtonY() { return screenHeight - s(47) + powerOff.cancelOffset; }

void StartShutDown()
{
    if (!ShutDownProgramExists()) return;
    PostToTarnel(suite::WM_PowerOffSlider, 0, 0);
    // Saved before SetScreenMode, which would otherwise leave only ModeShutDown to return to.
    overlayReturn.previousScreenMode = lockState.screenMode;
    SetScreenMode(ModeShutDown);
    // Read before RaiseLockWindow, while the program that was in front still is.
    overlayReturn.savedForegroundWindow = GetForegroundWindow();

    CaptureGreyBackground();
    UpdateStatusTime();
    if (logEnabled) LogPrintf(u"Start Load Shut Down");
    // The first frame already shows the slider at the top.
    LoadPowerOffPictures();
    LayoutPowerOff();
    RedrawScreen(32, 32);
    EnsureScreenTimer(0);
    RaiseLockWindow(true);

    HWND self = program.mainWindow;
    SetTimer(self, SHUTDOWN_TIMER, ShutDownTimeoutMs, nullptr);
    slider.shinePass = 1;
    // The flag is shared with the call screen, so a press left over from there would show Cancel
    // as pressed.
    callScreen.singleButtonPressed = 0;
    AnimateShutDown(1, 1);
    viewTimers.repeatLockCount = 0;
    SetTimer(self, REPEAT_CALLER_LOCK_TIMER, RepeatFrontMs, nullptr);
}

// Moves both groups in ShutDownSteps frames between their rest places and a spot outside the
// screen. It blocks the caller for at least 360 ms, 6 steps of 60 ms, and leaves the places at
// rest in either direction.
void AnimateShutDown(BYTE withOverlay, int direction)
{
    if (logEnabled) LogPrintf(u"AnimateShutDown");
    DisplayForSteps display;
    slider.shinePass = 1;
    HoldShine();
    SetOffLcdTimers(0, 0);
    slider.autoSlide = 0;
    slider.knobFrozen = 1;

    const ShutDownPlaces rest = CurrentPlaces();
    const int d = s(60);
    // The division drops the remainder: with d at 60 and the curtain at 16, 76 / 6 gives 12, so
    // the sixth step ends 4 short of the rest place. PutPlaces with offsets of 0 after the loop
    // makes up the difference.
    const int topStep = (d + rest.topCurtainY) / ShutDownSteps;
    const int bottomStep = (screenHeight - rest.bottomBarY) / ShutDownSteps;
    const bool slidingIn = direction > 0;
    int topOffset = slidingIn ? -(d + rest.topCurtainY) : 0;
    int bottomOffset = slidingIn ? screenHeight - rest.bottomBarY : 0;
    // 32 / 6 gives 5, so sliding in runs 5, 10 up to 30 and the redraw after the loop brings full
    // 32. Sliding out starts from 30 so that its sixth step lands exactly on 0.
    const int alphaStep = 32 / ShutDownSteps;
    int frameAlpha = slidingIn ? 0 : 30;
    int overlayAlpha = withOverlay ? frameAlpha : 32;
    for (int step = 0; step < ShutDownSteps; ++step) {
        const DWORD start = GetTickCount();
        topOffset += slidingIn ? topStep : -topStep;
        bottomOffset += slidingIn ? -bottomStep : bottomStep;
        PutPlaces(rest, topOffset, bottomOffset);
        frameAlpha += slidingIn ? alphaStep : -alphaStep;
        if (withOverlay) overlayAlpha = frameAlpha;
        RedrawScreen(frameAlpha, overlayAlpha);
        WaitRestOfShutDownStep(start);
    }
    PutPlaces(rest, 0, 0);
    RestartShine();
    lockFrame.topCurtainY = s(16);
    if (slidingIn) RedrawScreen(32, 32);
    UnfreezeKnob();
}

void PowerOffPenDown()
{
    const int x = penInput.penX, y = penInput.penY;
    // Cancel is tested first and returns, so one press cannot also grab the knob. Here it is only
    // marked as pressed, which the next frame shows.
    if (CancelBox().Holds(x, y)) {
        callScreen.singleButtonPressed = 1;
        HapticPress();
        return;
    }
    if (PressKnob(x, y, false)) slider.knobDragging = 1;
}

// Only the slider and the Cancel button follow alpha; the background, status bar and curtains keep
// fixed strengths. The background covers the whole screen and so has to be drawn first.
void DrawShutDownScreen(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const LockSettings& o = lockSettings;
    framePictures.wallpaper.PutFullScreen(mainDisplay, 32);
    DrawStatusBarBack(32);
    DrawStatusBar();
    DrawCreditTail();
    const GfxImage& time = clockPictures.statusTime;
    time.DrawWhole(mainDisplay, (screenWidth - static_cast<int>(time.width)) / 2, 1, DrawColorKey, 32);
    const GfxImage& curtain = powerOffPictures.curtain;
    if (o.TopCurtain && curtain.HasPixels())
        curtain.Draw(mainDisplay, 0, lockFrame.topCurtainY, screenWidth, s(60), DrawBlend, o.CurtainAlpha);
    sliderPictures.bar.DrawWhole(mainDisplay, l.sliderBarX, l.sliderY, DrawColorKey, 15);
    DrawSlider(alpha);
    const GfxImage& bottom = framePictures.bottomCurtain;
    if (o.BottomCurtain && bottom.HasPixels())
        bottom.Draw(mainDisplay, 0, l.bottomBarY, screenWidth, bottom.height, DrawBlend, o.CurtainAlpha);
    const bool pressed = callScreen.singleButtonPressed != 0;
    DrawButton(powerOffPictures.button, static_cast<int>(powerOffPictures.button.width) / 2, pressed ? 1 : 0,
               CancelBox(), &powerOffPictures.cancelLabel, pressed, alpha);
    // Skipped while AnimateShutDown has the knob frozen, so the frames of the slide leave the
    // screen timer alone.
    if (!slider.knobFrozen) CheckScreenTimer();
}

void PowerOffSliderRequested(WPARAM close)
{
    const ScreenMode mode = lockState.screenMode;
    if (close != 0) {
        // Stopped first, so that the time-out cannot fire for a screen already closed.
        KillTimer(program.mainWindow, SHUTDOWN_TIMER);
        ShutDown2Normal(SliderExit::AtOnce);
    } else if (mode != ModeIncomingCall && mode != ModeShutDown) {
        // Opening it over itself would save ModeShutDown as the previous mode and lose the screen
        // to return to.
        StartShutDown();
    }
}
