/*
 * Runs the slider: its knob, its text and the shine passing over the text. A pen press starts a
 * drag, DragKnob moves the knob and gathers distance and time, and after release InertiaStep
 * spends that momentum before KnobTick brings the knob back. Reaching an end goes through MoveKnob
 * or KnobTick, which pick between unlocking, powering off, answering and ignoring by screen mode
 * and settings. The state is shared through slider and lockLayout, and a frozen knob ignores moves
 * until UnfreezeKnob. Text and knob sizes must be set before the text is laid out.
 */
#include "lockscreen/core/slider.h"

#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/incoming_call.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

SliderState& slider = lockScreen.slider;
SliderPictures& sliderPictures = lockScreen.sliderPictures;

namespace {

constexpr DWORD ShineStepSize = 112;
// The last step is 29 times ShineStepSize, 29 * 112 = 3248.
constexpr DWORD LastShineStep = 3248;  // frame 29
constexpr BYTE ShinePasses = 5;
constexpr int ShineSweepSteps = 18;
constexpr int ShadowTextAlpha = 20;
constexpr double MinInertiaSpeed = 60.0;  // pixels per second
constexpr DWORD MaxInertiaGapMs = 150;
constexpr COLORREF SliderTextColor = 0xFFFFFF;
constexpr COLORREF SliderShadowColor = 0x969696;

// The default theme's sizes, used when a picture is missing.
constexpr int BuiltInKnobWidth = 48;
constexpr int BuiltInKnobHeight = 30;
constexpr int BuiltInBarWidth = 208;
constexpr int BuiltInBarHeight = 34;

int s(int value) { return ScaleValue(value); }

// On a two-sided slider the knob rests in the middle; the right end ignores the call and the left
// end answers it.
bool IsTwoSided() { return IsAnswerSlider() && lockSettings.Slide2End; }

// Fills a layout rectangle with a flat colour.
void FillPlain(int x, int y, int width, int height, int red, int green, int blue, int alpha)
{
    sliderPictures.plainBrush.SetColor(mainDisplay.RgbToNative(red, green, blue));
    mainDisplay.Select(&sliderPictures.plainBrush);
    mainDisplay.FillRect(x, y, x + width, y + height, alpha, mainDisplay.rotation);
}

void DrawBuiltInBar()
{
    const LockScreenLayout& l = lockLayout;
    // A light band: it shows on a dark wallpaper and on a bright one.
    FillPlain(l.sliderBarX, l.sliderY, SliderBarWidth(), SliderBarHeight(), 255, 255, 255, 6);
}

void DrawBuiltInKnob(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    const int w = l.knobWidth, h = KnobHeight(), edge = s(1);
    FillPlain(l.knobX, l.knobY, w, h, 90, 90, 90, alpha);
    // The light face is inset by one unit on each side, so the dark rectangle below shows as a
    // border: an unscaled knob of 48 by 30 gets a face of 46 by 28.
    FillPlain(l.knobX + edge, l.knobY + edge, w - 2 * edge, h - 2 * edge, 235, 235, 235, alpha);
}

// The knob stays at x while its end action runs.
void HoldKnob(int x, BYTE frozen)
{
    lockLayout.knobX = x;
    slider.knobDragging = 0;
    slider.knobFrozen = frozen;
    slider.shineStep = ShineStepHeld;
}

// The call action arrives as a timer message, after the pen or tick handler that reached the end
// has returned.
void ArmCallTimer(UINT timer) { SetTimer(program.mainWindow, timer, 0, nullptr); }

}  // namespace

void ResetKnob()
{
    // Puts position, momentum and shine back but leaves knobFrozen alone; a held knob also needs
    // UnfreezeKnob.
    slider.shineStep = 0;
    lockLayout.knobX = lockLayout.knobStartX;
    slider.inertiaDistance = 0.0;
    slider.inertiaTime = 0;
    slider.sliderTextAlpha = 0;
}

void UnfreezeKnob() { slider.knobFrozen = 0; }

void HoldShine() { slider.shineStep = ShineStepHeld; }
void RestartShine() { slider.shineStep = 0; }
void ShineAgain() { slider.shinePass = 1; }

void StartKnobSlide()
{
    // Marked as dragging too, so that inertia and shine keep still; KnobTick tests autoSlide first
    // and moves the knob all the same.
    slider.knobDragging = 1;
    slider.autoSlide = 1;
}

