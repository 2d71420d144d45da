#include "lockscreen/panels/alarm.h"

int alarmX = 0;

void LoadNextAlarm() {}
void UpdateAlarmLine() {}
