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

namespace {

HWND Self() { return program.mainWindow; }
ScreenMode Mode() { return lockState.screenMode; }
bool InPad() { return Mode() == ModePassword || Mode() == ModeEmergencyDialer; }
bool InView()
{
    return Mode() == ModeReminder || Mode() == ModeMessage || Mode() == ModeMissedCalls || Mode() == ModeTasks;
}
// Placed or under way: nothing closes the dialer meanwhile.
bool InEmergencyCall() { return EmergencyCallInProgress(); }

// No animation starts while the service keeps the display off.
void Notify(LPARAM screenOff) { EnsureScreenTimer(static_cast<BYTE>(screenOff != 0)); }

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
    if (program.starting || lockTimers.raisingWindow) return;
    if (LOWORD(wParam) != 0) {
        UpdateClock(0);
        ShineAgain();
        if (Mode() == ModeLock) {
            if (GetForegroundWindow() == Self()) {
                RedrawScreen(32, 32);
                SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
            } else {
                SetOffLcdTimers(0, 0);
            }
        }
    } else if (!(Mode() == ModeIncomingCall && !callScreen.busySmsOffered)) {
        if (Mode() == ModeShutDown) SetTimer(Self(), SHUTDOWN_TIMER, 0, nullptr);
        if (!lockState.lockScreenActive) SHFullScreen(Self(), SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
        KillAllTimer(DisplayAfter::Suspended);
    }
    if (logEnabled)
        LogPrintf(u"WM_ACTIVATE %d 0x%0X S=%d", static_cast<int>(LOWORD(wParam)), static_cast<DWORD>(lParam),
                  static_cast<int>(Mode()));
}

void OnSetFocus(WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_SETFOCUS %d", static_cast<int>(wParam));
    if (program.starting || lockTimers.raisingWindow) return;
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
    if (!lockState.lockScreenActive) UpdateWeather();
    ShineAgain();
    if (wParam != 0 || lockState.lockScreenActive) {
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
    if (!program.starting) LogActiveApplication(u"WM_KILLFOCUS: ");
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
    wallpaper.gifPosition = 1.0;
    if (musicPanel.albumArtShown) UpdateMusicAlbum();
    else LoadWallpaper();
    if (Mode() == ModeIncomingCall) AwakeCallerID();
    if (Mode() == ModeRingerVolume || Mode() == ModeInCallVolume) SetTimer(Self(), VOLUME_CONTROL_TIMER, 0, nullptr);
}

void OnClose(UINT message, WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_CLOSE %d(%d)", static_cast<int>(message), static_cast<int>(wParam));
    KillAllTimer(DisplayAfter::Suspended);
    // The display is shut down once the loop has ended, so that a message
    // still queued never draws into a freed back buffer.
    PostQuitMessage(0);
}

// ---- keys ---------------------------------------------------------------------------

void OnIncomingCallKeyDown(UINT key)
{
    bool answerSlider = IsAnswerSlider();
    if (key == VK_TSOFT1 || key == VK_TTALK) {
        if (!answerSlider || lockSettings.ZqAAnsKey) callScreen.leftButtonPressed = 1;
    } else if (key == VK_TSOFT2) {
        if (!answerSlider || lockSettings.ZqAEndKey) callScreen.rightButtonPressed = 1;
    } else if (key == VK_TEND) {
        if (!answerSlider || lockSettings.ZqAEndKey) {
            if (callScreen.callKind == suite::CallWaiting) callScreen.singleButtonPressed = 1;
            else callScreen.rightButtonPressed = 1;
        }
    } else if (((key == VK_UP || key == VK_DOWN) && lockSettings.DpadOn) || key == VK_TVOLUMEUP ||
               key == VK_TVOLUMEDOWN) {
        callScreen.callKeyDown = 1;
    } else if (key == VK_RIGHT && lockSettings.DpadOn && !slider.knobFrozen && answerSlider &&
               !lockSettings.Slide2End) {
        StartKnobSlide();
    }
}

void OnKeyDown(UINT key)
{
    RemapArrowKey(key);
    switch (Mode()) {
    case ModeLock:
        if (!lockSettings.DpadOn || slider.knobFrozen) break;
        if (IsMusicPanelActive() && musicPanel.controlShown && !lockSettings.NoSoftKey) {
            MusicVolumeKey(key);
        } else if (key == VK_RIGHT) {
            ResetAnimLCD();
            StartKnobSlide();
        }
        break;
    case ModeIncomingCall: OnIncomingCallKeyDown(key); break;
    case ModeDialing:
        if (key == VK_TSOFT2 || key == VK_TEND) callScreen.singleButtonPressed = 1;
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
        if (lockSettings.DpadOn && !slider.knobFrozen && key == VK_RIGHT) {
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

void OnButtonDown(LPARAM lParam)
{
    StorePen(lParam);
    PenDown();
    if (!IsAnswerSlider() && slider.knobDragging) ResetAnimLCD();
}

void OnMouseMove(LPARAM lParam)
{
    StorePen(lParam);
    if (penInput.penY >= screenHeight && logEnabled) LogPrintf(u"Exceeded %d", penInput.penY);
    if (Mode() == ModeRingerVolume) {
        DragRingerVolume(penInput.penX, penInput.penY);
    } else if (Mode() == ModeInCallVolume) {
        DragInCallVolume(penInput.penX, penInput.penY);
    } else if (InPad()) {
    } else if (musicPanel.volumeDragging) {
        DragMusicVolume();
    } else if (slider.knobDragging && penInput.penY >= lockLayout.sliderY - KnobHeight()) {
        DragKnob();
    }
}

void OnButtonUp(LPARAM lParam)
{
    StorePen(lParam);
    KeepInertiaOnRelease();
    if (Mode() == ModeLock || InView()) {
        if (slider.knobDragging) {
            ResetAnimLCD();
            ReleaseKnob();
            return;
        }
        if (Mode() == ModeLock) PenUpTap();
        else DismissView();
        ClearUnreadPressed();
    } else if (Mode() == ModeShutDown) {
        ReleaseKnob();
        ShutDownPenUp();
    } else if (!IsAnswerSlider()) {
        ButtonUp();
    } else {
        ReleaseKnob();
    }
}

// ---- timers ---------------------------------------------------------------------------

void CheckBacklight(bool externalPowerTimer)
{
    if (GetForegroundWindow() != Self()) return;
    ScreenMode mode = Mode();
    if (mode == ModeIncomingCall || mode == ModeDialing || mode == ModeRingerVolume || mode == ModeShutDown) return;
    if (InEmergencyCall()) return;
    if (externalPowerTimer != (statusBar.powerState != 0)) return;
    DWORD seconds = externalPowerTimer ? lockSettings.ACOffLCD : lockSettings.OffLCD;
    if (GetTickCount() - lockTimers.lastActivityTick < seconds * 1000) return;
    BacklightOffAction(externalPowerTimer ? lockSettings.ACBlankScreen : lockSettings.BlankScreen);
}

void OnScreenTimer()
{
    if (!slider.knobFrozen) KnobTick();
    if (!lockTimers.screenTimerRunning) return;
    if (Mode() == ModeIncomingCall && !callScreen.busySmsOffered && IsIncomingCall()) RaiseLockWindow(false);
    RedrawScreen(32, 32);
    InertiaStep();
}

void OnAnswerCallTimer()
{
    KillAllTimer(DisplayAfter::Awake);
    UnfreezeKnob();
    if (logEnabled) LogPrintf(u"Last Call clone");
    CopyImage(infoColumnPictures.lastCallName, infoColumnPictures.missedCallName);
    PostToTarnel(suite::WM_PhoneKey, VK_TSOFT1, 0);
}

void OnPromptTimer()
{
    if (Mode() == ModeBusySmsOverApp) {
        HWND front = overlayReturn.savedForegroundWindow;
        if (front != nullptr && IsWindowVisible(front)) {
            ShowWindow(front, SW_SHOW);
            SetForegroundWindow(front);
        }
        overlayReturn.savedForegroundWindow = nullptr;
        popup.alpha = 0;
        UnloadBusySmsPrompt(1);
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(Self(), SW_HIDE);
        lockState.screenMode = ModeLock;
    } else if (Mode() == ModeBusySms) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        lockState.screenMode = ModeLock;
    }
}

// One tick of the view timers: keeps the lock in front while locked.
bool KeepLockInFront(UINT timer)
{
    if (!lockState.lockScreenActive) {
        KillTimer(Self(), timer);
        return false;
    }
    FadeInStart(LockEntry::AtOnce);
    return true;
}

void OnReminderViewTimer()
{
    if (viewTimers.viewTickCount == 0) {
        LoadReminderView();
        SetPendingView(lockState.pendingView);
        DimUnreadSlots();
        unreadRow.slotAlpha[SlotReminder] = 32;
    }
    if (KeepLockInFront(REMINDER_VIEW_TIMER) && (viewTimers.viewTickCount == 5 || viewTimers.viewTickCount == 25))
        KillTimer(Self(), REMINDER_VIEW_TIMER);
    ++viewTimers.viewTickCount;
}

void OnMessageViewTimer()
{
    if (viewTimers.viewTickCount == 0) {
        DimUnreadSlots();
        static constexpr const WCHAR* subKeys[] = {u"Software\\Holvane\\Kelvo\\SMS", u"Software\\Holvane\\Kelvo\\MMS",
                                                   u"Software\\Holvane\\Kelvo\\Message"};
        static constexpr UnreadSlot slots[] = {SlotSms, SlotMms, SlotEmail};
        int kind = lockState.messageKind;
        if (LoadMessageView(subKeys[kind])) {
            SetPendingView(PendingMessage);
            unreadRow.slotAlpha[slots[kind]] = 32;
        }
    }
    if (KeepLockInFront(MESSAGE_VIEW_TIMER) && viewTimers.viewTickCount == 5) KillTimer(Self(), MESSAGE_VIEW_TIMER);
    ++viewTimers.viewTickCount;
}

void OnRepeatLockTimer()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatLock %d(%d)", lockState.lockScreenActive,
                  static_cast<int>(viewTimers.repeatLockCount));
    if (KeepLockInFront(WM_StartRepeatLock) && viewTimers.repeatLockCount == 8) KillTimer(Self(), WM_StartRepeatLock);
    ++viewTimers.repeatLockCount;
    EnsureScreenTimer(0);
}

void OnRepeatCallerLockTimer()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatCallerLock %d(%d)", lockState.lockScreenActive,
                  static_cast<int>(viewTimers.repeatLockCount));
    if (Mode() != ModeShutDown) {
        KillTimer(Self(), WM_StartRepeatCallerLock);
        return;
    }
    SetSlideForeground();
    if (viewTimers.repeatLockCount == 8) KillTimer(Self(), WM_StartRepeatCallerLock);
    ++viewTimers.repeatLockCount;
}

