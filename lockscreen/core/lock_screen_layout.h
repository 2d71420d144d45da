// Where the lock screen's elements are, in layout pixels: computed from the
// screen size, the loaded images and a few scaled base distances, and read
// by the drawing and input code.
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

struct LockScreenLayout {
    ScreenRotation laidOutRotation = ScreenRotation0;  // the rotation the width and height belong to
    int sliderY = 0;
    int knobX = 0;
    int knobStartX = 0;
    int knobEndX = 0;
    int knobMidX = 0;
    int knobWidth = 0;
    int callLineX = 0;
    int musicBarX = 0;
    int musicKnobY = 0;
};

extern LockScreenLayout lockLayout;
