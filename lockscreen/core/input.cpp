/*
 * Turns pen and key messages into the actions of the screen shown. A message function stores the
 * pen's position or remaps the key, then calls the handler that the current screen mode has for
 * it, if there is one. Presses mostly just leave marks in the shared state, such as the press
 * position and time or a button's flag, and the matching release reads those marks to decide what
 * to do. That is why a position is stored before its handler runs, and a mark is read before it is
 * cleared.
 */
#include "lockscreen/core/input.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/screen_modes.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/music_player.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/volume.h"
#include "platform/format.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/time.h"

#include <cstdlib>

PenInput& penInput = lockScreen.pen;

namespace {

// A release dismisses a view only when more than this time has passed since the press: 200 ms is
// too short, 201 is enough.
constexpr DWORD ViewHoldMs = 200;
constexpr DWORD VibrateMs = 35;
constexpr DWORD TapDelayMs = 50;

int s(int value) { return ScaleValue(value); }
ScreenMode Mode() { return lockState.screenMode; }
int PenX() { return penInput.penX; }
int PenY() { return penInput.penY; }

bool InsideImage(const GfxImage& image, int left, int top)
{
    return image.HasPixels() && PenInside(left, top, image.width, image.height);
}

// Position and time belong together: EndsNearPress compares the first on release, IsTap and
// DismissView the second.
void StartTap()
{
    penInput.pressX = PenX();
    penInput.pressY = PenY();
    penInput.tapStarted = 1;
    StampPress();
}

// The pen came up near where it went down, and the press started a tap.
bool EndsNearPress()
{
    // The limit holds for each axis by itself and is exclusive: at normal density a pen that moved
    // 19 pixels both ways still counts as near, one that moved 20 on either axis does not.
    return penInput.tapStarted && std::abs(PenX() - penInput.pressX) < s(20) &&
           std::abs(PenY() - penInput.pressY) < s(20);
}

bool IsMissedCallLineShown()
{
    return !infoColumn.lastCallShown && unreadRow.counts[SlotMissedCalls] > 0 &&
           infoColumnPictures.missedCallLine.HasPixels();
}

bool OnMissedCallLine()
{
    // The label and the line beside it form one target: their widths are added, and the higher of
    // the two sets the height.
    const LockScreenLayout& l = lockLayout;
    const int width = infoColumnPictures.missedCallLabel.width + infoColumnPictures.missedCallLine.width;
    const int height = std::max(infoColumnPictures.missedCallLabel.height, infoColumnPictures.missedCallLine.height);
    return PenInside(l.callLineX, l.callLineY, width, height);
}

// Marks the unread icon under the pen; false when there is none with a count.
bool PressUnreadIcon()
{
    const int slot = UnreadSlotAt(PenX(), PenY());
    // An icon without a count does not take the press, so the caller can offer it to the next
    // target.
    if (slot < 0 || slot >= UnreadSlotCount || unreadRow.counts[slot] == 0) return false;
    MarkUnreadPressed(static_cast<UnreadSlot>(slot));
    StartTap();
    return true;
}

// A release on the lock screen or a view: a knob drag ends, or the screen's
// tap runs.
void KnobOrTapUp(void (*tap)())
{
    // The release that ends a drag is used up by it and must not run the screen's tap as well.
    if (slider.knobDragging) {
        ResetAnimLCD();
        ReleaseKnob();
        return;
    }
    tap();
    // Cleared only after the tap, because PenUpTap reads the pressed marks to find the icon.
    ClearUnreadPressed();
}

// The D-pad's right key starts the knob's slide.
void DpadSlide(UINT key)
{
    if (!lockSettings.DpadOn || slider.knobFrozen || key != VK_RIGHT) return;
    ResetAnimLCD();
    StartKnobSlide();
}

// The End button of the call screens, by key.
void DialingKeyUp(UINT code)
{
    // The flag set by the key's press is required, so a release whose press was not taken by a
    // call screen posts nothing.
    if ((code == VK_TSOFT2 || code == VK_TEND) && callScreen.singleButtonPressed) {
        callScreen.singleButtonPressed = 0;
        PostToTarnel(suite::WM_DialingKey, code, 0);
    }
}

}  // namespace

void StorePen(LPARAM point)
{
    // The casts to short keep the sign of a position left of or above the screen: 0xFFF6 becomes
    // -10 and not 65526.
    int x = static_cast<short>(LOWORD(point));
    int y = static_cast<short>(HIWORD(point));
    RemapPoint(x, y);
    penInput.penX = x;
    penInput.penY = y;
}

