// The notification LED that drives the vibration motor: the last LED the
// driver reports. The service vibrates with it and the settings program
// offers it as the default of "VibrationLED".
#pragma once

#include "platform/types.h"

// "VibrationLED" when the phone has no LED to vibrate with.
inline constexpr BYTE kNoVibrationLed = 255;

// The number of notification LEDs minus 1; kNoVibrationLed when the driver
// cannot be asked or reports none (or more than a byte can name).
BYTE GetLedCount();
