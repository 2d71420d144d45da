// The two theme workers, one saving the current theme as a package and one
// loading a picked package, each a thread of its own that waits for its
// start event and ends at its quit event. They live from the start of the
// message loop to the end of the program and share only the job state
// below with the window thread, which learns of a job's end by a 0 ms
// timer the worker starts.
#pragma once

#include "platform/types.h"

struct ThemeJobs {
    BYTE busy = 0;  // 0 idle, 1 saving, 2 loading, 3 the invalid-theme text shown
    double progress = 0;
    BYTE panelFade = 0;
    BYTE saveCancelled = 0;
    BYTE loadFailed = 0;
    HANDLE saveStart = nullptr;  // manual-reset events, created unsignalled
    HANDLE saveQuit = nullptr;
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
// The workers' job ends, on the window thread.
void OnThemeSaved();
void OnThemeLoaded();
