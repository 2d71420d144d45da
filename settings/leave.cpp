/*
 * Ends the program in two steps: LeaveSettings marks it as leaving and sets a timer for the end,
 * and ExitSettings does the closing down, from taking leave of the other programs to fading out
 * and quitting the message loop. With the phone locked, ExitSettings only stops the timers and
 * hands itself to RunAfterUnlock, which has it run again from the top.
 */
#include "settings/leave.h"

#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/locked_phone.h"
#include "settings/other_programs.h"
#include "settings/program.h"
#include "settings/settings_store.h"
#include "settings/taskbar.h"
#include "settings/timers.h"

namespace {

constexpr int FadeStep = 5;
constexpr const WCHAR* CallerIdNotice =
    u"As you've just disabled the CallerID of Kelvo, please soft-reset the device. Otherwise the system CallerID "
    u"tab may not work.";

}  // namespace

void LeaveSettings()
{
    list.scroll.penDown = 0;
    // Set before the notice, because the box runs messages of its own and their handlers may look
    // at it.
    settingsProgram.leaving = 1;
    if (stored.callerIdAtStart != 0 && stored.callerIdSaved == 0)
        ShowSettingsBox(CallerIdNotice, MB_ICONINFORMATION | MB_SETFOREGROUND);
    SetTimer(settingsProgram.mainWindow, LEAVE_TIMER, 0, nullptr);
}

void ExitSettings()
{
    KillAllTimer();
    if (IsPhoneLocked()) {
        RunAfterUnlock(AfterUnlock::Exit);
        return;
    }
    PostToTarnel(suite::WM_UnregisterClient, reinterpret_cast<WPARAM>(settingsProgram.mainWindow));
    UnregisterSettingWatches();
    if (HWND browser = FindWindow(suite::kBrowserWindow, suite::kBrowserWindow)) PostMessage(browser, WM_CLOSE, 0, 0);
    mainDisplay.FadeOut(FadeStep);
    mainDisplay.Shutdown();
    PostQuitMessage(0);
    ShowTaskbar();
}
