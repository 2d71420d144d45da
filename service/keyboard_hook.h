// The low-level keyboard hook that lets the volume keys open kelvo's own
// volume overlay while the lock screen is not up.
#pragma once

#include "platform/types.h"

void SwitchKeyboardHook(BYTE on);
