#include "settings/theme_workers.h"

#include "foundation/log.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/sync.h"
#include "settings/leave.h"
#include "settings/other_programs.h"
#include "settings/program.h"
#include "settings/timers.h"

ThemeJobs themeJobs;

namespace {

constexpr DWORD WorkerStopMs = 500;

struct Worker {
    HANDLE ThemeJobs::*start;
    HANDLE ThemeJobs::*quit;
    HANDLE ThemeJobs::*thread;
    const WCHAR* name;  // "SaveThemeEvent", "LoadThemeEvent"
    void (*job)();
};

// The jobs come with the theme page: until then a start does nothing.
void SaveThemeJob() { NotBuiltYet(u"SaveThemeJob"); }

void LoadThemeJob() { NotBuiltYet(u"LoadThemeJob"); }

constexpr Worker SaveWorker{&ThemeJobs::saveStart, &ThemeJobs::saveQuit, &ThemeJobs::saveThread, u"SaveThemeEvent",
                            &SaveThemeJob};
constexpr Worker LoadWorker{&ThemeJobs::loadStart, &ThemeJobs::loadQuit, &ThemeJobs::loadThread, u"LoadThemeEvent",
                            &LoadThemeJob};

DWORD RunWorker(LPVOID parameter)
{
    const Worker& worker = *static_cast<const Worker*>(parameter);
    for (;;) {
        ResetEvent(themeJobs.*worker.start);
        const HANDLE events[2] = {themeJobs.*worker.start, themeJobs.*worker.quit};
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0) {
            worker.job();
            continue;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            LogPrintf(u"Quit: %s", worker.name);
            return 0;
        }
        LogPrintf(u"Error: %s", worker.name);
        return 1;
    }
}

bool StartWorker(const Worker& worker)
{
    themeJobs.*worker.start = CreateEvent(nullptr, TRUE, FALSE, nullptr);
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
        if (WaitForSingleObject(thread, WorkerStopMs) != WAIT_OBJECT_0)
            LogPrintf(u"%s did not end in time", worker.name);
        CloseHandle(thread);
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

}  // namespace

bool StartSaveThemeThread() { return StartWorker(SaveWorker); }

bool StartLoadThemeThread() { return StartWorker(LoadWorker); }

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
    KillTimer(window, THEME_SAVED_TIMER);
    themeJobs.busy = 0;
    KillTimer(window, KEEP_AWAKE_TIMER);
    if (themeJobs.saveCancelled) {
        DeleteInProgramFolder(u"theme.kelvo");
        themeJobs.progress = 0;
    } else {
        themeJobs.progress = 100;
    }
    DeleteInProgramFolder(u"theme.reg");
}

void OnThemeLoaded()
{
    HWND window = settingsProgram.mainWindow;
    KillTimer(window, THEME_LOADED_TIMER);
    if (themeJobs.busy == 1 || themeJobs.busy == 2) themeJobs.busy = 0;
    KillTimer(window, KEEP_AWAKE_TIMER);
    if (themeJobs.loadFailed) {
        themeJobs.progress = 0;
        return;
    }
    themeJobs.progress = 100;
    RestartService();
    LeaveSettings();
}
