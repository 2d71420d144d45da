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

// WM_ShowNotification: the reminder view soon (count 0: only the lock kept
// in front), or again with the reminder shown; WM_ShowMessage: the message
// view of that kind soon. Neither over the power-off slider or an
// emergency call; the PIN pad and the other views close first.
void ShowNotification(WPARAM count);
void ShowMessage(WPARAM kind);
// REMINDER_VIEW_TIMER and MESSAGE_VIEW_TIMER: the view loads on the first
// tick; every tick keeps the lock in front while locked.
void ReminderViewTick();
void MessageViewTick();
// REMINDER_CLOSE_TIMER: a reminder view with no active reminder goes.
void ReminderViewExpired();
// REPEAT_LOCK_TIMER every period, counted from 0, keeps the lock in front;
// REPEAT_CALLER_LOCK_TIMER the power-off slider.
void RepeatLock(UINT period);
void RepeatLockTick();
void RepeatCallerLockTick();
