/*
 * Runs number entry and one emergency call on the PIN pad's screen, with its state in dialer and
 * its pictures in dialerPictures. Pen and key input leads to DialEmergency, which stores the
 * number in the registry and posts a request; the service's reports then move emergencyCallState
 * from idle to calling, connected and back. callPlaced covers the gap between the request and the
 * first report, so dialling and closing look at both. OpenDialer has to run before the dialer is
 * drawn, because it loads the pictures and sets the layout.
 */
#include "lockscreen/core/emergency_dialer.h"

#include "foundation/emergency.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pad_texts.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/view_timers.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <initializer_list>

DialerState& dialer = lockScreen.dialer;
DialerPictures& dialerPictures = lockScreen.dialerPictures;

namespace {

int s(int value) { return ScaleValue(value); }

// The size a new or cleared number starts from; RenderDialNumber shrinks it from there.
// dialFontHeight keeps it in a BYTE, so the sum has to stay below 256.
int LargestFont() { return pinPad.titleHeight + pinPad.padGap; }

// True while calling or connected. A call that is only placed does not count, so code that cares
// about it tests callPlaced as well.
bool InCall() { return dialer.emergencyCallState != EmergencyIdle; }

const GfxImage& BackspaceImage() { return clockPictures.glyphs[PadKeyBackspace]; }

void RenderButtonLabel(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, buttonTextHeight, FW_BOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0,
                     lockSettings.shadowFlag != 0, lockSettings.shadowOffset);
}

using Box = ButtonBox;

// The hit tests and DrawDialer take the button's place from the same box, so a layout change made
// here moves both.
Box CallBox()
{
    return {lockLayout.sliderBarX, lockLayout.sliderY, dialer.buttonWidth, dialerPictures.callButtons.height};
}
Box CancelBox()
{
    // The strip holds two pictures side by side, so one button is half its width. On a 480 wide
    // screen with sliderBarX 20 and a strip of 200, the box starts at 480 - 20 - 100 = 360.
    const int width = dialerPictures.cancelButton.width / 2;
    return {screenWidth - lockLayout.sliderBarX - width, lockLayout.sliderY, width, dialerPictures.cancelButton.height};
}
Box EndBox()
{
    return {lockLayout.sliderBarX, lockLayout.sliderY, dialerPictures.endButton.width / 2,
            dialerPictures.endButton.height};
}
Box BackspaceBox()
{
    const GfxImage& back = BackspaceImage();
    return {dialer.backspaceX, dialer.backspaceY, back.width, 3 * back.height};
}

void ClearPressed()
{
    dialer.callPressed = 0;
    dialer.cancelPressed = 0;
    dialer.endPressed = 0;
    dialer.backPressed = 0;
}

// Nothing of a number or a call outlives the dialer.
void ResetDialer()
{
    dialer.dialNumber[0] = 0;
    dialer.dialFontHeight = static_cast<BYTE>(LargestFont());
    dialer.callPlaced = 0;
    dialer.hangUpRequested = 0;
    dialer.dialerBackAlpha = 0;
    ClearPressed();
    dialerPictures.dialNumber.Reset(true);
    dialer.emergencyCallState = EmergencyIdle;
    dialer.callSeconds = 0;
    dialer.statusShown = 0;
    dialer.statusHoldTicks = 0;
    dialer.dialerButtonAlpha = 0;
    FreeDialerStatus();
    // The reset can run without a main window. KillTimer with a null window would address a timer
    // that belongs to no window.
    if (program.mainWindow != nullptr) KillTimer(program.mainWindow, EMERGENCY_CALL_TIMER);
}

LONG MeasureNumber(LONG height, LPCWSTR number) { return MeasureTahomaText(height, FW_NORMAL, number); }

void DialerFrame(int entryOffset, bool last)
{
    // Takes 8 off the buttons' fade before the frame, while DrawDialer adds 4 after drawing them.
    // Starting from 32, five such frames use 24, 20, 16, 12 and 8, so the buttons fade out as the
    // dialer slides away.
    dialer.dialerButtonAlpha = static_cast<BYTE>(std::max(0, dialer.dialerButtonAlpha - 8));
    PadFrame(entryOffset, last);
}

