// The browser's blocking transitions: slides between two screens, the
// bounce at the first and last picture, the intro over the screen that was
// shown before and the slide-out back to it. Each stops the frame timer
// while it runs, composes every frame with the bars on top, and starts the
// timer again.
#pragma once

#include "platform/types.h"

class GfxImage;

inline constexpr DWORD SlideStepPause = 15;
inline constexpr DWORD IntroStepTime = 50;

enum SlideDirection : BYTE {
    SlideLeft = 1,   // the first image leaves to the left, the second comes in from the right
    SlideRight = 2,  // the first image comes in from the left, the second leaves to the right
};

// An image position of 0 centres it on that axis.
void SlideTransition(const GfxImage& first, const GfxImage& second, int firstX, int firstY, int secondX, int secondY,
                     SlideDirection direction, bool moveHighlight, DWORD pause, bool fast);
void BounceTransition(const GfxImage& picture, SlideDirection direction);
void IntroTransition();
// The back buffer as the layout shows it, whatever the rotation: the
// picture a slide draws for the screen as it is.
bool CaptureLayout(GfxImage& image);
void SlideOutTransition();
