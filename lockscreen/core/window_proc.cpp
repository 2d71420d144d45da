#include "lockscreen/core/window_proc.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/backlight.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pad_texts.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/dialing.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/music_player.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/panels/volume.h"
#include "lockscreen/panels/weather.h"
#include "platform/format.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/time.h"

#include <cmath>

namespace {

HWND Self() { return lockScreen.mainWindow; }
ScreenMode Mode() { return lockScreen.screenMode; }
bool InPad() { return Mode() == ModePassword || Mode() == ModeEmergencyDialer; }
bool InView()
{
    return Mode() == ModeReminder || Mode() == ModeMessage || Mode() == ModeMissedCalls || Mode() == ModeTasks;
}
// Placed or under way: nothing closes the dialer meanwhile.
bool InEmergencyCall() { return EmergencyCallInProgress(); }

// No animation starts while the service keeps the display off.
void Notify(LPARAM screenOff) { EnsureScreenTimer(static_cast<BYTE>(screenOff != 0)); }

void StartKnobSlide()
{
    lockScreen.knobDragging = 1;
    lockScreen.autoSlide = 1;
}

void ResetSliderKnob()
{
    lockScreen.shineStep = 0;
    lockLayout.knobX = lockLayout.knobStartX;
    lockScreen.inertiaDistance = 0.0;
    lockScreen.inertiaTime = 0;
    lockScreen.sliderTextAlpha = 0;
}

void CopyImage(GfxImage& target, const GfxImage& source)
{
    if (source.HasPixels()) target.CopyFrom(source, 0, 0, 0, 0, 0);
    else target.Reset(true);
}

void LogActiveApplication(LPCWSTR prefix)
{
    WCHAR application[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell", u"Active Application", application, MAX_PATH);
    LogPrintf(u"%s%s", prefix, application);
}

void SetDialerStatus(LPCWSTR format, LPCWSTR text)
{
    WCHAR status[64];
    FormatString(status, 64, format, text);
    RenderDialerStatus(status);
}

// ---- standard messages ----------------------------------------------------------

void OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (lockScreen.starting || lockScreen.raisingWindow) return;
    if (LOWORD(wParam) != 0) {
        UpdateClock(0);
        lockScreen.shinePass = 1;
        if (Mode() == ModeLock) {
            if (GetForegroundWindow() == Self()) {
                RedrawScreen(32, 32);
                SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
            } else {
                SetOffLcdTimers(0, 0);
            }
        }
    } else if (!(Mode() == ModeIncomingCall && !lockScreen.busySmsOffered)) {
        if (Mode() == ModeShutDown) SetTimer(Self(), SHUTDOWN_TIMER, 0, nullptr);
        if (!lockScreen.lockScreenActive) SHFullScreen(Self(), SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
        KillAllTimer(1);
    }
    if (logEnabled)
        LogPrintf(u"WM_ACTIVATE %d 0x%0X S=%d", static_cast<int>(LOWORD(wParam)), static_cast<DWORD>(lParam),
                  static_cast<int>(Mode()));
}

void OnSetFocus(WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_SETFOCUS %d", static_cast<int>(wParam));
    if (lockScreen.starting || lockScreen.raisingWindow) return;
    if (wParam == 2 && GetForegroundWindow() != Self()) return;
    SHFullScreen(Self(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    RaiseLockWindow(true);
    if (Mode() != ModeLock) {
        mainDisplay.Resume();
        EnsureScreenTimer(0);
        if (InPad() || Mode() == ModeBusySms || Mode() == ModeBusySmsOverApp || Mode() == ModeShutDown) {
            SetAllTimer();
            SetOffLcdTimers(0, 0);
        }
        return;
    }
    UpdateClock(0);
    if (!lockScreen.lockScreenActive) UpdateWeather();
    lockScreen.shinePass = 1;
    if (wParam != 0 || lockScreen.lockScreenActive) {
        mainDisplay.Resume();
        SetAllTimer();
    } else {
        SetTimer(Self(), WM_Starting, 0, nullptr);
    }
    if (logEnabled) LogActiveApplication(u"WM_SETFOCUS: ");
}

void OnKillFocus()
{
    if (!logEnabled) return;
    LogPrintf(u"WM_KILLFOCUS");
    if (!lockScreen.starting) LogActiveApplication(u"WM_KILLFOCUS: ");
}

void OnSettingChange(WPARAM wParam)
{
    ScreenRotation rotation = GetDisplayRotation();
    if (logEnabled) LogPrintf(u"WM_SETTINGCHANGE (%d): Angle=%d", static_cast<int>(wParam), static_cast<int>(rotation));
    if (rotation == deviceRotation) return;
    deviceRotation = rotation;
    if (lockSettings.IgnoreScreenRotation) {
        mainDisplay.SetRotationCode(rotation);
        return;
    }
    mainDisplay.SetRotation(rotation);
    layoutRotation = rotation;
    LayoutLockScreen();
    if (lockSettings.ShowAlarm) UpdateAlarmLine();
    if (lockSettings.ShowAppointment) {
        GetAP();
        LayoutInfoColumn();
    } else if (Mode() != ModeIncomingCall) {
        LayoutInfoColumn();
    }
    lockScreen.gifPosition = 1.0;
    if (lockScreen.albumArtShown) UpdateMusicAlbum();
    else LoadWallpaper();
    if (Mode() == ModeIncomingCall) AwakeCallerID();
    if (Mode() == ModeRingerVolume || Mode() == ModeInCallVolume) SetTimer(Self(), VOLUME_CONTROL_TIMER, 0, nullptr);
}

void OnClose(UINT message, WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_CLOSE %d(%d)", static_cast<int>(message), static_cast<int>(wParam));
    KillAllTimer(1);
    // The display is shut down once the loop has ended, so that a message
    // still queued never draws into a freed back buffer.
    PostQuitMessage(0);
}

// ---- keys ---------------------------------------------------------------------------

void OnIncomingCallKeyDown(UINT key)
{
    bool answerSlider = IsAnswerSlider();
    if (key == VK_TSOFT1 || key == VK_TTALK) {
        if (!answerSlider || lockSettings.ZqAAnsKey) lockScreen.leftButtonPressed = 1;
    } else if (key == VK_TSOFT2) {
        if (!answerSlider || lockSettings.ZqAEndKey) lockScreen.rightButtonPressed = 1;
    } else if (key == VK_TEND) {
        if (!answerSlider || lockSettings.ZqAEndKey) {
            if (lockScreen.callKind == suite::CallWaiting) lockScreen.singleButtonPressed = 1;
            else lockScreen.rightButtonPressed = 1;
        }
    } else if (((key == VK_UP || key == VK_DOWN) && lockSettings.DpadOn) || key == VK_TVOLUMEUP ||
               key == VK_TVOLUMEDOWN) {
        lockScreen.callKeyDown = 1;
    } else if (key == VK_RIGHT && lockSettings.DpadOn && !lockScreen.knobFrozen && answerSlider &&
               !lockSettings.Slide2End) {
        StartKnobSlide();
    }
}

void OnKeyDown(UINT key)
{
    RemapArrowKey(key);
    switch (Mode()) {
    case ModeLock:
        if (!lockSettings.DpadOn || lockScreen.knobFrozen) break;
        if (IsMusicPanelActive() && lockScreen.musicControlShown && !lockSettings.NoSoftKey) {
            MusicVolumeKey(key);
        } else if (key == VK_RIGHT) {
            ResetAnimLCD();
            StartKnobSlide();
        }
        break;
    case ModeIncomingCall: OnIncomingCallKeyDown(key); break;
    case ModeDialing:
        if (key == VK_TSOFT2 || key == VK_TEND) lockScreen.singleButtonPressed = 1;
        break;
    case ModeRingerVolume:
    case ModeInCallVolume:
        if (key == VK_LWIN) SetTimer(Self(), VOLUME_CONTROL_TIMER, 0, nullptr);
        else VolumeKeyDown(key);
        break;
    case ModePassword: PinPadKeyDown(key); break;
    case ModeEmergencyDialer: DialerKeyDown(key); break;
    case ModeReminder:
    case ModeMessage:
    case ModeMissedCalls:
    case ModeTasks:
        if (lockSettings.DpadOn && !lockScreen.knobFrozen && key == VK_RIGHT) {
            ResetAnimLCD();
            StartKnobSlide();
        }
        break;
    default: break;
    }
}

void OnKeyUp(UINT key)
{
    RemapArrowKey(key);
    KeyUp(key);
}

// ---- pen ------------------------------------------------------------------------------

void StorePen(LPARAM lParam)
{
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    RemapPoint(x, y);
    lockScreen.penX = x;
    lockScreen.penY = y;
}

void OnButtonDown(LPARAM lParam)
{
    StorePen(lParam);
    PenDown();
    if (!IsAnswerSlider() && lockScreen.knobDragging) ResetAnimLCD();
}

void DragMusicVolume()
{
    const GfxImage& bar = musicImages[MusicBarOnPicture];
    if (lockScreen.penY < lockLayout.musicKnobY - bar.height || bar.width <= 0) return;
    int offset = lockScreen.penX - lockLayout.musicBarX;
    if (offset < 0) offset = 0;
    if (offset > bar.width) offset = bar.width;
    lockScreen.musicVolume = offset * 100 / bar.width;
    PostToTunara(WM_COMMAND, suite::MusicSetVolume, lockScreen.musicVolume);
}

void DragKnob()
{
    if (!IsAnswerSlider()) ResetAnimLCD();
    DWORD now = GetTickCount();
    lockScreen.lastMoveInterval = now - lockScreen.lastMoveTick;
    double dx = lockScreen.lastPenX - lockScreen.penX;
    lockScreen.previousDragSpeed = lockScreen.dragSpeed;
    lockScreen.dragSpeed =
        lockScreen.lastMoveInterval != 0 ? std::fabs(dx * 1000.0 / lockScreen.lastMoveInterval) : 0.0;
    lockScreen.inertiaDistance += dx;
    lockScreen.inertiaTime += lockScreen.lastMoveInterval;
    lockScreen.lastMoveTick = now;
    MoveKnob(lockScreen.penX - lockLayout.knobWidth / 2);
    RedrawScreen(32, 32);
    lockScreen.lastPenX = lockScreen.penX;
}

void OnMouseMove(LPARAM lParam)
{
    StorePen(lParam);
    if (lockScreen.penY >= screenHeight && logEnabled) LogPrintf(u"Exceeded %d", lockScreen.penY);
    if (Mode() == ModeRingerVolume) {
        DragRingerVolume(lockScreen.penX, lockScreen.penY);
    } else if (Mode() == ModeInCallVolume) {
        DragInCallVolume(lockScreen.penX, lockScreen.penY);
    } else if (InPad()) {
    } else if (lockScreen.musicVolumeDragging) {
        DragMusicVolume();
    } else if (lockScreen.knobDragging && lockScreen.penY >= lockLayout.sliderY - KnobHeight()) {
        DragKnob();
    }
}

void OnButtonUp(LPARAM lParam)
{
    StorePen(lParam);
    KeepInertiaOnRelease();
    if (Mode() == ModeLock || InView()) {
        if (lockScreen.knobDragging) {
            ResetAnimLCD();
            lockScreen.knobDragging = 0;
            return;
        }
        if (Mode() == ModeLock) PenUpTap();
        else DismissView();
        for (BYTE& pressed : lockScreen.unreadPressed) pressed = 0;
    } else if (Mode() == ModeShutDown) {
        lockScreen.knobDragging = 0;
        ShutDownPenUp();
    } else if (!IsAnswerSlider()) {
        ButtonUp();
    } else {
        lockScreen.knobDragging = 0;
    }
}

// ---- timers ---------------------------------------------------------------------------

void CheckBacklight(bool externalPowerTimer)
{
    if (GetForegroundWindow() != Self()) return;
    ScreenMode mode = Mode();
    if (mode == ModeIncomingCall || mode == ModeDialing || mode == ModeRingerVolume || mode == ModeShutDown) return;
    if (InEmergencyCall()) return;
    if (externalPowerTimer != (lockScreen.powerState != 0)) return;
    DWORD seconds = externalPowerTimer ? lockSettings.ACOffLCD : lockSettings.OffLCD;
    if (GetTickCount() - lockScreen.lastActivityTick < seconds * 1000) return;
    BacklightOffAction(externalPowerTimer ? lockSettings.ACBlankScreen : lockSettings.BlankScreen);
}

void OnScreenTimer()
{
    if (!lockScreen.knobFrozen) KnobTick();
    if (!lockScreen.screenTimerRunning) return;
    if (Mode() == ModeIncomingCall && !lockScreen.busySmsOffered && IsIncomingCall()) RaiseLockWindow(false);
    RedrawScreen(32, 32);
    if (lockScreen.knobDragging || lockScreen.inertiaDistance == 0.0 || lockScreen.inertiaTime == 0) return;
    int step = static_cast<int>(lockSettings.SliderInertia * 100 * lockScreen.inertiaDistance / lockScreen.inertiaTime);
    if (step != 0) {
        MoveKnob(lockLayout.knobX - step);
        lockScreen.inertiaDistance *= 0.3;
    } else {
        lockScreen.inertiaDistance = 0.0;
        lockScreen.inertiaTime = 0;
    }
}

void OnAnswerCallTimer()
{
    KillAllTimer(0);
    lockScreen.knobFrozen = 0;
    if (logEnabled) LogPrintf(u"Last Call clone");
    CopyImage(lastCallNameImage, missedCallNameImage);
    PostToTarnel(suite::WM_PhoneKey, VK_TSOFT1, 0);
}

void OnPromptTimer()
{
    if (Mode() == ModeBusySmsOverApp) {
        HWND front = lockScreen.savedForegroundWindow;
        if (front != nullptr && IsWindowVisible(front)) {
            ShowWindow(front, SW_SHOW);
            SetForegroundWindow(front);
        }
        lockScreen.savedForegroundWindow = nullptr;
        lockScreen.popupAlpha = 0;
        UnloadBusySmsPrompt(1);
        KillAllTimer(1);
        ShowWindow(Self(), SW_HIDE);
        lockScreen.screenMode = ModeLock;
    } else if (Mode() == ModeBusySms) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        lockScreen.screenMode = ModeLock;
    }
}

// One tick of the view timers: keeps the lock in front while locked.
bool KeepLockInFront(UINT timer)
{
    if (!lockScreen.lockScreenActive) {
        KillTimer(Self(), timer);
        return false;
    }
    FadeInStart(0);
    return true;
}

void OnReminderViewTimer()
{
    if (lockScreen.viewTickCount == 0) {
        LoadReminderView();
        SetPendingView(lockScreen.pendingView);
        DimUnreadSlots();
        lockScreen.unreadSlotAlpha[SlotReminder] = 32;
    }
    if (KeepLockInFront(REMINDER_VIEW_TIMER) && (lockScreen.viewTickCount == 5 || lockScreen.viewTickCount == 25))
        KillTimer(Self(), REMINDER_VIEW_TIMER);
    ++lockScreen.viewTickCount;
}

void OnMessageViewTimer()
{
    if (lockScreen.viewTickCount == 0) {
        DimUnreadSlots();
        static constexpr const WCHAR* subKeys[] = {u"Software\\Holvane\\Kelvo\\SMS", u"Software\\Holvane\\Kelvo\\MMS",
                                                   u"Software\\Holvane\\Kelvo\\Message"};
        static constexpr UnreadSlot slots[] = {SlotSms, SlotMms, SlotEmail};
        int kind = lockScreen.messageKind;
        if (LoadMessageView(subKeys[kind])) {
            SetPendingView(PendingMessage);
            lockScreen.unreadSlotAlpha[slots[kind]] = 32;
        }
    }
    if (KeepLockInFront(MESSAGE_VIEW_TIMER) && lockScreen.viewTickCount == 5) KillTimer(Self(), MESSAGE_VIEW_TIMER);
    ++lockScreen.viewTickCount;
}

void OnRepeatLockTimer()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatLock %d(%d)", lockScreen.lockScreenActive,
                  static_cast<int>(lockScreen.repeatLockCount));
    if (KeepLockInFront(WM_StartRepeatLock) && lockScreen.repeatLockCount == 8) KillTimer(Self(), WM_StartRepeatLock);
    ++lockScreen.repeatLockCount;
    EnsureScreenTimer(0);
}

void OnRepeatCallerLockTimer()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatCallerLock %d(%d)", lockScreen.lockScreenActive,
                  static_cast<int>(lockScreen.repeatLockCount));
    if (Mode() != ModeShutDown) {
        KillTimer(Self(), WM_StartRepeatCallerLock);
        return;
    }
    SetSlideForeground();
    if (lockScreen.repeatLockCount == 8) KillTimer(Self(), WM_StartRepeatCallerLock);
    ++lockScreen.repeatLockCount;
}

