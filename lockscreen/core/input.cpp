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
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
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

PenInput penInput;

namespace {

constexpr DWORD ViewHoldMs = 200;
constexpr DWORD VibrateMs = 35;
constexpr int VolumeUpStep = 6;
constexpr int VolumeDownStep = 4;

int s(int value) { return ScaleValue(value); }
ScreenMode Mode() { return lockScreen.screenMode; }
int PenX() { return lockScreen.penX; }
int PenY() { return lockScreen.penY; }

bool Inside(int x, int y, int left, int top, int width, int height)
{
    return width > 0 && height > 0 && x >= left && x < left + width && y >= top && y < top + height;
}

bool InsideImage(const GfxImage& image, int left, int top)
{
    return image.HasPixels() && Inside(PenX(), PenY(), left, top, image.width, image.height);
}

void StartTap()
{
    penInput.pressX = PenX();
    penInput.pressY = PenY();
    penInput.tapStarted = 1;
    lockScreen.keyPressTick = GetTickCount();
}

// The pen came up near where it went down, and the press started a tap.
bool EndsNearPress()
{
    return penInput.tapStarted && std::abs(PenX() - penInput.pressX) < s(20) &&
           std::abs(PenY() - penInput.pressY) < s(20);
}

bool IsMusicControlUsable() { return lockScreen.musicPanelActive && lockSettings.TunaraControl; }

bool IsMissedCallLineShown()
{
    return !lockScreen.lastCallShown && lockScreen.unreadCounts[SlotMissedCalls] > 0 && missedCallLineImage.HasPixels();
}

bool OnMissedCallLine()
{
    const LockScreenLayout& l = lockLayout;
    const int width = missedCallLabelImage.width + missedCallLineImage.width;
    const int height = std::max(missedCallLabelImage.height, missedCallLineImage.height);
    return Inside(PenX(), PenY(), l.callLineX, l.callLineY, width, height);
}

const GfxImage& MusicButton(MusicImage picture) { return musicImages[picture]; }

bool OnMusicPlay()
{
    return InsideImage(MusicButton(MusicPlayPicture), lockLayout.musicPlayX, lockLayout.musicButtonsY);
}
bool OnMusicForward()
{
    return InsideImage(MusicButton(MusicForwardPicture), lockLayout.musicForwardX, lockLayout.musicButtonsY);
}
bool OnMusicBackward()
{
    return InsideImage(MusicButton(MusicBackwardPicture), lockLayout.musicBackwardX, lockLayout.musicButtonsY);
}
bool OnMusicBar()
{
    const GfxImage& bar = musicImages[MusicBarOnPicture];
    const int knobHeight = musicImages[MusicBarButtonPicture].height;
    const int height = std::max<int>(bar.height, knobHeight);
    return Inside(PenX(), PenY(), lockLayout.musicBarX, lockLayout.musicKnobY, bar.width, height);
}

// Marks the unread icon under the pen; false when there is none with a count.
bool PressUnreadIcon()
{
    const int slot = UnreadSlotAt(PenX(), PenY());
    if (slot < 0 || slot >= UnreadSlotCount || lockScreen.unreadCounts[slot] == 0) return false;
    for (BYTE& pressed : lockScreen.unreadPressed) pressed = 0;
    lockScreen.unreadPressed[slot] = 1;
    StartTap();
    return true;
}

bool PressMusicControl()
{
    if (!IsMusicControlUsable() || !lockScreen.musicControlShown) return false;
    BYTE* pressed = OnMusicPlay()       ? &penInput.playPressed
                    : OnMusicForward()  ? &penInput.forwardPressed
                    : OnMusicBackward() ? &penInput.backwardPressed
                                        : nullptr;
    if (pressed != nullptr) {
        *pressed = 1;
        HapticPress();
        return true;
    }
    if (!OnMusicBar()) return false;
    lockScreen.musicVolumeDragging = 1;
    return true;
}

void LockPenDown()
{
    if (IsMissedCallLineShown() && OnMissedCallLine()) {
        penInput.missedLinePressed = 1;
        return;
    }
    if (PressMusicControl() || PressUnreadIcon()) return;
    if (PenY() >= s(16) && PenY() < lockLayout.bottomBarY) {
        StartTap();
        return;
    }
    if (!lockSettings.NoSoftKey) PressKnob(PenX(), PenY(), false);
}

void ViewPenDown()
{
    if (InsideImage(panelImage, lockLayout.panelX, lockLayout.panelY)) {
        StartTap();
        return;
    }
    if (PressUnreadIcon()) return;
    PressKnob(PenX(), PenY(), false);
}

void SendMusicCommand(suite::MusicCommand command) { PostToTunara(WM_COMMAND, command, 0); }

// Frees the clock glyphs and loads the working clock style again.
void ReloadClock()
{
    for (GfxImage& glyph : glyphImages) glyph.Reset(true);
    LoadClockStyle();
    UpdateClock(1);
}

void SwitchClock()
{
    const bool toSecond = !penInput.secondClockShown;
    LPCWSTR folder = toSecond ? lockSettings.Clock2Path : lockSettings.firstClockPath;
    LPCWSTR format = toSecond ? lockSettings.Time2Format : lockSettings.TimeFormat;
    if (folder[0] == 0) return;
    lockFrame.clockAlpha = 0;
    wcsncpy(lockSettings.ClockPath, folder, ClockPathLength - 1);
    lockSettings.ClockPath[ClockPathLength - 1] = 0;
    wcsncpy(lockSettings.clockTimeFormat, format, TimeFormatLength - 1);
    lockSettings.clockTimeFormat[TimeFormatLength - 1] = 0;
    ReloadClock();
    const int step = (s(28) + lockLayout.clockHeight - lockLayout.dateLineY) / 4;
    for (int i = 0; i < 3; ++i) SlideInfoColumn(step);
    penInput.secondClockShown = toSecond ? 1 : 0;
    LayoutLockScreen();
}

// A lock-screen release with the music control in use: its buttons, its
// volume bar, or a tap that shows or hides it.
void MusicRelease(bool tap)
{
    PenInput& p = penInput;
    const bool play = p.playPressed, forward = p.forwardPressed, backward = p.backwardPressed;
    p.playPressed = p.forwardPressed = p.backwardPressed = 0;
    if (play || forward || backward) {
        if (play && OnMusicPlay()) SendMusicCommand(suite::MusicPlayPause);
        if (forward && OnMusicForward()) SendMusicCommand(suite::MusicNext);
        if (backward && OnMusicBackward()) SendMusicCommand(suite::MusicPrevious);
        return;
    }
    if (lockScreen.musicVolumeDragging) {
        lockScreen.musicVolumeDragging = 0;
        SendMusicCommand(suite::MusicVolumeDone);
        return;
    }
    if (!tap) return;
    // Just below the top curtain lies the shown control's own band.
    const int bandTop = s(16) + lockLayout.topCurtainHeight;
    const int bandHeight = musicImages[MusicPressedPicture].height;
    if (lockScreen.musicControlShown && PenY() >= bandTop && PenY() < bandTop + bandHeight) return;
    ToggleMusicControl();
}

void LockKeyUp(UINT code)
{
    ResetAnimLCD();
    if (lockScreen.musicVolumeDragging) {
        lockScreen.musicVolumeDragging = 0;
        SendMusicCommand(suite::MusicVolumeDone);
    } else if (lockSettings.DpadOn && !lockScreen.knobFrozen && lockScreen.musicPanelActive &&
               lockScreen.musicControlShown && !lockSettings.NoSoftKey) {
        MusicKey(code);
    }
}

void IncomingCallKeyUp(UINT code)
{
    LockScreenState& st = lockScreen;
    const bool volumeKey = code == VK_TVOLUMEUP || code == VK_TVOLUMEDOWN;
    if ((code == VK_UP || code == VK_DOWN || volumeKey) && st.callKeyDown) {
        st.callKeyDown = 0;
        PostToTarnel(suite::WM_PhoneKey, volumeKey ? code : VK_TVOLUMEUP, 0);
    } else if ((code == VK_TSOFT1 || code == VK_TTALK) && st.leftButtonPressed) {
        st.leftButtonPressed = 0;
        SetTimer(st.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
    } else if (code == VK_TEND && st.callKind == suite::CallWaiting && st.singleButtonPressed) {
        st.singleButtonPressed = 0;
        PostToTarnel(suite::WM_PhoneKey, VK_TEND, 0);
    } else if ((code == VK_TEND || code == VK_TSOFT2) && st.rightButtonPressed) {
        st.rightButtonPressed = 0;
        Ignore(code);
    }
}

void DialingKeyUp(UINT code)
{
    if ((code == VK_TSOFT2 || code == VK_TEND) && lockScreen.singleButtonPressed) {
        lockScreen.singleButtonPressed = 0;
        PostToTarnel(suite::WM_DialingKey, code, 0);
    }
}

void DigitKeyUp(UINT code)
{
    // The key code stays out of the log: it would give the PIN away.
    if (logEnabled) LogPrintf(u"PW Released Key");
    const BYTE key = PadKeyFromVirtualKey(code);
    if (key == PadKeyNone) return;
    if (Mode() == ModePassword) PinKey(key);
    else DialerKey(key);
}

}  // namespace

bool IsTap() { return IsPastPressDelay(); }

void PenDown()
{
    switch (Mode()) {
    case ModeLock: LockPenDown(); break;
    case ModeReminder:
    case ModeMessage:
    case ModeTasks:
    case ModeMissedCalls: ViewPenDown(); break;
    case ModeIncomingCall:
    case ModeDialing: CallButtonsPenDown(); break;
    case ModeRingerVolume:
    case ModeInCallVolume: VolumePenDown(); break;
    case ModePassword: PinPadPenDown(); break;
    case ModeEmergencyDialer: DialerPenDown(); break;
    case ModeBusySms:
    case ModeBusySmsOverApp: BusySmsPenDown(); break;
    case ModeShutDown: PowerOffPenDown(); break;
    }
}

void PenUpTap()
{
    const bool tap = EndsNearPress() && IsTap();
    penInput.tapStarted = 0;
    if (penInput.missedLinePressed) {
        penInput.missedLinePressed = 0;
        if (IsMissedCallLineShown()) {
            if (PenX() > lockLayout.callLineX + missedCallLabelImage.width) ClearMissedCallCount();
            return;
        }
    }
    const LockScreenLayout& l = lockLayout;
    if (tap && PenY() >= l.iconRowY && PenY() < l.iconRowBottom) {
        const int slot = UnreadSlotAt(PenX(), PenY());
        if (slot >= 0 && slot < UnreadSlotCount && lockScreen.unreadPressed[slot] &&
            lockScreen.unreadCounts[slot] != 0) {
            UnreadAction(static_cast<BYTE>(slot));
            return;
        }
    }
    if (tap && PenY() >= lockFrame.topCurtainY && PenY() < l.dateLineY) {
        SwitchClock();
        return;
    }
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
    const bool held = GetTickCount() - lockScreen.keyPressTick > ViewHoldMs;
    const bool near = EndsNearPress();
    penInput.tapStarted = 0;
    if (!held || !near) return;
    HWND self = lockScreen.mainWindow;
    if (Mode() == ModeReminder) {
        KillTimer(self, REMINDER_VIEW_TIMER);
        KillTimer(self, REMINDER_CLOSE_TIMER);
        if (lockSettings.AutoDismissNotification) DismissReminderBubble();
    } else if (Mode() == ModeMessage) {
        KillTimer(self, MESSAGE_VIEW_TIMER);
        if (lockSettings.AutoDismissNotification) RemoveMessageNotification();
    }
    if (logEnabled) LogPrintf(u"Dismiss Notify %d", static_cast<int>(Mode()));
    lockScreen.screenMode = ModeLock;
}

void ButtonUp()
{
    switch (Mode()) {
    case ModeIncomingCall:
    case ModeDialing: CallButtonsPenUp(); break;
    case ModeRingerVolume:
    case ModeInCallVolume: VolumePenUp(); break;
    case ModePassword: PinPadPenUp(); break;
    case ModeEmergencyDialer: DialerPenUp(); break;
    case ModeBusySms:
    case ModeBusySmsOverApp: BusySmsPenUp(); break;
    default: break;
    }
}

void ShutDownPenUp()
{
    lockScreen.knobDragging = 0;
    const GfxImage& button = powerOffButtonImage;
    const bool onCancel = button.HasPixels() && Inside(PenX(), PenY(), lockLayout.sliderBarX, screenHeight - s(47),
                                                       button.width / 2, button.height);
    if (lockScreen.singleButtonPressed && onCancel) {
        SetTimer(lockScreen.mainWindow, SHUTDOWN_TIMER, 0, nullptr);
        return;
    }
    lockScreen.singleButtonPressed = 0;
    SetTimer(lockScreen.mainWindow, SHUTDOWN_TIMER, 20000, nullptr);
}

void KeyUp(UINT code)
{
    lockScreen.knobDragging = 0;
    lockScreen.autoSlide = 0;
    switch (Mode()) {
    case ModeLock: LockKeyUp(code); break;
    case ModeIncomingCall:
        IncomingCallKeyUp(code);
        DialingKeyUp(code);
        DigitKeyUp(code);
        break;
    case ModeDialing:
        DialingKeyUp(code);
        DigitKeyUp(code);
        break;
    case ModePassword:
    case ModeEmergencyDialer: DigitKeyUp(code); break;
    default: break;
    }
}

void MusicVolumeKey(UINT code)
{
    int volume = lockScreen.musicVolume;
    if (code == VK_UP || code == VK_TVOLUMEUP) volume += VolumeUpStep;
    else if (code == VK_DOWN || code == VK_TVOLUMEDOWN) volume -= VolumeDownStep;
    else return;
    volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    lockScreen.musicVolume = volume;
    PostToTunara(WM_COMMAND, suite::MusicSetVolume, volume);
    lockScreen.musicVolumeDragging = 1;
}

void MusicKey(UINT code)
{
    if (code == VK_LEFT) SendMusicCommand(suite::MusicPrevious);
    else if (code == VK_RIGHT) SendMusicCommand(suite::MusicNext);
    else if (code == VK_RETURN) SendMusicCommand(suite::MusicPlayPause);
}

void HapticPress()
{
    RedrawScreen(32, 32);
    if (lockSettings.HapticFeedback) PostToTarnel(suite::WM_Vibrate, VibrateMs, 0);
}

bool HasClockStyle(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    for (LPCWSTR picture : {u"0.png", u"cc.png"}) {
        bool truncated = false;
        FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\%s%s", lockScreen.programFolder, name, picture);
        if (!truncated && FileExists(path)) return true;
    }
    return false;
}
