#include "settings/kinetic_scroll.h"

#include "platform/time.h"
#include "settings/not_built.h"

ListScroll listScroll;

void StartDrag(int y)
{
    listScroll.penDown = 1;
    listScroll.lastPenY = y;
    listScroll.flingDistance = 0;
    listScroll.flingTime = 0;
    listScroll.lastMoveTick = GetTickCount();
}

void DragStep(int /*x*/, int /*y*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"DragStep");
}

void DecideFlingOnRelease()
{
    static bool logged = false;
    LogNotBuilt(logged, u"DecideFlingOnRelease");
}

void ScrollTick()
{
    static bool logged = false;
    LogNotBuilt(logged, u"ScrollTick");
}

void StartKeyScroll(UINT /*key*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"StartKeyScroll");
}

void EndKeyScroll()
{
    static bool logged = false;
    LogNotBuilt(logged, u"EndKeyScroll");
}
