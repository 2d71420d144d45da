// The lock screen's display surface and pictures, built empty before the
// program starts and filled by the code that shows them, and the loading of
// the fixed pictures at start-up.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"

extern GfxDisplay mainDisplay;
extern GfxImage knobImage;             // "arrows.png", two knob states side by side
extern GfxImage musicBarOnImage;       // "pbaron.png", the music volume bar
extern GfxImage missedCallNameImage;   // the caller of the last missed call
extern GfxImage missedCallLineImage;   // its copy in the information column
extern GfxImage missedCallLabelImage;  // the "Missed Call" label before it
extern GfxImage lastCallNameImage;     // the caller of the last call

void LoadLockGraphics();
