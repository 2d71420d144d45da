// KelvoC's program-wide objects: the log "kelvoc.log" with the free-memory
// column, the scale and the scaled constants, set up as the program starts;
// the log is closed ("quit" last) and the display let go as it ends.
#pragma once

#include "platform/types.h"

// Marks a function whose behaviour comes with a later part of the browser:
// logs once, always, that it is not built, and answers false.
bool NotBuiltYet(LPCWSTR name);

void InitBrowserGlobals();
void EndBrowserGlobals();
