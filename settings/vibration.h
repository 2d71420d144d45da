// The vibration test of the feedback page: the LED of "VibrationLED" runs
// for a moment so that the user feels which LED vibrates.
#pragma once

#include "platform/types.h"

// Blocks for the milliseconds; nothing without a vibration LED.
void Vibrate(DWORD milliseconds);
void LedOn(BYTE led);
void LedOff(BYTE led);
