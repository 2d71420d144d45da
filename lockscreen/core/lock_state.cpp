#include "lockscreen/core/lock_state.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/suite_options.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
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
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/launchers.h"
#include "lockscreen/panels/music_player.h"
#include "lockscreen/panels/popup_views.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "platform/time.h"

namespace {

void HoldKnob(int x, BYTE frozen)
{
    lockLayout.knobX = x;
    lockScreen.knobDragging = 0;
    lockScreen.knobFrozen = frozen;
    lockScreen.shineStep = ShineStepHeld;
}

void ResetKnob()
{
    lockScreen.shineStep = 0;
    lockLayout.knobX = lockLayout.knobStartX;
    lockScreen.inertiaDistance = 0.0;
    lockScreen.inertiaTime = 0;
    lockScreen.sliderTextAlpha = 0;
    lockScreen.knobFrozen = 0;
}

bool MusicTakesOver() { return IsMusicPanelActive() && !lockSettings.NoTunara; }

void CloseOpenView()
{
    if (lockScreen.screenMode == ModeReminder) KillTimer(lockScreen.mainWindow, REMINDER_CLOSE_TIMER);
    ScreenMode mode = lockScreen.screenMode;
    if (mode != ModeReminder && mode != ModeMessage && mode != ModeTasks && mode != ModeMissedCalls) return;
    lockScreen.popupAlpha = 0;
    lockScreen.screenMode = ModeLock;
    if (mode == ModeReminder) UnloadReminderView();
    if (mode == ModeMessage) UnloadMessageView();
    if (mode == ModeTasks) UnloadTaskView();
    if (mode == ModeMissedCalls) UnloadMissedCallView();
}

void OpenMessageOfKind()
{
    static constexpr BYTE slots[] = {SlotSms, SlotMms, SlotEmail};
    static constexpr int kinds[] = {2, 3, 4};
    int index = lockScreen.messageKind <= MessageEmail ? lockScreen.messageKind : MessageEmail;
    if (lockScreen.unreadCounts[slots[index]] == 0) return;
    OpenMessages(kinds[index]);
    RemoveMessageNotification();
}

void RunPendingAction()
{
    switch (lockScreen.pendingView) {
    case PendingReminder:
        if (IsMusicPanelActive()) {
            HWND player = FindMusicPlayerWindow();
            if (player != nullptr) ShowWindow(player, SW_MINIMIZE);
        }
        ShowReminderBubble();
        break;
    case PendingMessage: OpenMessageOfKind(); break;
    case PendingMissedCalls: OpenCallLog(); break;
    case PendingVoicemail: OpenVoicemail(); break;
    case PendingFlexMail: OpenFlexMail(); break;
    case PendingWindowsLive: OpenWindowsLive(); break;
    case PendingTasks: OpenTasks(); break;
    case PendingNone: break;
    }
}

}  // namespace

void SaveLastLockTime(ULONGLONG seconds)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        BYTE bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<BYTE>(seconds >> (8 * i));
        RegSetValueEx(key, u"LastLockTime", 0, REG_BINARY, bytes, sizeof bytes);
        RegFlushKey(key);
        RegCloseKey(key);
    }
    if (logEnabled) LogPrintf(u"SaveLastLockTime %0X", static_cast<DWORD>(seconds));
}

ULONGLONG ReadLastLockTime()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    BYTE bytes[8] = {};
    DWORD size = sizeof bytes;
    LONG result = RegQueryValueEx(key, u"LastLockTime", nullptr, nullptr, bytes, &size);
    RegCloseKey(key);
    // A shorter value is no lock time either: the PIN is then asked.
    if (result != ERROR_SUCCESS || size != sizeof bytes) return 0;
    ULONGLONG seconds = 0;
    for (int i = 7; i >= 0; --i) seconds = seconds << 8 | bytes[i];
    return seconds;
}

bool IsPinDue(ULONGLONG nowSeconds, ULONGLONG lastLockSeconds, DWORD nowTick)
{
    if (!lockSettings.PasswordLock) return false;
    if (lockScreen.pinForced) return true;
    LONGLONG elapsed = static_cast<LONGLONG>(nowSeconds - lastLockSeconds);
    if (elapsed < 0 || elapsed > lockSettings.PasswordTime) return true;
    if (!lockScreen.lockTickValid) return false;
    LONGLONG tickElapsed = (nowTick - lockScreen.lockTick) / 1000;
    return tickElapsed > lockSettings.PasswordTime;
}

