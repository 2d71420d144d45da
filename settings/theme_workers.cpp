/*
 * Runs theme saving and loading on two threads that sleep until asked. A request sets a start
 * event, RunWorker wakes and calls that worker's job, then waits again until the quit event ends
 * it. Job state and texts pass between the threads through the shared themeJobs. The window thread
 * closes a job in OnThemeSaved or OnThemeLoaded, which free the busy state and stop the timer that
 * keeps the device awake. Workers must be started before a request, because the request sets an
 * event that StartWorker creates.
 */
#include "settings/theme_workers.h"

#include <algorithm>

#include "foundation/log.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/sync.h"
#include "settings/leave.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/other_programs.h"
#include "settings/program.h"
#include "settings/theme_jobs.h"
#include "settings/timers.h"

ThemeJobs themeJobs;

namespace {

// Applies to each worker in turn, so stopping both can hold the caller for about a second.
constexpr DWORD WorkerStopMs = 500;
constexpr DWORD UnsetTimeoutSeconds = 999;
constexpr UINT ShortestKeepAwakeMs = 500;

// Member pointers pick one worker's handles out of themeJobs, so the same start, run and stop code
// serves both.
struct Worker {
    HANDLE ThemeJobs::*start;
    HANDLE ThemeJobs::*quit;
    HANDLE ThemeJobs::*thread;
    const WCHAR* name;  // "SaveThemeEvent", "LoadThemeEvent"
    void (*job)();
};

// Must live as long as the thread, which is handed a pointer to it and not a copy.
constexpr Worker SaveWorker{&ThemeJobs::saveStart, &ThemeJobs::saveQuit, &ThemeJobs::saveThread, u"SaveThemeEvent",
                            &SaveThemeJob};
constexpr Worker LoadWorker{&ThemeJobs::loadStart, &ThemeJobs::loadQuit, &ThemeJobs::loadThread, u"LoadThemeEvent",
                            &LoadThemeJob};

DWORD RunWorker(LPVOID parameter)
{
    const Worker& worker = *static_cast<const Worker*>(parameter);
    for (;;) {
        const HANDLE events[2] = {themeJobs.*worker.start, themeJobs.*worker.quit};
        // With both events set, the wait reports the lower index: a start already asked for runs
        // its job first, and the quit event, still set, is seen at the next wait.
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            worker.job();
            continue;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            if (logEnabled) LogPrintf(u"Quit: %s", worker.name);
            return 0;
        }
        LogPrintf(u"Error: %s", worker.name);
        return 1;
    }
}

// After a failure the events that were made stay in themeJobs; StopWorker closes them even when
// there is no thread.
bool StartWorker(const Worker& worker)
{
    themeJobs.*worker.start = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    themeJobs.*worker.quit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    if (themeJobs.*worker.start != nullptr && themeJobs.*worker.quit != nullptr)
        thread = CreateThread(nullptr, 0, RunWorker, const_cast<Worker*>(&worker), 0, nullptr);
    themeJobs.*worker.thread = thread;
    if (thread == nullptr) LogPrintf(u"Error: Start%s", worker.name);
    return thread != nullptr;
}

// The quit event is set rather than pulsed: a worker that has not reached
// its wait yet sees it too, since a thread here cannot be ended by force.
void StopWorker(const Worker& worker)
{
    HANDLE& thread = themeJobs.*worker.thread;
    if (thread != nullptr) {
        SetEvent(themeJobs.*worker.quit);
        if (WaitForSingleObject(thread, WorkerStopMs) != WAIT_OBJECT_0 && logEnabled)
            LogPrintf(u"%s did not end in time", worker.name);
        CloseHandle(thread);
        // thread is a reference, so this clears the field in themeJobs and a second stop finds
        // nothing to wait for.
        thread = nullptr;
    }
    for (HANDLE ThemeJobs::*event : {worker.start, worker.quit}) {
        if (themeJobs.*event != nullptr) CloseHandle(themeJobs.*event);
        themeJobs.*event = nullptr;
    }
}

void DeleteInProgramFolder(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\%s", settingsProgram.programFolder, name);
    DeleteFile(path);
}