void SetDialerStatus(LPCWSTR format, LPCWSTR text)
{
    // The text is kept beside its picture so that LayoutDialer can render the status again at new
    // sizes.
    FormatString(dialer.statusText, DialerStatusLength, format, text);
    RenderDialerStatus(dialer.statusText);
}

// Progress came: the End button, unless it shows already.
void ShowEmergencyCallButton()
{
    // This reads the state before the report, so callers set the new state afterwards. When a
    // connected report follows a calling one, the button stays as it is and does not fade in a
    // second time.
    if (dialer.emergencyCallState != EmergencyCalling) {
        ShowEndCallButton();
        dialer.dialerButtonAlpha = 0;
    }
}

// The call keeps the dialer in front and the backlight on.
void KeepDialerInFront()
{
    RepeatLock(RepeatCallerLockPeriod);
    EnsureScreenTimer(0);
    // Zero periods take the place of the user's countdowns during the call; DialerPenUp sets the
    // usual ones again only when no call is under way.
    SetOffLcdTimers(0, 0);
}

}  // namespace

bool EmergencyCallInProgress()
{
    return lockState.screenMode == ModeEmergencyDialer && (dialer.callPlaced || InCall());
}

// With padGap 10 and titleHeight 30 the line lies 30 + 60 = 90 below the pad's top.
int DialNumberLineY() { return PadTopY() + 3 * pinPad.padGap + 2 * pinPad.titleHeight; }

void OpenDialer()
{
    ClearPin();
    // Has to come before LayoutDialer, which would render a leftover number or status again.
    ResetDialer();
    RenderKeypadTitle(lockTexts.emergencyText, -s(2), FW_NORMAL);
    RenderButtonLabel(dialerPictures.cancelLabel, lockTexts.cancelText);
    LoadGfxImage(dialerPictures.callButtons, u"buttons.png");
    // Emptied first, so a loaded picture gets no sign drawn over it; only the built-in button
    // below needs one.
    dialerPictures.callLabel.Reset(true);
    if (!dialerPictures.callButtons.HasPixels()) {
        // Four colours, because buttonWidth is a quarter of the strip. DrawDialer uses the first
        // two pictures, normal and pressed.
        MakeBuiltInButtons(dialerPictures.callButtons, s(100), {RGB(40, 150, 80), RGB(20, 90, 50), 0, 0});
        dialerPictures.callLabel.RenderText(mainDisplay, buttonTextHeight, FW_BOLD, lockSettings.textColor, u"\u260E",
                                            DT_SINGLELINE, 0, 0, 0, 0, false, 0);
    }
    dialer.buttonWidth = dialerPictures.callButtons.width / 4;
    LoadGfxImage(dialerPictures.cancelButton, u"buttonB.png");
    if (!dialerPictures.cancelButton.HasPixels())
        MakeBuiltInButtons(dialerPictures.cancelButton, s(100), {RGB(70, 70, 80), RGB(40, 40, 50)});
    LayoutDialer();
    PostToTarnel(suite::WM_DialerActive, 1, 0);
    SetAllTimer();
}

void LayoutDialer()
{
    // Can run again while the dialer is open: the typed number and the status text stay, and only
    // their pictures and places are made anew.
    ScalePadPanel(DialerPanelHeight());
    LoadGfxImage(clockPictures.glyphs[PadKeyEmergency], u"ecasterik.png");
    if (!clockPictures.glyphs[PadKeyEmergency].HasPixels())
        clockPictures.glyphs[PadKeyEmergency].RenderText(mainDisplay, pinPad.digitFontHeight, FW_BOLD,
                                                         lockSettings.textColor, u"*", DT_SINGLELINE, 0, 0, 0, 0, false,
                                                         0);
    // The hash takes over the picture of the pad's cancel key, as the star does with the emergency
    // key. CloseDialer renders the pad's own labels again.
    clockPictures.glyphs[PadKeyCancel].RenderText(mainDisplay, pinPad.digitFontHeight, FW_BOLD, lockSettings.textColor,
                                                  u"#", DT_SINGLELINE, 0, 0, 0, 0, lockSettings.shadowFlag != 0,
                                                  lockSettings.shadowOffset);
    lockLayout.keypadY = KeypadYFor(true);
    const GfxImage& back = BackspaceImage();
    dialer.backspaceX = screenWidth - back.width;
    // The touch area ends at the number line and reaches three picture heights up, which gives the
    // finger more room than the picture.
    dialer.backspaceY = DialNumberLineY() - 3 * back.height;
    // The number from its largest size again, shrunk to the new width.
    dialer.dialFontHeight = static_cast<BYTE>(LargestFont());
    if (dialer.dialNumber[0] != 0) RenderDialNumber();
    if (dialer.statusText[0] != 0) RenderDialerStatus(dialer.statusText);
}

