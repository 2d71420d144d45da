// The service window: creation and destruction, closing, the lock
// bookkeeping, the counters and relays, the requests of the other programs
// and the window's timers.
#include "service/window_proc.h"
#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/status.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/calendar_export.h"
#include "service/call_state.h"
#include "service/caller_lookup.h"
#include "service/device_services.h"
#include "service/incoming_dialog.h"
#include "service/keyboard_hook.h"
#include "service/kelvo_watch.h"
#include "service/lock_control.h"
#include "service/lock_cover.h"
#include "service/message_export.h"
#include "service/music_control.h"
#include "service/phone_line.h"
#include "service/power_notifications.h"
#include "service/registry_watches.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/sleep_timer.h"
#include "service/state_relays.h"
#include "service/timers.h"

#include <iterator>

namespace {

using namespace suite;

// The wParam of WM_CLOSE that asks for the closing box first. Any other value destroys the window
// at once, which is how CLOSE_BOX_TIMER ends the service with 0 without opening a second box.
constexpr WPARAM kCloseWithMessage = 1;
// Also the search key by which CLOSE_BOX_TIMER finds the box again, so the box and the search must
// keep sharing this constant.
constexpr const WCHAR* kBoxCaption = u"Tarnel2 Message";
constexpr DWORD kPowerThreadStopMs = 300;
constexpr DWORD kWatchThreadStopMs = 300;
constexpr DWORD kShutDownStartMs = 500;
constexpr DWORD kMessageExportDelayMs = 200;
// Counts the characters without the terminator, so the buffer holds one more.
constexpr size_t kDialNumberLength = 80;

// Posted, not sent: the handler runs from the message loop, after the current one has returned.
void PostToSelf(UINT message, WPARAM wParam) { PostMessage(service.serviceWindow, message, wParam, 0); }

// Arming a timer that is already running replaces it and starts its time again, so a burst of
// requests ends in one tick after the last of them. With no callback given, the tick arrives as
// WM_TIMER in OnTimer. It repeats until Disarm.
void Arm(UINT_PTR timer, UINT milliseconds) { SetTimer(service.serviceWindow, timer, milliseconds, nullptr); }

void Disarm(UINT_PTR timer) { KillTimer(service.serviceWindow, timer); }

// Threads are asked to stop through their event (set, not pulsed) and given
// the time they have; they end at their next wait. One that has not got
// there yet keeps its event, set, so that it still stops.
void StopThread(HANDLE& thread, HANDLE& stopEvent, DWORD milliseconds)
{
    // Both handles are taken by reference, so the caller's fields show the outcome: the thread
    // handle is null afterwards in either case, while the stop event is null only if the thread
    // has ended or was never started.
    if (stopEvent != nullptr) SetEvent(stopEvent);
    bool ended = thread == nullptr || WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    // Closing the handle does not end the thread; it only gives up this reference to it.
    if (thread != nullptr) CloseHandle(thread);
    thread = nullptr;
    if (!ended) {
        DebugLog(u"Thread still running");
        return;
    }
    if (stopEvent != nullptr) CloseHandle(stopEvent);
    stopEvent = nullptr;
}

// Returns null when the thread could not be created. The handle belongs to the caller, and
// StopThread closes it.
HANDLE StartThread(LPTHREAD_START_ROUTINE body) { return CreateThread(nullptr, 0, body, nullptr, 0, nullptr); }

// ---- creation, destruction, closing --------------------------------------------

void OnCreate(HWND window)
{
    // Must come first: WM_CREATE arrives before the creating call has returned the handle, and
    // Arm, Disarm and PostToSelf all use this field.
    service.serviceWindow = window;
    DebugLog(u"Tarnel Wnd %0X", LogHandle(window));
    ArmWallpaperTimer();
    // Set, never pulsed, and left set: every wait of the thread sees it.
    service.powerStopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (service.powerStopEvent != nullptr) service.powerThread = StartThread(PowerNotificationThread);
    TapiInitialize();
    BuildSimPhonebookCache();
    PimLogon(window);
    // Resets itself, unlike the power and kelvo stop events: the first wait it satisfies uses the
    // signal up.
    service.appointmentStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Made before the thread, so that no refresh set before it waits is lost.
    service.appointmentRefreshEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The thread is started only when both of its events exist. Otherwise its handle stays null,
    // which StopThread treats as already ended.
    if (service.appointmentStopEvent != nullptr && service.appointmentRefreshEvent != nullptr)
        service.appointmentThread = StartThread(AppointmentRefreshThread);
    service.dtmfDoneEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    KelvoWatchState& watch = service.kelvoWatch;
    watch.stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    watch.changedEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (watch.stopEvent != nullptr && watch.changedEvent != nullptr) watch.thread = StartThread(KelvoWatchThread);
    SwitchKeyboardHook(1);
    RegisterStateNotifications();
}

void OnDestroy()
{
    Disarm(LAUNCH_GUARD_TIMER);
    CloseStateNotifications();
    StopUnattendedMode();
    StopThread(service.powerThread, service.powerStopEvent, kPowerThreadStopMs);
    // Set before the wait below, which has no time limit: an export still running would otherwise
    // hold up the destruction until it had gone through all its items. APPOINTMENT_TIMER uses the
    // same flag to cut an export short.
    service.exportStopRequested = 1;
    // The store is logged off below: the export stops before its next item.
    StopThread(service.appointmentThread, service.appointmentStopEvent, INFINITE);
    // Closed only now, because the appointment thread could have been waiting on it until the
    // unlimited wait above returned.
    if (service.appointmentRefreshEvent != nullptr) CloseHandle(service.appointmentRefreshEvent);
    service.appointmentRefreshEvent = nullptr;
    if (service.dtmfDoneEvent != nullptr) CloseHandle(service.dtmfDoneEvent);
    service.dtmfDoneEvent = nullptr;
    KelvoWatchState& watch = service.kelvoWatch;
    StopThread(watch.thread, watch.stopEvent, kWatchThreadStopMs);
    // A null stop event is StopThread's sign that the thread is gone. If it outlasted its 300 ms,
    // the changed event stays open and the watch state is kept, since the thread may still use
    // both.
    if (watch.stopEvent == nullptr && watch.changedEvent != nullptr) {
        CloseHandle(watch.changedEvent);
        watch.changedEvent = nullptr;
        ForgetKelvoWatch();
    }
    TakeCoverDown();
    if (settings.callerId) ShowTaskBar();
    DropOwnCall();
    LineShutdown();
    SwitchKeyboardHook(0);
    ReleaseSimHandle();
    PimLogoff();
    // Ends the message loop, so it comes after the clean-up that still needs the window's thread.
    PostQuitMessage(0);
}

void CloseWithMessage()
{
    DebugLog(u"Close Message");
    // Armed before the box opens, because MessageBox does not return until the box is closed. The
    // box runs its own message loop, which still delivers WM_TIMER to this window; after 2000 ms
    // the timer closes the box and posts WM_CLOSE with 0. If the user dismisses the box sooner,
    // the service still goes on until that tick.
    Arm(CLOSE_BOX_TIMER, kCloseBoxMs);
    WCHAR text[64];
    FormatString(text, std::size(text), u"Tarnel2 & %s are closing...", suite::kKelvoWindow);
    MessageBox(nullptr, text, kBoxCaption, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// ---- counters -----------------------------------------------------------------

bool Negative(DWORD count) { return static_cast<LONG>(count) < 0; }

// The SMS (0x800C) and MMS (0x800D) counts.
void OnMessageCount(UINT message, DWORD count)
{
    bool sms = message == WM_CHANGE_MESSAGINGSMSUNREAD;
    DWORD& stored = sms ? service.counters.smsUnread : service.counters.mmsUnread;
    // With lock notification on, a count other than zero first exports the newest message, after a
    // pause of 200 ms that blocks this window's thread. Only then is kelvo told. Zero skips the
    // export and goes straight to the plain relay below.
    if (settings.lockNotification && count != 0) {
        Sleep(kMessageExportDelayMs);
        ExportNewestMessage(sms ? u"SMS" : u"MMS");
        BYTE preview = sms ? settings.showSmsPreview : settings.showMmsPreview;
        // The preview is for a rise only: going from 2 to 3 shows it, going from 3 to 2 does not.
        // The comparison is signed, so a stored 0xFFFFFFFF counts as -1 and a new 1 is a rise. The
        // stored count must therefore be replaced after this test, not before. This path posts the
        // count itself and returns, so PostRepeatLock is not called as well.
        if (preview && service.lockScreenUp && static_cast<LONG>(count) > static_cast<LONG>(stored) &&
            !CallActivity()) {
            SwitchSystemPowerOn();
            PostToKelvo(WM_ShowMessage, sms ? 0 : 1);
            stored = count;
            PostToKelvo(message, count);
            return;
        }
    }
    stored = count;
    // A negative MMS count is stored but not passed on; a negative SMS count still is.
    if (!sms && Negative(count)) return;
    PostRepeatLock(message, count);
}

void OnEmailCount(DWORD count)
{
    DebugLog(u"WM_CHANGE_MESSAGINGTOTALEMAILUNREAD %d(%d)", count, service.counters.emailUnread);
    if (service.displayOff) StartUnattendedMode();
    service.counters.emailUnread = count;
    // Without lock notification there is neither an export nor a preview, so the timer is left
    // alone.
    if (!settings.lockNotification) {
        PostRepeatLock(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, count);
        return;
    }
    PostToKelvo(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, count);
    // Signed, so that a negative count cancels a waiting preview just as zero does.
    if (static_cast<LONG>(count) < 1) {
        Disarm(EMAIL_PREVIEW_TIMER);
    } else {
        // Each new count starts the 3000 ms again: with counts at 0 ms and 1000 ms, the preview is
        // tried at 4000 ms, once.
        Arm(EMAIL_PREVIEW_TIMER, kEmailPreviewMs);
    }
}

void OnMissedCalls(DWORD count)
{
    DebugLog(u"WM_CHANGE_PHONEMISSEDCALLS %d", count);
    service.counters.missedCalls = count;
    PostToKelvo(WM_CHANGE_PHONEMISSEDCALLS, count);
    // The count itself is passed on in every case; the lock is repeated only for a count other
    // than zero and not during a conversation.
    if (count != 0 && !service.talking) PostToKelvo(WM_RepeatLock, 0);
}

void OnReminders()
{
    // Counted afresh here; the message's own value is not used. That is why REMINDER_TIMER can
    // post WM_CHANGE_REMINDER with 0.
    DWORD count = CountReminders();
    service.counters.remindersActive = count;
    if (count != 0) {
        if (!settings.lockNotification) {
            // The tick marks when reminders were last found while lock notification is off.
            // WM_OffDisplay and WM_PowerOff set it back to 0.
            service.reminderTick = GetTickCount();
        } else if (service.lockScreenUp && !CallActivity()) {
            PostToKelvo(WM_ShowNotification, count);
        }
    }
    PostToKelvo(WM_CHANGE_REMINDER, count);
    DebugLog(u"Change_Reminder %d(%d) LCD=%d", count, service.reminderTick, service.displayOff);
}

// After a headset relay: unplugged closes the music player, plugged starts it.
void ApplyHeadsetRule(bool plugged)
{
    if (!plugged && settings.hpCloseTunara) CloseMusicPlayer();
    if (plugged && settings.hpStartTunara) StartMusicPlayer();
}

void OnStylus(DWORD state)
{
    // Recorded before the settings are looked at, so the state stays right even when the stylus
    // controls nothing. Locking on return needs both settings: stylusInLock has no effect while
    // stylusOutUnlock is off.
    service.stylusOut = static_cast<BYTE>(state);
    if (!settings.stylusOutUnlock) return;
    if (state != 0) {
        DelayedUnlock();
    } else if (settings.stylusInLock) {
        LockNow();
    }
}

// kelvo asks for everything it shows at once.
void OnRequestStatus()
{
    // Answers from the stored counters without counting again, so each handler that receives a
    // count has to store it for a later request to be right.
    const RelayedCounters& c = service.counters;
    PostToKelvo(WM_CHANGE_TASKSACTIVE, c.tasksActive);
    PostToKelvo(WM_CHANGE_PHONEMISSEDCALLS, c.missedCalls);
    PostToKelvo(WM_CHANGE_MESSAGINGSMSUNREAD, c.smsUnread);
    PostToKelvo(WM_CHANGE_MESSAGINGMMSUNREAD, c.mmsUnread);
    PostToKelvo(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, c.voicemailUnread);
    PostToKelvo(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, c.emailUnread);
    PostToKelvo(WM_CHANGE_FLEXMAILUNREAD, c.flexMailUnread);
    PostToKelvo(WM_CHANGE_WLMUNREAD, c.messengerUnread);
    PostToKelvo(WM_CHANGE_REMINDER, c.remindersActive);
    PostToKelvo(WM_CHANGE_ACTIVESYNC, c.activeSyncSyncing);
    // Title and album go out with 0: the message only says that they are to be refreshed. They and
    // the status are left out when no player window exists, but the volume is sent regardless.
    if (FindWindow(kMusicPlayerWindow, kMusicPlayerWindow) != nullptr) {
        PostToKelvo(WM_CHANGE_MUSICTITLE, 0);
        PostToKelvo(WM_CHANGE_MUSICALBUM, 0);
        PostToKelvo(WM_CHANGE_MUSICSTATUS, c.musicStatus);
    }
    PostToKelvo(WM_CHANGE_MUSICVOLUME, c.musicVolume);
}

// ---- requests of the other programs -------------------------------------------

void OnRefreshSetting()
{
    DebugLog(u"WM_RefreshSetting");
    // The new settings are in place before the wallpaper timer is armed and the SMS watch
    // registered again.
    LoadSettings();
    ArmWallpaperTimer();
    SendToKelvo(WM_CLOSE, 0);
    // The old kelvo's lock state and window handle are dropped, so that nothing acts on them
    // during the 800 ms before RELAUNCH_TIMER starts it hidden.
    service.lockScreenUp = 0;
    service.kelvoWindow = nullptr;
    ReregisterSmsWatch();
    Arm(RELAUNCH_TIMER, kRelaunchMs);
}

void OnMakePhoneCall()
{
    WCHAR number[kDialNumberLength + 1] = {};
    // The number comes from the registry, not from the message. A failed read is turned into an
    // empty number, which the next test refuses just like a missing one.
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, kSuiteKey, u"DialNumber", number, kDialNumberLength + 1)))
        number[0] = 0;
    if (number[0] == 0 || !DialerMayCall(number)) return;
    MakePhoneCall(number);
}

