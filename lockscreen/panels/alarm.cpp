#include "lockscreen/panels/alarm.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/panels/status_bar.h"

#include <algorithm>

AlarmState& alarmLine = lockScreen.alarm;
AlarmPictures& alarmPictures = lockScreen.alarmPictures;

void LoadNextAlarm() { NotBuiltYet(u"LoadNextAlarm"); }
void UpdateAlarmLine() { NotBuiltYet(u"UpdateAlarmLine"); }

void DrawAlarmLine(int alpha)
{
    if (alarmPictures.line.height == 0) return;
    const int gap = ScaleValue(3);
    const int y = lockLayout.alarmLineY;
    const GfxImage& glyphs = statusBarPictures.glyphs;
    if (glyphs.HasPixels())
        glyphs.DrawPart(mainDisplay, alarmLine.lineX - 2 * gap, y, alarmGlyphWidth, 0, alarmGlyphSourceX, 0,
                        DrawColorKey, std::min(alpha, 29));
    alarmPictures.line.DrawWhole(mainDisplay, alarmLine.lineX + 2 * gap, y, DrawColorKey, alpha);
}
