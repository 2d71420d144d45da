// Calendar arithmetic, OLE dates and the device's time zone.
#include "platform/timeconv.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "platform/error.h"
#include "platform/time.h"

namespace {

constexpr LONGLONG msPerSecond = 1000;
constexpr LONGLONG msPerMinute = 60 * msPerSecond;
constexpr LONGLONG msPerDay = 24 * 60 * msPerMinute;
constexpr LONGLONG unitsPerMs = 10000;
// The largest signed 64-bit value, so units that pass a check against it can be cast to LONGLONG.
constexpr ULONGLONG lastFileTime = 0x7FFFFFFFFFFFFFFFull;

bool IsLeapYear(LONGLONG year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(LONGLONG year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table and must be 1 to 12. IsValidDay tests that before it calls here.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0000-03-01 in the proleptic Gregorian calendar, for any year >= 0.
constexpr LONGLONG DayNumber(LONGLONG year, int month, int day)
{
    // January and February count as the end of the previous year, which puts the leap day last,
    // where it shifts no other month.
    if (month <= 2) year -= 1;
    LONGLONG era = year / 400;
    LONGLONG yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 gives the days before month m, counted from March as 0: 31 for April, 306
    // for January. So 1601-01-01 is day 306 of year 1600, and its number is 4 * 146097 + 306 =
    // 584694.
    LONGLONG dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    LONGLONG dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

struct CivilDate {
    LONGLONG year;
    int month;
    int day;
};

CivilDate DateOfDayNumber(LONGLONG dayNumber)
{
    LONGLONG era = dayNumber / 146097;
    LONGLONG dayOfEra = dayNumber - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the final correction it would be 400, a year too
    // many.
    LONGLONG yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    LONGLONG dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 305 gives 1527 / 153 = 9, which is December, and day 306
    // gives 1532 / 153 = 10, January.
    LONGLONG shiftedMonth = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    LONGLONG year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

constexpr LONGLONG day1601 = DayNumber(1601, 1, 1);
constexpr LONGLONG day1899 = DayNumber(1899, 12, 30);

bool IsValidDay(LONGLONG year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidClock(const SYSTEMTIME& t)
{
    // With these limits MillisecondsOfDay stays below msPerDay, so a time never spills into the
    // next day. A second of 60 is refused.
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

LONGLONG MillisecondsOfDay(const SYSTEMTIME& t)
{
    return t.wHour * 3600 * msPerSecond + t.wMinute * msPerMinute + t.wSecond * msPerSecond + t.wMilliseconds;
}

// Fills a SYSTEMTIME from a day number and a time of day in milliseconds.
void FillSystemTime(LONGLONG dayNumber, LONGLONG msOfDay, SYSTEMTIME* out)
{
    CivilDate date = DateOfDayNumber(dayNumber);
    out->wYear = static_cast<WORD>(date.year);
    out->wMonth = static_cast<WORD>(date.month);
    out->wDay = static_cast<WORD>(date.day);
    // 1601-01-01 was a Monday.
    LONGLONG weekday = (dayNumber - day1601 + 1) % 7;
    // Sunday is 0. Days before 1601, which VariantTimeToSystemTime can pass, may leave a negative
    // remainder: 1600-12-30 gives -1 and becomes 6, Saturday.
    out->wDayOfWeek = static_cast<WORD>(weekday < 0 ? weekday + 7 : weekday);
    out->wHour = static_cast<WORD>(msOfDay / (3600 * msPerSecond));
    out->wMinute = static_cast<WORD>(msOfDay / msPerMinute % 60);
    out->wSecond = static_cast<WORD>(msOfDay / msPerSecond % 60);
    out->wMilliseconds = static_cast<WORD>(msOfDay % msPerSecond);
}

BOOL Fail()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The device's zone. It is copied whole under the lock, so a reader never
// sees half of a change.
std::mutex zoneMutex;
// Until PlatformSetTimeZone replaces it, both transition months are 0, so HasDaylightTime is false
// and the bias is 0.
TIME_ZONE_INFORMATION deviceZone = {
    0, u"Coordinated Universal Time", {}, 0, u"Coordinated Universal Time", {}, 0,
};

TIME_ZONE_INFORMATION DeviceZone()
{
    std::lock_guard<std::mutex> lock(zoneMutex);
    return deviceZone;
}

bool HasDaylightTime(const TIME_ZONE_INFORMATION& zone)
{
    return zone.StandardDate.wMonth != 0 && zone.DaylightDate.wMonth != 0;
}

bool IsValidTransition(const SYSTEMTIME& date)
{
    if (!IsValidClock(date)) return false;
    if (date.wYear != 0)
        return date.wYear >= 1601 && date.wYear <= 30827 && IsValidDay(date.wYear, date.wMonth, date.wDay);
    // With year 0 the rule recurs yearly: wDay then is the occurrence of wDayOfWeek within the
    // month, and 5 stands for the last one.
    return date.wMonth >= 1 && date.wMonth <= 12 && date.wDayOfWeek <= 6 && date.wDay >= 1 && date.wDay <= 5;
}

bool IsValidZone(const TIME_ZONE_INFORMATION& zone)
{
    if (zone.StandardDate.wMonth == 0 && zone.DaylightDate.wMonth == 0) return true;
    // A zone with just one month set to 0 fails here, so an accepted zone has both transitions or
    // neither.
    return IsValidTransition(zone.StandardDate) && IsValidTransition(zone.DaylightDate);
}

// The wall-clock moment of a transition in a year, in ms since 1601, or none
// when an absolute date names another year.
std::optional<LONGLONG> TransitionIn(LONGLONG year, const SYSTEMTIME& date)
{
    int day = date.wDay;
    if (date.wYear != 0) {
        if (date.wYear != year) return std::nullopt;
    } else {
        LONGLONG first = DayNumber(year, date.wMonth, 1);
        int firstWeekday = static_cast<int>((first - day1601 + 1) % 7);
        // Finds the first matching weekday, then adds whole weeks. March 2024 starts on a Friday
        // (5), so the fifth Sunday is 1 + 2 + 28 = 31. In April 2024 the sum is 35, and the loop
        // below takes it back to 28.
        day = 1 + (date.wDayOfWeek - firstWeekday + 7) % 7 + (date.wDay - 1) * 7;
        while (day > DaysInMonth(year, date.wMonth)) day -= 7;
    }
    return (DayNumber(year, date.wMonth, day) - day1601) * msPerDay + MillisecondsOfDay(date);
}

LONGLONG YearOf(LONGLONG ms) { return DateOfDayNumber(ms / msPerDay + day1601).year; }

// Whether the moment lies in daylight time, given where daylight time
// starts and ends that year on the same scale as the moment.
bool InDaylightSpan(LONGLONG moment, std::optional<LONGLONG> start, std::optional<LONGLONG> end)
{
    if (!start || !end) return false;
    // The start belongs to daylight time and the end does not.
    if (*start < *end) return moment >= *start && moment < *end;
    return moment < *end || moment >= *start;  // southern zones: daylight time spans the new year
}

bool UniversalIsDaylight(const TIME_ZONE_INFORMATION& zone, LONGLONG universalMs)
{
    if (!HasDaylightTime(zone)) return false;
    const LONGLONG standardOffset = (zone.Bias + zone.StandardBias) * msPerMinute;
    const LONGLONG daylightOffset = (zone.Bias + zone.DaylightBias) * msPerMinute;
    // The rules apply to local years, so the year is taken after shifting to standard time; near
    // New Year it can differ from the UTC year.
    LONGLONG year = YearOf(universalMs - standardOffset);
    std::optional<LONGLONG> start = TransitionIn(year, zone.DaylightDate);
    std::optional<LONGLONG> end = TransitionIn(year, zone.StandardDate);
    // Each transition is stated in the wall clock in force just before it: standard time for the
    // start, daylight time for the end. With Bias -60 and DaylightBias -60, a start at 02:00 and
    // an end at 03:00 both fall at 01:00 UTC.
    if (start) *start += standardOffset;
    if (end) *end += daylightOffset;
    return InDaylightSpan(universalMs, start, end);
}

bool LocalIsDaylight(const TIME_ZONE_INFORMATION& zone, LONGLONG localMs)
{
    if (!HasDaylightTime(zone)) return false;
    LONGLONG year = YearOf(localMs);
    // Compares wall clock with wall clock, so no offsets are added. If daylight time ends at 03:00
    // and the clock goes back an hour, 02:30 occurs twice and is taken as the first, still
    // daylight.
    return InDaylightSpan(localMs, TransitionIn(year, zone.DaylightDate), TransitionIn(year, zone.StandardDate));
}

LONGLONG BiasMs(const TIME_ZONE_INFORMATION& zone, bool daylight)
{
    // The bias is what must be added to local time to get UTC, so zones ahead of UTC have a
    // negative one.
    return (zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias)) * msPerMinute;
}

// Uses the bias in force now, not at the time being converted, so the two local file time
// functions shift a summer date by the winter bias when called in winter.
LONGLONG CurrentBiasMs()
{
    TIME_ZONE_INFORMATION zone = DeviceZone();
    SYSTEMTIME now;
    GetSystemTime(&now);
    LONGLONG nowMs = 0;
    SystemTimeToMilliseconds(now, &nowMs);
    return BiasMs(zone, UniversalIsDaylight(zone, nowMs));
}

bool ShiftFileTime(const FILETIME* from, FILETIME* to, LONGLONG shiftMs)
{
    if (from == nullptr || to == nullptr) return false;
    ULONGLONG units = FileTimeToHundredNanoseconds(*from);
    if (units > lastFileTime) return false;
    LONGLONG shifted = 0;
    // Catches both ends: a sum beyond the signed range and one that falls before 1601. The target
    // is written only after this, so a failure leaves it unchanged.
    if (__builtin_add_overflow(static_cast<LONGLONG>(units), shiftMs * unitsPerMs, &shifted) || shifted < 0)
        return false;
    *to = FileTimeFromHundredNanoseconds(static_cast<ULONGLONG>(shifted));
    return true;
}

}  // namespace

ULONGLONG FileTimeToHundredNanoseconds(const FILETIME& fileTime)
{
    // The cast must come before the shift, because a 32-bit value cannot be shifted by 32.
    return (static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

FILETIME FileTimeFromHundredNanoseconds(ULONGLONG units)
{
    return {static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

bool SystemTimeToMilliseconds(const SYSTEMTIME& t, LONGLONG* milliseconds)
{
    // wDayOfWeek is not looked at. The upper year keeps the result small enough that
    // SystemTimeToFileTime can multiply it by unitsPerMs without passing lastFileTime.
    if (t.wYear < 1601 || t.wYear > 30827 || !IsValidDay(t.wYear, t.wMonth, t.wDay) || !IsValidClock(t)) return false;
    *milliseconds = (DayNumber(t.wYear, t.wMonth, t.wDay) - day1601) * msPerDay + MillisecondsOfDay(t);
    return true;
}

bool SystemTimeFromMilliseconds(LONGLONG milliseconds, SYSTEMTIME* t)
{
    if (milliseconds < 0 || static_cast<ULONGLONG>(milliseconds) > lastFileTime / unitsPerMs) return false;
    FillSystemTime(milliseconds / msPerDay + day1601, milliseconds % msPerDay, t);
    return true;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime)
{
    LONGLONG ms = 0;
    if (systemTime == nullptr || fileTime == nullptr || !SystemTimeToMilliseconds(*systemTime, &ms)) return Fail();
    *fileTime = FileTimeFromHundredNanoseconds(static_cast<ULONGLONG>(ms) * unitsPerMs);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (fileTime == nullptr || systemTime == nullptr) return Fail();
    ULONGLONG units = FileTimeToHundredNanoseconds(*fileTime);
    if (units > lastFileTime) return Fail();
    // Division drops anything finer than a millisecond. The check above keeps the value within the
    // range this call accepts.
    SystemTimeFromMilliseconds(static_cast<LONGLONG>(units / unitsPerMs), systemTime);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    ULONGLONG a = FileTimeToHundredNanoseconds(*first);
    ULONGLONG b = FileTimeToHundredNanoseconds(*second);
    // Compares the full 64-bit values without sign; subtracting them could wrap or not fit the
    // LONG result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime)
{
    return ShiftFileTime(fileTime, localFileTime, -CurrentBiasMs()) ? TRUE : Fail();
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime)
{
    return ShiftFileTime(localFileTime, fileTime, CurrentBiasMs()) ? TRUE : Fail();
}

INT SystemTimeToVariantTime(const SYSTEMTIME* t, DATE* variantTime)
{
    if (t == nullptr || variantTime == nullptr || t->wYear < 100 || t->wYear > 9999 ||
        !IsValidDay(t->wYear, t->wMonth, t->wDay) || !IsValidClock(*t))
        return FALSE;
    auto days = static_cast<double>(DayNumber(t->wYear, t->wMonth, t->wDay) - day1899);
    // The day part carries the sign and the fraction always runs forward in time, so before the
    // base date it is subtracted: 1899-12-29 06:00 is -1.25. Milliseconds are dropped.
    double fraction = (t->wHour * 3600 + t->wMinute * 60 + t->wSecond) / 86400.0;
    *variantTime = days >= 0 ? days + fraction : days - fraction;
    return TRUE;
}

INT VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* t)
{
    // 0100-01-01 to the end of 9999-12-31.
    if (t == nullptr || !std::isfinite(variantTime) || variantTime <= -657435.0 || variantTime >= 2958466.0)
        return FALSE;
    // Truncates toward zero to match that encoding: -1.25 splits into day -1 and 0.25, or 21600
    // seconds. Rounding down would give day -2.
    double wholeDays = std::trunc(variantTime);
    auto day = static_cast<LONGLONG>(wholeDays);
    auto seconds = static_cast<LONGLONG>(std::floor(std::fabs(variantTime - wholeDays) * 86400.0 + 0.5));
    // Rounding to the nearest second can reach a full day, which has to become midnight of the
    // next one.
    if (seconds >= 86400) {
        day += 1;
        seconds -= 86400;
    }
    LONGLONG dayNumber = day1899 + day;
    // That carry can push the last half second of 9999-12-31 into year 10000, which the range
    // check above cannot see.
    if (DateOfDayNumber(dayNumber).year > 9999) return FALSE;
    FillSystemTime(dayNumber, seconds * msPerSecond, t);
    return TRUE;
}

bool PlatformSetTimeZone(const TIME_ZONE_INFORMATION& zone)
{
    // Checked before the lock, so a refused zone leaves the current one in place.
    if (!IsValidZone(zone)) return false;
    std::lock_guard<std::mutex> lock(zoneMutex);
    deviceZone = zone;
    return true;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone)
{
    if (zone == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    *zone = DeviceZone();
    // The zone has been filled in by now, so the caller gets its bias and names with this result
    // too.
    if (!HasDaylightTime(*zone)) return TIME_ZONE_ID_UNKNOWN;
    SYSTEMTIME now;
    GetSystemTime(&now);
    LONGLONG nowMs = 0;
    SystemTimeToMilliseconds(now, &nowMs);
    return UniversalIsDaylight(*zone, nowMs) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime)
{
    // A null zone means the device's. Working on a copy keeps the check and the conversion on the
    // same zone even if another thread changes it.
    const TIME_ZONE_INFORMATION chosen = zone != nullptr ? *zone : DeviceZone();
    LONGLONG ms = 0;
    if (universalTime == nullptr || localTime == nullptr || !IsValidZone(chosen) ||
        !SystemTimeToMilliseconds(*universalTime, &ms))
        return Fail();
    // Local time is UTC minus the bias. A result before 1601 turns negative and fails, as for
    // 1601-01-01 00:00 with a bias of 60.
    return SystemTimeFromMilliseconds(ms - BiasMs(chosen, UniversalIsDaylight(chosen, ms)), localTime) ? TRUE : Fail();
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime)
{
    const TIME_ZONE_INFORMATION chosen = zone != nullptr ? *zone : DeviceZone();
    LONGLONG ms = 0;
    if (localTime == nullptr || universalTime == nullptr || !IsValidZone(chosen) ||
        !SystemTimeToMilliseconds(*localTime, &ms))
        return Fail();
    return SystemTimeFromMilliseconds(ms + BiasMs(chosen, LocalIsDaylight(chosen, ms)), universalTime) ? TRUE : Fail();
}
