// Drawing one frame of the lock screen into the display and presenting it.
#pragma once

#include "platform/types.h"

void RedrawScreen(int alpha, int backgroundAlpha);
bool IsMusicPanelActive();
