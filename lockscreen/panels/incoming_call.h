// The incoming-call screen: the caller, the answer slider and buttons.
#pragma once

#include "foundation/gfx_image.h"
#include "foundation/messages.h"
#include "platform/types.h"

struct CallScreenState {
    suite::CallKind callKind = suite::CallIncomingLocked;
    BYTE busySmsOffered = 0;
    BYTE callerUnknown = 0;
    // The buttons and keys pressed, acted on when they are released; the
    // single button is also the power-off screen's Cancel.
    BYTE leftButtonPressed = 0;
    BYTE rightButtonPressed = 0;
    BYTE singleButtonPressed = 0;
    BYTE callKeyDown = 0;  // up, down or a volume key held on the incoming screen
};

struct CallPictures {
    GfxImage callerPicture;  // contact picture or placeholder
    GfxImage callerName;
    GfxImage callerNumber;
    GfxImage answerText;  // the caller slider's answer text (the answer word two-sided)
    GfxImage ignoreText;  // the two-sided caller slider's ignore word
};

extern CallScreenState& callScreen;
extern CallPictures& callPictures;

// Not built yet: ShowIncomingCall, AwakeCallerID, UpdateIncomingProperty, UpdateIncomingCaller, Ignore,
// BuildCallSliderTexts, CallButtonsPenDown, CallButtonsPenUp, DrawCallScreen. Each logs once that it is not built,
// does nothing, and returns its failure value where it returns one.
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

// WM_RunCaller: the incoming-call or dialing screen for the call of that
// kind (window: the phone's dialog when dialing), never over an emergency
// call.
void ShowCallScreen(WPARAM window, LPARAM kind);
// ANSWER_CALL_TIMER: the answer key goes to the service, after the knob was
// drawn at its end.
void AnswerCall();
// The caller's property and name changed while the call screen shows.
void IncomingPropertyRelayed();
void IncomingNameRelayed();
// The power button rejected the call: the busy SMS is offered when the
// caller is known.
void PowerButtonHungUp();
