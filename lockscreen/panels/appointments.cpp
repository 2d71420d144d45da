/*
 * Turns the appointment sub-keys of the registry into two pictures per appointment, a bold subject
 * line and a time line under it. GetAP opens one numbered key after the other, builds the time
 * line first because the subject line needs its findings, and renders both into
 * infoColumnPictures. Dates are handled as DATE values, whole days plus a fraction for the time of
 * day, so that days are compared by plain arithmetic. The rest uses the finished pictures: their
 * heights decide where a tap counts as on the column, and a changed column is laid out again, with
 * the top curtain following in steps.
 */
#include "lockscreen/panels/appointments.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/info_column.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"

#include <algorithm>
#include <cmath>

namespace {

// Subject and location: room for the 254 characters the service writes.
constexpr size_t AppointmentTextLength = 260;

// A value of exactly that type and size; false, data unchanged, otherwise.
bool ReadExact(HKEY key, LPCWSTR name, DWORD wantedType, void* data, DWORD wantedSize)
{
    BYTE buffer[16] = {};
    // A value longer than the buffer makes the query fail with ERROR_MORE_DATA, so an oversized
    // value ends like a missing one.
    DWORD type = 0, size = sizeof buffer;
    if (wantedSize > sizeof buffer) return false;
    if (RegQueryValueEx(key, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS) return false;
    if (type != wantedType || size != wantedSize) return false;
    std::copy(buffer, buffer + size, static_cast<BYTE*>(data));
    return true;
}

// A REG_SZ with room for its terminator; empty and false otherwise.
bool ReadText(HKEY key, LPCWSTR name, WCHAR (&text)[AppointmentTextLength])
{
    text[0] = 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    return ReadRegistryText(key, name, text, AppointmentTextLength) == ERROR_SUCCESS;
}

// Returns false and leaves date as it was when the value is not exactly 8 bytes of REG_BINARY or
// does not convert, so callers start from 0.
bool ReadDate(HKEY key, LPCWSTR name, DATE& date)
{
    FILETIME time{};
    return ReadExact(key, name, REG_BINARY, &time, sizeof time) && FileTimeToVariantTime(&time, &date);
}

// The text must have room for AppointmentPartLength characters, as only a bare pointer arrives
// here. A date that does not convert leaves it empty.
void FormatTime(DATE date, WCHAR* text)
{
    text[0] = 0;
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time)) return;
    // A null picture makes GetTimeFormat use the locale's own time format; an empty string passed
    // as the picture would not do that.
    const WCHAR* format = lockSettings.AppointmentTimeFormat[0] != 0 ? lockSettings.AppointmentTimeFormat : nullptr;
    if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, 0, &time, format, text, AppointmentPartLength) == 0) text[0] = 0;
    _wcslwr(text);
}

// Goes back to a FILETIME so that the choice between the configured format and the short date is
// made in one place, FormatAppointmentDate.
void FormatDate(DATE date, WCHAR* text)
{
    text[0] = 0;
    FILETIME file{};
    if (VariantTimeToFileTime(date, &file)) FormatAppointmentDate(file, text);
}

void LogDay(LPCWSTR what, int n, DATE date)
{
    SYSTEMTIME time{};
    if (!logEnabled || !VariantTimeToSystemTime(date, &time)) return;
    LogPrintf(u"AP%d %s:%d/%d/%d", n, what, static_cast<int>(time.wYear), static_cast<int>(time.wMonth),
              static_cast<int>(time.wDay));
}

// What the time line's step learns for the subject line.
struct TimeLine {
    // Stays false when the start, the end or the all-day flag cannot be read; the flags below then
    // mean nothing, and BuildSubjectLine ignores them.
    bool found = false;
    bool tomorrow = false;
    bool allDay = false;
    // Can be empty although found is set: a one-day all-day event for today without a location has
    // nothing to say here.
    WCHAR text[2 * AppointmentTextLength] = {};
};

