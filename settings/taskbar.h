// The shell's taskbar out of sight while the settings program covers the
// screen, and back when it leaves the front or ends. While the phone is
// locked it stays away: the lock service moved it, or found it moved.
#pragma once

#include "foundation/shell_bars.h"

extern MovedShellBar taskbar;

// Nothing while a moved taskbar is kept.
void HideTaskbar();
// Nothing without a kept taskbar, and nothing while the phone is locked.
void ShowTaskbar();
