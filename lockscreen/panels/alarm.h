// The next alarm line below the date.
#pragma once

#include "platform/types.h"

void LoadNextAlarm();
void UpdateAlarmLine();

// The alarm line's x, centred.
extern int alarmX;