void OnEmergencyCallTimer()
{
    if (Mode() != ModeEmergencyDialer) {
        KillTimer(Self(), EMERGENCY_CALL_TIMER);
        return;
    }
    if (lockScreen.emergencyCallState == EmergencyConnected) {
        lockScreen.statusHoldTicks = 0;
        ++lockScreen.callSeconds;
        WCHAR duration[20] = {};
        FormatDuration(lockScreen.callSeconds, duration, 20);
        SetDialerStatus(u" - %s", duration);
        return;
    }
    // The last status stays four seconds after the call.
    lockScreen.statusShown = 1;
    if (lockScreen.statusHoldTicks == 3) {
        KillTimer(Self(), EMERGENCY_CALL_TIMER);
        FreeDialerStatus();
        lockScreen.statusShown = 0;
    }
    ++lockScreen.statusHoldTicks;
}

void OnTimer(UINT_PTR id)
{
    switch (id) {
    case OFF_LCD_TIMER:
        if (logEnabled)
            LogPrintf(u"OFF_LCD_TIMER State=%d AC=%d", static_cast<int>(Mode()),
                      static_cast<int>(lockScreen.powerState));
        KillTimer(Self(), id);
        CheckBacklight(false);
        break;
    case AC_OFF_LCD_TIMER:
        KillTimer(Self(), id);
        CheckBacklight(true);
        break;
    case SCREEN_TIMER: OnScreenTimer(); break;
    case CLOCK_TIMER: UpdateClock(0); break;
    case WM_Starting:
        KillTimer(Self(), id);
        if (logEnabled) LogPrintf(u"WM_Starting");
        FadeInStart(1);
        break;
    case CALL_CLOCK_TIMER: UpdateStatusTime(); break;
    case WM_ResetLastCall:
        KillTimer(Self(), id);
        lockScreen.lastCallFading = 1;
        if (logEnabled) LogPrintf(u"WM_ResetLastCall");
        EnsureScreenTimer(0);
        break;
    case VOLUME_CONTROL_TIMER:
        KillTimer(Self(), id);
        VolumeControl2Normal();
        break;
    case ANSWER_CALL_TIMER:
        KillTimer(Self(), id);
        OnAnswerCallTimer();
        break;
    case IGNORE_CALL_TIMER:
        KillTimer(Self(), id);
        Ignore(VK_TSOFT2);
        break;
    case BUSY_SMS_TIMER:
        KillTimer(Self(), id);
        if (!IsIncomingCall()) LoadBusySmsPrompt(ModeBusySmsOverApp);
        break;
    case PROMPT_TIMER:
        KillTimer(Self(), id);
        OnPromptTimer();
        break;
    case REMINDER_VIEW_TIMER: OnReminderViewTimer(); break;
    case REMINDER_CLOSE_TIMER:
        KillTimer(Self(), id);
        if (Mode() == ModeReminder) {
            SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
            lockScreen.screenMode = ModeLock;
        }
        break;
    case MESSAGE_VIEW_TIMER: OnMessageViewTimer(); break;
    case WM_StartRepeatLock: OnRepeatLockTimer(); break;
    case WM_StartRepeatCallerLock: OnRepeatCallerLockTimer(); break;
    case EMERGENCY_CALL_TIMER: OnEmergencyCallTimer(); break;
    case SHUTDOWN_TIMER:
        KillTimer(Self(), id);
        ShutDown2Normal(0);
        break;
    default: break;
    }
}

