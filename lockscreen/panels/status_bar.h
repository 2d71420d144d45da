// The status bar across the top of every screen: signal, operator, status
// icons and battery.
#pragma once

#include "platform/types.h"

void UpdateBattery(int percent, int power);
void SetSignalLevel(DWORD raw);
void UpdateOperatorName();
