/*
 * Shows the next alarm as a centred line with its time and a countdown. LoadNextAlarm reads the
 * alarm from the registry, keeps its time in alarmLine and calls UpdateAlarmLine, which builds the
 * text and renders it into a picture that DrawAlarmLine later draws. UpdateAlarmLine can also run
 * alone to refresh the countdown, since the stored time is enough for it. An empty timeText stands
 * for no alarm throughout.
 */
#include "lockscreen/panels/alarm.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"

#include <algorithm>

AlarmState& alarmLine = lockScreen.alarm;
AlarmPictures& alarmPictures = lockScreen.alarmPictures;

namespace {

// FILETIME units: 100 ns.
constexpr LONGLONG MinuteUnits = 600000000LL;
// An hour is 36,000,000,000 units, more than 32 bits hold, so these constants and the sums made
// with them have to stay 64-bit.
constexpr LONGLONG HourUnits = 60 * MinuteUnits;
constexpr LONGLONG DayUnits = 24 * HourUnits;

// The next alarm as the shell publishes it; false when it is missing or not
// an 8-byte binary value.
bool ReadNextAlarm(FILETIME& next)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    BYTE data[sizeof(FILETIME)] = {};
    DWORD type = 0, size = sizeof data;
    const LONG result = RegQueryValueEx(key, u"Next", nullptr, &type, data, &size);
    RegCloseKey(key);
    // A longer value already fails in RegQueryValueEx for lack of room; the size test catches a
    // shorter one, which would leave zeros in the time.
    if (result != ERROR_SUCCESS || type != REG_BINARY || size != sizeof data) return false;
    // The lowest byte comes first: 00 80 3E D5 gives 0xD53E8000. The fourth byte is made a DWORD
    // before its shift, so that a value of 0x80 or more does not run into the sign bit of an int.
    next.dwLowDateTime = static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16) | static_cast<DWORD>(data[3]) << 24;
    next.dwHighDateTime = static_cast<DWORD>(data[4] | data[5] << 8 | data[6] << 16) | static_cast<DWORD>(data[7])
                                                                                           << 24;
    return true;
}

void NoAlarm()
{
    // The empty text stops UpdateAlarmLine, and the reset picture is what DrawAlarmLine checks by
    // its height.
    alarmLine.timeText[0] = 0;
    alarmPictures.line.Reset(true);
}

LONGLONG LocalNow()
{
    // Local time is needed because the alarm's own time is shown and compared without any zone
    // conversion.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME file{};
    SystemTimeToFileTime(&now, &file);
    return static_cast<LONGLONG>(static_cast<ULONGLONG>(file.dwHighDateTime) << 32 | file.dwLowDateTime);
}

// " (in 2 days 3 hours)": the largest unit with the next one when it is not
// 0; nothing for an alarm less than a minute ahead or past.
void FormatCountdown(LONGLONG ahead, WCHAR* text, size_t room)
{
    const LockTexts& t = lockTexts;
    // An alarm 51 hours and 20 minutes ahead gives 2 days, 3 hours and 20 minutes. Division rounds
    // towards zero, so a past alarm gives counts of 0 or less, which the loop below skips.
    const int days = static_cast<int>(ahead / DayUnits);
    const int hours = static_cast<int>(ahead / HourUnits % 24);
    const int minutes = static_cast<int>(ahead / MinuteUnits % 60);
    struct Unit {
        int count;
        const WCHAR* one;
        const WCHAR* many;
    };
    const Unit units[] = {
        {days, t.dayText, t.daysText}, {hours, t.hourText, t.hoursText}, {minutes, t.minuteText, t.minutesText}};
    text[0] = 0;
    for (int first = 0; first < 3; ++first) {
        if (units[first].count <= 0) continue;
        const Unit& big = units[first];
        int length = FormatString(text, room, u" (%s %d %s", t.inText, big.count, big.count < 2 ? big.one : big.many);
        // Just the unit directly after the first is looked at: 2 days, 0 hours and 20 minutes
        // reads as 2 days, and the minutes are not moved up.
        if (first < 2 && units[first + 1].count > 0) {
            const Unit& next = units[first + 1];
            length += FormatString(text + length, room - length, u" %d %s", next.count,
                                   next.count < 2 ? next.one : next.many);
        }
        FormatString(text + length, room - length, u")");
        return;
    }
}

}  // namespace

void LoadNextAlarm()
{
    AlarmState& alarm = alarmLine;
    FILETIME next{};
    SYSTEMTIME time{};
    // A value that cannot be read or turned into a date also clears the line of the previous
    // alarm.
    if (!ReadNextAlarm(next) || !FileTimeToSystemTime(&next, &time)) {
        NoAlarm();
        return;
    }
    alarm.alarmTime = static_cast<ULONGLONG>(next.dwHighDateTime) << 32 | next.dwLowDateTime;
    if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, 0, &time, lockSettings.AppointmentTimeFormat, alarm.timeText,
                      AlarmTimeTextLength) == 0) {
        NoAlarm();
        return;
    }
    // The AM/PM designators read in lower case.
    _wcslwr(alarm.timeText);
    UpdateAlarmLine();
}

void UpdateAlarmLine()
{
    AlarmState& alarm = alarmLine;
    if (alarm.timeText[0] == 0) return;
    // The unsigned difference wraps for a past alarm, and the cast turns it into the negative
    // number FormatCountdown expects.
    const LONGLONG ahead = static_cast<LONGLONG>(alarm.alarmTime - static_cast<ULONGLONG>(LocalNow()));
    WCHAR countdown[AlarmLineTextLength];
    FormatCountdown(ahead, countdown, AlarmLineTextLength);
    FormatString(alarm.lineText, AlarmLineTextLength, u"%s%s", alarm.timeText, countdown);
    RenderDateText(alarmPictures.line, alarm.lineText, FW_NORMAL);
    alarm.lineX = (screenWidth - static_cast<int>(alarmPictures.line.width)) / 2;
}

void DrawAlarmLine(int alpha)
{
    if (alarmPictures.line.height == 0) return;
    const int gap = ScaleValue(3);
    const int y = lockLayout.alarmLineY;
    const GfxImage& glyphs = statusBarPictures.glyphs;
    // The bell's place is made by moving both parts away from lineX: with a gap of 6 and lineX
    // 140, the glyph starts at 128 and the text at 152. Without glyph pixels the text keeps its
    // place.
    if (glyphs.HasPixels())
        glyphs.DrawPart(mainDisplay, alarmLine.lineX - 2 * gap, y, alarmGlyphWidth, 0, alarmGlyphSourceX, 0,
                        DrawColorKey, std::min(alpha, 29));
    alarmPictures.line.DrawWhole(mainDisplay, alarmLine.lineX + 2 * gap, y, DrawColorKey, alpha);
}
