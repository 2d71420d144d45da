#include "lockscreen/panels/alarm.h"

void LoadNextAlarm() {}
void UpdateAlarmLine() {}
