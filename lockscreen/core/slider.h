// The slider: the knob's drag and its ends, and the slider text with its
// shine.
#pragma once

#include "platform/types.h"

void MoveKnob(int x);
void RenderSliderText(LPCWSTR text);
void ResetSliderText();
void SetPendingView(BYTE view);
bool IsAnswerSlider();
// The slider text with its shine and the knob, in the lock frame.
void DrawSlider(int alpha);
// The shine's share of the frame's end step; true when it moved, which
// keeps the frame timer on.
bool StepShine();
void AdvanceShineStep();
