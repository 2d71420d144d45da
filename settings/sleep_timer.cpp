#include "settings/sleep_timer.h"

#include "foundation/log.h"

void RefreshSleepText() { NotBuiltYet(u"RefreshSleepText"); }

void DrawSleepPicker(int /*x0*/, int /*alpha*/) { NotBuiltYet(u"DrawSleepPicker"); }

void UnloadPickerImages() { NotBuiltYet(u"UnloadPickerImages"); }
