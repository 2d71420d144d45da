// The next alarm line below the date: the time of the phone's next alarm
// as the shell publishes it, with a countdown in the lang words ("7:30am
// (in 2 days 3 hours)"). Read when the service relays a new alarm; its
// countdown is rebuilt each minute by the clock and on a rotation.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

// Room of the alarm's texts, in characters with the terminator.
inline constexpr size_t AlarmTimeTextLength = 20;
inline constexpr size_t AlarmLineTextLength = 260;

struct AlarmState {
    ULONGLONG alarmTime = 0;                   // the alarm's local time as a FILETIME
    WCHAR timeText[AlarmTimeTextLength] = {};  // in AppointmentTimeFormat, lower case; empty: no alarm
    WCHAR lineText[AlarmLineTextLength] = {};  // the time and its countdown
    int lineX = 0;                             // centred
};

struct AlarmPictures {
    GfxImage line;
};

extern AlarmState& alarmLine;
extern AlarmPictures& alarmPictures;

// Reads HKCU "System\State\Shell\Alarms" "Next" (REG_BINARY, 8 bytes) and
// builds the line; without a readable alarm there is no line.
void LoadNextAlarm();
// The line from the stored alarm and the time now; nothing without an alarm.
void UpdateAlarmLine();
// The alarm glyph of the status glyphs and the line after it.
void DrawAlarmLine(int alpha);
