/*
 * Turns the driver's LED count into the last index; 255 LEDs give 254, never kNoVibrationLed.
 */
#include "foundation/vibration_led.h"

#include "platform/led.h"

BYTE GetLedCount()
{
    NLED_COUNT_INFO count{};
    if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count) || count.cLeds == 0 || count.cLeds > kNoVibrationLed)
        return kNoVibrationLed;
    return static_cast<BYTE>(count.cLeds - 1);
}