void CloseDialer()
{
    // A placed call that no progress confirmed yet is dropped with its screen.
    if (dialer.callPlaced || InCall()) HangUpEmergency();
    ClearPin();
    // The hang-up above has to come first: it tests callPlaced and the call state, and this clears
    // both.
    ResetDialer();
    dialerPictures.callButtons.Reset(true);
    dialerPictures.cancelButton.Reset(true);
    dialerPictures.endButton.Reset(true);
    dialerPictures.cancelLabel.Reset(true);
    dialerPictures.endCallLabel.Reset(true);
    dialerPictures.callLabel.Reset(true);
    RenderPadTitle();
    RenderPadKeyLabels();
    StopWrongPinFlash();
    PostToTarnel(suite::WM_DialerActive, 0, 0);
    lockLayout.keypadY = KeypadYFor(false);
    ScalePadPanel(PadPanelHeight());
}

// Slides the pad out to the left in five frames, swaps the contents, then brings the dialer in
// from the right while the keypad moves to its new height. On a 480 wide screen the step is 96:
// the offsets run from -96 to -480, then from 384 down to 0.
void ToDialer()
{
    StopFrameTimer();
    StopWrongPinFlash();
    const int step = screenWidth / 5;
    for (int i = 1; i <= 5; ++i) PadFrame(-i * step, i == 5);
    const int padY = lockLayout.keypadY;
    OpenDialer();
    // DrawPinPadScreen picks the dialer by this mode, so the switch waits until the pictures and
    // the layout are ready.
    SetScreenMode(ModeEmergencyDialer);
    const int dialY = lockLayout.keypadY;
    for (int i = 1; i <= 5; ++i) {
        // Worked out from padY in each frame, so rounding does not add up. From 300 to 260 the
        // keypad passes 292, 284, 276 and 268.
        lockLayout.keypadY = padY + (dialY - padY) * i / 5;
        PadFrame(screenWidth - i * step, i == 5);
    }
    lockLayout.keypadY = dialY;
    EnsureScreenTimer(0);
}

void FromDialer()
{
    // A call with progress keeps the dialer open; one that is only placed is dropped by the next
    // line.
    if (InCall()) return;
    // This also clears callPlaced, so CloseDialer finds no call and posts no second drop.
    if (dialer.callPlaced) HangUpEmergency();
    StopFrameTimer();
    const int step = screenWidth / 5;
    for (int i = 1; i <= 5; ++i) DialerFrame(-i * step, i == 5);
    // Read before CloseDialer, which sets keypadY to the pad's own height; the slide below needs
    // both ends.
    const int dialY = lockLayout.keypadY;
    CloseDialer();
    SetScreenMode(ModePassword);
    const int padY = lockLayout.keypadY;
    for (int i = 1; i <= 5; ++i) {
        lockLayout.keypadY = dialY + (padY - dialY) * i / 5;
        PadFrame(screenWidth - i * step, i == 5);
    }
    lockLayout.keypadY = padY;
    EnsureScreenTimer(0);
}

