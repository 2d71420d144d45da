// The timers of KelvoC's window.
#pragma once

#include "platform/types.h"

inline constexpr UINT_PTR SCREEN_TIMER = 1029;          // 45 ms: the frame, the held buttons, the fling
inline constexpr UINT_PTR CLOSE_TIMER = 1030;           // 0 ms once: the close with its slide-out
inline constexpr UINT_PTR CLOCK_TIMER = 1031;           // 1 s: the status bar's clock
inline constexpr UINT_PTR DEFERRED_START_TIMER = 1032;  // once: opens the start path, starts the timers
inline constexpr UINT_PTR FOLDER_CHANGE_TIMER = 1033;   // 0 ms once: one refresh for the folder's changes

inline constexpr UINT ScreenTimerMs = 45;
inline constexpr UINT ClockTimerMs = 1000;
// On the focus in the grid: time for the worker to be resumed.
inline constexpr UINT GridFocusStartMs = 80;
