#include "settings/kinetic_scroll.h"

#include "foundation/log.h"
#include "platform/time.h"

ListScroll listScroll;

void StartDrag(int y)
{
    listScroll.penDown = 1;
    listScroll.lastPenY = y;
    listScroll.flingDistance = 0;
    listScroll.flingTime = 0;
    listScroll.lastMoveTick = GetTickCount();
}

void DragStep(int /*x*/, int /*y*/) { NotBuiltYet(u"DragStep"); }

void DecideFlingOnRelease() { NotBuiltYet(u"DecideFlingOnRelease"); }

void ScrollTick() { NotBuiltYet(u"ScrollTick"); }

void StartKeyScroll(UINT /*key*/) { NotBuiltYet(u"StartKeyScroll"); }

void EndKeyScroll() { NotBuiltYet(u"EndKeyScroll"); }