void StampPress() { penInput.keyPressTick = GetTickCount(); }

bool PenInside(int left, int top, int width, int height)
{
    const int x = PenX(), y = PenY();
    // The right and bottom edges lie outside: left 10 with width 5 covers 10 to 14. An empty area
    // holds no point.
    return width > 0 && height > 0 && x >= left && x < left + width && y >= top && y < top + height;
}

// Very short contacts are not taps: the press must have lasted more than 50 ms. The unsigned
// difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x30 is 64 ms.
bool IsTap() { return GetTickCount() - penInput.keyPressTick > TapDelayMs; }

void PenDownMessage(LPARAM point)
{
    StorePen(point);
    PenDown();
    // Tested after PenDown, since it is the handler of this very press that may have started the
    // drag.
    if (!IsAnswerSlider() && slider.knobDragging) ResetAnimLCD();
}

void PenMoveMessage(LPARAM point)
{
    StorePen(point);
    // A position below the screen is only logged; the handler still receives it.
    if (PenY() >= screenHeight && logEnabled) LogPrintf(u"Exceeded %d", PenY());
    if (void (*move)() = HandlersOf(Mode()).penMove) move();
}

void PenUpMessage(LPARAM point)
{
    StorePen(point);
    // Has to run before ButtonUp, whose handler may release the knob.
    KeepInertiaOnRelease();
    ButtonUp();
}

void KeyDownMessage(UINT key)
{
    RemapArrowKey(key);
    if (void (*down)(UINT) = HandlersOf(Mode()).keyDown) down(key);
}

void KeyUpMessage(UINT key)
{
    RemapArrowKey(key);
    KeyUp(key);
}

void PenDown()
{
    if (void (*down)() = HandlersOf(Mode()).penDown) down();
}

void ButtonUp()
{
    if (void (*up)() = HandlersOf(Mode()).penUp) up();
}

void KeyUp(UINT code)
{
    // Stops a slide started by holding the right key, in every mode and even where the mode has no
    // key handler.
    StopKnobSlide();
    if (void (*up)(UINT) = HandlersOf(Mode()).keyUp) up(code);
}

void LockPenDown()
{
    // The targets are tried in a fixed order, and the first that takes the press ends the search.
    // This one sets its own mark and starts no tap, so PenUpTap handles it separately.
    if (IsMissedCallLineShown() && OnMissedCallLine()) {
        penInput.missedLinePressed = 1;
        return;
    }
    if (PressMusicControl() || PressUnreadIcon()) return;
    // The band between the status bar and the bottom bar starts a tap; a press above or below it
    // is offered to the knob.
    if (PenY() >= s(16) && PenY() < lockLayout.bottomBarY) {
        StartTap();
        return;
    }
    if (!lockSettings.NoSoftKey) PressKnob(PenX(), PenY(), false);
}

void ViewPenDown()
{
    // A press on the panel or on an unread icon starts a tap, which DismissView needs on release;
    // elsewhere the press goes to the knob.
    if (InsideImage(popupPictures.panel, lockLayout.panelX, lockLayout.panelY)) {
        StartTap();
        return;
    }
    if (PressUnreadIcon()) return;
    PressKnob(PenX(), PenY(), false);
}

void PenDrag()
{
    // The knob follows only while the pen is no more than one knob height above the slider: with
    // sliderY 280 and a height of 40, y 240 still moves it and 239 does not. The drag itself is
    // not ended by that.
    if (musicPanel.volumeDragging) DragMusicVolume();
    else if (slider.knobDragging && PenY() >= lockLayout.sliderY - KnobHeight()) DragKnob();
}

void LockPenUp() { KnobOrTapUp(PenUpTap); }
void ViewPenUp() { KnobOrTapUp(DismissView); }

void IncomingCallPenUp()
{
    if (IsAnswerSlider()) ReleaseKnob();
    else CallButtonsPenUp();
}

