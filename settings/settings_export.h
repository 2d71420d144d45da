// The export of every option into "kelvo Settings.reg" beside the program
// after a Save.
//
// Not built yet (the export comes with the option pages): logs once, writes
// nothing and fails.
#pragma once

#include "platform/types.h"

// The suite key stays open for the caller.
bool WriteSettingsExport(HKEY key);
