#include "lockscreen/panels/status_bar.h"

void UpdateBattery(int /*percent*/, int /*power*/) {}
void SetSignalLevel(DWORD /*raw*/) {}
void UpdateOperatorName() {}