void PenUpTap()
{
    // Worked out before tapStarted is cleared, as EndsNearPress reads it.
    const bool tap = EndsNearPress() && IsTap();
    penInput.tapStarted = 0;
    if (penInput.missedLinePressed) {
        penInput.missedLinePressed = 0;
        if (IsMissedCallLineShown()) {
            // Only a release to the right of the label clears the count; one on the label does
            // nothing. Either way the release is used up, unless the line has disappeared since
            // the press, in which case the checks below go on.
            if (PenX() > lockLayout.callLineX + infoColumnPictures.missedCallLabel.width) ClearMissedCallCount();
            return;
        }
    }
    const LockScreenLayout& l = lockLayout;
    if (tap && PenY() >= l.iconRowY && PenY() < l.iconRowBottom) {
        const int slot = UnreadSlotAt(PenX(), PenY());
        // The icon under the pen must also be the one pressed, so a pen that slips onto a
        // neighbour within the tap distance does not open that one. The count is tested again
        // because it can change between press and release.
        if (slot >= 0 && slot < UnreadSlotCount && unreadRow.pressed[slot] && unreadRow.counts[slot] != 0) {
            UnreadAction(static_cast<BYTE>(slot));
            return;
        }
    }
    if (tap && PenY() >= lockFrame.topCurtainY && PenY() < l.dateLineY) {
        SwitchClock();
        return;
    }
    // A usable music control gets the release even when it is no tap, so the appointment column is
    // not reached while it is usable.
    if (IsMusicControlUsable()) {
        MusicRelease(tap);
        return;
    }
    if (tap && lockSettings.ShowAppointment && IsAppointmentColumnAt(PenY())) {
        if (logEnabled) LogPrintf(u"Appointment shown pressed.");
        ToggleAppointmentCount();
    }
}

void DismissView()
{
    const bool held = GetTickCount() - penInput.keyPressTick > ViewHoldMs;
    const bool near = EndsNearPress();
    penInput.tapStarted = 0;
    // Both conditions are needed: a 150 ms press, or a longer one that moved 25 pixels at normal
    // density, leaves the view open.
    if (!held || !near) return;
    HWND self = program.mainWindow;
    if (Mode() == ModeReminder) {
        KillTimer(self, REMINDER_VIEW_TIMER);
        KillTimer(self, REMINDER_CLOSE_TIMER);
        if (lockSettings.AutoDismissNotification) DismissReminderBubble();
    } else if (Mode() == ModeMessage) {
        KillTimer(self, MESSAGE_VIEW_TIMER);
        if (lockSettings.AutoDismissNotification) RemoveMessageNotification();
    }
    if (logEnabled) LogPrintf(u"Dismiss Notify %d", static_cast<int>(Mode()));
    // Comes last, because the branches and the log line above still ask for the mode being left.
    SetScreenMode(ModeLock);
}

void ShutDownPenUp()
{
    ReleaseKnob();
    const GfxImage& button = powerOffPictures.button;
    // Only the left half of the picture's width counts as the button's area.
    const bool onCancel =
        button.HasPixels() && PenInside(lockLayout.sliderBarX, screenHeight - s(47), button.width / 2, button.height);
    if (callScreen.singleButtonPressed && onCancel) {
        // A delay of 0 makes the timer due at once, but its work still runs from the message loop
        // and not inside this handler. The pressed flag stays set on this path.
        SetTimer(program.mainWindow, SHUTDOWN_TIMER, 0, nullptr);
        return;
    }
    callScreen.singleButtonPressed = 0;
    // Setting a timer that already runs for the same window and id replaces it, so a release
    // elsewhere starts the 20 seconds afresh.
    SetTimer(program.mainWindow, SHUTDOWN_TIMER, 20000, nullptr);
}

void LockKeyDown(UINT key)
{
    if (!lockSettings.DpadOn || slider.knobFrozen) return;
    // While the music controls are shown, the D-pad belongs to them and the right key does not
    // slide the knob.
    if (IsMusicPanelActive() && musicPanel.controlShown && !lockSettings.NoSoftKey) MusicVolumeKey(key);
    else DpadSlide(key);
}

void ViewKeyDown(UINT key) { DpadSlide(key); }

