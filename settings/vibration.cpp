/*
 * Runs the LED chosen in the stored settings for a given time, holding up the calling thread
 * meanwhile; SetLed does the switching for both directions.
 */
#include "settings/vibration.h"

#include "foundation/log.h"
#include "foundation/vibration_led.h"
#include "platform/led.h"
#include "platform/time.h"
#include "settings/settings_store.h"

namespace {

void SetLed(BYTE led, INT state)
{
    // Zeroed first, so the fields not set below reach the driver as 0.
    NLED_SETTINGS_INFO settings{};
    settings.LedNum = led;
    settings.OffOnBlink = state;
    NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

}  // namespace

void Vibrate(DWORD milliseconds)
{
    const BYTE led = stored.VibrationLED;
    if (led == kNoVibrationLed) return;
    if (logEnabled) LogPrintf(u"Vibrate %d(%d)", static_cast<int>(milliseconds), static_cast<int>(led));
    LedOn(led);
    Sleep(milliseconds);
    LedOff(led);
}

void LedOn(BYTE led) { SetLed(led, LED_ON); }

void LedOff(BYTE led) { SetLed(led, LED_OFF); }