// The time line of the appointment under key; not found without its times.
TimeLine BuildTimeLine(HKEY key, int n, DATE today)
{
    TimeLine line;
    DATE start = 0, end = 0;
    BYTE allDay = 0;
    if (!ReadDate(key, u"StartTime", start) || !ReadDate(key, u"EndTime", end) ||
        !ReadExact(key, u"AllDayEvent", REG_BINARY, &allDay, 1))
        return line;
    line.found = true;
    line.allDay = allDay != 0;
    // Without its fraction the start is a whole number of days, which a double holds exactly, so
    // comparing with == is sound.
    const DATE startDay = std::trunc(start);
    const bool isToday = startDay == today;
    line.tomorrow = startDay == today + 1.0;
    if (logEnabled) LogPrintf(u"AP%d ST=%g TT=%g T?%d", n, start, today, isToday ? 1 : 0);

    WCHAR startDate[AppointmentPartLength], startTime[AppointmentPartLength];
    // Unlike the other three, endDate is filled only in the two branches for long appointments,
    // just before they use it.
    WCHAR endDate[AppointmentPartLength], endTime[AppointmentPartLength];
    FormatDate(start, startDate);
    FormatTime(start, startTime);
    FormatTime(end, endTime);
    const size_t room = std::size(line.text);
    if (line.allDay) {
        if (end - start > 1.0) {
            // The end of an all-day event is the midnight after its last day, so one day comes
            // off: start 100.0 and end 102.0 show the dates of days 100 and 101. A single day has
            // a difference of exactly 1.0 and does not get here.
            FormatDate(end - 1.0, endDate);
            FormatString(line.text, room, u"%s-%s", startDate, endDate);
        } else if (!isToday && !line.tomorrow) {
            // For tomorrow the date is left out because BuildSubjectLine puts the word for it
            // before the subject.
            FormatString(line.text, room, u"%s", startDate);
        }
    } else {
        WCHAR startPart[2 * AppointmentPartLength], endPart[2 * AppointmentPartLength];
        // Longer than 24 hours, so the end needs its date too; only a start tomorrow goes without
        // one.
        if (end - start > 1.0) {
            if (line.tomorrow) FormatString(startPart, std::size(startPart), u"%s", startTime);
            else FormatString(startPart, std::size(startPart), u"%s %s", startDate, startTime);
            FormatDate(end, endDate);
            FormatString(endPart, std::size(endPart), u"%s %s", endDate, endTime);
        } else {
            // The date appears from the day after tomorrow on: with today at 100.0, a start of
            // 102.4 shows date and time, one of 101.4 the time alone.
            if (start >= today + 2.0) FormatString(startPart, std::size(startPart), u"%s %s", startDate, startTime);
            else FormatString(startPart, std::size(startPart), u"%s", startTime);
            FormatString(endPart, std::size(endPart), u"%s", endTime);
        }
        // An appointment without duration shows one time instead of the same time twice.
        if (start == end) FormatString(line.text, room, u"%s", startPart);
        else FormatString(line.text, room, u"%s-%s", startPart, endPart);
        LogDay(u"ST", n, start);
        LogDay(u"ET", n, end);
    }
    WCHAR location[AppointmentTextLength];
    if (ReadText(key, u"Location", location) && location[0] != 0) {
        // Joined in a second buffer, since line.text is a source here and must not be written
        // while it is being read.
        WCHAR joined[2 * AppointmentTextLength];
        FormatString(joined, std::size(joined), u"%s (%s)", line.text, location);
        FormatString(line.text, room, u"%s", joined);
    }
    if (logEnabled) LogPrintf(u"AP%d %s", n, line.text);
    return line;
}

// The subject line; false when the appointment has no subject.
bool BuildSubjectLine(HKEY key, int n, const TimeLine& time, WCHAR (&text)[2 * AppointmentTextLength])
{
    WCHAR subject[AppointmentTextLength];
    // Without a subject the text stays unset, so the caller may use it only after true.
    if (!ReadText(key, u"Subject", subject)) return false;
    const bool tomorrow = time.found && time.tomorrow;
    const bool allDay = time.found && time.allDay;
    if (tomorrow) FormatString(text, std::size(text), u"%s: %s", lockTexts.tomorrowText, subject);
    else FormatString(text, std::size(text), u"%s", subject);
    DWORD occurred = 0;
    // Only all-day events show their count: with 30 stored, "Jubilee" becomes "Jubilee (30)". A
    // count of 0 or of the wrong type adds nothing.
    if (allDay && ReadExact(key, u"OccurredTimes", REG_DWORD, &occurred, sizeof occurred) && occurred != 0) {
        WCHAR counted[2 * AppointmentTextLength];
        FormatString(counted, std::size(counted), u"%s (%d)", text, static_cast<int>(occurred));
        FormatString(text, std::size(text), u"%s", counted);
    }
    if (logEnabled) LogPrintf(u"AP%d %s", n, text);
    return true;
}

void RenderAppointmentLine(GfxImage& image, HFONT font, LPCWSTR text)
{
    // An empty line takes no room.
    if (text[0] == 0 || font == nullptr) {
        image.Reset(true);
        return;
    }
    // The setting goes straight into the DrawText flags, so its values are those of DT_LEFT (0),
    // DT_CENTER (1) and DT_RIGHT (2).
    const UINT format = lockSettings.AlignAppointment | DT_WORDBREAK | DT_WORD_ELLIPSIS;
    // Centred text gets the full screen width to stay in the middle; the other alignments give up
    // 12 scaled units.
    const LONG width = lockSettings.AlignAppointment == 1 ? screenWidth : screenWidth - ScaleValue(12);
    if (lockSettings.TextShadow)
        RenderShadowTextWithFont(image, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow), scaleShift,
                                 font, lockSettings.textColor, text, format, width, screenHeight, 0, 0);
    else
        image.RenderTextWithFont(mainDisplay, font, lockSettings.textColor, text, format, width, screenHeight, 0, 0,
                                 false, 0);
}

