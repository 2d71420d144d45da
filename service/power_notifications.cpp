// The power-notification thread and its lock decisions.
#include "service/power_notifications.h"
#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/power.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/call_state.h"
#include "service/device_services.h"
#include "service/lock_control.h"
#include "service/music_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/timers.h"

#include <cstring>

namespace {

using namespace suite;

constexpr DWORD kQueueMessageSize = 44;
constexpr DWORD kNotificationKinds = PBT_TRANSITION | PBT_POWERINFOCHANGE;
constexpr size_t kStateNameLength = (kQueueMessageSize - kPowerBroadcastHeaderSize) / sizeof(WCHAR);

constexpr DWORD kIdleFlags = POWER_STATE_IDLE;
constexpr DWORD kSuspendFlags = POWER_STATE_SUSPEND;
constexpr DWORD kUnattendedFlags = POWER_STATE_UNATTENDED;
constexpr DWORD kPasswordFlags = POWER_STATE_PASSWORD | POWER_STATE_ON;

constexpr DWORD kRepeatedOnMs = 2000;
constexpr DWORD kAfterCallMs = 1500;
constexpr DWORD kAfterUnlockMs = 3000;
constexpr UINT kOverlayClosingMs = 500;
constexpr WPARAM kRejectSoftKey = 0x71;
constexpr BYTE kActionUnlock = 1;
constexpr BYTE kActionLock = 2;

// What the thread keeps for itself from one notification to the next.
struct PowerThreadState {
    // The AC state last seen; the window thread gets it with the battery.
    BYTE acOnline = 0;
    // The last "on" transition the thread looked at.
    DWORD lastOnTick = 0;
    // Set when the service itself dimmed the display for the music: that
    // idle transition is not a blank to lock on.
    BYTE idleForMusic = 0;
};

// Waits on the thread's stop event; true when the thread must end.
bool StopWithin(DWORD milliseconds)
{
    return WaitForSingleObject(service.powerStopEvent, milliseconds) == WAIT_OBJECT_0;
}

bool Elapsed(DWORD since, DWORD now, DWORD milliseconds) { return since == 0 || now - since >= milliseconds; }

void OnPowerInfo(PowerThreadState& thread, const POWER_BROADCAST_POWER_INFO& info)
{
    BYTE online = info.bACLineStatus == AC_LINE_ONLINE ? 1 : 0;
    if (online != thread.acOnline) {
        thread.acOnline = online;
        if (online) {
            service.delayedUnlockCharger = 1;
            if (settings.actionOnAc == kActionUnlock) {
                DelayedUnlock();
            } else if (settings.actionOnAc == kActionLock) {
                LockNow(service.powerStopEvent);
            }
        }
    }
    PostMessage(service.serviceWindow, WM_PowerStatus, info.bBatteryLifePercent, online);
}

// The display came on.
void OnDisplayOn(PowerThreadState& thread, DWORD flags)
{
    service.passwordStateSeen = 0;
    thread.idleForMusic = 0;
    if (service.displayOff == 0) {
        DebugLog(u"LCD is ON");
        return;
    }
    service.displayOff = 0;
    DWORD now = GetTickCount();
    if (!Elapsed(thread.lastOnTick, now, kRepeatedOnMs)) {
        DebugLog(u"PS: %0X ignored (%d - %d)", flags, now, thread.lastOnTick);
        thread.lastOnTick = now;
        return;
    }
    thread.lastOnTick = now;
    if (!Elapsed(service.lastDisconnectTick, now, kAfterCallMs)) {
        DebugLog(u"DS: %0X ignored (%d - %d)", flags, now, service.lastDisconnectTick);
        return;
    }
    if (!Elapsed(service.unlockTick, now, settings.wakeUpDelayMs + kAfterUnlockMs)) return;
    if (service.delayedUnlockPending) {
        DebugLog(u"DelayUnlocking");
        return;
    }
    if (CallActivity()) {
        DebugLog(u"Phone is running");
        return;
    }
    if (settings.autoStart) {
        if (KelvoInFront()) PostToKelvo(WM_ACTIVATE, WA_ACTIVE);
        SetTimer(service.serviceWindow, WAKE_UP_DELAY_TIMER, settings.wakeUpDelayMs, nullptr);
        return;
    }
    if (StopWithin(settings.wakeUpDelayMs)) return;
    if (KelvoInFront()) {
        PostToKelvo(WM_ACTIVATE, WA_ACTIVE);
        PostToKelvo(WM_SETFOCUS, 1);
    }
    CheckWallpaperOverdue();
}

// The display went dark over the lock screen: the PIN pad closes, and the
// digits typed so far with it, so the next person sees the slider.
void CloseThePadInTheDark()
{
    if (service.lockScreenUp && !CallActivity() && KelvoInFront()) PostToKelvo(WM_BACKLIGHT_OFF_NOANIM, 0);
}

// The display went dark by itself.
void OnIdle(PowerThreadState& thread)
{
    service.displayOff = 1;
    if (CallActivity()) return;
    if (service.volumeOverlayShown) PostToKelvo(WM_VolumeControl, 0);
    if (thread.idleForMusic) {
        thread.idleForMusic = 0;
        return;
    }
    if (KelvoInFront()) {
        CloseThePadInTheDark();
        return;
    }
    if (!settings.blankStart || ExceptionIsRunning()) return;
    if (StopWithin(settings.wakeUpDelayMs)) return;
    AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
}

// The power button turned the display off.
void OnUnattended(PowerThreadState& thread)
{
    if (service.delayedUnlockPending) {
        DebugLog(u"DelayUnlocking");
        service.displayOff = 0;
        return;
    }
    if (service.displayOff != 0) return;
    service.displayOff = 1;
    if (settings.callerId && service.incoming && settings.powerButtonEndCall) {
        PostMessage(service.serviceWindow, WM_PhoneKey, kRejectSoftKey, 0);
        RefreshKelvoWindow();
        if (service.kelvoWindow != nullptr) PostMessage(service.kelvoWindow, WM_PowerButtonHangUp, 0, 0);
        DebugLog(u"Power button hang up");
        return;
    }
    if (CallActivity()) return;
    if (MusicIsRunning()) {
        // The music plays on with the display dark and nothing locked.
        StopUnattendedMode();
        thread.idleForMusic = 1;
        SetSystemPowerState(nullptr, POWER_STATE_IDLE, POWER_FORCE);
        return;
    }
    UINT delay = 0;
    if (service.volumeOverlayShown) {
        SendToKelvo(WM_VolumeControl, 0);
        delay = kOverlayClosingMs;
    }
    if (service.powerOffSliderShown) {
        SendToKelvo(WM_PowerOffSlider, 1);
        delay = kOverlayClosingMs;
    }
    SetTimer(service.serviceWindow, POWER_BUTTON_TIMER, delay, nullptr);
}

// The device woke into its password state.
void OnPasswordState(const PowerThreadState& thread)
{
    service.passwordStateSeen = 1;
    if (CallActivity()) return;
    if (KelvoInFront()) {
        PostToKelvo(WM_BACKLIGHT_OFF, 0);
        return;
    }
    bool wanted = (settings.idleStart && !thread.acOnline) || (settings.acIdleStart && thread.acOnline == 1);
    if (wanted && !ExceptionIsRunning()) AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
}

bool NameBegins(const WCHAR* name, const WCHAR* prefix) { return _wcsnicmp(name, prefix, wcslen(prefix)) == 0; }

void OnTransition(PowerThreadState& thread, DWORD flags, const WCHAR* name)
{
    DebugLog(u"Power State: 0x%0X %s LCDOff=%d", flags, name, service.displayOff);
    if (NameBegins(name, u"resuming")) {
        if (service.delayedUnlockPending) service.displayOff = 0;
    } else if (NameBegins(name, u"on")) {
        OnDisplayOn(thread, flags);
    } else if (flags == kIdleFlags) {
        OnIdle(thread);
    } else if (flags == kSuspendFlags) {
        service.displayOff = 1;
        CloseThePadInTheDark();
    } else if (flags == kUnattendedFlags) {
        OnUnattended(thread);
    } else if (flags == kPasswordFlags) {
        OnPasswordState(thread);
    }
}

// One record as read from the queue; records of other kinds, transitions
// without a name and records shorter than they say are ignored.
void OnBroadcast(PowerThreadState& thread, const BYTE* record, DWORD size)
{
    if (size < kPowerBroadcastHeaderSize) return;
    DWORD kind = 0, flags = 0, length = 0;
    std::memcpy(&kind, record, sizeof kind);
    std::memcpy(&flags, record + 4, sizeof flags);
    std::memcpy(&length, record + 8, sizeof length);
    const BYTE* body = record + kPowerBroadcastHeaderSize;
    DWORD bodySize = size - kPowerBroadcastHeaderSize;
    if (length > bodySize) return;
    if (kind == PBT_POWERINFOCHANGE && length >= sizeof(POWER_BROADCAST_POWER_INFO)) {
        POWER_BROADCAST_POWER_INFO info;
        std::memcpy(&info, body, sizeof info);
        OnPowerInfo(thread, info);
    } else if (kind == PBT_TRANSITION && length != 0) {
        WCHAR name[kStateNameLength + 1] = {};
        std::memcpy(name, body, length / sizeof(WCHAR) * sizeof(WCHAR));
        OnTransition(thread, flags, name);
    }
}

}  // namespace

