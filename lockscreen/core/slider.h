// The slider: one knob shared by the lock screen, the views, the call
// screens and the power-off screen. This module owns the knob: its drag and
// its slide to the end by the D-pad, the actions at the ends of its travel,
// its spring back and inertia on every animation tick, its hit area, and the
// one reset that puts it back; and the slider text with its shine, and the
// built-in knob and bar that stand in for missing pictures so that the
// screen can always be unlocked by pen. The knob's place is lockLayout.knobX.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int SliderTextFrames = 30;  // the text and its 29 shine frames
// shineStep while an end-of-travel action runs: no shine.
inline constexpr DWORD ShineStepHeld = 3360;

struct SliderState {
    BYTE knobDragging = 0;  // the pen holds the knob
    BYTE knobFrozen = 0;    // an end action runs: the knob moves no more
    BYTE autoSlide = 0;     // the D-pad sends the knob to its end
    DWORD shineStep = 0;    // ShineStepHeld while an end action runs
    BYTE shinePass = 0;
    BYTE knobStep = 32;  // the spring-back and auto-slide step, scaled at start-up
    double inertiaDistance = 0.0;
    DWORD inertiaTime = 0;
    BYTE sliderTextAlpha = 0;
    // The drag's pen track, for its speed and the inertia.
    int lastPenX = 0;
    DWORD lastMoveTick = 0;
    DWORD lastMoveInterval = 0;
    double dragSpeed = 0.0;
    double previousDragSpeed = 0.0;
};

struct SliderPictures {
    GfxImage knob;  // "arrows.png", two knob states side by side
    GfxImage bar;   // "sliden.png"
    GfxImage textShadow;
    GfxImage text[SliderTextFrames];
    // The built-in knob's and bar's colour; the display keeps it selected.
    GfxBrush plainBrush;
};

extern SliderState& slider;
extern SliderPictures& sliderPictures;

// The knob back at its start with no shine, no inertia and its text faded
// out; it stays frozen when an end action froze it.
void ResetKnob();
// An end action is over: the knob moves again.
void UnfreezeKnob();
// No shine while a transition moves the slider, and the shine from its
// start again after it.
void HoldShine();
void RestartShine();
// The shine sweeps the text again, its passes counted from the first.
void ShineAgain();
// The D-pad's slide: the knob runs to its end by itself.
void StartKnobSlide();
// The pen moved while it holds the knob: the drag's speed and inertia, the
// knob under the pen and the frame drawn.
void DragKnob();
// One animation tick of the knob: the D-pad slide, or the spring back to its
// rest when nothing holds it.
void KnobTick();
// The animation tick's inertia step after a release.
void InertiaStep();

// The end-of-travel actions: the knob stays where it ends, frozen, until
// the action is over.
void HoldKnobAtEnd();
void PowerOffAtEnd();
void AnswerAtEnd();
void AnswerByButton();
void IgnoreAtEnd();
void AnswerNow();

// Asks to put the knob's left edge at x; an end reached runs its action.
void MoveKnob(int x);
// The text frames 1..29 from frame 0: a bright band sweeping the text.
void BuildShineFrames();
void RenderSliderText(LPCWSTR text);
// Back to "slide to unlock" with nothing picked.
void ResetSliderText();
// "slide to view": the end opens view after unlocking.
void SetPendingView(BYTE view);
// The text fades as the knob leaves its start.
void UpdateSliderTextAlpha();
// The call screen's one frame step of the shine.
void AdvanceShineStep();
bool IsAnswerSlider();
// The slider text with its shine and the knob (and the built-in bar when
// the bar picture is missing), in the lock frame.
void DrawSlider(int alpha);
// The shine's share of the frame's end step; true when it moved, which
// keeps the frame timer on.
bool StepShine();

// The pen comes up: the inertia stays only after a fast drag released at
// most 150 ms after its last move, which came at most 150 ms after the one
// before it.
void KeepInertiaOnRelease();

// The knob press: true (and the knob held) when the point lies in the
// knob's hit area. On the call screens the area starts at the knob's top.
bool PressKnob(int x, int y, bool callScreen);
// The pen lets go of the knob.
void ReleaseKnob();
// A key comes up: no drag and no D-pad slide.
void StopKnobSlide();

// The knob and the bar as drawn and hit: their pictures, or without a
// picture (and with the soft keys on) fixed scaled sizes.
int KnobHeight();
int SliderBarWidth();
int SliderBarHeight();
bool UsesBuiltInKnob();
bool UsesBuiltInBar();
// knobWidth from the knob picture just loaded (half its width, which must be
// under 256), or the built-in knob's.
void SetKnobWidth();