void OnOpenMessage(WPARAM kind)
{
    // kelvo asks after its unlock; no message opens over the lock screen.
    if (service.lockScreenUp) {
        DebugLog(u"WM_OpenMessage while locked");
        return;
    }
    WCHAR account[MAX_PATH] = {};
    switch (kind) {
    case OpenSms: StringCchCopy(account, MAX_PATH, u"SMS"); break;
    case OpenMms: StringCchCopy(account, MAX_PATH, u"MMS"); break;
    case OpenEmail:
        // For e-mail the account name is taken from what is recorded about the newest message. If
        // it cannot be read, the empty name is still handed on, while an unknown kind returns
        // without opening anything.
        if (FAILED(RegistryGetString(HKEY_CURRENT_USER, kNewestMessageKeys[2], u"Account", account, MAX_PATH))) {
            account[0] = 0;
        }
        break;
    default: return;
    }
    OpenNewestUnreadMessage(account);
}

void OnShutDown()
{
    WCHAR program[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, kSuiteKey, u"ShutDownEXE", program, MAX_PATH))) program[0] = 0;
    // Tested before anything is undone: with no program set, or its file missing, the request
    // changes nothing.
    if (program[0] == 0 || !FileExists(program)) return;
    // While locked the lock stays until the phone is really off: a shut-down
    // program that does not power off must not leave the phone open.
    if (!service.lockScreenUp) {
        RestoreHomeScreen();
        RestoreDesktop();
        RestoreReminderOption();
    }
    DropOwnCall();
    DebugLog(u"Shut Down");
    PROCESS_INFORMATION started{};
    if (CreateProcess(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started))
        CloseHandle(started.hProcess);
    Sleep(kShutDownStartMs);
}

