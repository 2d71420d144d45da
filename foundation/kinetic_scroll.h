// Kinetic scrolling of a list under the stylus, shared by the settings
// program and the content browser: the list follows the pen one to one
// (also past its ends), a quick release carries on as a fling that slows
// down tick by tick, and a list left past an end bounces back and stops
// exactly there. Each program owns its ScrollState and passes its own fling
// constants; everything runs on the window thread.
#pragma once

#include "platform/types.h"

// One axis of a drag: how far and how long the pen moved since it went down
// (positive when it moved up or left), and the speeds of its last two moves.
struct DragAxis {
    double distance = 0.0;
    DWORD time = 0;  // milliseconds
    double lastSpeed = 0.0;
    double previousSpeed = 0.0;  // pixels per second, absolute

    void Start();
    // One move of delta pixels interval milliseconds after the previous one.
    void Move(double delta, DWORD interval);
    // A release that does not fling: both last speeds below 60 pixels per
    // second, or the last move more than 150 ms before it.
    bool IsSlowRelease(DWORD lastInterval) const;
};

struct ScrollState {
    int position = 0;   // 0 at the top, negative when scrolled down
    int lowest = 0;     // the lowest position; 0: the list cannot scroll
    DragAxis fling;     // vertical; after the release the fling's amount and divisor
    BYTE bouncing = 0;  // moved past an end
    BYTE penDown = 0;
};

// A program's fling: each tick moves distance x stepScale / time pixels and
// keeps decay of the distance.
struct FlingRule {
    int stepScale;
    double decay;
};

// Moves the position by -delta. While the pen is down the list may go past
// its ends; a released list that runs past an end turns its fling back, and
// one that returns to the end it left stops there. Nothing when the list
// cannot scroll.
void ScrollList(ScrollState& scroll, int delta);
// The same move for a position of the program's own between lowest and 0
// (a picker's wheel), with scroll's pen, fling and bounce.
void ScrollPosition(ScrollState& scroll, int& position, int lowest, int delta);
// The release's decision: a list past an end starts its bounce back (over a
// time that grows with the screen height), a slow release stops dead, any
// other keeps the drag's distance and time as its fling.
void ReleaseScroll(ScrollState& scroll, int screenHeight, DWORD lastInterval);
// One tick of the fling while the pen is up; false when nothing moved. A
// fling whose step comes to 0 ends, and a bounce that ends before its end
// lands on it.
bool FlingStep(ScrollState& scroll, const FlingRule& rule);
// Stops every movement: no fling, no bounce.
void StopFling(ScrollState& scroll);

// Both axes closer than radius << scaleShift to the pen-down point.
bool IsNearPenDown(POINT penDown, int x, int y, int radius);