// The bottom of the column's entries and of its "more" marker below them.
int AppointmentColumnBottom()
{
    const InfoColumnPictures& p = infoColumnPictures;
    // The limit keeps the loop inside the picture arrays whatever count is set.
    const int shown = std::min<int>(infoColumn.appointmentLinesShown, AppointmentLineCount);
    int y = lockLayout.appointmentColumnY;
    for (int i = 0; i < shown; ++i) {
        // The subject decides whether an entry takes room: without one, its time line is not
        // counted either.
        if (p.appointmentSubjects[i].height <= 0) continue;
        y += p.appointmentSubjects[i].height + p.appointmentTimes[i].height;
        y += lockSettings.AppointmentLine ? scaleUnit + ScaleValue(2) : ScaleValue(3);
    }
    return y - ScaleValue(2) + p.appointmentMarker.height;
}

}  // namespace

// The configured format is used with the system locale, the fallback with the user's. The text
// needs room for AppointmentPartLength characters and ends up empty when nothing can be formatted.
void FormatAppointmentDate(const FILETIME& time, WCHAR* text)
{
    text[0] = 0;
    SYSTEMTIME date{};
    if (!FileTimeToSystemTime(&time, &date)) return;
    int written = 0;
    if (lockSettings.AppointmentDateFormat[0] != 0)
        written = GetDateFormat(LOCALE_SYSTEM_DEFAULT, 0, &date, lockSettings.AppointmentDateFormat, text,
                                AppointmentPartLength);
    else written = GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, AppointmentPartLength);
    if (written == 0) text[0] = 0;
}

void GetAP()
{
    if (logEnabled) LogPrintf(u"GetAP");
    InfoColumnPictures& p = infoColumnPictures;
    infoColumn.appointmentAlpha = 0;
    const DATE today = LocalToday();
    // All pictures are emptied first, so entries beyond the count or without a key do not keep an
    // old appointment.
    for (int i = 0; i < AppointmentLineCount; ++i) {
        p.appointmentSubjects[i].Reset(true);
        p.appointmentTimes[i].Reset(true);
    }
    HFONT bold = CreateTahomaFont(infoTextHeight, FW_BOLD);
    HFONT normal = CreateTahomaFont(infoTextHeight, FW_NORMAL);
    const int count = std::min<int>(lockSettings.ShowAppointment, AppointmentLineCount);
    for (int n = 0; n < count; ++n) {
        WCHAR path[MAX_PATH];
        FormatString(path, MAX_PATH, u"%s\\%d", suite::kAppointmentsKey, n);
        HKEY key = nullptr;
        // A missing key leaves its place empty and the later numbers are still tried; entries do
        // not move up.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        const TimeLine time = BuildTimeLine(key, n, today);
        if (time.found) RenderAppointmentLine(p.appointmentTimes[n], normal, time.text);
        WCHAR subject[2 * AppointmentTextLength];
        if (BuildSubjectLine(key, n, time, subject)) RenderAppointmentLine(p.appointmentSubjects[n], bold, subject);
        RegCloseKey(key);
    }
    // One pair of fonts serves all lines and is freed here. A font that could not be created is
    // null, and its lines were left empty.
    if (bold != nullptr) DeleteObject(bold);
    if (normal != nullptr) DeleteObject(normal);
}

bool IsAppointmentColumnAt(int y) { return y >= lockLayout.appointmentColumnY && y < AppointmentColumnBottom(); }

void ToggleAppointmentCount()
{
    InfoColumnState& column = infoColumn;
    // Any count other than 1 goes back to 1; with ShowAppointment at 1 the tap changes nothing in
    // the count.
    column.appointmentLinesShown = column.appointmentLinesShown == 1 ? lockSettings.ShowAppointment : 1;
    column.appointmentAlpha = 0;
    column.missedLineAlpha = 0;
    LayoutInfoColumnInSteps();
    EnsureScreenTimer(0);
}

void LayoutInfoColumnInSteps()
{
    // LayoutInfoColumn overwrites the curtain's height, so the old one is taken before the call.
    const int before = lockLayout.topCurtainHeight;
    LayoutInfoColumn();
    const int after = lockLayout.topCurtainHeight;
    if (!lockSettings.TopCurtain || before == after) return;
    // The curtain follows the column in three equal steps.
    DisplayForSteps steps;
    for (int step = 1; step <= 3; ++step) {
        const DWORD stepStart = GetTickCount();
        // Multiplied before dividing, so that the third step lands exactly on the new height: from
        // 100 to 160 it goes 120, 140, 160.
        const int height = before + (after - before) * step / 3;
        if (height > 0) framePictures.topCurtain.Scale(mainDisplay, framePictures.topBar, 1, height);
        RedrawScreen(32, 32);
        WaitRestOfStep(stepStart);
    }
}

// The shift is added to dateLineY itself, so repeated calls add up; SwitchClock relies on this for
// its slide.
void SlideInfoColumn(int step)
{
    // The rest of the column follows the date line.
    lockLayout.dateLineY += step;
    LayoutInfoColumn();
    RedrawScreen(32, 32);
}
