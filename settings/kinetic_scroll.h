// The lists' kinetic scroll: a press in the list starts a drag; the moves,
// the fling after a quick release, the bounce at the ends and the key
// scroll move listPos.
#pragma once

#include "platform/types.h"

struct ListScroll {
    BYTE penDown = 0;  // a drag or a key scroll is in progress
    BYTE keyScrolling = 0;
    double flingDistance = 0;  // pixels dragged since the press, positive upwards
    DWORD flingTime = 0;       // milliseconds dragged since the press
    int lastPenY = 0;
    DWORD lastMoveTick = 0;
};

extern ListScroll listScroll;

// A press in the list (or the wheels): the drag's bookkeeping starts.
void StartDrag(int y);

// Not built yet (the kinetic scroll comes with the option pages): each logs
// once and moves nothing.
void DragStep(int x, int y);
void DecideFlingOnRelease();
void ScrollTick();
void StartKeyScroll(UINT key);
void EndKeyScroll();