void DialEmergency()
{
    // An empty number, or a second press while a call is placed or under way, does nothing.
    if (dialer.dialNumber[0] == 0 || dialer.callPlaced || InCall()) return;
    if (!IsEmergencyNumber(dialer.dialNumber, logEnabled ? &mainLog : nullptr)) {
        SetDialerStatus(u" - %s", lockTexts.invalidText);
        // Lets the next pen press clear the refusal, as DialerPenDown looks at this flag.
        dialer.statusShown = 1;
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The size is in bytes and includes the terminator, as REG_SZ asks: three digits take 4 *
        // 2 = 8. The posted message carries no number, so the value is written before it.
        const DWORD bytes = static_cast<DWORD>((wcslen(dialer.dialNumber) + 1) * sizeof(WCHAR));
        RegSetValueEx(key, u"DialNumber", 0, REG_SZ, reinterpret_cast<const BYTE*>(dialer.dialNumber), bytes);
        RegCloseKey(key);
    }
    PostToTarnel(suite::WM_MakePhoneCall, 0, 0);
    dialer.callPlaced = 1;
    dialer.hangUpRequested = 0;
    dialer.callSeconds = 0;
}

void HangUpEmergency()
{
    // A placed call is dropped too: the service may be dialling it already.
    if (!InCall() && !dialer.callPlaced) return;
    PostToTarnel(suite::WM_DropCall, 0, 0);
    dialer.callPlaced = 0;
    // With progress reported, the End button stays pressed in and takes no second press until the
    // call's end is reported. A call that was only placed has no such wait, and the Call button is
    // free again at once.
    dialer.hangUpRequested = InCall() ? 1 : 0;
}

