// The incoming-call screen: the caller, the answer slider and buttons.
#pragma once

#include "foundation/gfx_image.h"
#include "foundation/messages.h"
#include "lockscreen/core/slider.h"
#include "platform/types.h"

struct CallScreenState {
    suite::CallKind callKind = suite::CallNone;  // 0 while no call screen is up
    BYTE busySmsOffered = 0;
    BYTE callerUnknown = 0;
    BYTE hasCallerPicture = 0;
    // The buttons and keys pressed, acted on when they are released; the
    // single button is also the power-off screen's Cancel.
    BYTE leftButtonPressed = 0;
    BYTE rightButtonPressed = 0;
    BYTE singleButtonPressed = 0;
    BYTE callKeyDown = 0;     // up, down or a volume key held on the incoming screen
    int buttonWidth = 0;      // one picture of "buttons.png", or of "buttonL.png" for a waiting call
    int halfButtonWidth = 0;  // one picture of "buttonR.png" or "buttonD.png"
    int callBottomY = 0;      // the top of the bottom curtain
    // How far the top and bottom groups stand off their places while the
    // screen slides in or out.
    int topOffset = 0;
    int bottomOffset = 0;
};

struct CallPictures {
    GfxImage callerPicture;  // contact picture or placeholder
    GfxImage callerFrame;    // the white frame of the framed style
    GfxImage callerName;
    GfxImage callerNumber;
    GfxImage callerProperty;  // the number's label
    GfxImage topPanel;        // "topbar.png" at the caller panel's height
    GfxImage answerText;      // the caller slider's answer text in grey (the answer word two-sided)
    GfxImage answerShine[SliderTextFrames];
    GfxImage ignoreText;  // the two-sided caller slider's ignore word in grey
    GfxImage ignoreShine[SliderTextFrames];
    GfxImage buttons;                                 // Answer, Answer pressed, Ignore, Ignore pressed
    GfxImage waitLeft;                                // a waiting call's upper buttons, normal and pressed
    GfxImage waitRight;                               // its bottom button
    GfxImage singleButton;                            // the dialing screen's End button, normal and pressed
    GfxImage ignoreLabel, holdLabel, endLabel;        // a waiting call's button labels
    GfxImage answerLabel, rejectLabel, dialEndLabel;  // the built-in buttons' labels
    GfxImage lastCallDuration;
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
// The buttons of the screen's kind: Answer and Ignore, a waiting call's
// three, or none on the answer slider; the built-in form where a picture is
// missing.
void LoadCallButtons();
// The caller's panels moved in from beyond the screen's edges, or out to
// them, the curtains fading with them; in place at the end.
enum class PanelMove { In, Out };
void MoveCallPanels(PanelMove move, int steps);
// The entry and end animations of the call screens.
void CallerSlideIn();
void EndCallerAnimation();
// The caller's picture by number, in the style's box; false when none.
bool LoadCallerPicture(LPCWSTR number);
// A caller line in the call screens' font.
void RenderCallerLine(GfxImage& image, LPCWSTR text, UINT format, LONG width);
// The call screens' pictures freed, the knob's picture back.
void FreeCallPictures();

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
