// The slider: the knob's drag and its ends, and the slider text with its
// shine.
#pragma once

#include "platform/types.h"

void MoveKnob(int x);
void RenderSliderText(LPCWSTR text);
void ResetSliderText();
void SetPendingView(BYTE view);
bool IsAnswerSlider();
