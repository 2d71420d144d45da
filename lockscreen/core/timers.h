// Starting and stopping the window's periodic timers, the backlight-off
// countdown with its activity stamp, and bringing the window back in front.
// Callers stop with KillAllTimer(0) while the screen stays visible and with
// KillAllTimer(1) when the lock screen goes to the background.
#pragma once

#include "platform/types.h"

void StartScreenTimer();
void KillScreenTimer();
// Starts the frame timer on demand; screenOff is the service's display-off
// flag, and no animation starts on a dark or suspended screen.
void EnsureScreenTimer(BYTE screenOff);
// Stamps the activity and arms the two backlight-off checks (0: killed).
void SetOffLcdTimers(BYTE batterySeconds, BYTE acSeconds);
void SetAllTimer();
void KillAllTimer(BYTE suspendDisplay);
void SetSlideForeground();
// Shows the window (when show) and brings it to the front; the activation
// this delivers to the window is the raise's own echo and changes nothing.
void RaiseLockWindow(bool show);
// More than 50 ms since the last pen or key press.
bool IsPastPressDelay();
