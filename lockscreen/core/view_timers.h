// The timers that keep the lock screen in front while it is locked: the
// reminder and message views' ticks, which also load the view shown, and
// the repeated raises after a lock or around an emergency call.
#pragma once

#include "platform/types.h"

struct ViewTimerState {
    BYTE viewTickCount = 0;    // REMINDER_VIEW_TIMER's and MESSAGE_VIEW_TIMER's ticks
    BYTE repeatLockCount = 0;  // REPEAT_LOCK_TIMER's and REPEAT_CALLER_LOCK_TIMER's ticks
};

extern ViewTimerState& viewTimers;
