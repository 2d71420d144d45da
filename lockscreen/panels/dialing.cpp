// The dialing screen over the phone's own call dialog, the end of a call
// screen with its animation, and the last call's duration.
#include "lockscreen/panels/dialing.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/info_column.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// Fills the shared call pictures from texts read out of the phone's dialog, and takes either call
// screen down again. ShowDialingScreen gathers name, number and picture, then AwakeCallerID lays
// them out and slides them in. EndCaller works the other way: timers stop, the panels slide out or
// the window hides, and then the pictures are freed and the mode goes back to ModeLock.
// UpdateLastCall stands apart: it checks the dialog it is given, reads the duration and starts the
// timer for the last-call line.
int s(int value) { return ScaleValue(value); }

constexpr size_t kChildTextLength = 260;
constexpr size_t kLineLength = 256;
constexpr int kEndSteps = 5;
constexpr UINT kBusySmsDelayMs = 1500;

// The first child of the dialog whose class begins with the prefix.
HWND ChildOfClass(HWND parent, LPCWSTR prefix)
{
    const size_t length = std::char_traits<char16_t>::length(prefix);
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR className[64] = {};
        // The compare ignores case and stops at the prefix's length, so a class name with a suffix
        // matches too.
        if (GetClassName(child, className, 64) > 0 && _wcsnicmp(className, prefix, length) == 0) return child;
    }
    return nullptr;
}

void LoadDialingButton()
{
    CallPictures& p = callPictures;
    LoadGfxImage(p.singleButton, u"buttonD.png");
    p.dialEndLabel.Reset(false);
    if (!p.singleButton.HasPixels()) {
        MakeBuiltInButtons(p.singleButton, s(208), {RGB(200, 50, 50), RGB(130, 30, 30)});
        p.dialEndLabel.RenderText(mainDisplay, s(18), FW_BOLD, lockSettings.textColor, lockTexts.endCallText,
                                  DT_SINGLELINE, 0, 0, 0, 0, lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    }
    // The picture holds two states side by side, so one button is half its width.
    callScreen.halfButtonWidth = p.singleButton.width / 2;
}

}  // namespace

void ShowDialingScreen(HWND phoneDialog)
{
    LoadDialingButton();
    if (logEnabled) LogPrintf(u"RD %0X", static_cast<DWORD>(reinterpret_cast<uintptr_t>(phoneDialog)));
    HWND info = ChildOfClass(phoneDialog, u"MS_PHONE_CALLERIDINFO");
    if (info == nullptr) return;
    WCHAR text[kChildTextLength] = {};
    GetWindowText(info, text, kChildTextLength);
    std::u16string_view all(text);
    // The dialog's text is the name, a line break and the number. "Home\r\n555" splits at 4: the
    // name takes 4 characters, the number the 9 - 4 - 2 = 3 after the break. Without a break, find
    // gives npos, min falls back to the whole text as the name, and the number stays empty.
    const size_t split = all.find(u"\r\n");
    WCHAR name[kLineLength] = {}, number[kLineLength] = {};
    StringCchCopyN(name, kLineLength, text, std::min(split, all.size()));
    if (split != std::u16string_view::npos)
        StringCchCopyN(number, kLineLength, text + split + 2, all.size() - split - 2);
    // An incoming call may have left these two; DrawCallerPanel draws them whenever they have
    // pixels.
    callPictures.callerFrame.Reset(false);
    callPictures.callerProperty.Reset(false);
    if (LoadCallerPicture(number)) {
        callScreen.hasCallerPicture = 1;
    } else {
        callPictures.callerPicture.Reset(true);
        callScreen.hasCallerPicture = 0;
    }
    if (lockSettings.CallerID == 2) {
        const LONG room = screenWidth - (callScreen.hasCallerPicture ? callPictures.callerPicture.width + s(15) : 0);
        RenderCallerLine(callPictures.callerName, name, DT_LEFT | DT_WORDBREAK, room);
    } else {
        RenderCallerLine(callPictures.callerName, name, DT_CENTER | DT_WORDBREAK, screenWidth);
    }
    WCHAR dialing[kLineLength + 16];
    FormatString(dialing, kLineLength + 16, u"dialing %s", number);
    RenderCallerLine(callPictures.callerNumber, dialing, DT_SINGLELINE, 0);
    // This picture belongs to the info column, so it outlives FreeCallPictures and can name the
    // call once it has ended.
    infoColumnPictures.lastCallName.RenderText(mainDisplay, s(14), FW_BOLD, lockSettings.textColor, name, DT_SINGLELINE,
                                               0, 0, 0, 0, false, 0);
    // Comes last: the top panel's height is taken from the name and number rendered above.
    AwakeCallerID();
}

