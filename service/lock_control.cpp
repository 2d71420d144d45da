// Finding kelvo, messaging it and the clients, waking, hiding and unlocking.
#include "service/lock_control.h"
#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"
#include "foundation/lock_record.h"
#include "foundation/pin.h"
#include "service/call_state.h"
#include "service/device_services.h"
#include "service/keyboard_hook.h"
#include "service/kelvo_watch.h"
#include "service/lock_cover.h"
#include "service/music_control.h"
#include "service/phone_line.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/timers.h"

namespace {

constexpr DWORD kLockSoundDelayMs = 500;

// The platform's form that also brings the window's owned windows forward.
HWND WithOwnedWindows(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1); }

void ShowAndFrontKelvo()
{
    ShowWindow(service.kelvoWindow, SW_SHOW);
    SetForegroundWindow(WithOwnedWindows(service.kelvoWindow));
}

void StartKelvo(KelvoStart start)
{
    // A phone recorded as locked never gets a hidden lock screen.
    if (start == KelvoStart::Hidden && IsLockRecorded()) {
        StartKelvoLocked();
        return;
    }
    service.launchingKelvo = 1;
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = service.kelvoPath;
    if (start == KelvoStart::Hidden) {
        DebugLog(u"Start & Hide Kelvo");
        info.lpParameters = u"-hide";
        info.nShow = SW_HIDE;
        service.lockScreenUp = 0;
    } else {
        info.nShow = SW_SHOWNORMAL;
    }
    if (ShellExecuteEx(&info)) WatchKelvoProcess(info.hProcess);
    SetTimer(service.serviceWindow, LAUNCH_GUARD_TIMER, kLaunchGuardMs, nullptr);
}

// The lock screen's own windows (its boxes too) and the service's (the cover).
bool SuiteWindow(HWND window)
{
    const DWORD process = ProcessOfWindow(window);
    return process == GetCurrentProcessId() ||
           (service.kelvoWindow != nullptr && process == ProcessOfWindow(service.kelvoWindow));
}

void PostToClient(size_t slot, UINT message, WPARAM wParam)
{
    if (service.clientWindows[slot] == nullptr) return;
    if (!PostMessage(service.clientWindows[slot], message, wParam, 0)) service.clientWindows[slot] = nullptr;
}

}  // namespace

void FindKelvoWindow()
{
    service.kelvoWindow = FindWindow(suite::kKelvoWindow, suite::kKelvoWindow);
    DebugLog(u"SlideWnd %0X", LogHandle(service.kelvoWindow));
    WatchKelvoWindow(service.kelvoWindow);
}

void RefreshKelvoWindow()
{
    if (service.kelvoWindow == nullptr || !IsWindow(service.kelvoWindow)) FindKelvoWindow();
}

BOOL PostToKelvo(UINT message, WPARAM wParam)
{
    RefreshKelvoWindow();
    if (service.kelvoWindow == nullptr) return FALSE;
    return PostMessage(service.kelvoWindow, message, wParam, service.displayOff);
}

LRESULT SendToKelvo(UINT message, WPARAM wParam)
{
    RefreshKelvoWindow();
    if (service.kelvoWindow == nullptr) return 0;
    return SendMessage(service.kelvoWindow, message, wParam, 0);
}

void RelayToClients(UINT message, WPARAM wParam)
{
    PostToKelvo(message, wParam);
    for (size_t slot = 0; slot < kClientSlots; ++slot) PostToClient(slot, message, wParam);
}

void PostRepeatLock(UINT message, DWORD count)
{
    PostToKelvo(message, count);
    if (settings.lockNotification == 0) return;
    DebugLog(u"Post & Repeat Lock %d", count);
    if (count != 0) PostToKelvo(suite::WM_RepeatLock, 0);
}

void RegisterClient(HWND window)
{
    if (window == nullptr || !IsWindow(window)) return;
    for (Shared<HWND>& slot : service.clientWindows) {
        if (slot == nullptr) {
            slot = window;
            return;
        }
    }
}

void UnregisterClient(HWND window)
{
    if (window == nullptr) return;
    for (Shared<HWND>& slot : service.clientWindows) {
        if (slot == window) {
            slot = nullptr;
            return;
        }
    }
}

