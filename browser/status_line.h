// The status bar's values: operator line, clock, battery, signal bars and
// the five status slots (foundation/status.h), set at start-up and from the
// service's relays, drawn by the frame.
#pragma once

#include "platform/types.h"

struct StatusLine {
    int operatorX = 0;
    BYTE signalBars = 0;
    BYTE batteryPercent = 255;  // above 100: no battery level yet
    BYTE power = 0;             // 0 on battery, 1 on external power, 2 full on external power
    WCHAR clockText[21] = {};
};

void UpdateOperatorLine();
// The clock's text, rendered again when it changed.
void UpdateClock();
void UpdateBattery(int percent, int power);
// The signal bars for the phone's raw strength.
void SetSignalLevel(DWORD raw);
