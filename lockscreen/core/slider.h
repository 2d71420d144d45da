// The slider: the knob's drag and its ends, the knob's hit area, the slider
// text with its shine, and the built-in knob and bar that stand in for
// missing pictures so that the screen can always be unlocked by pen.
#pragma once

#include "platform/types.h"

// Asks to put the knob's left edge at x; an end reached runs its action.
void MoveKnob(int x);
// sliderTextImages 1..29 from entry 0: a bright band sweeping the text.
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