void DragKnob()
{
    if (!IsAnswerSlider()) ResetAnimLCD();
    const DWORD now = GetTickCount();
    slider.lastMoveInterval = now - slider.lastMoveTick;
    // Counted as old minus new, so a move to the right is negative. InertiaStep subtracts its step
    // and therefore continues the same way.
    const double dx = slider.lastPenX - penInput.penX;
    slider.previousDragSpeed = slider.dragSpeed;
    // In pixels per second: 6 pixels in 50 ms give 120. Two moves within one tick count as speed
    // 0, which avoids dividing by zero.
    slider.dragSpeed = slider.lastMoveInterval != 0 ? std::fabs(dx * 1000.0 / slider.lastMoveInterval) : 0.0;
    slider.inertiaDistance += dx;
    slider.inertiaTime += slider.lastMoveInterval;
    slider.lastMoveTick = now;
    // Keeps the knob's centre under the pen.
    MoveKnob(penInput.penX - lockLayout.knobWidth / 2);
    RedrawScreen(32, 32);
    slider.lastPenX = penInput.penX;
}

void KnobTick()
{
    LockScreenLayout& l = lockLayout;
    const int step = slider.knobStep;
    if (slider.autoSlide) {
        if (l.knobX + step < l.knobEndX) {
            l.knobX += step;
            return;
        }
        slider.autoSlide = 0;
        if (IsAnswerSlider() && !lockSettings.Slide2End) AnswerAtEnd();
        else if (lockState.screenMode != ModeShutDown) RequestUnlock(UnlockCause::User);
        else PowerOffAtEnd();
        return;
    }
    // The knob springs back only once the drag has ended and no momentum values are left.
    if (slider.knobDragging || slider.inertiaDistance != 0.0 || slider.inertiaTime != 0) return;
    if (IsTwoSided()) {
        const int mid = l.knobMidX;
        // The last step is cut short so the knob does not swing past the middle: with mid 100 and
        // a step of 5, a knob at 103 goes to 100.
        if (l.knobX > mid) l.knobX = l.knobX - step > mid ? l.knobX - step : mid;
        if (l.knobX < mid) l.knobX = l.knobX + step < mid ? l.knobX + step : mid;
        return;
    }
    l.knobX = l.knobX - step > l.knobStartX ? l.knobX - step : l.knobStartX;
}

void InertiaStep()
{
    if (slider.knobDragging || slider.inertiaDistance == 0.0 || slider.inertiaTime == 0) return;
    // The step shrinks with the distance while the time stays. With SliderInertia 1 and a distance
    // of -30 over 150 ms the knob moves right by 20, then 6, then 1; the next step truncates to 0
    // and ends the glide.
    const int step = static_cast<int>(lockSettings.SliderInertia * 100 * slider.inertiaDistance / slider.inertiaTime);
    if (step != 0) {
        MoveKnob(lockLayout.knobX - step);
        slider.inertiaDistance *= 0.3;
    } else {
        slider.inertiaDistance = 0.0;
        slider.inertiaTime = 0;
    }
}

void HoldKnobAtEnd() { HoldKnob(lockLayout.knobEndX, 1); }

void PowerOffAtEnd()
{
    HoldKnobAtEnd();
    HapticPress();
    RedrawScreen(32, 32);
    mainDisplay.FadeOut(4);
    KillAllTimer(DisplayAfter::Suspended);
    // Sent rather than posted, so the service has handled the request before this goes on.
    SendToTarnel(suite::WM_ShutDown, 0, 0);
    Sleep(1000);
}

void AnswerAtEnd()
{
    HoldKnobAtEnd();
    ArmCallTimer(ANSWER_CALL_TIMER);
}

void AnswerByButton()
{
    HoldKnob(lockLayout.knobStartX, 1);
    ArmCallTimer(ANSWER_CALL_TIMER);
}

void IgnoreAtEnd()
{
    HoldKnobAtEnd();
    ArmCallTimer(IGNORE_CALL_TIMER);
}

void AnswerNow()
{
    // Stays where it is and unfrozen, unlike the answers given at an end of the slider.
    HoldKnob(lockLayout.knobX, 0);
    ArmCallTimer(ANSWER_CALL_TIMER);
}

bool UsesBuiltInKnob() { return !lockSettings.NoSoftKey && !sliderPictures.knob.HasPixels(); }
// With NoSoftKey neither built-in part is used: the sizes below become 0 when there is no picture,
// and PressKnob then refuses every press.
bool UsesBuiltInBar() { return !lockSettings.NoSoftKey && !sliderPictures.bar.HasPixels(); }

int KnobHeight()
{
    if (sliderPictures.knob.HasPixels()) return sliderPictures.knob.height;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInKnobHeight);
}

int SliderBarWidth()
{
    if (sliderPictures.bar.HasPixels()) return sliderPictures.bar.width;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInBarWidth);
}