// ---- the service's messages -------------------------------------------------------

void SetUnreadCount(UnreadSlot slot, WPARAM count)
{
    lockScreen.unreadCounts[slot] = static_cast<DWORD>(count);
    RenderUnreadCount(slot);
}

// A count that went to 0 takes back only what was picked or opened for that
// very slot: another kind's pick or view stays.
void ForgetMessagePick(MessageKind kind)
{
    if (lockScreen.messageKind != kind) return;
    if (Mode() == ModeMessage) {
        Msg2Normal();
    } else if (Mode() == ModeLock && lockScreen.pendingView == PendingMessage) {
        lockScreen.pendingView = PendingNone;
        ResetSliderText();
    }
}

void ForgetReminderPick()
{
    if (Mode() == ModeReminder) {
        Notify2Normal();
    } else if (Mode() == ModeLock && lockScreen.pendingView == PendingReminder) {
        lockScreen.pendingView = PendingNone;
        ResetSliderText();
    }
}

void OnMissedCalls(WPARAM count, LPARAM screenOff)
{
    SetUnreadCount(SlotMissedCalls, count);
    if (count > 0 && missedCallNameImage.HasPixels()) {
        CopyImage(missedCallLineImage, missedCallNameImage);
        LayoutInfoColumn();
        lockLayout.callLineX = (screenWidth - missedCallLineImage.width - missedCallLabelImage.width) / 2;
    } else if (count == 0) {
        lockScreen.missedLineFadingOut = 1;
    }
    if (logEnabled) LogPrintf(u"WM_CHANGE_PHONEMISSEDCALLS %d", static_cast<int>(count));
    if (!lockScreen.redrawFrozen) Notify(screenOff);
}

