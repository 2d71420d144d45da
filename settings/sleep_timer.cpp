#include "settings/sleep_timer.h"

#include "settings/not_built.h"

void RefreshSleepText()
{
    static bool logged = false;
    LogNotBuilt(logged, u"RefreshSleepText");
}

void DrawSleepPicker(int /*x0*/, int /*alpha*/)
{
    static bool logged = false;
    LogNotBuilt(logged, u"DrawSleepPicker");
}

void UnloadPickerImages()
{
    static bool logged = false;
    LogNotBuilt(logged, u"UnloadPickerImages");
}
