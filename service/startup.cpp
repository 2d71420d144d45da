// Command line, second instance, start-up order and teardown.
#include "service/startup.h"
#include "foundation/helpers.h"
#include "foundation/lock_record.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/vibration_led.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/power.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/calendar_export.h"
#include "service/device_services.h"
#include "service/incoming_dialog.h"
#include "service/lock_control.h"
#include "service/lock_cover.h"
#include "service/music_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/sleep_timer.h"
#include "service/state_relays.h"
#include "service/timers.h"
#include "service/window_proc.h"

namespace {

enum class Switch : BYTE { None, Slide, Reset, Password, NoMessage, Show };

struct SwitchText {
    Switch what;
    const WCHAR* text;  // compared over its whole length, without case
};

// The first match wins; the rest of the command line is ignored.
constexpr SwitchText kSwitches[] = {
    {Switch::Slide, u"-slide"},    {Switch::Reset, u"-reset"}, {Switch::Password, u"-password"},
    {Switch::NoMessage, u"-noms"}, {Switch::Show, u"-show"},
};

constexpr const WCHAR* kSleepTimerEvent = u"Tarnel2Notify";
constexpr const WCHAR* kSleepTimerStopEvent = u"TarnelNotifyStop";
constexpr DWORD kBootWindowMs = 60000;
constexpr DWORD kAllCalendarChanges = 3;
// How long a copy that takes the running service's place waits for it to go.
constexpr DWORD kTakeOverMs = 10000;

Switch SwitchOf(LPCWSTR commandLine)
{
    if (commandLine == nullptr) return Switch::None;
    for (const SwitchText& s : kSwitches)
        if (_wcsnicmp(commandLine, s.text, wcslen(s.text)) == 0) return s.what;
    return Switch::None;
}

struct UnreadCounter {
    HKEY root;
    const WCHAR* key;
};

// A second copy: the running suite locks with the PIN, or closes. On a
// phone recorded as locked the lock screen stays: the running service is
// closed and this copy takes its place (true: go on as the first copy).
bool ActAsSecondInstance(HWND runningService, Switch what)
{
    HWND kelvo = FindWindow(suite::kKelvoWindow, suite::kKelvoWindow);
    if (what == Switch::Password) {
        if (kelvo != nullptr) PostMessage(kelvo, suite::WM_LOCK_PASSWORD, 0, 0);
        return false;
    }
    if (IsLockRecorded()) {
        DebugLog(u"Locked: Tarnel2 is started anew, Kelvo stays");
        // Its process, not only its window, must be gone: the running
        // service's teardown puts the shell's bars back, which this copy
        // then moves away again.
        DWORD processId = 0;
        GetWindowThreadProcessId(runningService, &processId);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
        PostMessage(runningService, WM_CLOSE, 0, 0);
        if (process == nullptr) return false;
        const bool ended = WaitForSingleObject(process, kTakeOverMs) == WAIT_OBJECT_0;
        CloseHandle(process);
        return ended;
    }
    if (kelvo != nullptr) PostMessage(kelvo, WM_CLOSE, 0, 0);
    PostMessage(runningService, WM_CLOSE, what == Switch::NoMessage ? 0 : 1, 0);
    return false;
}

bool RegisterServiceClass(HINSTANCE instance)
{
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ServiceWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = suite::kServiceWindow;
    return RegisterClass(&windowClass) != 0;
}

void LogOemText()
{
    WCHAR oem[128] = {};
    if (!SystemParametersInfo(SPI_GETOEMINFO, sizeof oem, oem, 0)) oem[0] = 0;
    LogPrintf(u"%s", oem);
}

// tookOver: this copy replaced a service that ran while the phone was locked;
// the lock screen is up already and is locked again at once.
void DecideFirstLock(Switch what, bool tookOver)
{
    DWORD tick = GetTickCount();
    bool boot = !tookOver && tick < kBootWindowMs && settings.passwordLock != 0;
    LogPrintf(u"Boot Tick %d", tick);
    // A service started while the phone is locked, or on a PIN-protected
    // phone not unlocked since it started, locks with the PIN.
    const bool lockedBefore = IsLockRecorded() || (IsPinLockOn() && !UnlockedSinceBoot());
    if (boot && what != Switch::Show) {
        // Locked from the start: nothing may come in front before the first lock.
        RecordLock();
        SetTimer(service.serviceWindow, BOOT_DELAY_TIMER, settings.delayBootUpMs, nullptr);
    } else if (lockedBefore) {
        DebugLog(u"Locked since before this start");
        LockWithPin();
    } else if (what == Switch::Show) {
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Visible);
        PostMessage(service.serviceWindow, suite::WM_Locked, 0, 0);
    } else {
        AwakeKelvo(WhileLocked::ShowAgain, KelvoStart::Hidden);
    }
}