void OnEmergencyCallTimer()
{
    if (Mode() != ModeEmergencyDialer) {
        KillTimer(Self(), EMERGENCY_CALL_TIMER);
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
    if (dialer.statusHoldTicks == 3) {
        KillTimer(Self(), EMERGENCY_CALL_TIMER);
        FreeDialerStatus();
        dialer.statusShown = 0;
    }
    ++dialer.statusHoldTicks;
}

void OnTimer(UINT_PTR id)
{
    switch (id) {
    case OFF_LCD_TIMER:
        if (logEnabled)
            LogPrintf(u"OFF_LCD_TIMER State=%d AC=%d", static_cast<int>(Mode()),
                      static_cast<int>(statusBar.powerState));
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
        FadeInStart(LockEntry::SlidingIn);
        break;
    case CALL_CLOCK_TIMER: UpdateStatusTime(); break;
    case WM_ResetLastCall:
        KillTimer(Self(), id);
        infoColumn.lastCallFading = 1;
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
            lockState.screenMode = ModeLock;
        }
        break;
    case MESSAGE_VIEW_TIMER: OnMessageViewTimer(); break;
    case WM_StartRepeatLock: OnRepeatLockTimer(); break;
    case WM_StartRepeatCallerLock: OnRepeatCallerLockTimer(); break;
    case EMERGENCY_CALL_TIMER: OnEmergencyCallTimer(); break;
    case SHUTDOWN_TIMER:
        KillTimer(Self(), id);
        ShutDown2Normal(SliderExit::Animated);
        break;
    default: break;
    }
}