void ShowEmergencyCallButton()
{
    if (lockScreen.emergencyCallState != EmergencyCalling) {
        ShowEndCallButton();
        lockScreen.dialerButtonAlpha = 0;
    }
}

void RepeatLock(UINT period)
{
    lockScreen.repeatLockCount = 0;
    SetTimer(Self(), WM_StartRepeatLock, period, nullptr);
}

void OnTalkingChanged()
{
    if (Mode() != ModeEmergencyDialer) return;
    ShowEmergencyCallButton();
    lockScreen.emergencyCallState = EmergencyConnected;
    SetDialerStatus(u" - %s", lockTexts.connectedText);
    SetTimer(Self(), EMERGENCY_CALL_TIMER, EmergencyCallPeriod, nullptr);
    RepeatLock(RepeatCallerLockPeriod);
    EnsureScreenTimer(0);
    SetOffLcdTimers(0, 0);
}

void OnDialing()
{
    if (Mode() != ModeEmergencyDialer) return;
    ShowEmergencyCallButton();
    lockScreen.emergencyCallState = EmergencyCalling;
    SetDialerStatus(u" - %s...", lockTexts.callingText);
    RepeatLock(RepeatCallerLockPeriod);
    EnsureScreenTimer(0);
    SetOffLcdTimers(0, 0);
}

