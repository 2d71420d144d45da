#include "lockscreen/panels/power_off.h"

void StartShutDown() {}
void AnimateShutDown(BYTE /*withOverlay*/, int /*direction*/) {}
void PowerOffPenDown() {}
void DrawShutDownScreen(int /*alpha*/) {}
