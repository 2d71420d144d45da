#include "lockscreen/core/slider.h"

#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/unread_row.h"
#include "platform/gdi.h"
#include "platform/time.h"

#include <algorithm>

namespace {

constexpr DWORD ShineStepSize = 112;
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

bool IsTwoSided() { return IsAnswerSlider() && lockSettings.Slide2End; }

// The built-in knob's and bar's colour; the display keeps it selected, so
// it lives as long as the display.
GfxBrush plainBrush;

// Fills a layout rectangle with a flat colour.
void FillPlain(int x, int y, int width, int height, int red, int green, int blue, int alpha)
{
    plainBrush.SetColor(mainDisplay.RgbToNative(red, green, blue));
    mainDisplay.Select(&plainBrush);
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
    FillPlain(l.knobX + edge, l.knobY + edge, w - 2 * edge, h - 2 * edge, 235, 235, 235, alpha);
}

}  // namespace

bool UsesBuiltInKnob() { return !lockSettings.NoSoftKey && !knobImage.HasPixels(); }
bool UsesBuiltInBar() { return !lockSettings.NoSoftKey && !sliderBarImage.HasPixels(); }

int KnobHeight()
{
    if (knobImage.HasPixels()) return knobImage.height;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInKnobHeight);
}

int SliderBarWidth()
{
    if (sliderBarImage.HasPixels()) return sliderBarImage.width;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInBarWidth);
}

int SliderBarHeight()
{
    if (sliderBarImage.HasPixels()) return sliderBarImage.height;
    return lockSettings.NoSoftKey ? 0 : s(BuiltInBarHeight);
}

void SetKnobWidth()
{
    if (UsesBuiltInKnob()) lockLayout.knobWidth = s(BuiltInKnobWidth);
    else lockLayout.knobWidth = (knobImage.width % 256) / 2;
}

void MoveKnob(int x)
{
    LockScreenLayout& l = lockLayout;
    if (lockScreen.knobFrozen) return;
    if (IsTwoSided()) {
        if (x >= l.knobEndX) IgnoreAtEnd();
        else if (x > l.knobStartX) l.knobX = x;
        else AnswerByButton();
        return;
    }
    if (x < l.knobEndX) {
        l.knobX = std::max(x, l.knobStartX);
        return;
    }
    if (IsAnswerSlider()) AnswerAtEnd();
    else if (lockScreen.screenMode == ModeShutDown) PowerOffAtEnd();
    else RequestUnlock(0);
}

void KeepInertiaOnRelease()
{
    LockScreenState& st = lockScreen;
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
    const int left = l.knobX - w / 2, right = l.knobX + w + w / 2;
    const int top = callScreen ? l.knobY : l.knobY - h / 2, bottom = l.knobY + h;
    if (w <= 0 || h <= 0 || x < left || x >= right || y < top || y >= bottom) return false;
    lockScreen.knobDragging = 1;
    lockScreen.lastPenX = x;
    return true;
}

void BuildShineFrames()
{
    const GfxImage& text = sliderTextImages[0];
    const LONG textWidth = text.HasPixels() ? text.width : 0;
    const LONG band = std::min<LONG>(s(48), textWidth);
    for (int i = 1; i < SliderTextFrames; ++i) {
        GfxImage& frame = sliderTextImages[i];
        const LONG x = ((i - 1) * textWidth) / ShineSweepSteps - band;
        if (textWidth > 0 && x < textWidth && frame.CopyFrom(text, 0, 0, 0, 0, 0)) frame.SetAlphaBand(x, band);
        else frame.Reset(false);
    }
}