void OnRunCaller(WPARAM wParam, LPARAM lParam)
{
    if (logEnabled) LogPrintf(u"RunCaller: %d(%0X)", static_cast<int>(lParam), static_cast<DWORD>(wParam));
    // No call drops an emergency call: the dialer stays in front.
    if (InEmergencyCall()) {
        SetSlideForeground();
        return;
    }
    lockScreen.callKind = static_cast<suite::CallKind>(lParam);
    bool padWasUp = InPad();
    if (padWasUp) LeavePinPad(1, 1);
    AllToNormal();
    if (lockScreen.callKind == suite::CallDialing) {
        lockScreen.screenMode = ModeDialing;
        ShowDialingScreen(reinterpret_cast<HWND>(wParam));
        return;
    }
    if (lockScreen.lockScreenActive && lockScreen.callKind != suite::CallWaiting && !padWasUp) HideTransition(1, 1);
    lockScreen.screenMode = ModeIncomingCall;
    ShowIncomingCall();
}

void OnUpdateLastCall(WPARAM wParam, LPARAM lParam)
{
    if (!ReadLastCallDuration(reinterpret_cast<HWND>(wParam), static_cast<int>(lParam))) return;
    lockScreen.lastCallShown = 1;
    lockScreen.lastCallAlpha = 32;
    lockScreen.lastCallFading = 0;
    LayoutInfoColumn();
    SetTimer(Self(), WM_ResetLastCall, LastCallHoldPeriod, nullptr);
    if (logEnabled) LogPrintf(u"Update Last Call %d(%0X)", static_cast<int>(lParam), static_cast<DWORD>(wParam));
    EnsureScreenTimer(0);
}