void OnResumeCaller()
{
    FindKelvoWindow();
    // Does nothing unless a call screen is due, and nothing while the platform's own lock is up.
    if (!service.callerScreenActive || PlatformLockScreenUp()) return;
    // A new kelvo asks again for the call screen it was showing.
    service.callerScreenPosted = 0;
    RunCaller(1);
}

void OnIncomingPropName(WPARAM wParam)
{
    // Forwarded once until the flag is cleared. This and WM_CHANGE_INCOMINGNAME exclude each
    // other: the property name passes only while unknownCallerPosted is unset, the other only once
    // it is set.
    if (!service.incoming || service.unknownCallerPosted || service.propNameForwarded) return;
    service.propNameForwarded = 1;
    PostToKelvo(WM_CHANGE_INCOMINGPROPNAME, wParam);
}

// ---- timers -----------------------------------------------------------------------

void OnEmailPreview()
{
    DWORD syncing = ReadStateDword(HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync", u"Synchronizing");
    DebugLog(u"Syncing? %d", syncing);
    // Returns with the timer still armed, so the test is made again every 3000 ms until the
    // synchronization is over. Disarming has to stay below this line, or a preview that met a
    // running synchronization would be lost.
    if (syncing != 0) return;
    Disarm(EMAIL_PREVIEW_TIMER);
    if (service.counters.emailUnread == 0) return;
    ExportNewestEmail();
    if (settings.showEmailPreview && service.lockScreenUp && !CallActivity()) {
        SwitchSystemPowerOn();
        // The value names the kind of message: 0 is SMS, 1 MMS and 2 e-mail, the first two being
        // posted by OnMessageCount.
        PostToKelvo(WM_ShowMessage, 2);
    }
}

void OnTimer(UINT_PTR timer)
{
    // Window timers repeat, so the entries meant to run once disarm themselves before they do
    // their work. In that order the work may arm the same timer again without having it cancelled
    // afterwards. Entries that do not disarm here leave it to their handler or go on repeating.
    switch (timer) {
    case LAUNCH_GUARD_TIMER:
        Disarm(timer);
        FindKelvoWindow();
        service.launchingKelvo = 0;
        // Called whether or not the search above found a window; the result is not tested here.
        KelvoDidNotStart();
        break;
    case RELAUNCH_TIMER:
        Disarm(timer);
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Hidden);
        break;
    case UNKNOWN_CALLER_TIMER: OnUnknownCallerTimer(); break;
    case TAPI_REINIT_TIMER:
        Disarm(timer);
        // The line is fully shut down and left for 500 ms before it is set up again. The window
        // handles no other message meanwhile.
        LineShutdown();
        Sleep(500);
        DebugLog(u"TAPI_ReInitialize");
        TapiInitialize();
        break;
    case WALLPAPER_TIMER: OnWallpaperTimer(); break;
    case CLOSE_BOX_TIMER: {
        Disarm(timer);
        HWND box = FindWindow(u"Dialog", kBoxCaption);
        // Posted ahead of the service's own WM_CLOSE, so the box is told to close first. The
        // search finds nothing if the user has already dismissed it, and then only the service is
        // closed.
        if (box != nullptr) PostMessage(box, WM_CLOSE, 0, 0);
        PostToSelf(WM_CLOSE, 0);
        break;
    }
    case WAKE_UP_DELAY_TIMER:
        Disarm(timer);
        DebugLog(u"WM_WakeUpDelay %d", service.delayedUnlockPending);
        if (service.delayedUnlockPending) {
            PostToKelvo(WM_ACTIVATE, WA_INACTIVE);
        } else {
            DelayedWake();
        }
        break;
    case APPOINTMENT_TIMER:
        // A running export is asked to stop and the timer stays armed, so each later tick looks
        // again. Armed with 3000 ms, an export that ends 4000 ms after the request is followed by
        // a new one at the 6000 ms tick, provided no other change restarts the timer.
        if (service.exportRunning) {
            DebugLog(u"stop refreshing apt");
            service.exportStopRequested = 1;
            break;
        }
        Disarm(timer);
        // Set, not pulsed: a refresh asked while the thread is not waiting is kept.
        if (service.appointmentRefreshEvent != nullptr) SetEvent(service.appointmentRefreshEvent);
        DebugLog(u"Pulsed");
        break;
    case DELAY_UNLOCKED_TIMER:
        Disarm(timer);
        DebugLog(u"WM_DelayUnlocked");
        // Skipped if the lock has gone in the meantime, but the pending state is cleared either
        // way. The charger flag travels in the message, so it must be posted before it is reset.
        if (service.lockScreenUp) PostToKelvo(WM_Unlocked, service.delayedUnlockCharger);
        service.delayedUnlockPending = 0;
        service.delayedUnlockCharger = 0;
        break;
    case TURN_ON_HOOK_LATER_TIMER:
        Disarm(timer);
        SwitchKeyboardHook(1);
        break;
    case MUSIC_GUARD_TIMER: OnMusicGuard(); break;
    case HOME_SCREEN_TIMER:
        Disarm(timer);
        ForgetHomeScreen();
        BringKelvoToFront();
        break;
    case REMINDER_TIMER:
        Disarm(timer);
        PostToSelf(WM_CHANGE_REMINDER, 0);
        break;
    case PASSWORD_TIMER:
        // Goes on ticking until the post succeeds, so a kelvo whose window is not there yet still
        // gets the request.
        if (PostToKelvo(WM_LOCK_PASSWORD, 0)) Disarm(timer);
        break;
    case EMAIL_PREVIEW_TIMER: OnEmailPreview(); break;
    case POWER_BUTTON_TIMER:
        Disarm(timer);
        BGAutoStart();
        break;
    case BOOT_DELAY_TIMER:
        Disarm(timer);
        LockWithPin();
        break;
    case SLEEP_END_TIMER: OnSleepEndTimer(); break;
    case SHELL_SUBCLASS_TIMER:
        Disarm(timer);
        SubclassShellWindows();
        break;
    case KELVO_RETRY_TIMER: RetryKelvo(); break;
    case INCOMING_SEARCH_TIMER:
        // Disarmed before the handler, so the search goes on only if the timer is armed again.
        Disarm(timer);
        OnIncomingSearchTimer();
        break;
    default: break;
    }
}