int SliderBarHeight()
{
    if (sliderPictures.bar.HasPixels()) return sliderPictures.bar.height;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInBarHeight);
}

void SetKnobWidth()
{
    // A picture's knob is half as wide as the picture, and DrawSlider shows the left half: 96
    // pixels give a knob of 48.
    if (UsesBuiltInKnob()) lockLayout.knobWidth = s(BuiltInKnobWidth);
    else lockLayout.knobWidth = (sliderPictures.knob.width % 256) / 2;
}

void MoveKnob(int x)
{
    LockScreenLayout& l = lockLayout;
    // Once an end action has frozen the knob, further pen moves or inertia steps cannot start it a
    // second time.
    if (slider.knobFrozen) return;
    if (IsTwoSided()) {
        if (x >= l.knobEndX) IgnoreAtEnd();
        else if (x > l.knobStartX) l.knobX = x;
        else AnswerByButton();
        return;
    }
    if (x < l.knobEndX) {
        // Stops at the start position, so a one-sided knob cannot be pulled out to the left.
        l.knobX = std::max(x, l.knobStartX);
        return;
    }
    if (IsAnswerSlider()) AnswerAtEnd();
    else if (lockState.screenMode == ModeShutDown) PowerOffAtEnd();
    else RequestUnlock(UnlockCause::User);
}

void KeepInertiaOnRelease()
{
    SliderState& st = slider;
    // Both of the last two speeds must be low, so a single slow sample at lift-off does not cancel
    // a quick flick: 90 followed by 50 keeps its inertia, 50 followed by 40 does not.
    const bool slow = st.dragSpeed < MinInertiaSpeed && st.previousDragSpeed < MinInertiaSpeed;
    const bool late = st.lastMoveInterval > MaxInertiaGapMs || GetTickCount() - st.lastMoveTick > MaxInertiaGapMs;
    if (slow || late) {
        st.inertiaDistance = 0.0;
        st.inertiaTime = 0;
    }
}

bool PressKnob(int x, int y, bool callScreen)
{
    const LockScreenLayout& l = lockLayout;
    const int w = l.knobWidth, h = KnobHeight();
    // The touch area reaches half a knob beyond each side: a knob 48 wide at x 100 takes presses
    // from 76 up to 171. It also reaches half a height above, except on the call screen.
    const int left = l.knobX - w / 2, right = l.knobX + w + w / 2;
    const int top = callScreen ? l.knobY : l.knobY - h / 2, bottom = l.knobY + h;
    if (w <= 0 || h <= 0 || x < left || x >= right || y < top || y >= bottom) return false;
    slider.knobDragging = 1;
    slider.lastPenX = x;
    return true;
}

void ReleaseKnob() { slider.knobDragging = 0; }

void StopKnobSlide()
{
    slider.knobDragging = 0;
    slider.autoSlide = 0;
}

void BuildShineFrames()
{
    const GfxImage& text = sliderPictures.text[0];
    const LONG textWidth = text.HasPixels() ? text.width : 0;
    const LONG band = std::min<LONG>(s(48), textWidth);
    for (int i = 1; i < SliderTextFrames; ++i) {
        GfxImage& frame = sliderPictures.text[i];
        // Moves the bright band from left of the text to beyond its right edge. For a text 180
        // wide and a band of 48, frame 1 has it at -48 and frame 23 at 172; frame 24 would be at
        // 182, so from there on the frames are empty and DrawSlider shows just the shadow.
        const LONG x = ((i - 1) * textWidth) / ShineSweepSteps - band;
        if (textWidth > 0 && x < textWidth && frame.CopyFrom(text, 0, 0, 0, 0, 0)) frame.SetAlphaBand(x, band);
        else frame.Reset(false);
    }
}

void RenderSliderText(LPCWSTR text)
{
    const LONG height = s(19);
    sliderPictures.textShadow.RenderText(mainDisplay, height, 500, SliderShadowColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                                         false, 0);
    sliderPictures.text[0].RenderText(mainDisplay, height, 500, SliderTextColor, text, DT_SINGLELINE, 0, 0, 0, 0, false,
                                      0);
    // The frames are copies of text[0], so they are built again after each rendering.
    BuildShineFrames();
    LockScreenLayout& l = lockLayout;
    const GfxImage& rendered = sliderPictures.text[0];
    const LONG textWidth = rendered.HasPixels() ? rendered.width : 0;
    const LONG textHeight = rendered.HasPixels() ? rendered.height : 0;
    // Centres the text in the space right of the knob. With a bar of 208 at x 16, a knob of 48 and
    // a text of 100, it starts at 30 + 16 + 48 = 94.
    l.sliderTextX = (SliderBarWidth() - l.knobWidth - textWidth) / 2 + l.sliderBarX + l.knobWidth;
    l.sliderTextY = l.sliderY + (SliderBarHeight() - textHeight) / 2;
}

