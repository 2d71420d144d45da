#include "lockscreen/core/slider.h"

void MoveKnob(int /*x*/) {}
void RenderSliderText(LPCWSTR /*text*/) {}
void ResetSliderText() {}
void SetPendingView(BYTE /*view*/) {}
bool IsAnswerSlider() { return false; }
void DrawSlider(int /*alpha*/) {}
bool StepShine() { return false; }
void AdvanceShineStep() {}