// ---- the service's messages -------------------------------------------------------

void SetUnreadCount(UnreadSlot slot, WPARAM count)
{
    unreadRow.counts[slot] = static_cast<DWORD>(count);
    RenderUnreadCount(slot);
}

// A count that went to 0 takes back only what was picked or opened for that
// very slot: another kind's pick or view stays.
void ForgetMessagePick(MessageKind kind)
{
    if (lockState.messageKind != kind) return;
    if (Mode() == ModeMessage) {
        Msg2Normal();
    } else if (Mode() == ModeLock && lockState.pendingView == PendingMessage) {
        lockState.pendingView = PendingNone;
        ResetSliderText();
    }
}

void ForgetReminderPick()
{
    if (Mode() == ModeReminder) {
        Notify2Normal();
    } else if (Mode() == ModeLock && lockState.pendingView == PendingReminder) {
        lockState.pendingView = PendingNone;
        ResetSliderText();
    }
}

void OnMissedCalls(WPARAM count, LPARAM screenOff)
{
    SetUnreadCount(SlotMissedCalls, count);
    if (count > 0 && infoColumnPictures.missedCallName.HasPixels()) {
        CopyImage(infoColumnPictures.missedCallLine, infoColumnPictures.missedCallName);
        LayoutInfoColumn();
        lockLayout.callLineX =
            (screenWidth - infoColumnPictures.missedCallLine.width - infoColumnPictures.missedCallLabel.width) / 2;
    } else if (count == 0) {
        infoColumn.missedLineFadingOut = 1;
    }
    if (logEnabled) LogPrintf(u"WM_CHANGE_PHONEMISSEDCALLS %d", static_cast<int>(count));
    if (!lockState.redrawFrozen) Notify(screenOff);
}