void SendBatteryTo(HWND window)
{
    if (window != nullptr) PostMessage(window, suite::WM_UpdateBattery, service.batteryLevel, service.acOnline);
}

void BroadcastBattery()
{
    FindKelvoWindow();
    SendBatteryTo(service.kelvoWindow);
    for (size_t slot = 0; slot < kClientSlots; ++slot) {
        Shared<HWND>& client = service.clientWindows[slot];
        if (client != nullptr &&
            !PostMessage(client, suite::WM_UpdateBattery, service.batteryLevel, service.acOnline)) {
            client = nullptr;
        }
    }
}

void SendBatteryToZqv() { SendBatteryTo(FindWindow(suite::kZqvWindow, suite::kZqvWindow)); }

void PostToMusicPlayer(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND player = FindWindow(suite::kMusicPlayerWindow, suite::kMusicPlayerWindow);
    if (player != nullptr) PostMessage(player, message, wParam, lParam);
}

bool KelvoInFront()
{
    HWND front = GetForegroundWindow();
    DebugLog(u"Already Locked? %0X(%0X)", LogHandle(front), LogHandle(service.kelvoWindow));
    return service.kelvoWindow != nullptr && front == service.kelvoWindow;
}

void AwakeKelvo(WhileLocked whileLocked, KelvoStart start)
{
    const bool frontOnly = whileLocked == WhileLocked::FrontOnly;
    DebugLog(u"Awaking Kelvo cl:%d lk:%d", frontOnly ? 1 : 0, service.lockScreenUp);
    // An incoming call still lets kelvo show its call screen.
    if (start == KelvoStart::Visible && service.incoming == 0 && CallActivity()) return;
    if (frontOnly && service.lockScreenUp) {
        if (!KelvoWindowAtHand()) return;
        if (KelvoInFront()) return;
        DebugLog(u"GW %0X", LogHandle(GetForegroundWindow()));
        SetSlideForeground();
        return;
    }
    DebugLog(u"Awaking Kelvo");
    DebugLog(u"Incoming=%d Talking=%d OnHold=%d Dialing=%d", service.incoming, service.talking,
             static_cast<int>(CallOnHold()), service.dialing);
    RefreshKelvoWindow();
    if (service.kelvoWindow != nullptr) ShowAndFrontKelvo();
    if (service.kelvoWindow == nullptr || GetForegroundWindow() != service.kelvoWindow) {
        if (service.kelvoWindow != nullptr) {
            ShowAndFrontKelvo();
        } else if (service.launchingKelvo == 0) {
            StartKelvo(start);
        }
    }
    DebugLog(u"Finish Awaking Kelvo");
}

void SetSlideForeground()
{
    DebugLog(u"SetSlideForeground");
    RefreshKelvoWindow();
    ShowWindow(service.kelvoWindow, SW_SHOW);
    PostToKelvo(WM_SETFOCUS, 1);
    SubclassShellWindows();
}

void HideKelvo()
{
    RestoreHomeScreen();
    RestoreDesktop();
    FindKelvoWindow();
    if (service.kelvoWindow != nullptr && IsWindowVisible(service.kelvoWindow)) {
        DebugLog(u"Hiding Kelvo");
        ShowWindow(service.kelvoWindow, SW_HIDE);
    }
}

void RunCaller(BYTE callerScreen)
{
    DebugLog(u"RunCaller: %d(%d)", service.callKind, service.callerScreenPosted);
    if (service.callerScreenPosted) return;
    RefreshKelvoWindow();
    if (service.kelvoWindow != nullptr) {
        PostMessage(service.kelvoWindow, suite::WM_RunCaller, reinterpret_cast<WPARAM>(service.serviceWindow),
                    service.callKind);
        SetWindowLong(service.kelvoWindow, GWL_EXSTYLE, suite::kKelvoTopmostExStyle);
        service.callerScreenPosted = 1;
        DebugLog(u"Posted Caller: %d(%d)", service.callKind, service.callerScreenPosted);
    } else {
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
    }
    if (callerScreen == 1) service.callerScreenActive = 1;
    service.propNameForwarded = 0;
}

void LockNow(HANDLE stop)
{
    if (KelvoInFront() || ExceptionIsRunning()) return;
    AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
    if (stop != nullptr) {
        if (WaitForSingleObject(stop, kLockSoundDelayMs) == WAIT_OBJECT_0) return;
    } else {
        Sleep(kLockSoundDelayMs);
    }
    PostToKelvo(suite::WM_PlayLockSound, 0);
}

