#include "settings/pin_setup.h"

#include "settings/not_built.h"

void DrawKeypad(int /*x0*/, int /*alpha*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"DrawKeypad");
}

void KeypadKeyDown(UINT /*key*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"KeypadKeyDown");
}

void KeypadKeyUp(UINT /*key*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"KeypadKeyUp");
}

void KeypadPenUp(int /*x*/, int /*y*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"KeypadPenUp");
}

void UnloadKeypadImages()
{
    static bool logged = false;
    LogNotBuilt(logged, u"UnloadKeypadImages");
}