// The charger counts only while the line status says it is connected.
void ReadPowerStatus()
{
    SYSTEM_POWER_STATUS_EX2 status{};
    if (GetSystemPowerStatusEx2(&status, sizeof status, TRUE) == 0) return;
    service.acOnline = status.ACLineStatus == AC_LINE_ONLINE ? 1 : 0;
    service.batteryLevel = status.BatteryLifePercent;
}

void RunMessageLoop()
{
    MSG msg;
    for (;;) {
        BOOL result = GetMessage(&msg, nullptr, 0, 0);
        if (result == 0) return;
        if (result < 0) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void TearDown()
{
    ClearNotifications(kSleepTimerEvent);
    if (service.listenerThread != nullptr) StopTimerEventListener(service.sleepTimerEvents, &service.listenerThread);
    for (HANDLE& event : service.sleepTimerEvents) {
        if (event != nullptr) CloseHandle(event);
        event = nullptr;
    }
    FreeRadioLibrary();
    RestoreSkinWindow();
    RestoreNotificationBubble();
    RestoreHomeScreen();
    RestoreDesktop();
    RestoreReminderOption();
}

}  // namespace

void BuildProgramPaths()
{
    WCHAR folder[MAX_PATH] = {};
    GetModuleFileName(nullptr, folder, MAX_PATH);
    if (WCHAR* backslash = wcsrchr(folder, u'\\')) *backslash = 0;
    StringCchPrintf(service.kelvoPath, MAX_PATH, u"%s\\kelvo.exe", folder);
    DebugLog(u"%s path: %s", u"Kelvo", service.kelvoPath);
    StringCchPrintf(service.tunaraPath, MAX_PATH, u"%s\\tunara.exe", folder);
    if (FileExists(service.tunaraPath)) return;
    // The player's own installation: the folder "Tunara" beside ours.
    if (WCHAR* backslash = wcsrchr(folder, u'\\')) *backslash = 0;
    StringCchPrintf(service.tunaraPath, MAX_PATH, u"%s\\Tunara\\tunara.exe", folder);
}

void ResetUnreadCounters()
{
    const UnreadCounter counters[] = {
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread"},
        {HKEY_LOCAL_MACHINE, u"System\\State\\Messages\\SMS\\Unread"},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread"},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\MMS\\Unread"},
        {HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread"},
    };
    for (const UnreadCounter& c : counters) RegistrySetDWORD(c.root, c.key, u"Count", 0);
}

int ServiceMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    ReadPowerStatus();
    Switch what = SwitchOf(commandLine);
    if (what == Switch::Slide) {
        BuildProgramPaths();
        AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
        return 0;
    }
    if (what == Switch::Reset) {
        ResetUnreadCounters();
        return 0;
    }
    bool tookOver = false;
    if (HWND running = FindWindow(suite::kServiceWindow, suite::kServiceWindow)) {
        if (!ActAsSecondInstance(running, what)) return 0;
        tookOver = true;
    }
    if (!RegisterServiceClass(instance) || !RegisterCoverClass(instance)) return 0;
    LogPrintf(u"Tarnel2 v2.00");
    SetVibrationLedDefault(GetLedCount());
    LoadSettings();
    // A run that ended while locked left the notification options held back.
    RestoreReminderOption();
    if (!FileExists(service.kelvoPath)) return 0;
    service.bluetoothOn = ReadStateDword(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth") & 1;
    service.counters.connectionsCount = ReadStateDword(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count");
    LogOemText();
    HWND window = CreateWindowEx(0, suite::kServiceWindow, suite::kServiceWindow, WS_BORDER, -1, -1, 0, 0, nullptr,
                                 nullptr, instance, nullptr);
    if (window == nullptr) return 0;
    ShowWindow(window, SW_HIDE);
    LoadRadioLibrary();
    ReadPhoneTitlePrefix();
    if (settings.showAppointment != 0) {
        HRESULT subscribed = SubscribeCalendarNotifications(kAllCalendarChanges);
        DebugLog(u"SubNotifyApt %d", subscribed);
    }
    StartUnattendedMode();
    ClearNotifications(kSleepTimerEvent);
    service.sleepTimerEvents[0] = CreateEvent(nullptr, TRUE, FALSE, kSleepTimerEvent);
    service.sleepTimerEvents[1] = CreateEvent(nullptr, TRUE, FALSE, kSleepTimerStopEvent);
    StartTimerEventListener(service.sleepTimerEvents, &service.listenerThread);
    AddTimer(kSleepTimerEvent);
    DecideFirstLock(what, tookOver);
    ReadAllCounters();
    if (settings.callerId != 0) {
        service.incomingDialog = FindIncomingDialog();
        if (service.incomingDialog != nullptr) SubclassSkinWindow();
        DebugLog(u"Incoming Wnd %0X", LogHandle(service.incomingDialog));
    }
    SubclassNotificationBubble();
    RunMessageLoop();
    TearDown();
    return 0;
}
