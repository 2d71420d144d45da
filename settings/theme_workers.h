// The two theme workers, one saving the current theme as a package and one
// loading a picked package, each a thread of its own that waits for its
// start event and ends at its quit event. They live from the start of the
// message loop to the end of the program and share only the job state
// below with the window thread, which learns of a job's end by a 0 ms
// timer the worker starts.
#pragma once

#include "platform/types.h"

inline constexpr size_t JobTitleLength = 64;

struct ThemeJobs {
    BYTE busy = 0;  // 0 idle, 1 saving, 2 loading, 3 the invalid-theme text shown
    double progress = 0;
    BYTE panelFade = 0;
    BYTE saveCancelled = 0;
    BYTE saveFailed = 0;
    BYTE loadFailed = 0;  // also what stops a load before its swap
    // This program's Load Theme asked KelvoC for a package: the one
    // WM_PickContent that may start a load.
    BYTE loadAsked = 0;
    WCHAR loadPath[MAX_PATH] = {};  // written before the load is asked for
    // The texts of the job panel, rendered by the window thread whenever
    // textsVersion moves.
    WCHAR title[JobTitleLength] = {};
    WCHAR name[MAX_PATH] = {};
    WCHAR error[MAX_PATH] = {};
    DWORD textsVersion = 0;
    HANDLE saveStart = nullptr;  // auto-reset: one set starts one job, however late the worker waits
    HANDLE saveQuit = nullptr;   // manual-reset: set once, seen by every later wait
    HANDLE loadStart = nullptr;
    HANDLE loadQuit = nullptr;
    HANDLE saveThread = nullptr;
    HANDLE loadThread = nullptr;
};

extern ThemeJobs themeJobs;

// Each creates its pair of events and its thread; false, with "Error:
// StartSaveThemeEvent" or "Error: StartLoadThemeEvent" in the log, when the
// thread cannot be started.
bool StartSaveThemeThread();
bool StartLoadThemeThread();
// Sets the stop flags, asks both workers to end, gives each 500 ms and
// closes the events.
void StopThemeThreads();
// Starts one job on its worker; a job asked for while one runs follows it.
void RequestThemeSave();
void RequestThemeLoad();
// The job panel's texts, set by either thread: a null text stays.
void SetJobTexts(LPCWSTR title, LPCWSTR name, LPCWSTR error);
// Keeps the device from suspending and blanking while a job runs: a key-up
// and an idle-timer reset every period, a second less than the shortest
// power or backlight time-out (500 ms when that leaves nothing).
void ArmKeepAwakeTimer();
void StopKeepAwakeTimer();
// The workers' job ends, on the window thread.
void OnThemeSaved();
void OnThemeLoaded();
