// The incoming-call screen: the caller, the answer slider and buttons.
#pragma once

#include "platform/types.h"

void ShowIncomingCall();
void AwakeCallerID();
void UpdateIncomingProperty();
void UpdateIncomingCaller();
void Ignore(UINT key);
// The texts of the caller slider: the one-sided answer text, and the answer
// and ignore words of the two-sided slider.
void BuildCallSliderTexts(LPCWSTR oneSidedText, LPCWSTR answerText, LPCWSTR ignoreText);
// The pen on the call screens' buttons.
void CallButtonsPenDown();
void CallButtonsPenUp();
// The frame of the incoming-call and dialing screens.
void DrawCallScreen(int alpha);
