// Conversions between the platform's time forms: SYSTEMTIME (calendar
// fields), FILETIME (100 ns units since 1601-01-01 UTC) and the OLE date
// (days since 1899-12-30 as a double), and between UTC and local time
// through the device's time zone. The device connection sets the zone; until
// it does the zone is UTC without daylight time.
#pragma once

#include "platform/types.h"

using DATE = double;

// The transition dates are in day-in-month form: wYear 0, wMonth, wDayOfWeek
// (0 Sunday), wDay the week 1..5 where 5 means the last, and the wall-clock
// time of the change. DaylightDate is read in standard time, StandardDate in
// daylight time. StandardDate.wMonth 0 means the zone has no daylight time.
// A non-zero wYear makes the date absolute: the change happens in that year only.
struct TIME_ZONE_INFORMATION {
    LONG Bias;  // minutes: UTC = local time + bias
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

// Fails (ERROR_INVALID_PARAMETER) on a field out of range; years run from
// 1601 to 30827. wDayOfWeek is not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// Fills wDayOfWeek; fails for file times of 2^63 and above.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);
// Both use the bias in force now, not the one at the given time.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);

// OLE dates cover the years 100 to 9999. Before 1899-12-30 the integer part
// counts days backwards while the fraction still counts the time forwards:
// -1.25 is 1899-12-29 06:00. Milliseconds are not read; the way back rounds
// to the nearest whole second and gives 0 milliseconds.
INT SystemTimeToVariantTime(const SYSTEMTIME* systemTime, DATE* variantTime);
INT VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* systemTime);

bool PlatformSetTimeZone(const TIME_ZONE_INFORMATION& zone);  // false (zone kept) for invalid dates
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);
// A null zone is the device's. A local time in the hour skipped in spring
// counts as daylight time; one in the hour repeated in autumn counts as its
// first, daylight, occurrence.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime);

// The clock's helpers.
ULONGLONG FileTimeToHundredNanoseconds(const FILETIME& fileTime);
FILETIME FileTimeFromHundredNanoseconds(ULONGLONG units);
// Milliseconds since 1601-01-01 00:00 UTC; false for fields out of range.
bool SystemTimeToMilliseconds(const SYSTEMTIME& systemTime, LONGLONG* milliseconds);
// Fills wDayOfWeek; false below 0 or past the last file time.
bool SystemTimeFromMilliseconds(LONGLONG milliseconds, SYSTEMTIME* systemTime);
