/*
 * Moves the shell's taskbar away and back; a non-null taskbar.window marks it as moved, so a
 * repeated hide or an unmatched show does nothing.
 */
#include "settings/taskbar.h"

#include "foundation/log.h"
#include "platform/types.h"
#include "settings/locked_phone.h"

MovedShellBar taskbar;

void HideTaskbar()
{
    if (taskbar.window != nullptr) return;
    if (logEnabled) LogPrintf(u"Hide TaskBar");
    MoveShellBarAway(taskbar, kTaskBarClass);
}

void ShowTaskbar()
{
    if (taskbar.window == nullptr || IsPhoneLocked()) return;
    if (logEnabled) LogPrintf(u"UnHide TaskBar");
    PutShellBarBack(taskbar, FALSE);
}
