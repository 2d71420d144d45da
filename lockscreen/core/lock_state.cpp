/*
 * Carries the lock screen through its cycle of locking, asking for the PIN and unlocking, and
 * answers the window's activation and focus messages. FadeInStart records the lock time,
 * RequestUnlock uses it to choose between the PIN pad and UNLOCK, and UNLOCK clears it and decides
 * what comes to the front. lockScreenActive tells the window handlers whether a lock is in force.
 * The lock time lives in the registry, where 0 means that none is running, with a tick count
 * beside it in memory. RequestUnlock must read the time before UNLOCK sets it to 0.
 */
#include "lockscreen/core/lock_state.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/status.h"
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
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/music_player.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/weather.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/sync.h"
#include "platform/time.h"

LockState& lockState = lockScreen.lock;

namespace {

// RequestUnlock and UNLOCK both ask this, so the backdrop of the transition fits the window that
// follows.
bool MusicTakesOver() { return IsMusicPanelActive() && !lockSettings.NoTunara; }

void CloseOpenView()
{
    if (lockState.screenMode == ModeReminder) KillTimer(program.mainWindow, REMINDER_CLOSE_TIMER);
    // The mode is kept in a copy because screenMode is already ModeLock when the view to unload is
    // picked. The popup is hidden before its view is unloaded.
    ScreenMode mode = lockState.screenMode;
    if (!IsViewMode(mode)) return;
    HidePopupAtOnce();
    lockState.screenMode = ModeLock;
    if (mode == ModeReminder) UnloadReminderView();
    if (mode == ModeMessage) UnloadMessageView();
    if (mode == ModeTasks) UnloadTaskView();
    if (mode == ModeMissedCalls) UnloadMissedCallView();
}

void OpenMessageOfKind()
{
    // Both tables are indexed by messageKind and must stay in the same order: SMS, MMS, e-mail.
    static constexpr BYTE slots[] = {SlotSms, SlotMms, SlotEmail};
    static constexpr suite::OpenMessageKind kinds[] = {suite::OpenSms, suite::OpenMms, suite::OpenEmail};
    // A kind beyond MessageEmail is treated as e-mail, which keeps the index inside the tables.
    int index = lockState.messageKind <= MessageEmail ? lockState.messageKind : MessageEmail;
    // With nothing unread of this kind no messages are opened and the notification stays.
    if (unreadRow.counts[slots[index]] == 0) return;
    OpenMessages(kinds[index]);
    RemoveMessageNotification();
}

// The switch leaves pendingView as it is; ForgetPendingView is what clears it.
void RunPendingAction()
{
    switch (lockState.pendingView) {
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
    case PendingBusySms: SendBusySms(); break;
    case PendingNone: break;
    }
}

void LogActiveApplication(LPCWSTR prefix)
{
    WCHAR application[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell", u"Active Application", application, MAX_PATH);
    LogPrintf(u"%s%s", prefix, application);
}

}  // namespace

void SetScreenMode(ScreenMode mode) { lockState.screenMode = mode; }
void PickView(PendingView view) { lockState.pendingView = view; }
void SetMessageKind(MessageKind kind) { lockState.messageKind = kind; }
// With no view pending, UNLOCK goes on to the music player, the unlock program or the home screen.
void ForgetPendingView() { lockState.pendingView = PendingNone; }

// Leaves the locking itself to the handler of STARTING_TIMER. lockScreenActive is set at once, so
// a loss of the front is reported to the service even before that timer has fired.
void LockSoon()
{
    SetTimer(program.mainWindow, STARTING_TIMER, 0, nullptr);
    PostMessage(program.mainWindow, suite::WM_PlayLockSound, 0, 0);
    lockState.lockScreenActive = 1;
}

// pinAccepted leads RequestUnlock into its PIN branch, where the pad is taken down instead of
// shown.
void UnlockWithAcceptedPin()
{
    lockState.pinAccepted = 1;
    RequestUnlock(UnlockCause::User);
}

void WindowActivated(WPARAM wParam, LPARAM lParam)
{
    const ScreenMode mode = lockState.screenMode;
    HWND self = program.mainWindow;
    // The service keeps the lock screen in front of whatever took the front.
    if (LOWORD(wParam) == WA_INACTIVE && lockState.lockScreenActive)
        PostToTarnel(suite::WM_LostForeground, static_cast<WPARAM>(lParam), 0);
    // Comes after the report to the service, which is therefore sent even while starting or
    // raising the window.
    if (program.starting || lockTimers.raisingWindow) return;
    if (LOWORD(wParam) != 0) {
        UpdateClock(0);
        ShineAgain();
        if (mode == ModeLock) {
            // An activated window need not be the foreground one. The backlight-off timers run
            // only when it is; otherwise both are set to 0.
            if (GetForegroundWindow() == self) {
                RedrawScreen(32, 32);
                SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
            } else {
                SetOffLcdTimers(0, 0);
            }
        }
    } else if (!(mode == ModeIncomingCall && !callScreen.busySmsOffered)) {
        // Reached when the window is deactivated, except on a caller screen that offers no busy
        // SMS: there the timers are left alone.
        if (mode == ModeShutDown) SetTimer(self, SHUTDOWN_TIMER, 0, nullptr);
        // The taskbar comes back only when no lock is in force. UNLOCK clears lockScreenActive
        // before it brings anything else to the front, so this holds after an unlock.
        if (!lockState.lockScreenActive) SHFullScreen(self, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
        KillAllTimer(DisplayAfter::Suspended);
    }
    if (logEnabled)
        LogPrintf(u"WM_ACTIVATE %d 0x%0X S=%d", static_cast<int>(LOWORD(wParam)), static_cast<DWORD>(lParam),
                  static_cast<int>(lockState.screenMode));
}

namespace {

// While a call lasts the service decides what may be in front of the lock
// screen. The focus of an activation reaches the lock screen queued, and by
// then the phone program may have put its call screen in front: taking the
// front back would hide the call.
bool CallLasts() { return IsIncomingCall() || IsCallTalking(); }

}  // namespace

void WindowFocused(WPARAM wParam)
{
    HWND self = program.mainWindow;
    if (logEnabled) LogPrintf(u"WM_SETFOCUS %d", static_cast<int>(wParam));
    if (program.starting || lockTimers.raisingWindow) return;
    // Request 2 counts only while the lock screen is already in front; it never takes the front
    // from another window.
    if (wParam == 2 && GetForegroundWindow() != self) return;
    // The service's own requests (wParam 1 and 2) still bring the lock screen
    // over the phone program, as its caller screen must.
    if (wParam != 0 || !CallLasts()) {
        SHFullScreen(self, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        RaiseLockWindow(true);
    }
    const ScreenMode mode = lockState.screenMode;
    // Screens other than the plain lock screen only get their display and timers going again. The
    // clock, the weather and the start of a lock below are not for them.
    if (mode != ModeLock) {
        mainDisplay.Resume();
        EnsureScreenTimer(0);
        // These screens never switch the backlight off by themselves.
        if (IsPadMode(mode) || mode == ModeBusySms || mode == ModeBusySmsOverApp || mode == ModeShutDown) {
            SetAllTimer();
            SetOffLcdTimers(0, 0);
        }
        return;
    }
    UpdateClock(0);
    // The weather is renewed when a lock is about to begin, not each time the focus returns during
    // one.
    if (!lockState.lockScreenActive) UpdateWeather();
    ShineAgain();
    // A request from the service or a lock already in force just resumes. A plain focus without a
    // lock starts a new one through STARTING_TIMER, as LockSoon does.
    if (wParam != 0 || lockState.lockScreenActive) {
        mainDisplay.Resume();
        SetAllTimer();
    } else {
        SetTimer(self, STARTING_TIMER, 0, nullptr);
    }
    if (logEnabled) LogActiveApplication(u"WM_SETFOCUS: ");
}

// Only logs; no state changes when the focus goes.
void WindowFocusLost()
{
    if (!logEnabled) return;
    LogPrintf(u"WM_KILLFOCUS");
    if (!program.starting) LogActiveApplication(u"WM_KILLFOCUS: ");
}

void UnlockAskedByService(WPARAM charger)
{
    // Never past the PIN pad, the emergency dialer, a call or the power-off slider.
    const ScreenMode mode = lockState.screenMode;
    if (mode == ModeIncomingCall || IsPadMode(mode) || mode == ModeShutDown) return;
    // The cause matters in UNLOCK: only a user's unlock opens the pending view.
    RequestUnlock(charger == 1 ? UnlockCause::Charger : UnlockCause::User);
}

void ServiceLockStateChanged(WPARAM locked, LPARAM screenOff)
{
    const ScreenMode mode = lockState.screenMode;
    if (mode == ModeIncomingCall || mode == ModeRingerVolume || mode == ModeShutDown) return;
    if (logEnabled) LogPrintf(u"Tarnel Locked: %d, %d", static_cast<int>(locked), static_cast<int>(screenOff));
    // Acts only when the service reports both the lock and the dark screen; other combinations are
    // just logged.
    if (locked == 1 && screenOff == 1) KillAllTimer(DisplayAfter::Awake);
}

// The next plain focus then starts a fresh lock in WindowFocused instead of resuming the old one.
void AllowRelock() { lockState.lockScreenActive = 0; }

// Stores the start of the lock, or 0 for none. If the key cannot be opened nothing is stored and
// the caller is not told; the log line shows the low 32 bits either way.
void SaveLastLockTime(ULONGLONG seconds)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        BYTE bytes[8];
        // Lowest byte first, whatever the processor's own order: 0x0102 is stored as 02 01 and six
        // zero bytes. ReadLastLockTime puts them together from the last byte down.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<BYTE>(seconds >> (8 * i));
        RegSetValueEx(key, u"LastLockTime", 0, REG_BINARY, bytes, sizeof bytes);
        // Writes the key out now instead of at some later time, so the lock time is not lost if
        // the device goes down.
        RegFlushKey(key);
        RegCloseKey(key);
    }
    if (logEnabled) LogPrintf(u"SaveLastLockTime %0X", static_cast<DWORD>(seconds));
}

// Returns 0 when the key or the value cannot be read. FadeInStart takes 0 as no lock running,
// while IsPinDue sees a huge elapsed time and finds the PIN due.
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
    if (lockState.pinForced) return true;
    // The signed result shows a clock that was set back. With a lock at 1000 and a PasswordTime of
    // 60, 1060 is still in time, 1061 is due, and 990 gives -10 and is due as well.
    LONGLONG elapsed = static_cast<LONGLONG>(nowSeconds - lastLockSeconds);
    if (elapsed < 0 || elapsed > lockSettings.PasswordTime) return true;
    if (!lockState.lockTickValid) return false;
    // The tick count does not follow the wall clock, so setting that back to a moment inside the
    // allowed time does not hide how long the lock has lasted. Parts of a second are dropped:
    // 60999 ms count as 60.
    LONGLONG tickElapsed = (nowTick - lockState.lockTick) / 1000;
    return tickElapsed > lockSettings.PasswordTime;
}