void FormatDuration(DWORD seconds, LPWSTR buffer, size_t size)
{
    // 3725 seconds give 1 hour, (3725 - 3600) / 60 = 2 minutes and 5 seconds, shown as 01:02:05.
    // Below an hour the first part is left out, so 59 seconds read 00:59.
    const DWORD hours = seconds / 3600;
    const DWORD minutes = (seconds - 3600 * hours) / 60;
    const DWORD rest = seconds % 60;
    if (hours > 0)
        FormatString(buffer, size, u"%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                     static_cast<int>(rest));
    else FormatString(buffer, size, u"%02d:%02d", static_cast<int>(minutes), static_cast<int>(rest));
}

void DialerKeyDown(UINT key)
{
    // Outside a call the end key leaves the dialer and drops a placed call on the way; during a
    // call it hangs up and the dialer stays.
    if (!InCall()) {
        if (key == VK_TEND) FromDialer();
        if (key == VK_TTALK) DialEmergency();
    } else if (key == VK_TEND) {
        HangUpEmergency();
    }
}

void ShowEndCallButton()
{
    // Progress came: the call is the service's now.
    dialer.callPlaced = 0;
    // EndBox takes its size from this picture, so it is loaded before the caller moves the state
    // away from idle.
    LoadGfxImage(dialerPictures.endButton, u"buttonR.png");
    if (!dialerPictures.endButton.HasPixels())
        MakeBuiltInButtons(dialerPictures.endButton, s(208), {RGB(200, 50, 50), RGB(130, 30, 30)});
    RenderButtonLabel(dialerPictures.endCallLabel, lockTexts.endCallText);
}

void ShowCallButton()
{
    // Lets the Call button come up and take a press again. The call state is not touched here;
    // OnCallDisconnected sets it to idle beforehand.
    dialer.callPlaced = 0;
    dialer.hangUpRequested = 0;
    dialerPictures.endCallLabel.Reset(true);
}

void FreeDialerStatus()
{
    // Emptied together with the picture, because LayoutDialer would bring back a text left here.
    dialer.statusText[0] = 0;
    pinPadPictures.dialerStatus.Reset(true);
}

void DialerKey(BYTE code)
{
    // A tone of 0 marks a code that neither types nor sounds. Digit 7 gives the character and the
    // tone '7'; star and hash are reached by two codes each, since the dialer reuses the pad's
    // emergency and cancel keys for them.
    WCHAR typed = 0;
    UINT tone = 0;
    if (code <= 9) {
        typed = static_cast<WCHAR>(u'0' + code);
        tone = '0' + code;
    } else if (code == PadKeyEmergency || code == PadKeyStar) {
        typed = u'*';
        tone = 'w';
    } else if (code == PadKeyCancel || code == PadKeyHash) {
        typed = u'#';
        tone = 'x';
    }
    // The call screens only pass the tone on; Back there plays none.
    if (lockState.screenMode != ModeEmergencyDialer) {
        if (tone != 0) SendDialKey(tone);
        return;
    }
    // The number is fixed while the call is being set up. Once connected, keys work again: they
    // add to the number and send their tones.
    if (dialer.emergencyCallState == EmergencyCalling) return;
    if (code == PadKeyBack) {
        // Back removes a character while there is one. On an empty line it leaves the dialer,
        // unless a call is placed or under way.
        if (dialer.dialNumber[0] != 0) DialerBackspace(false);
        else if (!InCall() && !dialer.callPlaced) FromDialer();
        return;
    }
    if (tone == 0) return;
    const size_t length = wcslen(dialer.dialNumber);
    // Typing stops at 49 characters to keep room for the terminator; a further key still sends its
    // tone.
    if (length < DialNumberLength - 1) {
        dialer.dialNumber[length] = typed;
        dialer.dialNumber[length + 1] = 0;
        SendDialKey(tone);
        RenderDialNumber();
    } else {
        SendDialKey(tone);
    }
}

void DialerBackspace(bool clearAll)
{
    const size_t length = wcslen(dialer.dialNumber);
    // Removing the last character counts as clearing, so the font size and the fade start afresh
    // with the next number.
    if (clearAll || length <= 1) {
        dialer.dialNumber[0] = 0;
        dialer.dialFontHeight = static_cast<BYTE>(LargestFont());
        dialerPictures.dialNumber.Reset(true);
        dialer.dialerBackAlpha = 0;
        return;
    }
    dialer.dialNumber[length - 1] = 0;
    // RenderDialNumber only shrinks the font, so it is raised here first, up to the largest size,
    // and then fitted again. Without this step a shortened number would stay small.
    if (dialer.dialFontHeight < LargestFont())
        dialer.dialFontHeight = static_cast<BYTE>(std::min(LargestFont(), dialer.dialFontHeight + s(5)));
    RenderDialNumber();
}

void RenderDialNumber()
{
    const LONG room = screenWidth - BackspaceImage().width;
    // Goes down one unit at a time until the number fits beside the backspace picture, but not
    // below the size of the pad's digits.
    while (dialer.dialFontHeight > pinPad.digitFontHeight &&
           MeasureNumber(dialer.dialFontHeight, dialer.dialNumber) > room)
        --dialer.dialFontHeight;
    const LONG height = dialer.dialFontHeight;
    // Past the smallest size the line shows the last characters that fit whole.
    LPCWSTR shown = dialer.dialNumber;
    while (shown[0] != 0 && shown[1] != 0 && MeasureNumber(height, shown) > room) ++shown;
    if (lockSettings.TextShadow)
        RenderShadowText(dialerPictures.dialNumber, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow),
                         height, FW_NORMAL, lockSettings.textColor, shown, DT_RIGHT, room, 2 * height, 0, 0);
    else
        dialerPictures.dialNumber.RenderText(mainDisplay, height, FW_NORMAL, lockSettings.textColor, shown, DT_RIGHT,
                                             room, 2 * height, 0, 0, lockSettings.shadowFlag != 0,
                                             lockSettings.shadowOffset);
}

void DialerPenDown()
{
    // The first press after a call or a refused number removes the held status and its timer, then
    // still counts as a normal press.
    if (dialer.statusShown) {
        FreeDialerStatus();
        dialer.statusShown = 0;
        KillTimer(program.mainWindow, EMERGENCY_CALL_TIMER);
    }
    ClearPressed();
    const int x = penInput.penX;
    const int y = penInput.penY;
    if (!lockSettings.NoSoftKey) {
        // Call and End lie in the same corner of the screen, so the call state decides which of
        // them can be hit.
        if (!InCall()) {
            if (!dialer.callPlaced && CallBox().Holds(x, y)) dialer.callPressed = 1;
            if (!dialer.callPlaced && CancelBox().Holds(x, y)) dialer.cancelPressed = 1;
        } else if (!dialer.hangUpRequested && EndBox().Holds(x, y)) {
            // A call that rings can be ended as well as a connected one.
            dialer.endPressed = 1;
        }
    }
    // A press on a button ends here, so the keypad below does not get it too.
    if (dialer.callPressed || dialer.cancelPressed || dialer.endPressed) {
        HapticPress();
        EnsureScreenTimer(0);
        return;
    }
    if (dialer.emergencyCallState == EmergencyCalling) return;
    if (dialer.dialNumber[0] != 0 && BackspaceBox().Holds(x, y)) {
        dialer.backPressed = 1;
        // Marks the press for pen up, where IsKeyHeld chooses between removing one character and
        // clearing the number.
        StampPress();
        HapticPress();
        EnsureScreenTimer(0);
        return;
    }
    PressKeypad();
}