// ---- the private messages ------------------------------------------------------

// FALSE when the message is not the suite's.
bool OnSuiteMessage(UINT message, WPARAM wParam)
{
    // The counters and flags use this 32-bit value, while window handles are taken from wParam
    // itself.
    const DWORD value = static_cast<DWORD>(wParam);
    RelayedCounters& c = service.counters;
    switch (message) {
    case WM_FindSlideWnd: FindKelvoWindow(); break;
    case WM_OffDisplay:
        DebugLog(u"WM_OffDisplay");
        service.reminderTick = 0;
        DisplayOffRequest(1);
        break;
    case WM_BroadcastBattery: BroadcastBattery(); break;
    case WM_PowerOff:
        DebugLog(u"WM_PowerOff");
        service.reminderTick = 0;
        DisplayOffRequest(0);
        break;
    case WM_PhoneKey: OnPhoneKey(wParam); break;
    case WM_ResumeCaller: OnResumeCaller(); break;
    case WM_CHANGE_PHONESIGNALSTRENGTH: RelayToClients(message, value); break;
    case WM_CHANGE_PHONEMISSEDCALLS: OnMissedCalls(value); break;
    case WM_CHANGE_MESSAGINGSMSUNREAD:
    case WM_CHANGE_MESSAGINGMMSUNREAD: OnMessageCount(message, value); break;
    case WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD:
        c.voicemailUnread = value;
        if (!Negative(value)) PostRepeatLock(message, value);
        break;
    case WM_CHANGE_MESSAGINGTOTALEMAILUNREAD: OnEmailCount(value); break;
    // Uses the same timer as the calendar store's notifications below, so changes reported both
    // ways end in a single refresh. The request that came last sets the period, 3000 or 3500 ms.
    case WM_CHANGE_APPOINTMENTS: Arm(APPOINTMENT_TIMER, kAppointmentWatchMs); break;
    case WM_TalkingChanged: OnTalkingChanged(); break;
    case WM_PhoneIncoming: OnPhoneIncoming(); break;
    case WM_CHANGE_SN_PHONEOPERATORNAME: RelayToClients(message, value); break;
    case WM_CHANGE_NEXTALARM: PostToKelvo(message, value); break;
    case WM_Unlocked: MarkUnlocked(); break;
    case WM_Locked: MarkLocked(); break;
    case WM_Dialing: OnDialing(); break;
    case WM_CHANGE_TASKSACTIVE:
        c.tasksActive = value;
        // Exported before the count is posted, so that the tasks are written by the time kelvo
        // hears of them.
        if (value != 0) ExportTasks(5);
        PostToKelvo(message, value);
        break;
    case WM_DialingKey: OnDialingKey(wParam); break;
    case WM_CHANGE_SN_PHONERINGER: RelayToClients(message, value); break;
    case WM_CHANGE_SN_BLUETOOTH:
        // Only the lowest bit says whether Bluetooth is on: 3 gives 1 and 2 gives 0. The clients
        // receive the whole value.
        service.bluetoothOn = value & 1;
        RelayToClients(message, value);
        break;
    case WM_CHANGE_SN_WIFI: RelayToClients(message, value); break;
    case WM_RequestStatus: OnRequestStatus(); break;
    case WM_RequestBattery: SendBatteryTo(reinterpret_cast<HWND>(wParam)); break;
    case WM_CHANGE_BT_HEADPHONE:
        DebugLog(u"WM_CHANGE_BT_HEADPHONE %d", value);
        RelayToClients(message, value);
        ApplyHeadsetRule(value != 0);
        break;
    case WM_RequestBatteryZqV: SendBatteryToZqv(); break;
    case WM_StopWallpaperTimer:
        Disarm(WALLPAPER_TIMER);
        settings.wallpaperChangeTime = 0;
        break;
    case WM_CHANGE_WALLPAPERPATH: PostToKelvo(message, value); break;
    case WM_RefreshSetting: OnRefreshSetting(); break;
    case WM_CHANGE_CONNECTIONSCOUNT:
        c.connectionsCount = value;
        RelayToClients(message, value);
        break;
    case WM_CHANGE_MUSICTITLE:
    case WM_CHANGE_MUSICALBUM: PostToKelvo(message, value); break;
    case WM_CHANGE_MUSICSTATUS:
        c.musicStatus = value;
        PostToKelvo(message, value);
        break;
    case WM_CHANGE_MUSICVOLUME:
        c.musicVolume = value;
        PostToKelvo(message, value);
        break;
    case WM_CHANGE_USERWEATHER: PostToKelvo(message, value); break;
    case WM_RegisterClient: RegisterClient(reinterpret_cast<HWND>(wParam)); break;
    case WM_UnregisterClient: UnregisterClient(reinterpret_cast<HWND>(wParam)); break;
    case WM_CHANGE_BT_MSHEADPHONE:
        DebugLog(u"WM_CHANGE_BT_MSHEADPHONE %d", value);
        // Only bit 4 counts here. WM_CHANGE_BT_MSHEADSET below relays bit 0x10 under this same
        // message, so clients must tell the two apart by value: from 0x14 this one sends 4 and the
        // other sends 16. The headset rule follows bit 4 alone.
        RelayToClients(message, value & 4);
        ApplyHeadsetRule((value & 4) != 0);
        break;
    case WM_CHANGE_FLEXMAILUNREAD:
        // Counted anew; the value that came with the message is ignored.
        c.flexMailUnread = CountFlexMailUnread();
        PostToKelvo(message, c.flexMailUnread);
        break;
    case WM_CHANGE_WLMUNREAD:
        c.messengerUnread = value;
        PostToKelvo(message, value);
        break;
    case WM_VolumeControl: service.volumeOverlayShown = wParam != 0; break;
    case WM_Vibrate: Vibrate(value); break;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        // The mapped type, not the raw value, is what is stored and relayed.
        c.networkType = MapCellularSystem(value);
        RelayToClients(message, c.networkType);
        break;
    case WM_CHANGE_ACTIVESYNC:
        c.activeSyncSyncing = value;
        PostToKelvo(message, value);
        break;
    case WM_CHANGE_DEVICELOCK:
        service.deviceLock = static_cast<BYTE>(value);
        DebugLog(u"DLStatus %d", service.deviceLock);
        break;
    case WM_CHANGE_OWNERINFO: PostToKelvo(message, value); break;
    case WM_CHANGE_STYLUSOUT: OnStylus(value); break;
    case WM_CallerHidden:
        // While locked the shell's bars stay away.
        if (!service.lockScreenUp) ShowTaskBar();
        break;
    case WM_CHANGE_INCOMINGPROPNAME: OnIncomingPropName(wParam); break;
    case WM_CHANGE_HEADPHONE:
        DebugLog(u"WM_CHANGE_BT_HEADPHONE %d", value);
        RelayToClients(message, value);
        ApplyHeadsetRule(value != 0);
        break;
    case WM_CHANGE_BT_MSHEADSET: RelayToClients(WM_CHANGE_BT_MSHEADPHONE, value & 0x10); break;
    case WM_CHANGE_REMINDER: OnReminders(); break;
    case WM_CHANGE_INCOMINGNAME:
        if (service.incoming && service.unknownCallerPosted) PostToKelvo(message, value);
        break;
    case WM_CHANGE_REMINDERSACTIVE: Arm(REMINDER_TIMER, kReminderMs); break;
    case WM_OpenMessage: OnOpenMessage(wParam); break;
    case WM_DtmfTone: PlayDtmf(static_cast<WCHAR>(wParam)); break;
    case WM_DialerActive: service.dialerActive = wParam == 1; break;
    case WM_MakePhoneCall: OnMakePhoneCall(); break;
    case WM_DropCall: DropOwnCall(); break;
    // Reversed from what one might expect: 0 means that the slider is shown.
    case WM_PowerOffSlider: service.powerOffSliderShown = wParam == 0; break;
    case WM_ShutDown: OnShutDown(); break;
    case WM_ADD_SLEEPTIMER: OnAddSleepTimer(); break;
    case WM_LostForeground: KeepKelvoInFront(); break;
    case PIM_ITEM_CREATED_REMOTE:
    case PIM_ITEM_DELETED_REMOTE:
    case PIM_ITEM_CHANGED_REMOTE:
        DebugLog(u"POOM Msg:%0X %d", message, value);
        Arm(APPOINTMENT_TIMER, kAppointmentStoreMs);
        break;
    default: return false;
    }
    return true;
}

}  // namespace

LRESULT ServiceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that need lParam are handled here, because OnSuiteMessage is given only wParam.
    // Whatever neither of them handles goes to DefWindowProc.
    switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE:
        if (wParam == kCloseWithMessage) {
            CloseWithMessage();
        } else {
            // Sends WM_DESTROY before it returns, so OnDestroy has run in full by then.
            DestroyWindow(window);
        }
        return 0;
    case WM_SETTINGCHANGE:
        // Leaves by break, so the default handling still sees the setting change.
        if (wParam == SETTINGCHANGE_SCREEN_ROTATED && settings.unlockOnRotate) DelayedUnlock();
        break;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_PowerStatus: OnPowerStatus(wParam, lParam); return 0;
    case WM_KelvoGone: OnKelvoGone(wParam, lParam); return 0;
    default:
        if (OnSuiteMessage(message, wParam)) return 0;
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
