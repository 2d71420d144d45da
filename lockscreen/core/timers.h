// Starting and stopping the window's periodic timers, the backlight-off
// countdown with its activity stamp, and bringing the window back in front.
// Callers stop the timers with the display kept awake while the screen
// stays visible, and with it suspended when the lock screen goes to the
// background.
#pragma once

#include "platform/types.h"

struct TimerState {
    BYTE screenTimerRunning = 0;
    DWORD lastActivityTick = 0;  // the backlight-off countdown's start
    // The window is being raised by its own code: the activation and focus
    // messages that the raise itself delivers are not requests to lock.
    BYTE raisingWindow = 0;
};

extern TimerState& lockTimers;

enum class DisplayAfter : BYTE { Awake, Suspended };

void StartScreenTimer();
void KillScreenTimer();
// Starts the frame timer on demand; screenOff is the service's display-off
// flag, and no animation starts on a dark or suspended screen.
void EnsureScreenTimer(BYTE screenOff);
// Stamps the activity and arms the two backlight-off checks (0: killed).
void SetOffLcdTimers(BYTE batterySeconds, BYTE acSeconds);
void SetAllTimer();
void KillAllTimer(DisplayAfter display);
// Stops the frame timer and forgets that it ran.
void StopFrameTimer();
void SetSlideForeground();
// Shows the window (when show) and brings it to the front; the activation
// this delivers to the window is the raise's own echo and changes nothing.
void RaiseLockWindow(bool show);
