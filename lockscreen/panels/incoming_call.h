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
