#include "lockscreen/panels/incoming_call.h"

#include "lockscreen/core/lock_screen_state.h"

CallScreenState& callScreen = lockScreen.callScreen;
CallPictures& callPictures = lockScreen.callPictures;

void ShowIncomingCall() {}
void AwakeCallerID() {}
void UpdateIncomingProperty() {}
void UpdateIncomingCaller() {}
void Ignore(UINT /*key*/) {}
void BuildCallSliderTexts(LPCWSTR /*oneSidedText*/, LPCWSTR /*answerText*/, LPCWSTR /*ignoreText*/) {}
void CallButtonsPenDown() {}
void CallButtonsPenUp() {}
void DrawCallScreen(int /*alpha*/) {}