void RenderSliderText(LPCWSTR text)
{
    const LONG height = s(19);
    sliderTextShadow.RenderText(mainDisplay, height, 500, SliderShadowColor, text, DT_SINGLELINE, 0, 0, 0, 0, false, 0);
    sliderTextImages[0].RenderText(mainDisplay, height, 500, SliderTextColor, text, DT_SINGLELINE, 0, 0, 0, 0, false,
                                   0);
    BuildShineFrames();
    LockScreenLayout& l = lockLayout;
    const GfxImage& rendered = sliderTextImages[0];
    const LONG textWidth = rendered.HasPixels() ? rendered.width : 0;
    const LONG textHeight = rendered.HasPixels() ? rendered.height : 0;
    l.sliderTextX = (SliderBarWidth() - l.knobWidth - textWidth) / 2 + l.sliderBarX + l.knobWidth;
    l.sliderTextY = l.sliderY + (SliderBarHeight() - textHeight) / 2;
}

void ResetSliderText()
{
    RenderSliderText(lockTexts.unlockText);
    lockScreen.pendingView = PendingNone;
    lockScreen.shinePass = 1;
    DimUnreadSlots();
}

void SetPendingView(BYTE view)
{
    RenderSliderText(lockTexts.viewText);
    lockScreen.pendingView = static_cast<PendingView>(view);
    lockScreen.shinePass = 1;
}

void UpdateSliderTextAlpha()
{
    const LockScreenLayout& l = lockLayout;
    if (l.knobX == l.knobStartX) {
        lockScreen.sliderTextAlpha = 32;
        return;
    }
    // Two alpha steps per scale unit travelled; a knob left of the start
    // (the two-sided caller's) counts its distance the same way.
    const int distance = (l.knobX > l.knobStartX ? l.knobX - l.knobStartX : l.knobStartX - l.knobX) >> scaleShift;
    const int t = 2 * distance;
    if (t > 32) {
        lockScreen.sliderTextAlpha = 0;
        lockScreen.shineStep = 0;
    } else {
        lockScreen.sliderTextAlpha = static_cast<BYTE>(32 - t);
    }
}

void AdvanceShineStep()
{
    lockScreen.shineStep += ShineStepSize;
    if (lockScreen.shineStep > LastShineStep) lockScreen.shineStep = 0;
}

bool IsAnswerSlider()
{
    // Only the incoming-call screen has an answer slider: a call kind left
    // over from the last call must not turn the lock screen's knob into one.
    if (lockScreen.screenMode != ModeIncomingCall) return false;
    const suite::CallKind kind = lockScreen.callKind;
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
    if (lockScreen.shineStep != ShineStepHeld) {
        const int textAlpha = lockScreen.sliderTextAlpha;
        const GfxImage& shadow = sliderTextShadow;
        if (shadow.HasPixels())
            shadow.DrawPart(mainDisplay, l.sliderTextX, l.sliderTextY, shadow.width, shadow.height, 0, 0, DrawColorKey,
                            std::min(textAlpha, ShadowTextAlpha));
        if (!lockScreen.knobDragging) {
            const DWORD frame = std::min<DWORD>(lockScreen.shineStep / ShineStepSize, SliderTextFrames - 1);
            const GfxImage& shine = sliderTextImages[frame];
            if (shine.HasPixels() && shine.width > 0)
                shine.DrawPart(mainDisplay, l.sliderTextX, l.sliderTextY, shine.width, shine.height, 0, 0,
                               DrawColorKeyAlpha, textAlpha);
        }
    }
    if (UsesBuiltInKnob()) DrawBuiltInKnob(alpha);
    else if (knobImage.HasPixels())
        knobImage.DrawPart(mainDisplay, l.knobX, l.knobY, l.knobWidth, knobImage.height, 0, 0, DrawColorKey, alpha);
}

bool StepShine()
{
    if (lockScreen.shinePass > ShinePasses) return false;
    if (lockScreen.knobDragging || lockLayout.knobX != lockLayout.knobStartX) return false;
    lockScreen.shineStep += ShineStepSize;
    if (lockScreen.shineStep > LastShineStep) {
        lockScreen.shineStep = 0;
        ++lockScreen.shinePass;
    }
    return true;
}
