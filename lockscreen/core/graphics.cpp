#include "lockscreen/core/graphics.h"

void LoadLockGraphics() {}