void BGAutoStart()
{
    DebugLog(u"BGAutoStart");
    if (KelvoInFront()) {
        SendToKelvo(suite::WM_BACKLIGHT_OFF_NOANIM, 0);
        Sleep(1000);
        SendToKelvo(suite::WM_StopAllTimer, 0);
        Sleep(200);
    } else if (settings.autoStart && !ExceptionIsRunning()) {
        AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
        Sleep(1000);
        PostToKelvo(suite::WM_StopAllTimer, 0);
        Sleep(200);
    }
    if (service.displayOff == 1) {
        service.reminderTick = 0;
        StopUnattendedMode();
    }
}

void DelayedWake()
{
    DebugLog(u"NT: (%d - %d; %d)", GetTickCount(), service.reminderTick, service.unlockTick);
    // One wake is skipped after a reminder that came while lock notifications were off.
    if (service.reminderTick != 0) {
        service.reminderTick = 0;
        return;
    }
    if (KelvoInFront()) {
        PostToKelvo(WM_SETFOCUS, 2);
    } else if (!ExceptionIsRunning()) {
        AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
    }
    DebugLog(u"Delay Wakeup");
    CheckWallpaperOverdue();
}

void DelayedUnlock()
{
    if (service.lockScreenUp) {
        service.delayedUnlockPending = 1;
        KillTimer(service.serviceWindow, WAKE_UP_DELAY_TIMER);
        SetTimer(service.serviceWindow, DELAY_UNLOCKED_TIMER, settings.wakeUpDelayMs + 1000, nullptr);
    } else {
        service.delayedUnlockCharger = 0;
    }
    DebugLog(u"Delay Unlock L=%d DU=%d PC=%d", service.lockScreenUp, service.delayedUnlockPending,
             service.delayedUnlockCharger);
}

void StartKelvoLocked()
{
    DebugLog(u"Start Kelvo locked");
    StartKelvo(KelvoStart::Visible);
    // The PIN comes first, whatever PasswordTime says.
    if (IsPinLockOn()) SetTimer(service.serviceWindow, PASSWORD_TIMER, kPasswordRetryMs, nullptr);
}

void LockWithPin()
{
    AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
    PostMessage(service.serviceWindow, suite::WM_Locked, 0, 0);
    SetTimer(service.serviceWindow, PASSWORD_TIMER, kPasswordRetryMs, nullptr);
}

void MarkLocked()
{
    service.lockScreenUp = 1;
    RecordLock();
    SwitchKeyboardHook(0);
    SubclassShellWindows();
    // The phone's full-screen request does not move the shell's bars here:
    // the service holds them away until the unlock puts them back.
    HideTaskBar();
    HideSoftKeyBar();
    HideNotificationBubble();
    SaveReminderOption();
    DisableReminderOption();
    service.reminderTick = 0;
    StopUnattendedMode();
    DebugLog(u"Locked %d", service.displayOff);
    KelvoIsUp();
    PostToKelvo(suite::WM_TarnelLocked, 1);
}

void MarkUnlocked()
{
    service.lockScreenUp = 0;
    ClearLockRecord();
    KillTimer(service.serviceWindow, WAKE_UP_DELAY_TIMER);
    SwitchKeyboardHook(1);
    RestoreHomeScreen();
    RestoreDesktop();
    RestoreReminderOption();
    StartUnattendedMode();
    DropOwnCall();
    DebugLog(u"Unlocked");
    service.unlockTick = GetTickCount();
    PostToKelvo(suite::WM_TarnelLocked, 0);
}

void KeepKelvoInFront()
{
    if (!service.lockScreenUp) return;
    HWND front = GetForegroundWindow();
    if (front == nullptr || SuiteWindow(front) || IsCallWindow(front)) return;
    DebugLog(u"Front taken by %0X", LogHandle(front));
    // A topmost window would stay over the lock screen in front of it.
    if (GetWindowLong(front, GWL_EXSTYLE) & WS_EX_TOPMOST)
        SetWindowPos(front, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (CoverShown()) {
        FrontCover();
    } else {
        BringKelvoToFront();
    }
}
