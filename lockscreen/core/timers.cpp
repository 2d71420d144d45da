#include "lockscreen/core/timers.h"

#include "foundation/log.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/timer_ids.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/time.h"

void StartScreenTimer() { SetTimer(lockScreen.mainWindow, SCREEN_TIMER, ScreenTimerPeriod, nullptr); }

void KillScreenTimer()
{
    KillTimer(lockScreen.mainWindow, SCREEN_TIMER);
    if (logEnabled) LogPrintf(u"Kill Screen Timer");
}

void EnsureScreenTimer(BYTE screenOff)
{
    if (mainDisplay.IsSuspended() || screenOff != 0 || lockScreen.screenTimerRunning) return;
    lockScreen.screenTimerRunning = 1;
    StartScreenTimer();
}

void SetOffLcdTimers(BYTE batterySeconds, BYTE acSeconds)
{
    lockScreen.lastActivityTick = GetTickCount();
    if (batterySeconds != 0) SetTimer(lockScreen.mainWindow, OFF_LCD_TIMER, batterySeconds * 1000u, nullptr);
    else KillTimer(lockScreen.mainWindow, OFF_LCD_TIMER);
    if (acSeconds != 0) SetTimer(lockScreen.mainWindow, AC_OFF_LCD_TIMER, acSeconds * 1000u, nullptr);
    else KillTimer(lockScreen.mainWindow, AC_OFF_LCD_TIMER);
}

void SetAllTimer()
{
    StartScreenTimer();
    EnsureScreenTimer(0);
    SetTimer(lockScreen.mainWindow, CLOCK_TIMER, ClockTimerPeriod, nullptr);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    if (logEnabled) LogPrintf(u"SetAllTimer");
}

void KillAllTimer(BYTE suspendDisplay)
{
    SetOffLcdTimers(0, 0);
    KillScreenTimer();
    if (suspendDisplay == 1) mainDisplay.Suspend();
    lockScreen.screenTimerRunning = 0;
    KillTimer(lockScreen.mainWindow, CLOCK_TIMER);
    if (logEnabled) LogPrintf(u"KillAllTimer s=%d", suspendDisplay);
}

void SetSlideForeground()
{
    if (logEnabled) LogPrintf(u"SetSlideForeground");
    HWND front = GetForegroundWindow();
    if (front != lockScreen.mainWindow) {
        if (logEnabled) LogPrintf(u"FG is 0%X", HandleValue(front));
        RaiseLockWindow(false);
    }
    SHFullScreen(lockScreen.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
}

void RaiseLockWindow(bool show)
{
    lockScreen.raisingWindow = 1;
    if (show) ShowWindow(lockScreen.mainWindow, SW_SHOW);
    SetForegroundWindow(lockScreen.mainWindow);
    lockScreen.raisingWindow = 0;
}

bool IsPastPressDelay() { return GetTickCount() - lockScreen.keyPressTick > 50; }