void FadeInStart(LockEntry entry)
{
    const bool slidingIn = entry == LockEntry::SlidingIn;
    if (logEnabled) LogPrintf(u"FadeInStart %d", slidingIn ? 1 : 0);
    HWND front = GetForegroundWindow();
    if (front != program.mainWindow) {
        if (logEnabled) LogPrintf(u"FG is 0%X", LogHandle(front));
        RaiseLockWindow(false);
    }
    SHFullScreen(program.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    mainDisplay.Resume();
    // A lock time already running is kept, so showing the lock screen again does not give the user
    // a new PasswordTime. The time and the tick are taken together because IsPinDue measures both
    // against the same limit.
    if (!lockState.redrawFrozen && ReadLastLockTime() == 0) {
        SaveLastLockTime(GetCurrentSeconds());
        lockState.lockTick = GetTickCount();
        lockState.lockTickValid = 1;
    }
    lockState.redrawFrozen = 0;
    RestartGifWallpaper();
    if (slidingIn) ShowTransition(Backdrop::Fades);
    SetAllTimer();
    PostToTarnel(suite::WM_Locked, 0, 0);
    lockState.lockScreenActive = 1;
}

void RequestUnlock(UnlockCause cause)
{
    HoldKnobAtEnd();
    UpdateStatusTime();
    HapticPress();
    // Sets an open view back to ModeLock, so what follows starts from the plain lock screen.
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
    if (IsPinDue(now, lastLock, GetTickCount()) || lockState.pinAccepted) {
        mainDisplay.Resume();
        ResetAnimLCD();
        if (lockState.pinAccepted) {
            // The pad's own transition runs here, which is why UNLOCK is called with AtOnce and
            // adds neither a second transition nor the sound.
            HideTransition(MusicTakesOver() ? Backdrop::Kept : Backdrop::Fades, Pace::Normal);
            UnloadPinPad();
            UNLOCK(UnlockMotion::AtOnce, cause);
            // Cleared once the unlock is done; left set, it would let the next request pass
            // without a PIN.
            lockState.pinAccepted = 0;
            return;
        }
        PlayUnlockSound();
        // The pad slides in before the mode becomes ModePassword. The cause is not kept: after the
        // PIN, UnlockWithAcceptedPin asks again as User, so an unlock begun by the charger then
        // opens a pending view too.
        LoadPinPad();
        PinPadSlideIn(Backdrop::Kept);
        lockState.screenMode = ModePassword;
        LoadPinPadKeys();
        return;
    }
    UNLOCK(UnlockMotion::Animated, cause);
}

int UNLOCK(UnlockMotion motion, UnlockCause cause)
{
    const bool animate = motion == UnlockMotion::Animated;
    if (logEnabled) LogPrintf(u"UNLOCK");
    // The service restores the shell before the lock screen goes on.
    SendToTarnel(suite::WM_Unlocked, 0, 0);
    lockState.lockScreenActive = 0;
    KillAllTimer(DisplayAfter::Awake);
    if (animate) PlayUnlockSound();
    // Ends the timing of this lock. With 0 stored, the next FadeInStart records a new start, and a
    // forced PIN counts for one lock only.
    SaveLastLockTime(0);
    lockState.lockTickValid = 0;
    lockState.pinForced = 0;
    mainDisplay.Suspend();
    // The last call's line lasts for one lock; the column is laid out again without it.
    if (infoColumn.lastCallShown) {
        HideLastCallLine();
        LayoutInfoColumn();
    }
    // The first match decides what follows: the pending view, the music player, the unlock
    // program, then home if Unlock2Home is set. A charger's unlock skips the pending view.
    if (cause == UnlockCause::User && lockState.pendingView != PendingNone) {
        if (animate) HideTransition(Backdrop::Fades, Pace::Normal);
        RunPendingAction();
        ResetSliderText();
    } else if (MusicTakesOver()) {
        if (animate) HideTransition(IsChargingOverlayShown() ? Backdrop::Fades : Backdrop::Kept, Pace::Fast);
        SendToTunara(WM_SETFOCUS, 1, 0);
    } else if (!RunUnlockProgram()) {
        if (animate) HideTransition(Backdrop::Fades, Pace::Normal);
        if (lockSettings.Unlock2Home) SetForegroundWindow(GetDesktopWindow());
    }
    DimUnreadSlots();
    ResetKnob();
    UnfreezeKnob();
    // The window is hidden last, after the transition has run and the slots and the knob have been
    // put back for the next lock.
    ShowWindow(program.mainWindow, SW_HIDE);
    return 1;
}

// Returns true only when the program was started. On any failure UNLOCK goes on as if none were
// set.
bool RunUnlockProgram()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    // This local name hides the global program object within the function.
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
    // SEE_MASK_NOCLOSEPROCESS leaves the process handle to the caller, who must close it. It can
    // be null even on success, when no new process was started.
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return true;
}

void LockWithPassword()
{
    LoadPasswordLock();
    if (logEnabled) LogPrintf(u"WM_LOCK_PASSWORD %d", lockSettings.PasswordLock);
    // With the PIN turned off the request does nothing, not even a lock without a PIN.
    if (!lockSettings.PasswordLock) return;
    // Dates the lock back by the whole PasswordTime. At 1000 with a PasswordTime of 60 it stores
    // 940, so the elapsed 60 is not yet over the limit; pinForced covers that first second, and
    // afterwards the stored time alone makes the PIN due. FadeInStart finds it nonzero and keeps
    // it.
    SaveLastLockTime(GetCurrentSeconds() - static_cast<ULONGLONG>(lockSettings.PasswordTime));
    // An older tick would not belong to the time just stored, so it no longer counts.
    lockState.lockTickValid = 0;
    lockState.pinForced = 1;
    LockSoon();
}
