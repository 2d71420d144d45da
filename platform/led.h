// The notification LED driver: how many LEDs the phone has and what each
// does. The last one is the vibration motor. An LED switched on (not
// blinking) with a total cycle time is switched off again by the device
// after that many ms of its clock; with 0 it stays on until set again.
#pragma once

#include "platform/types.h"

#define NLED_COUNT_INFO_ID 0
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO {
    UINT cLeds;
};

#define LED_OFF 0
#define LED_ON 1
#define LED_BLINK 2

struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink;
    LONG TotalCycleTime;  // ms: the blink period, or how long "on" lasts
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

// NLED_COUNT_INFO_ID fills an NLED_COUNT_INFO; NLED_SETTINGS_INFO_ID the
// NLED_SETTINGS_INFO of the LED its LedNum names.
BOOL NLedGetDeviceInfo(UINT infoId, void* output);
// NLED_SETTINGS_INFO_ID with an NLED_SETTINGS_INFO.
BOOL NLedSetDevice(UINT deviceId, void* input);