void FadeInStart(BYTE fade)
{
    if (logEnabled) LogPrintf(u"FadeInStart %d", fade);
    HWND front = GetForegroundWindow();
    if (front != lockScreen.mainWindow) {
        if (logEnabled) LogPrintf(u"FG is 0%X", HandleValue(front));
        RaiseLockWindow(false);
    }
    SHFullScreen(lockScreen.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    mainDisplay.Resume();
    if (!lockScreen.redrawFrozen && ReadLastLockTime() == 0) {
        SaveLastLockTime(GetCurrentSeconds());
        lockScreen.lockTick = GetTickCount();
        lockScreen.lockTickValid = 1;
    }
    lockScreen.redrawFrozen = 0;
    lockScreen.gifPosition = 1.0;
    if (fade) ShowTransition(1);
    SetAllTimer();
    PostToTarnel(suite::WM_Locked, 0, 0);
    lockScreen.lockScreenActive = 1;
}

void RequestUnlock(BYTE charger)
{
    HoldKnob(lockLayout.knobEndX, 1);
    UpdateStatusTime();
    HapticPress();
    CloseOpenView();
    DimUnreadSlots();
    RenderSliderText(lockTexts.unlockText);

    LoadPasswordLock();
    ULONGLONG lastLock = ReadLastLockTime();
    ULONGLONG now = GetCurrentSeconds();
    if (logEnabled) {
        LogPrintf(u"Last Sec %0X", static_cast<DWORD>(lastLock));
        LogPrintf(u"PasswordTime %d", static_cast<int>(lockSettings.PasswordTime));
        LogPrintf(u"Elapsed %d", static_cast<int>(static_cast<LONGLONG>(now - lastLock)));
    }
    // An accepted PIN always ends in the unlock, even when the PIN was
    // turned off while the pad was up: the pad must not stay loaded.
    if (IsPinDue(now, lastLock, GetTickCount()) || lockScreen.pinAccepted) {
        mainDisplay.Resume();
        ResetAnimLCD();
        if (lockScreen.pinAccepted) {
            HideTransition(MusicTakesOver() ? 0 : 1, 0);
            UnloadPinPad();
            UNLOCK(0, charger);
            lockScreen.pinAccepted = 0;
            return;
        }
        PlayUnlockSound();
        LoadPinPad();
        PinPadSlideIn(0);
        lockScreen.screenMode = ModePassword;
        LoadPinPadKeys();
        return;
    }
    UNLOCK(1, charger);
}

int UNLOCK(BYTE animate, BYTE charger)
{
    if (logEnabled) LogPrintf(u"UNLOCK");
    // The service restores the shell before the lock screen goes on.
    SendToTarnel(suite::WM_Unlocked, 0, 0);
    lockScreen.lockScreenActive = 0;
    KillAllTimer(0);
    if (animate) PlayUnlockSound();
    SaveLastLockTime(0);
    lockScreen.lockTickValid = 0;
    lockScreen.pinForced = 0;
    mainDisplay.Suspend();
    if (lockScreen.lastCallShown) {
        lockScreen.lastCallShown = 0;
        LayoutInfoColumn();
    }
    if (charger == 0 && lockScreen.pendingView != PendingNone) {
        if (animate) HideTransition(1, 0);
        RunPendingAction();
        ResetSliderText();
    } else if (MusicTakesOver()) {
        if (animate) HideTransition(IsChargingOverlayShown() ? 1 : 0, 1);
        SendToTunara(WM_SETFOCUS, 1, 0);
    } else if (!RunUnlockProgram()) {
        if (animate) HideTransition(1, 0);
        if (lockSettings.Unlock2Home) SetForegroundWindow(GetDesktopWindow());
    }
    DimUnreadSlots();
    ResetKnob();
    ShowWindow(lockScreen.mainWindow, SW_HIDE);
    return 1;
}

bool RunUnlockProgram()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    WCHAR program[MAX_PATH] = {};
    const bool read = ReadOption(key, SuiteOption::UnlockRunEXE, {.textValue = program, .textCapacity = MAX_PATH});
    RegCloseKey(key);
    if (!read || !FileExists(program)) return false;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = program;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteEx(&info)) return false;
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return true;
}

void LockWithPassword()
{
    LoadPasswordLock();
    if (logEnabled) LogPrintf(u"WM_LOCK_PASSWORD %d", lockSettings.PasswordLock);
    if (!lockSettings.PasswordLock) return;
    SaveLastLockTime(GetCurrentSeconds() - static_cast<ULONGLONG>(lockSettings.PasswordTime));
    lockScreen.lockTickValid = 0;
    lockScreen.pinForced = 1;
    SetTimer(lockScreen.mainWindow, WM_Starting, 0, nullptr);
    PostMessage(lockScreen.mainWindow, suite::WM_PlayLockSound, 0, 0);
    lockScreen.lockScreenActive = 1;
}

void PowerOffAtEnd()
{
    HoldKnob(lockLayout.knobEndX, 1);
    HapticPress();
    RedrawScreen(32, 32);
    mainDisplay.FadeOut(4);
    KillAllTimer(1);
    SendToTarnel(suite::WM_ShutDown, 0, 0);
    Sleep(1000);
}

void AnswerAtEnd()
{
    HoldKnob(lockLayout.knobEndX, 1);
    SetTimer(lockScreen.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
}

void AnswerByButton()
{
    HoldKnob(lockLayout.knobStartX, 1);
    SetTimer(lockScreen.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
}

void IgnoreAtEnd()
{
    HoldKnob(lockLayout.knobEndX, 1);
    SetTimer(lockScreen.mainWindow, IGNORE_CALL_TIMER, 0, nullptr);
}

void AnswerNow()
{
    HoldKnob(lockLayout.knobX, 0);
    SetTimer(lockScreen.mainWindow, ANSWER_CALL_TIMER, 0, nullptr);
}

void KnobTick()
{
    int step = lockScreen.knobStep;
    if (lockScreen.autoSlide) {
        if (lockLayout.knobX + step < lockLayout.knobEndX) {
            lockLayout.knobX += step;
            return;
        }
        lockScreen.autoSlide = 0;
        if (IsAnswerSlider() && !lockSettings.Slide2End) AnswerAtEnd();
        else if (lockScreen.screenMode != ModeShutDown) RequestUnlock(0);
        else PowerOffAtEnd();
        return;
    }
    if (lockScreen.knobDragging || lockScreen.inertiaDistance != 0.0 || lockScreen.inertiaTime != 0) return;
    if (IsAnswerSlider() && lockSettings.Slide2End) {
        int mid = lockLayout.knobMidX;
        if (lockLayout.knobX > mid) lockLayout.knobX = lockLayout.knobX - step > mid ? lockLayout.knobX - step : mid;
        if (lockLayout.knobX < mid) lockLayout.knobX = lockLayout.knobX + step < mid ? lockLayout.knobX + step : mid;
        return;
    }
    int start = lockLayout.knobStartX;
    lockLayout.knobX = lockLayout.knobX - step > start ? lockLayout.knobX - step : start;
}
