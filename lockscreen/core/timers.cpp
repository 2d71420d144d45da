#include "lockscreen/core/timers.h"

#include "foundation/log.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/time.h"

TimerState& lockTimers = lockScreen.timers;

void StartScreenTimer() { SetTimer(program.mainWindow, SCREEN_TIMER, ScreenTimerPeriod, nullptr); }

void KillScreenTimer()
{
    KillTimer(program.mainWindow, SCREEN_TIMER);
    if (logEnabled) LogPrintf(u"Kill Screen Timer");
}

void EnsureScreenTimer(BYTE screenOff)
{
    if (mainDisplay.IsSuspended() || screenOff != 0 || lockTimers.screenTimerRunning) return;
    lockTimers.screenTimerRunning = 1;
    StartScreenTimer();
}

void SetOffLcdTimers(BYTE batterySeconds, BYTE acSeconds)
{
    lockTimers.lastActivityTick = GetTickCount();
    if (batterySeconds != 0) SetTimer(program.mainWindow, OFF_LCD_TIMER, batterySeconds * 1000u, nullptr);
    else KillTimer(program.mainWindow, OFF_LCD_TIMER);
    if (acSeconds != 0) SetTimer(program.mainWindow, AC_OFF_LCD_TIMER, acSeconds * 1000u, nullptr);
    else KillTimer(program.mainWindow, AC_OFF_LCD_TIMER);
}

void SetAllTimer()
{
    StartScreenTimer();
    EnsureScreenTimer(0);
    SetTimer(program.mainWindow, CLOCK_TIMER, ClockTimerPeriod, nullptr);
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    if (logEnabled) LogPrintf(u"SetAllTimer");
}

void KillAllTimer(DisplayAfter display)
{
    SetOffLcdTimers(0, 0);
    KillScreenTimer();
    const bool suspend = display == DisplayAfter::Suspended;
    if (suspend) mainDisplay.Suspend();
    lockTimers.screenTimerRunning = 0;
    KillTimer(program.mainWindow, CLOCK_TIMER);
    if (logEnabled) LogPrintf(u"KillAllTimer s=%d", suspend ? 1 : 0);
}

void StopFrameTimer()
{
    KillScreenTimer();
    lockTimers.screenTimerRunning = 0;
}

void SetSlideForeground()
{
    if (logEnabled) LogPrintf(u"SetSlideForeground");
    HWND front = GetForegroundWindow();
    if (front != program.mainWindow) {
        if (logEnabled) LogPrintf(u"FG is 0%X", LogHandle(front));
        RaiseLockWindow(false);
    }
    SHFullScreen(program.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
}

void RaiseLockWindow(bool show)
{
    lockTimers.raisingWindow = 1;
    if (show) ShowWindow(program.mainWindow, SW_SHOW);
    SetForegroundWindow(program.mainWindow);
    lockTimers.raisingWindow = 0;
}
