// The power-off slider screen: over a greyed, darkened picture of what was
// shown, the slider at the top ("slide to power off") and a Cancel button at
// the bottom. The knob's end asks the service to run the shut-down program;
// Cancel, the time-out or losing the front returns to the previous screen.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

// Each step of the slide in and out lasts at least this long.
inline constexpr DWORD ShutDownStepMs = 60;
inline constexpr int ShutDownSteps = 6;

struct PowerOffState {
    int cancelOffset = 0;  // below its place while the screen slides
};

struct PowerOffPictures {
    GfxImage button;  // "buttonG.png", two button states side by side
    GfxImage cancelLabel;
    GfxImage curtain;  // the top curtain, one pixel wide
};

extern PowerOffState& powerOff;
extern PowerOffPictures& powerOffPictures;

// Opens the screen when the suite value "ShutDownEXE" names an existing file;
// otherwise nothing happens.
void StartShutDown();
// The Cancel button's top: ScaleValue(47) above the screen's bottom at rest,
// so that it follows a turn of the screen.
int CancelButtonY();
// The curtains and slider sliding in (direction 1) or out (-1).
void AnimateShutDown(BYTE withOverlay, int direction);
// The pen on the power-off screen: its Cancel button, then the knob.
void PowerOffPenDown();
// The frame of the power-off slider screen.
void DrawShutDownScreen(int alpha);
// WM_PowerOffSlider: 0 opens the slider, except over a call or itself; any
// other value closes it at once.
void PowerOffSliderRequested(WPARAM close);
