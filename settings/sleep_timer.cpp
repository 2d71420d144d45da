#include "settings/sleep_timer.h"

#include "foundation/log.h"

GfxImage sleepTextImage;

void RefreshSleepText() { NotBuiltYet(u"RefreshSleepText"); }

void DrawSleepPicker(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawSleepPicker"); }

void UnloadPickerImages() { NotBuiltYet(u"UnloadPickerImages"); }

bool OpenSleepPicker()
{
    NotBuiltYet(u"OpenSleepPicker");
    return false;
}

bool ClearSleepTimer()
{
    NotBuiltYet(u"ClearSleepTimer");
    return false;
}

void SleepPickerPenDown(int /*x*/, int /*y*/) { NotBuiltYet(u"SleepPickerPenDown"); }

void SleepPickerPenUp(int /*x*/, int /*y*/) { NotBuiltYet(u"SleepPickerPenUp"); }
