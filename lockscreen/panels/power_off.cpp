#include "lockscreen/panels/power_off.h"

void StartShutDown() {}
void DrawShutDownScreen(int /*alpha*/) {}
