// Drawing one frame of the lock screen into the display and presenting it.
#pragma once

#include "platform/types.h"

void RedrawScreen(int alpha, int backgroundAlpha);
bool IsMusicPanelActive();
// With BottomCurtain, the curtain behind the slider: "topbar.png" scaled to
// the height, one pixel wide.
void MakeBottomCurtain(int height);