void ShowEmergencyCallButton()
{
    if (dialer.emergencyCallState != EmergencyCalling) {
        ShowEndCallButton();
        dialer.dialerButtonAlpha = 0;
    }
}

void RepeatLock(UINT period)
{
    viewTimers.repeatLockCount = 0;
    SetTimer(Self(), WM_StartRepeatLock, period, nullptr);
}

void OnTalkingChanged()
{
    if (Mode() != ModeEmergencyDialer) return;
    ShowEmergencyCallButton();
    dialer.emergencyCallState = EmergencyConnected;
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
    dialer.emergencyCallState = EmergencyCalling;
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
    callScreen.callKind = static_cast<suite::CallKind>(lParam);
    bool padWasUp = InPad();
    if (padWasUp) LeavePinPad(Backdrop::Fades, Pace::Fast);
    AllToNormal();
    if (callScreen.callKind == suite::CallDialing) {
        lockState.screenMode = ModeDialing;
        ShowDialingScreen(reinterpret_cast<HWND>(wParam));
        return;
    }
    if (lockState.lockScreenActive && callScreen.callKind != suite::CallWaiting && !padWasUp)
        HideTransition(Backdrop::Fades, Pace::Fast);
    lockState.screenMode = ModeIncomingCall;
    ShowIncomingCall();
}

void OnUpdateLastCall(WPARAM wParam, LPARAM lParam)
{
    if (!ReadLastCallDuration(reinterpret_cast<HWND>(wParam), static_cast<int>(lParam))) return;
    infoColumn.lastCallShown = 1;
    infoColumn.lastCallAlpha = 32;
    infoColumn.lastCallFading = 0;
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
            PinPadSlideOut(Backdrop::Kept);
        } else {
            if (Mode() == ModeEmergencyDialer) CloseDialer();
            UnloadPinPad();
            ResetKnob();
            UnfreezeKnob();
            lockState.screenMode = ModeLock;
        }
    }
    AllToNormal();
    if (lockState.pendingView != PendingNone) ResetSliderText();
}

