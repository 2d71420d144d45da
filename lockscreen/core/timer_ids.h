// The timers of the "Kelvo" window. The ids are the lock screen's own; the
// service and the other programs number theirs separately.
#pragma once

#include "platform/types.h"

enum KelvoTimer : UINT {
    OFF_LCD_TIMER = 1025,             // backlight-off check on battery, OffLCD s
    AC_OFF_LCD_TIMER = 1027,          // backlight-off check on external power, ACOffLCD s
    SCREEN_TIMER = 1029,              // 66 ms animation frame while something moves
    CLOCK_TIMER = 1031,               // 1 s clock step
    STARTING_TIMER = 1032,            // 0 ms: show the lock screen and lock
    CALL_CLOCK_TIMER = 1034,          // 1 s status time on the call screens
    RESET_LAST_CALL_TIMER = 1035,     // the last-call line starts fading out
    VOLUME_CONTROL_TIMER = 1037,      // closes the volume overlay
    ANSWER_CALL_TIMER = 1039,         // 0 ms: answer on the next turn, after the knob is drawn
    IGNORE_CALL_TIMER = 1040,         // 0 ms: ignore on the next turn
    BUSY_SMS_TIMER = 1042,            // offers the busy SMS after a call
    PROMPT_TIMER = 1043,              // closes the busy-SMS prompt
    REMINDER_VIEW_TIMER = 1044,       // 500 ms: loads the reminder view and keeps the lock in front
    REMINDER_CLOSE_TIMER = 1045,      // closes a reminder view without an active reminder
    MESSAGE_VIEW_TIMER = 1046,        // 500 ms: loads the message view and keeps the lock in front
    REPEAT_LOCK_TIMER = 1048,         // keeps the lock screen in front a few times
    REPEAT_CALLER_LOCK_TIMER = 1049,  // keeps the power-off slider in front a few times
    EMERGENCY_CALL_TIMER = 1050,      // 1 s call duration on the emergency dialer
    SHUTDOWN_TIMER = 1051,            // closes the power-off slider
    PIN_WAIT_TIMER = 1052,            // 1 s: the wait the pad says while it refuses digits
};

inline constexpr UINT ScreenTimerPeriod = 66;
inline constexpr UINT ClockTimerPeriod = 1000;
inline constexpr UINT LastCallHoldPeriod = 5000;
inline constexpr UINT ViewTimerPeriod = 500;
inline constexpr UINT ReminderClosePeriod = 10000;
inline constexpr UINT PromptClosePeriod = 12000;
inline constexpr UINT RepeatLockPeriod = 400;
inline constexpr UINT RepeatCallerLockPeriod = 200;
inline constexpr UINT EmergencyCallPeriod = 1000;
inline constexpr UINT PinWaitPeriod = 1000;
