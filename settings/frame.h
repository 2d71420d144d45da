// One frame of the settings program: the screen's layer, the title bar, the
// half-dimmed picture under an overlay, the bottom bar, the theme progress
// and the credit line, drawn into the back buffer and presented. The 66 ms
// screen timer draws one, and so does a press that changes a highlight.
#pragma once

void DrawFrame();
// The current screen's layer at x with alpha.
void DrawScreen(int x, int alpha);
// The bottom bar (not on the PIN keypad), the credit line and the title
// bar: what every frame draws over the screen's layer.
void DrawFrameTop(int barX, int barAlpha);
