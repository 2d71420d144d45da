#include "lockscreen/panels/incoming_call.h"

#include "foundation/log.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/dialing.h"
#include "lockscreen/panels/info_column.h"
#include "platform/input.h"

CallScreenState& callScreen = lockScreen.callScreen;
CallPictures& callPictures = lockScreen.callPictures;

void ShowIncomingCall() { NotBuiltYet(u"ShowIncomingCall"); }
void AwakeCallerID() { NotBuiltYet(u"AwakeCallerID"); }
void UpdateIncomingProperty() { NotBuiltYet(u"UpdateIncomingProperty"); }
void UpdateIncomingCaller() { NotBuiltYet(u"UpdateIncomingCaller"); }
void Ignore(UINT /*key*/) { NotBuiltYet(u"Ignore"); }
void BuildCallSliderTexts(LPCWSTR /*oneSidedText*/, LPCWSTR /*answerText*/, LPCWSTR /*ignoreText*/)
{
    NotBuiltYet(u"BuildCallSliderTexts");
}
void CallButtonsPenDown() { NotBuiltYet(u"CallButtonsPenDown"); }
void CallButtonsPenUp() { NotBuiltYet(u"CallButtonsPenUp"); }
void DrawCallScreen(int /*alpha*/) { NotBuiltYet(u"DrawCallScreen"); }

void ShowCallScreen(WPARAM window, LPARAM kind)
{
    if (logEnabled) LogPrintf(u"RunCaller: %d(%0X)", static_cast<int>(kind), static_cast<DWORD>(window));
    // No call drops an emergency call: the dialer stays in front.
    if (EmergencyCallInProgress()) {
        SetSlideForeground();
        return;
    }
    callScreen.callKind = static_cast<suite::CallKind>(kind);
    const bool padWasUp = IsPadMode(lockState.screenMode);
    if (padWasUp) LeavePinPad(Backdrop::Fades, Pace::Fast);
    AllToNormal();
    if (callScreen.callKind == suite::CallDialing) {
        SetScreenMode(ModeDialing);
        ShowDialingScreen(reinterpret_cast<HWND>(window));
        return;
    }
    if (lockState.lockScreenActive && callScreen.callKind != suite::CallWaiting && !padWasUp)
        HideTransition(Backdrop::Fades, Pace::Fast);
    SetScreenMode(ModeIncomingCall);
    ShowIncomingCall();
}

void AnswerCall()
{
    KillAllTimer(DisplayAfter::Awake);
    UnfreezeKnob();
    if (logEnabled) LogPrintf(u"Last Call clone");
    CopyPicture(infoColumnPictures.lastCallName, infoColumnPictures.missedCallName);
    PostToTarnel(suite::WM_PhoneKey, VK_TSOFT1, 0);
}

void IncomingPropertyRelayed()
{
    if (lockSettings.CallerID && lockState.screenMode == ModeIncomingCall) UpdateIncomingProperty();
}

void IncomingNameRelayed()
{
    if (lockSettings.CallerID && lockState.screenMode == ModeIncomingCall) UpdateIncomingCaller();
}

void PowerButtonHungUp()
{
    if (lockSettings.SendBusySMS && !callScreen.callerUnknown) callScreen.busySmsOffered = 1;
}
