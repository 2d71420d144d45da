#include "lockscreen/core/backlight.h"

void BacklightOffAction(BYTE /*blankOnly*/) {}
void PowerOff() {}