void DialerPenUp()
{
    const int x = penInput.penX;
    const int y = penInput.penY;
    // A button acts only if the pen goes down and comes up inside its box, so sliding off cancels
    // it. All four results are taken before ClearPressed wipes the flags and before an action
    // changes the layout.
    const bool call = dialer.callPressed && CallBox().Holds(x, y);
    const bool cancel = dialer.cancelPressed && CancelBox().Holds(x, y);
    const bool end = dialer.endPressed && EndBox().Holds(x, y);
    const bool back = dialer.backPressed && BackspaceBox().Holds(x, y);
    ClearPressed();
    const BYTE code = ReleaseKeypad();
    if (call) DialEmergency();
    if (cancel) FromDialer();
    if (end) HangUpEmergency();
    if (back) DialerBackspace(IsKeyHeld());
    if (code != PadKeyNone) DialerKey(code);
    EnsureScreenTimer(0);
    // A call under way keeps the zero periods that KeepDialerInFront has set.
    if (!InCall()) SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
}

// Drawing also moves the fades on: from 0, the number and its backspace reach 32 after four frames
// in steps of 8, the buttons after eight in steps of 4. An extra redraw therefore speeds them up.
void DrawDialer(int xOffset, int entryOffset, int alpha)
{
    const int top = PadTopY();
    pinPadPictures.curtain.Draw(mainDisplay, xOffset, top, screenWidth, 0, DrawBlend, std::min(alpha, 18));

    const int titleY = top + pinPad.padGap;
    const int lineWidth = pinPadPictures.title.width + pinPadPictures.dialerStatus.width;
    // Title and status are centred as one line. On a 480 wide screen a title of 200 and a status
    // of 100 start at (480 - 300) / 2 = 90, with the status at 290; their bottom edges meet.
    const int titleX = xOffset + entryOffset + (screenWidth - lineWidth) / 2;
    pinPadPictures.title.DrawWhole(mainDisplay, titleX, titleY, DrawColorKey, alpha);
    pinPadPictures.dialerStatus.DrawWhole(mainDisplay, titleX + pinPadPictures.title.width,
                                          titleY + pinPadPictures.title.height - pinPadPictures.dialerStatus.height,
                                          DrawColorKey, alpha);

    const int numberLine = DialNumberLineY();
    if (dialerPictures.dialNumber.HasPixels()) {
        const int fade = std::min<int>(dialer.dialerBackAlpha, alpha);
        const GfxImage& back = BackspaceImage();
        const int backX = dialer.backspaceX + entryOffset;
        // The picture lies in the lower half of its touch area: at a height of 20 it spans 30 to
        // 10 above the line, while the area starts 60 above it.
        const int backY = numberLine - back.height - back.height / 2;
        back.DrawWhole(mainDisplay, backX, backY, DrawColorKey, fade);
        if (dialer.backPressed) {
            const GfxImage& pressed = musicPictures.buttons[MusicPressedPicture];
            pressed.DrawWhole(mainDisplay, backX + (back.width - pressed.width) / 2,
                              backY + (back.height - pressed.height) / 2, DrawBlend, alpha);
        }
        if (dialer.dialerBackAlpha < 32) dialer.dialerBackAlpha = static_cast<BYTE>(dialer.dialerBackAlpha + 8);
        dialerPictures.dialNumber.DrawWhole(mainDisplay, backX - dialerPictures.dialNumber.width,
                                            numberLine - dialerPictures.dialNumber.height, DrawColorKey, fade);
    }
    DrawKeypad(xOffset, alpha, alpha);

    if (lockSettings.NoSoftKey) return;
    framePictures.bottomCurtain.Draw(mainDisplay, 0, lockLayout.bottomBarY, screenWidth, 0, DrawBlend,
                                     lockSettings.CurtainAlpha);
    const int buttons = std::min<int>(dialer.dialerButtonAlpha, alpha);
    if (!InCall()) {
        // Call stays pressed in while a placed call waits for progress, which shows that the press
        // was taken.
        DrawButton(dialerPictures.callButtons, dialer.buttonWidth, dialer.callPressed || dialer.callPlaced ? 1 : 0,
                   CallBox(), &dialerPictures.callLabel, false, buttons);
        DrawButton(dialerPictures.cancelButton, dialerPictures.cancelButton.width / 2, dialer.cancelPressed ? 1 : 0,
                   CancelBox(), &dialerPictures.cancelLabel, dialer.cancelPressed != 0, buttons);
    } else {
        const bool pressed = dialer.endPressed || dialer.hangUpRequested;
        DrawButton(dialerPictures.endButton, dialerPictures.endButton.width / 2, pressed ? 1 : 0, EndBox(),
                   &dialerPictures.endCallLabel, pressed, buttons);
    }
    if (dialer.dialerButtonAlpha < 32)
        dialer.dialerButtonAlpha = static_cast<BYTE>(std::min(32, dialer.dialerButtonAlpha + 4));
}