void IncomingCallKeyDown(UINT key)
{
    const bool answerSlider = IsAnswerSlider();
    CallScreenState& call = callScreen;
    if (key == VK_TSOFT1 || key == VK_TTALK) {
        // With the answer slider shown, a hardware key counts only if its setting allows it;
        // without the slider it always does. Only the mark is set here, and IncomingCallKeyUp acts
        // on it.
        if (!answerSlider || lockSettings.ZqAAnsKey) call.leftButtonPressed = 1;
    } else if (key == VK_TSOFT2) {
        if (!answerSlider || lockSettings.ZqAEndKey) call.rightButtonPressed = 1;
    } else if (key == VK_TEND) {
        if (!answerSlider || lockSettings.ZqAEndKey) {
            // With a waiting call the End key marks the single button, which leads to a different
            // message on release than the right button's mark.
            if (call.callKind == suite::CallWaiting) call.singleButtonPressed = 1;
            else call.rightButtonPressed = 1;
        }
    } else if (((key == VK_UP || key == VK_DOWN) && lockSettings.DpadOn) || key == VK_TVOLUMEUP ||
               key == VK_TVOLUMEDOWN) {
        call.callKeyDown = 1;
    } else if (key == VK_RIGHT && lockSettings.DpadOn && !slider.knobFrozen && answerSlider &&
               !lockSettings.Slide2End) {
        StartKnobSlide();
    }
}

void DialingKeyDown(UINT key)
{
    if (key == VK_TSOFT2 || key == VK_TEND) callScreen.singleButtonPressed = 1;
}

void VolumeOverlayKeyDown(UINT key)
{
    if (key == VK_LWIN) SetTimer(program.mainWindow, VOLUME_CONTROL_TIMER, 0, nullptr);
    else VolumeKeyDown(key);
}

void LockKeyUp(UINT code)
{
    ResetAnimLCD();
    // A release that ends a volume drag is used up and does not reach the music keys.
    if (EndMusicVolumeDrag()) return;
    if (lockSettings.DpadOn && !slider.knobFrozen && musicPanel.active && musicPanel.controlShown &&
        !lockSettings.NoSoftKey)
        MusicKey(code);
}

// The incoming call's keys; then the dialing screen's keys apply as well.
void IncomingCallKeyUp(UINT code)
{
    CallScreenState& call = callScreen;
    const bool volumeKey = code == VK_TVOLUMEUP || code == VK_TVOLUMEDOWN;
    if ((code == VK_UP || code == VK_DOWN || volumeKey) && call.callKeyDown) {
        call.callKeyDown = 0;
        // Volume keys are passed on as they are, while both arrows are sent as volume up, so
        // VK_DOWN arrives as VK_TVOLUMEUP.
        PostToTarnel(suite::WM_PhoneKey, volumeKey ? code : VK_TVOLUMEUP, 0);
    } else if ((code == VK_TSOFT1 || code == VK_TTALK) && call.leftButtonPressed) {
        call.leftButtonPressed = 0;
        SetTimer(program.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
    } else if (code == VK_TEND && call.callKind == suite::CallWaiting && call.singleButtonPressed) {
        // Clearing the mark here also keeps DialingKeyUp, reached through the call at the end,
        // from posting the same release a second time as WM_DialingKey.
        call.singleButtonPressed = 0;
        PostToTarnel(suite::WM_PhoneKey, VK_TEND, 0);
    } else if ((code == VK_TEND || code == VK_TSOFT2) && call.rightButtonPressed) {
        call.rightButtonPressed = 0;
        Ignore(code);
    }
    DialingScreenKeyUp(code);
}

void DialingScreenKeyUp(UINT code)
{
    DialingKeyUp(code);
    DigitKeyUp(code);
}

void DigitKeyUp(UINT code)
{
    // The key code stays out of the log: it would give the PIN away.
    if (logEnabled) LogPrintf(u"PW Released Key");
    const BYTE key = PadKeyFromVirtualKey(code);
    // Keys that are not on the pad end here; the others go to the PIN entry in password mode and
    // to the dialer in every other mode.
    if (key == PadKeyNone) return;
    if (Mode() == ModePassword) PinKey(key);
    else DialerKey(key);
}

void HapticPress()
{
    // The frame is drawn whether or not vibration is switched on, and before the vibration is
    // requested.
    RedrawScreen(32, 32);
    if (lockSettings.HapticFeedback) PostToTarnel(suite::WM_Vibrate, VibrateMs, 0);
}

bool HasClockStyle(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    for (LPCWSTR picture : {u"0.png", u"cc.png"}) {
        bool truncated = false;
        // Name and picture are joined without a separator, so a folder has to bring its own
        // trailing backslash: "two\" gives gfx\two\0.png. Either picture is enough, and a path
        // that was cut short is not looked up.
        FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s%s", program.programFolder, name, picture);
        if (!truncated && FileExists(path)) return true;
    }
    return false;
}