void OnPowerStatus(WPARAM percent, LPARAM acOnline)
{
    service.batteryLevel = static_cast<BYTE>(percent);
    service.acOnline = static_cast<BYTE>(acOnline);
    DebugLog(u"Battery: %d(%d)", service.batteryLevel, service.acOnline);
    BroadcastBattery();
}

DWORD PowerNotificationThread(LPVOID)
{
    MSGQUEUEOPTIONS options{};
    options.dwSize = sizeof options;
    options.dwFlags = MSGQUEUE_NOPRECOMMIT;
    options.cbMaxMessage = kQueueMessageSize;
    options.bReadAccess = TRUE;
    HANDLE queue = CreateMsgQueue(nullptr, &options);
    HANDLE notifications = queue != nullptr ? RequestPowerNotifications(queue, kNotificationKinds) : nullptr;
    if (notifications == nullptr) {
        DebugLog(u"Error: couldn't create MsgQueue or request PowerNotifications");
        if (queue != nullptr) CloseMsgQueue(queue);
        return 0;
    }
    PowerThreadState thread;
    thread.acOnline = service.acOnline;  // read at start-up, before this thread
    // The stop event first: a stop wins over the notifications still queued.
    const HANDLE waits[2] = {service.powerStopEvent, queue};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        BYTE record[kQueueMessageSize];
        DWORD size = 0, flags = 0;
        if (ReadMsgQueue(queue, record, sizeof record, &size, 0, &flags)) OnBroadcast(thread, record, size);
    }
    StopPowerNotifications(notifications);
    CloseMsgQueue(queue);
    return 0;
}
