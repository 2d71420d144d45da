#include "lockscreen/panels/power_off.h"

#include "lockscreen/core/lock_screen_state.h"

PowerOffPictures& powerOffPictures = lockScreen.powerOffPictures;

void StartShutDown() {}
void AnimateShutDown(BYTE /*withOverlay*/, int /*direction*/) {}
void PowerOffPenDown() {}
void DrawShutDownScreen(int /*alpha*/) {}