void OnBacklightOff(bool animate, LPARAM lParam)
{
    if (logEnabled)
        LogPrintf(animate ? u"WM_BACKLIGHT_OFF %d" : u"WM_BACKLIGHT_OFF_NOANIM %d", static_cast<int>(lParam));
    if (InEmergencyCall()) return;
    if (InPad()) {
        if (animate) {
            PinPadSlideOut(0);
        } else {
            if (Mode() == ModeEmergencyDialer) CloseDialer();
            UnloadPinPad();
            ResetSliderKnob();
            lockScreen.knobFrozen = 0;
            lockScreen.screenMode = ModeLock;
        }
    }
    AllToNormal();
    if (lockScreen.pendingView != PendingNone) ResetSliderText();
}

void OnCallDisconnected()
{
    if (Mode() != ModeEmergencyDialer) return;
    lockScreen.emergencyCallState = EmergencyIdle;
    if (lockScreen.callSeconds == 0) FreeDialerStatus();
    ShowCallButton();
    lockScreen.dialerButtonAlpha = 0;
    Sleep(3000);
    EnsureScreenTimer(0);
    SetAllTimer();
}

void OnShowNotification(WPARAM count)
{
    if (logEnabled) LogPrintf(u"WM_ShowNotification %d", static_cast<int>(count));
    if (Mode() == ModeShutDown || InEmergencyCall()) return;
    if (InPad()) PinPadSlideOut(0);
    BusySms2Normal();
    Msg2Normal();
    Tasks2Normal();
    MissedCalls2Normal();
    if (Mode() == ModeReminder) {
        WCHAR active[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell\\Reminders", u"Active", active, MAX_PATH);
        if (active[0] != 0) {
            bool same = _wcsnicmp(active, lockScreen.activeReminder, wcslen(lockScreen.activeReminder)) == 0;
            lockScreen.viewTickCount = same ? 1 : 0;
            SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
        } else {
            SetTimer(Self(), REMINDER_CLOSE_TIMER, ReminderClosePeriod, nullptr);
        }
        if (logEnabled) LogPrintf(u"Active N:%s(%s)", active, lockScreen.activeReminder);
        return;
    }
    // Without a count only the lock is kept in front, for six ticks.
    lockScreen.viewTickCount = count != 0 ? 0 : 20;
    SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
}

void OnShowMessage(WPARAM kind)
{
    if (Mode() == ModeShutDown || InEmergencyCall()) return;
    if (InPad()) PinPadSlideOut(0);
    BusySms2Normal();
    Notify2Normal();
    lockScreen.viewTickCount = 0;
    SetTimer(Self(), MESSAGE_VIEW_TIMER, ViewTimerPeriod, nullptr);
    lockScreen.messageKind = kind <= MessageEmail ? static_cast<MessageKind>(kind) : MessageEmail;
    if (logEnabled) LogPrintf(u"WM_ShowMessage %d", static_cast<int>(kind));
}

void LogRelay(LPCWSTR name)
{
    if (logEnabled) LogPrintf(u"%s", name);
}

// True when the message was one of the service's.
bool OnServiceMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace suite;
    switch (message) {
    case WM_UpdateBattery:
        UpdateBattery(static_cast<int>(wParam), static_cast<int>(lParam));
        LogRelay(u"WM_UpdateBattery");
        // lParam is the power line here, not the display-off flag.
        Notify(0);
        break;
    case WM_PowerOff: PowerOff(); break;
    case WM_EndCaller:
        if (logEnabled) LogPrintf(u"WM_EndCaller %d", static_cast<int>(wParam));
        if (Mode() != ModeIncomingCall && Mode() != ModeDialing) break;
        EndCaller(static_cast<BYTE>(wParam));
        ResetSliderKnob();
        break;
    case WM_CHANGE_PHONESIGNALSTRENGTH:
        SetSignalLevel(static_cast<DWORD>(wParam));
        LogRelay(u"WM_CHANGE_PHONESIGNALSTRENGTH");
        Notify(lParam);
        break;
    case WM_CHANGE_PHONEMISSEDCALLS: OnMissedCalls(wParam, lParam); break;
    case WM_CHANGE_MESSAGINGSMSUNREAD:
        SetUnreadCount(SlotSms, wParam);
        if (logEnabled) LogPrintf(u"WM_CHANGE_MESSAGINGSMSUNREAD %d", static_cast<int>(wParam));
        Notify(lParam);
        if (wParam == 0) ForgetMessagePick(MessageSms);
        break;
    case WM_CHANGE_MESSAGINGMMSUNREAD:
        if (!lockSettings.ShowMMS) break;
        SetUnreadCount(SlotMms, wParam);
        LogRelay(u"WM_CHANGE_MESSAGINGMMSUNREAD");
        Notify(lParam);
        break;
    case WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD:
        SetUnreadCount(SlotVoicemail, wParam);
        LogRelay(u"WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD");
        Notify(lParam);
        break;
    case WM_CHANGE_MESSAGINGTOTALEMAILUNREAD:
        SetUnreadCount(SlotEmail, wParam);
        if (logEnabled) LogPrintf(u"WM_CHANGE_MESSAGINGTOTALEMAILUNREAD %d", static_cast<int>(wParam));
        Notify(lParam);
        if (wParam == 0) ForgetMessagePick(MessageEmail);
        break;
    case WM_TalkingChanged: OnTalkingChanged(); break;
    case WM_CHANGE_SN_PHONEOPERATORNAME:
        UpdateOperatorName();
        LogRelay(u"WM_CHANGE_SN_PHONEOPERATORNAME");
        Notify(lParam);
        break;
    case WM_CHANGE_NEXTALARM:
        if (!lockSettings.ShowAlarm) break;
        LoadNextAlarm();
        LayoutInfoColumn();
        LogRelay(u"Change Next Alarm");
        Notify(lParam);
        break;
    case WM_StopAllTimer:
        LogRelay(u"WM_StopAllTimer");
        KillAllTimer(0);
        break;
    case WM_Unlocked:
        // Never past the PIN pad, the emergency dialer, a call or the power-off slider.
        if (Mode() == ModeIncomingCall || InPad() || Mode() == ModeShutDown) break;
        RequestUnlock(wParam == 1 ? 1 : 0);
        break;
    case WM_Dialing: OnDialing(); break;
    case WM_CHANGE_TASKSACTIVE:
        SetUnreadCount(SlotTasks, wParam);
        LogRelay(u"WM_CHANGE_TASKSACTIVE");
        Notify(lParam);
        break;
    case WM_CHANGE_SN_PHONERINGER:
        UpdateProfileIcon();
        LogRelay(u"WM_CHANGE_SN_PHONERINGER");
        Notify(lParam);
        break;
    case WM_CHANGE_SN_BLUETOOTH:
        statusIcons[1] = (wParam & 0x01) ? GlyphBluetooth : 0;
        LogRelay(u"WM_CHANGE_SN_BLUETOOTH");
        Notify(lParam);
        break;
    case WM_CHANGE_SN_WIFI:
        statusIcons[2] = (wParam & 0x02) ? GlyphWifi : 0;
        LogRelay(u"WM_CHANGE_SN_WIFI");
        Notify(lParam);
        break;
    case WM_RunCaller: OnRunCaller(wParam, lParam); break;
    case WM_UpdateLastCall: OnUpdateLastCall(wParam, lParam); break;
    case WM_ChangeWallpaper: NextWallpaper(); break;
    case WM_CHANGE_BT_HEADPHONE:
        statusIcons[3] = wParam != 0 ? GlyphBluetoothHandsFree : 0;
        LogRelay(u"WM_CHANGE_BT_HEADPHONE");
        Notify(lParam);
        break;
    case WM_CHANGE_WALLPAPERPATH:
        ReloadWallpaperValues();
        InitWallpaperChoice();
        lockScreen.gifPosition = 1.0;
        LoadWallpaper();
        break;
    case WM_CHANGE_CONNECTIONSCOUNT:
        statusIcons[4] = wParam != 0 ? GlyphData : 0;
        UpdateOperatorName();
        LogRelay(u"WM_CHANGE_CONNECTIONSCOUNT");
        Notify(lParam);
        break;
    case WM_CHANGE_MUSICTITLE: UpdateMusicTitle(); break;
    case WM_CHANGE_MUSICALBUM: UpdateMusicAlbum(); break;
    case WM_CHANGE_MUSICSTATUS: lockScreen.musicStatus = static_cast<DWORD>(wParam); break;
    case WM_CHANGE_MUSICVOLUME: lockScreen.musicVolume = static_cast<int>(wParam); break;
    case WM_CHANGE_USERWEATHER:
        if (lockSettings.ShowWeather == 5) LoadUserWeather();
        break;
    case WM_CHANGE_BT_MSHEADPHONE:
        statusIcons[3] = (wParam & 0x04) ? GlyphBluetoothStereo : (wParam & 0x10) ? GlyphBluetoothHandsFree : 0;
        LogRelay(u"WM_CHANGE_BT_MSHEADPHONE");
        Notify(lParam);
        break;
    case WM_PlayLockSound: PlayLockSound(); break;
    case WM_CHANGE_FLEXMAILUNREAD:
        SetUnreadCount(SlotFlexMail, wParam);
        LogRelay(u"WM_CHANGE_FLEXMAILUNREAD");
        Notify(lParam);
        break;
    case WM_CHANGE_WLMUNREAD:
        SetUnreadCount(SlotWindowsLive, wParam);
        LogRelay(u"WM_CHANGE_WLMUNREAD");
        Notify(lParam);
        break;
    case WM_VolumeControl:
        if (wParam != 1) SetTimer(Self(), VOLUME_CONTROL_TIMER, 0, nullptr);
        else if (Mode() != ModeRingerVolume && Mode() != ModeInCallVolume) StartVolumeControl();
        break;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        networkType = static_cast<BYTE>(wParam);
        UpdateOperatorName();
        LogRelay(u"WM_CHANGE_CELLSYSTEMCONNECTED");
        Notify(lParam);
        break;
    case WM_CHANGE_ACTIVESYNC:
        lockScreen.activeSyncState = static_cast<BYTE>(wParam);
        if (logEnabled) LogPrintf(u"Active Sync %d", static_cast<int>(wParam));
        break;
    case WM_CHANGE_OWNERINFO: UpdateOwnerLine(); break;
    case WM_UPDATEAPPOINTMENT:
        LogRelay(u"WM_UPDATEAPPOINTMENT");
        if (!lockSettings.ShowAppointment) break;
        GetAP();
        LayoutInfoColumn();
        Notify(lParam);
        break;
    case WM_TarnelLocked:
        if (Mode() == ModeIncomingCall || Mode() == ModeRingerVolume || Mode() == ModeShutDown) break;
        if (logEnabled) LogPrintf(u"Tarnel Locked: %d, %d", static_cast<int>(wParam), static_cast<int>(lParam));
        if (wParam == 1 && lParam == 1) KillAllTimer(0);
        break;
    case WM_BACKLIGHT_OFF: OnBacklightOff(true, lParam); break;
    case WM_BACKLIGHT_OFF_NOANIM: OnBacklightOff(false, lParam); break;
    case WM_CHANGE_INCOMINGPROPNAME:
        if (lockSettings.CallerID && Mode() == ModeIncomingCall) UpdateIncomingProperty();
        break;
    case WM_PowerButtonHangUp:
        if (lockSettings.SendBusySMS && !lockScreen.callerUnknown) lockScreen.busySmsOffered = 1;
        break;
    case WM_Relock: lockScreen.lockScreenActive = 0; break;
    case WM_CHANGE_HEADPHONE:
        statusIcons[3] = wParam != 0 ? GlyphHeadset : 0;
        LogRelay(u"WM_CHANGE_HEADPHONE");
        Notify(lParam);
        break;
    case WM_CHANGE_REMINDER:
        SetUnreadCount(SlotReminder, wParam);
        LogRelay(u"WM_CHANGE_REMINDER");
        Notify(lParam);
        if (wParam == 0) ForgetReminderPick();
        break;
    case WM_LOCK_PASSWORD: LockWithPassword(); break;
    case WM_ShowNotification: OnShowNotification(wParam); break;
    case WM_ShowMessage: OnShowMessage(wParam); break;
    case WM_CHANGE_INCOMINGNAME:
        if (lockSettings.CallerID && Mode() == ModeIncomingCall) UpdateIncomingCaller();
        break;
    case WM_RepeatLock: RepeatLock(RepeatLockPeriod); break;
    case WM_CallDisconnected: OnCallDisconnected(); break;
    case WM_CallBusy:
        if (Mode() != ModeEmergencyDialer) break;
        lockScreen.emergencyCallState = EmergencyIdle;
        SetDialerStatus(u" - %s", lockTexts.busyText);
        EnsureScreenTimer(0);
        break;
    case WM_PowerOffSlider:
        if (wParam != 0) {
            KillTimer(Self(), SHUTDOWN_TIMER);
            ShutDown2Normal(1);
        } else if (Mode() != ModeIncomingCall && Mode() != ModeShutDown) {
            StartShutDown();
        }
        break;
    default: return false;
    }
    return true;
}

}  // namespace

LRESULT KelvoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE: OnActivate(wParam, lParam); return 0;
    case WM_SETFOCUS: OnSetFocus(wParam); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTINGCHANGE: OnSettingChange(wParam); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: OnButtonDown(lParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
    case WM_LBUTTONUP: OnButtonUp(lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_CLOSE:
    case WM_DESTROY: OnClose(message, wParam); return 0;
    default: break;
    }
    if (OnServiceMessage(message, wParam, lParam)) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}
