// The emergency numbers the phone may dial while it is locked: the shell's
// list, or "112" and "911" when the list cannot be read. Both the lock
// screen's emergency dialer and the service that places its calls ask here.
#pragma once

#include "platform/types.h"

// The number is one of the list's entries, exactly.
bool IsEmergencyNumber(LPCWSTR number);