void ResetSliderText()
{
    RenderSliderText(lockTexts.unlockText);
    ForgetPendingView();
    ShineAgain();
    DimUnreadSlots();
}

void SetPendingView(BYTE view)
{
    RenderSliderText(lockTexts.viewText);
    // Set after the text, so the slider already offers the view that the next slide will open;
    // ResetSliderText undoes both.
    PickView(static_cast<PendingView>(view));
    ShineAgain();
}

void UpdateSliderTextAlpha()
{
    const LockScreenLayout& l = lockLayout;
    if (l.knobX == l.knobStartX) {
        slider.sliderTextAlpha = 32;
        return;
    }
    // Two alpha steps per scale unit travelled; a knob left of the start
    // (the two-sided caller's) counts its distance the same way.
    const int distance = (l.knobX > l.knobStartX ? l.knobX - l.knobStartX : l.knobStartX - l.knobX) >> scaleShift;
    // Five units of travel leave an alpha of 22; from 16 units on the text is gone, and beyond
    // that the shine also returns to its first frame.
    const int t = 2 * distance;
    if (t > 32) {
        slider.sliderTextAlpha = 0;
        slider.shineStep = 0;
    } else {
        slider.sliderTextAlpha = static_cast<BYTE>(32 - t);
    }
}

void AdvanceShineStep()
{
    // Loops without end and without looking at the knob, whereas StepShine counts its passes.
    slider.shineStep += ShineStepSize;
    if (slider.shineStep > LastShineStep) slider.shineStep = 0;
}

bool IsAnswerSlider()
{
    // Only the incoming-call screen has an answer slider: a call kind left
    // over from the last call must not turn the lock screen's knob into one.
    if (lockState.screenMode != ModeIncomingCall) return false;
    const suite::CallKind kind = callScreen.callKind;
    // A value of 2 makes both kinds of incoming call slide to answer; another nonzero value does
    // so only for a locked one.
    if (lockSettings.Slide2Answer == 2 && (kind == suite::CallIncomingLocked || kind == suite::CallIncomingUnlocked))
        return true;
    return lockSettings.Slide2Answer != 0 && kind == suite::CallIncomingLocked;
}

void DrawSlider(int alpha)
{
    const LockScreenLayout& l = lockLayout;
    if (UsesBuiltInBar()) DrawBuiltInBar();
    // The fade follows the knob in the same frame, not one frame late.
    UpdateSliderTextAlpha();
    // A held shine hides the text and its shadow altogether, which is how the slider looks while
    // an end action runs.
    if (slider.shineStep != ShineStepHeld) {
        const int textAlpha = slider.sliderTextAlpha;
        const GfxImage& shadow = sliderPictures.textShadow;
        if (shadow.HasPixels())
            shadow.DrawPart(mainDisplay, l.sliderTextX, l.sliderTextY, shadow.width, shadow.height, 0, 0, DrawColorKey,
                            std::min(textAlpha, ShadowTextAlpha));
        // During a drag only the shadow is left of the text.
        if (!slider.knobDragging) {
            const DWORD frame = std::min<DWORD>(slider.shineStep / ShineStepSize, SliderTextFrames - 1);
            const GfxImage& shine = sliderPictures.text[frame];
            if (shine.HasPixels() && shine.width > 0)
                shine.DrawPart(mainDisplay, l.sliderTextX, l.sliderTextY, shine.width, shine.height, 0, 0,
                               DrawColorKeyAlpha, textAlpha);
        }
    }
    // Drawn last, so the knob covers the text it slides over.
    if (UsesBuiltInKnob()) DrawBuiltInKnob(alpha);
    else if (sliderPictures.knob.HasPixels())
        sliderPictures.knob.DrawPart(mainDisplay, l.knobX, l.knobY, l.knobWidth, sliderPictures.knob.height, 0, 0,
                                     DrawColorKey, alpha);
}

bool StepShine()
{
    // ShineAgain sets the pass to 1, so five passes run before the text rests. A pass takes 30
    // calls: 29 reach the last step and the next one wraps to 0.
    if (slider.shinePass > ShinePasses) return false;
    if (slider.knobDragging || lockLayout.knobX != lockLayout.knobStartX) return false;
    slider.shineStep += ShineStepSize;
    if (slider.shineStep > LastShineStep) {
        slider.shineStep = 0;
        ++slider.shinePass;
    }
    // True means the shine moved on and the text has to be drawn again.
    return true;
}
