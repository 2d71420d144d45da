// The next alarm line below the date.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

struct AlarmState {
    int lineX = 0;  // centred
};

struct AlarmPictures {
    GfxImage line;
};

extern AlarmState& alarmLine;
extern AlarmPictures& alarmPictures;

// Not built yet: LoadNextAlarm, UpdateAlarmLine. Each logs once that it is not built, does nothing, and returns its
// failure value where it returns one.
void LoadNextAlarm();
void UpdateAlarmLine();
// The alarm glyph of the status glyphs and the line after it.
void DrawAlarmLine(int alpha);