void OnCallDisconnected()
{
    if (Mode() != ModeEmergencyDialer) return;
    dialer.emergencyCallState = EmergencyIdle;
    if (dialer.callSeconds == 0) FreeDialerStatus();
    ShowCallButton();
    dialer.dialerButtonAlpha = 0;
    Sleep(3000);
    EnsureScreenTimer(0);
    SetAllTimer();
}

void OnShowNotification(WPARAM count)
{
    if (logEnabled) LogPrintf(u"WM_ShowNotification %d", static_cast<int>(count));
    if (Mode() == ModeShutDown || InEmergencyCall()) return;
    if (InPad()) PinPadSlideOut(Backdrop::Kept);
    BusySms2Normal();
    Msg2Normal();
    Tasks2Normal();
    MissedCalls2Normal();
    if (Mode() == ModeReminder) {
        WCHAR active[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell\\Reminders", u"Active", active, MAX_PATH);
        if (active[0] != 0) {
            bool same = _wcsnicmp(active, popup.activeReminder, wcslen(popup.activeReminder)) == 0;
            viewTimers.viewTickCount = same ? 1 : 0;
            SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
        } else {
            SetTimer(Self(), REMINDER_CLOSE_TIMER, ReminderClosePeriod, nullptr);
        }
        if (logEnabled) LogPrintf(u"Active N:%s(%s)", active, popup.activeReminder);
        return;
    }
    // Without a count only the lock is kept in front, for six ticks.
    viewTimers.viewTickCount = count != 0 ? 0 : 20;
    SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
}

void OnShowMessage(WPARAM kind)
{
    if (Mode() == ModeShutDown || InEmergencyCall()) return;
    if (InPad()) PinPadSlideOut(Backdrop::Kept);
    BusySms2Normal();
    Notify2Normal();
    viewTimers.viewTickCount = 0;
    SetTimer(Self(), MESSAGE_VIEW_TIMER, ViewTimerPeriod, nullptr);
    lockState.messageKind = kind <= MessageEmail ? static_cast<MessageKind>(kind) : MessageEmail;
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
        ResetKnob();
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
        KillAllTimer(DisplayAfter::Awake);
        break;
    case WM_Unlocked:
        // Never past the PIN pad, the emergency dialer, a call or the power-off slider.
        if (Mode() == ModeIncomingCall || InPad() || Mode() == ModeShutDown) break;
        RequestUnlock(wParam == 1 ? UnlockCause::Charger : UnlockCause::User);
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
        wallpaper.gifPosition = 1.0;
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
    case WM_CHANGE_MUSICSTATUS: musicPanel.status = static_cast<DWORD>(wParam); break;
    case WM_CHANGE_MUSICVOLUME: musicPanel.volume = static_cast<int>(wParam); break;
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
        statusBar.activeSyncState = static_cast<BYTE>(wParam);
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
        if (wParam == 1 && lParam == 1) KillAllTimer(DisplayAfter::Awake);
        break;
    case WM_BACKLIGHT_OFF: OnBacklightOff(true, lParam); break;
    case WM_BACKLIGHT_OFF_NOANIM: OnBacklightOff(false, lParam); break;
    case WM_CHANGE_INCOMINGPROPNAME:
        if (lockSettings.CallerID && Mode() == ModeIncomingCall) UpdateIncomingProperty();
        break;
    case WM_PowerButtonHangUp:
        if (lockSettings.SendBusySMS && !callScreen.callerUnknown) callScreen.busySmsOffered = 1;
        break;
    case WM_Relock: lockState.lockScreenActive = 0; break;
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
        dialer.emergencyCallState = EmergencyIdle;
        SetDialerStatus(u" - %s", lockTexts.busyText);
        EnsureScreenTimer(0);
        break;
    case WM_PowerOffSlider:
        if (wParam != 0) {
            KillTimer(Self(), SHUTDOWN_TIMER);
            ShutDown2Normal(SliderExit::AtOnce);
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
