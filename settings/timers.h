// The settings window's timers (one each, ids fixed) and the pair that runs
// while the window is in front: the 66 ms frame and the one-second clock.
#pragma once

#include "platform/types.h"

enum SettingsTimer : UINT {
    SCREEN_TIMER = 1029,        // 66 ms: the frame, the fling and wheel steps
    LEAVE_TIMER = 1030,         // 0 ms: the program ends
    CLOCK_TIMER = 1031,         // 1 s: the time samples and the title bar's clock
    START_SLIDE_TIMER = 1032,   // 0 ms: the start-up slide
    PRESSED_TIMER = 1034,       // 1 s: a row stays pressed while KelvoC opens
    HIDE_TASKBAR_TIMER = 1035,  // 100 or 500 ms: the taskbar away again
    THEME_SAVED_TIMER = 1036,   // 0 ms: the theme-save worker ended
    THEME_LOADED_TIMER = 1037,  // 0 ms: the theme-load worker ended
    KEEP_AWAKE_TIMER = 1038,    // keeps the device awake during a theme job
    LOCK_RECORD_TIMER = 1039,   // 1 s: asks the lock record when it cannot be watched
};

inline constexpr UINT ScreenTimerMs = 66;
inline constexpr UINT ClockTimerMs = 1000;

void SetAllTimer();
void KillAllTimer();
