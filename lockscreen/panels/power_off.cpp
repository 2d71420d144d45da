#include "lockscreen/panels/power_off.h"

void StartShutDown() {}