void EndCaller(BYTE backToLock)
{
    UnfreezeKnob();
    KillAllTimer(DisplayAfter::Awake);
    KillTimer(program.mainWindow, CALL_CLOCK_TIMER);
    if (backToLock) {
        EndCallerAnimation();
    } else {
        PostToTarnel(suite::WM_CallerHidden, 0, 0);
        ShowWindow(program.mainWindow, SW_HIDE);
        mainDisplay.Suspend();
    }
    // Freed only after the slide-out, which still draws these pictures. The call kind is cleared
    // later still, because it chooses the buttons drawn.
    FreeCallPictures();
    SetScreenMode(ModeLock);
    // A waiting call raised the curtain to s(160); this brings back the usual height.
    if (!lockSettings.NoSoftKey) MakeBottomCurtain(s(60));
    if (logEnabled) LogPrintf(u"EndCaller: %d R=%d", backToLock, callScreen.busySmsOffered);
    slider.shineStep = 0;
    lockLayout.knobX = lockLayout.knobStartX;
    slider.sliderTextAlpha = 0;
    callScreen.callKind = suite::CallNone;
    slider.autoSlide = 0;
    if (backToLock) {
        lockState.redrawFrozen = 1;
        SetTimer(program.mainWindow, STARTING_TIMER, 0, nullptr);
    } else if (callScreen.busySmsOffered) {
        SetTimer(program.mainWindow, BUSY_SMS_TIMER, kBusySmsDelayMs, nullptr);
    }
}

void EndCallerAnimation()
{
    if (logEnabled) LogPrintf(u"EndCaller Animation");
    // With 5 steps the alpha falls by 32 / 5 = 6 a step: 24, 18, 12, 6, 0.
    MoveCallPanels(PanelMove::Out, kEndSteps);
}

bool ReadLastCallDuration(HWND phoneDialog, int)
{
    HWND elapsed = ChildOfClass(phoneDialog, u"MS_PHONE_ELAPSEDTIME");
    if (elapsed == nullptr) return false;
    WCHAR text[kChildTextLength] = {};
    GetWindowText(elapsed, text, kChildTextLength);
    // False leaves the earlier duration picture as it was, and UpdateLastCall then shows nothing
    // new.
    if (text[0] == 0) return false;
    GfxImage& duration = callPictures.lastCallDuration;
    if (lockSettings.TextShadow)
        RenderShadowText(duration, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), s(14), FW_BOLD,
                         lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
    else
        duration.RenderText(mainDisplay, s(14), FW_BOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                            lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
    if (logEnabled) LogPrintf(u"Last Elapsed (%s)", text);
    return true;
}

void UpdateLastCall(WPARAM phoneDialog, LPARAM kind)
{
    HWND dialog = reinterpret_cast<HWND>(phoneDialog);
    // Only the phone program's own dialog.
    HWND phone = FindWindow(suite::kPhoneWindowClass, nullptr);
    DWORD dialogProcess = 0, phoneProcess = 0;
    WCHAR className[16] = {};
    if (dialog == nullptr || phone == nullptr || !IsWindow(dialog) || GetClassName(dialog, className, 16) == 0 ||
        std::u16string_view(className) != u"Dialog")
        return;
    GetWindowThreadProcessId(dialog, &dialogProcess);
    GetWindowThreadProcessId(phone, &phoneProcess);
    // Both ids start at 0, so a failed lookup is refused rather than matching another failed one.
    if (dialogProcess == 0 || dialogProcess != phoneProcess) return;
    if (!ReadLastCallDuration(dialog, static_cast<int>(kind))) return;
    ShowLastCallLine();
    LayoutInfoColumn();
    // Setting a running timer again restarts it, so a newer call gets the full period.
    SetTimer(program.mainWindow, RESET_LAST_CALL_TIMER, LastCallHoldPeriod, nullptr);
    if (logEnabled) LogPrintf(u"Update Last Call %d(%0X)", static_cast<int>(kind), static_cast<DWORD>(phoneDialog));
    EnsureScreenTimer(0);
}

void CallEndedByService(WPARAM backToLock)
{
    if (logEnabled) LogPrintf(u"WM_EndCaller %d", static_cast<int>(backToLock));
    const ScreenMode mode = lockState.screenMode;
    // A late or repeated message finds another mode and changes nothing.
    if (mode != ModeIncomingCall && mode != ModeDialing) return;
    EndCaller(static_cast<BYTE>(backToLock));
    ResetKnob();
}
