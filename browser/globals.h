// KelvoC's program-wide objects: the log "kelvoc.log" with the free-memory
// column, the scale and the scaled constants, set up as the program starts;
// the log is closed ("quit" last) and the display let go as it ends.
#pragma once

#include "platform/types.h"

void InitBrowserGlobals();
void EndBrowserGlobals();
