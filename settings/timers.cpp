/*
 * Starts and stops the two repeating timers of the main window as a pair, so one KillAllTimer call
 * undoes SetAllTimer, however often that ran.
 */
#include "settings/timers.h"

#include "foundation/log.h"
#include "platform/message.h"
#include "settings/program.h"

void SetAllTimer()
{
    SetTimer(settingsProgram.mainWindow, SCREEN_TIMER, ScreenTimerMs, nullptr);
    SetTimer(settingsProgram.mainWindow, CLOCK_TIMER, ClockTimerMs, nullptr);
    if (logEnabled) LogPrintf(u"SetAllTimer");
}

void KillAllTimer()
{
    KillTimer(settingsProgram.mainWindow, SCREEN_TIMER);
    KillTimer(settingsProgram.mainWindow, CLOCK_TIMER);
    if (logEnabled) LogPrintf(u"KillAllTimer");
}
