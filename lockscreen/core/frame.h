// Drawing one frame of the lock screen into the display and presenting it.
#pragma once

#include "platform/types.h"

void RedrawScreen(int alpha, int backgroundAlpha);
bool IsMusicPanelActive();
// The PIN pad or the dialer over the background; entryOffset moves the
// entry area (title, boxes or number) sideways for the swaps and the shake.
void DrawPinPadScreen(int entryOffset, int alpha, int backgroundAlpha);
// With BottomCurtain, the curtain behind the slider: "topbar.png" scaled to
// the height, one pixel wide.
void MakeBottomCurtain(int height);