// A time-out in seconds; 0 or missing counts as 999.
DWORD ReadTimeout(HKEY root, LPCWSTR key, LPCWSTR name)
{
    HKEY opened = nullptr;
    DWORD seconds = 0;
    if (RegOpenKeyEx(root, key, 0, 0, &opened) == ERROR_SUCCESS) {
        DWORD size = sizeof seconds;
        if (RegQueryValueEx(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&seconds), &size) != ERROR_SUCCESS)
            seconds = 0;
        RegCloseKey(opened);
    }
    // A plain 0 would win the search for the shortest time-out; 999 keeps an unset one out of the
    // way.
    return seconds == 0 ? UnsetTimeoutSeconds : seconds;
}

}  // namespace

void RequestThemeSave() { SetEvent(themeJobs.saveStart); }

void RequestThemeLoad() { SetEvent(themeJobs.loadStart); }

void SetJobTexts(LPCWSTR title, LPCWSTR name, LPCWSTR error)
{
    if (title != nullptr) lstrcpyn(themeJobs.title, title, JobTitleLength);
    if (name != nullptr) lstrcpyn(themeJobs.name, name, MAX_PATH);
    if (error != nullptr) lstrcpyn(themeJobs.error, error, MAX_PATH);
    // Raised after the copies, and even when all three texts are null. The copies cut to the
    // buffer size, so a title keeps at most 63 characters.
    ++themeJobs.textsVersion;
}

void ArmKeepAwakeTimer()
{
    constexpr const WCHAR* PowerKey = u"System\\CurrentControlSet\\Control\\Power\\Timeouts";
    constexpr const WCHAR* BacklightKey = u"ControlPanel\\BackLight";
    // Battery and mains values both count. Read as 60, 0, 30 and missing, they become 60, 999, 30
    // and 999; the shortest is 30 and the timer runs every 29000 ms.
    const DWORD shortest = std::min({ReadTimeout(HKEY_LOCAL_MACHINE, PowerKey, u"BattSuspendTimeout"),
                                     ReadTimeout(HKEY_LOCAL_MACHINE, PowerKey, u"ACSuspendTimeout"),
                                     ReadTimeout(HKEY_CURRENT_USER, BacklightKey, u"BatteryTimeout"),
                                     ReadTimeout(HKEY_CURRENT_USER, BacklightKey, u"ACTimeout")});
    // A time-out of one second would give a timer of 0 ms, which never rests.
    const UINT period = shortest > 1 ? static_cast<UINT>((shortest - 1) * 1000) : ShortestKeepAwakeMs;
    if (logEnabled) LogPrintf(u"SuspendTimout %d", static_cast<int>(period));
    // The first tick comes only after a whole period, and idle time may already have built up, so
    // the count is reset at once.
    SystemIdleTimerReset();
    SetTimer(settingsProgram.mainWindow, KEEP_AWAKE_TIMER, period, nullptr);
}

void StopKeepAwakeTimer() { KillTimer(settingsProgram.mainWindow, KEEP_AWAKE_TIMER); }

bool StartSaveThemeThread() { return StartWorker(SaveWorker); }

bool StartLoadThemeThread() { return StartWorker(LoadWorker); }

// Each flag is set before its worker's quit event, so a job still running can notice it while the
// stop waits.
void StopThemeThreads()
{
    themeJobs.saveCancelled = 1;
    StopWorker(SaveWorker);
    themeJobs.loadFailed = 1;
    StopWorker(LoadWorker);
}

void OnThemeSaved()
{
    HWND window = settingsProgram.mainWindow;
    // A window timer repeats until it is killed; left alone, it would bring the same job end
    // again.
    KillTimer(window, THEME_SAVED_TIMER);
    themeJobs.busy = 0;
    StopKeepAwakeTimer();
    // The worker removed its unfinished package; the old one stays.
    themeJobs.progress = themeJobs.saveCancelled || themeJobs.saveFailed ? 0 : 100;
    // Removed after a failed or cancelled save too, since it is needed only while the package is
    // made.
    DeleteInProgramFolder(u"theme.reg");
}

void OnThemeLoaded()
{
    HWND window = settingsProgram.mainWindow;
    KillTimer(window, THEME_LOADED_TIMER);
    // State 3 is left standing, so the invalid-theme text stays on the panel after the load has
    // ended.
    if (themeJobs.busy == 1 || themeJobs.busy == 2) themeJobs.busy = 0;
    StopKeepAwakeTimer();
    if (themeJobs.loadFailed) {
        themeJobs.progress = 0;
        return;
    }
    themeJobs.progress = 100;
    // Reached only when the load did not fail; a failed one has returned above and the settings
    // stay open.
    RestartService();
    LeaveSettings();
}
