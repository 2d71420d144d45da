// What the lock screen does when the backlight-off countdown runs out, and
// suspending the device.
#pragma once

#include "platform/types.h"

void BacklightOffAction(BYTE blankOnly);
void PowerOff();