void OnTalkingChanged()
{
    if (lockState.screenMode != ModeEmergencyDialer) return;
    // Needed here as well, since a connected report may arrive without a dialling one before it.
    ShowEmergencyCallButton();
    dialer.emergencyCallState = EmergencyConnected;
    SetDialerStatus(u" - %s", lockTexts.connectedText);
    // The connected text stands until the first tick puts the duration in its place.
    SetTimer(program.mainWindow, EMERGENCY_CALL_TIMER, EmergencyCallPeriod, nullptr);
    KeepDialerInFront();
}

void OnDialing()
{
    if (lockState.screenMode != ModeEmergencyDialer) return;
    ShowEmergencyCallButton();
    dialer.emergencyCallState = EmergencyCalling;
    SetDialerStatus(u" - %s...", lockTexts.callingText);
    KeepDialerInFront();
}

void OnCallDisconnected()
{
    if (lockState.screenMode != ModeEmergencyDialer) return;
    dialer.emergencyCallState = EmergencyIdle;
    // A call that ended before its first counted second has no duration to show, so its status
    // goes at once. Otherwise the duration stays, and OnEmergencyCallTimer clears it later.
    if (dialer.callSeconds == 0) FreeDialerStatus();
    ShowCallButton();
    dialer.dialerButtonAlpha = 0;
    // The calling thread waits here, so the Call button fades in only after these three seconds.
    Sleep(3000);
    EnsureScreenTimer(0);
    SetAllTimer();
}

void OnCallBusy()
{
    if (lockState.screenMode != ModeEmergencyDialer) return;
    dialer.emergencyCallState = EmergencyIdle;
    SetDialerStatus(u" - %s", lockTexts.busyText);
    EnsureScreenTimer(0);
}

void OnEmergencyCallTimer()
{
    HWND self = program.mainWindow;
    // The dialer may have closed since the timer was set, so a late tick only stops it.
    if (lockState.screenMode != ModeEmergencyDialer) {
        KillTimer(self, EMERGENCY_CALL_TIMER);
        return;
    }
    if (dialer.emergencyCallState == EmergencyConnected) {
        dialer.statusHoldTicks = 0;
        ++dialer.callSeconds;
        WCHAR duration[20] = {};
        FormatDuration(dialer.callSeconds, duration, 20);
        SetDialerStatus(u" - %s", duration);
        return;
    }
    // The last status stays four seconds after the call.
    dialer.statusShown = 1;
    // After the call the ticks find 0, 1, 2 and 3 here, and the fourth clears the status. Until
    // then statusShown lets a pen press clear it sooner.
    if (dialer.statusHoldTicks == 3) {
        KillTimer(self, EMERGENCY_CALL_TIMER);
        FreeDialerStatus();
        dialer.statusShown = 0;
    }
    ++dialer.statusHoldTicks;
}
