// The power-off slider screen.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

struct PowerOffPictures {
    GfxImage button;  // "buttonG.png"
    GfxImage cancelLabel;
};

extern PowerOffPictures& powerOffPictures;

// Not built yet: StartShutDown, AnimateShutDown, PowerOffPenDown, DrawShutDownScreen. Each logs once that it is not
// built, does nothing, and returns its failure value where it returns one.
void StartShutDown();
// The curtains and slider sliding in (direction 1) or out (-1).
void AnimateShutDown(BYTE withOverlay, int direction);
// The pen on the power-off screen: its Cancel button, then the knob.
void PowerOffPenDown();
// The frame of the power-off slider screen.
void DrawShutDownScreen(int alpha);
// WM_PowerOffSlider: 0 opens the slider, except over a call or itself; any
// other value closes it at once.
void PowerOffSliderRequested(WPARAM close);
