#include "settings/pin_setup.h"

#include "foundation/log.h"

void DrawKeypad(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawKeypad"); }

void KeypadKeyDown(UINT /*key*/) { NotBuiltYet(u"KeypadKeyDown"); }

void KeypadKeyUp(UINT /*key*/) { NotBuiltYet(u"KeypadKeyUp"); }

void KeypadPenDown(int /*x*/, int /*y*/) { NotBuiltYet(u"KeypadPenDown"); }

void KeypadPenUp(int /*x*/, int /*y*/) { NotBuiltYet(u"KeypadPenUp"); }

void UnloadKeypadImages() { NotBuiltYet(u"UnloadKeypadImages"); }

bool OpenPinSetup()
{
    NotBuiltYet(u"OpenPinSetup");
    return false;
}
