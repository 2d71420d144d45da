/*
 * Checks the platform's time, date and locale text calls against exact strings, counts and error
 * codes. Table rows go through TimeText or DateText, or straight to the platform call, and the
 * result is compared with the row's own expectation. The tables name their locales explicitly, so
 * they don't depend on the device's defaults. Tests that change those defaults use LocaleTest,
 * which puts them back afterwards. The last-error code is shared state too, so it is cleared
 * before a call whose error is checked.
 */
#include "device_fixture.h"
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "platform/time.h"

namespace {

// Rows print as their names, which also name the test cases.
template <class Row>
requires requires(const Row& row) { row.name; }
// GoogleTest finds this overload by argument-dependent lookup, because the row structs are in the
// same unnamed namespace. The constraint keeps it to types with a name member, and a failing row
// is then shown as, say, UsDefault instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The date is a fixed valid day, so Clock(24, 0, 0) can be refused for its hour and nothing else.
// Ranges aren't checked here, which lets the failure table build impossible times.
SYSTEMTIME Clock(WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME t{};
    t.wYear = 2009;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

// The day of the week defaults to 0, Sunday in a SYSTEMTIME, whatever the date is. Rows that
// expect a weekday therefore prove that it is worked out from the date: Day(2009, 3, 5) must still
// give Thursday.
SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD dayOfWeek = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wDayOfWeek = dayOfWeek;
    return t;
}

// Resets the device's locales after each test.
class LocaleTest : public testing::Test {
protected:
    // The first argument is the system locale, the second the user locale. The setting outlives a
    // single test, so without this reset DefaultsAreUsEnglish would depend on which test ran
    // before it.
    void TearDown() override { PlatformSetLocales(1033, 1033); }
};

// Turns a call into a plain string that a row can compare. A failure becomes a marker text, so it
// shows as an ordinary mismatch and can also be expected on purpose, as for locale 1041.
std::u16string TimeText(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format)
{
    WCHAR buffer[100];
    int count = GetTimeFormat(locale, flags, time, format, buffer, 100);
    // Return before reading the buffer: it is uninitialised, and a failed call need not have
    // written a terminator.
    if (count == 0) return u"<failed>";
    // The count includes the terminator: 1:05:07 PM has 10 characters and must report 11. The
    // ASSERT macros can't be used here, because they return without a value and this function
    // returns a string.
    EXPECT_EQ(count, static_cast<int>(std::u16string(buffer).size()) + 1);
    return buffer;
}

// Takes the date by reference, unlike TimeText, so the null date that means now has to be tested
// by calling GetDateFormat directly.
std::u16string DateText(LCID locale, DWORD flags, const SYSTEMTIME& date, const WCHAR* format)
{
    WCHAR buffer[100];
    int count = GetDateFormat(locale, flags, &date, format, buffer, 100);
    if (count == 0) return u"<failed>";
    EXPECT_EQ(count, static_cast<int>(std::u16string(buffer).size()) + 1);
    return buffer;
}

// --- Time pictures --------------------------------------------------------

struct TimeCase {
    const char* name;
    LCID locale;
    DWORD flags;
    SYSTEMTIME time;
    const WCHAR* format;
    std::u16string expected;
};

class TimePictures : public testing::TestWithParam<TimeCase> {};

TEST_P(TimePictures, Format)
{
    const TimeCase& row = GetParam();
    EXPECT_EQ(TimeText(row.locale, row.flags, &row.time, row.format), row.expected);
}

// A run of more than two letters counts as two, so hhh gives 01. Two quotes stand for one, inside
// a quoted part or outside. Dropping seconds or the marker also drops the separator next to it:
// h:mm:ss tt becomes 1:05 PM, and tt h:mm becomes 1:05. Forcing 24 hours keeps the marker, giving
// 13:05:07 PM. The German marker is empty, but the space before it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimePictures,
    testing::Values(TimeCase{"UsDefault", 1033, 0, Clock(13, 5, 7), nullptr, u"1:05:07 PM"},
                    TimeCase{"MidnightIsTwelve", 1033, 0, Clock(0, 5, 7), u"h:mm tt", u"12:05 AM"},
                    TimeCase{"NoonMarker", 1033, 0, Clock(12, 0, 0), u"hh:mm:ss t", u"12:00:00 P"},
                    TimeCase{"TwentyFourHour", 1033, 0, Clock(9, 5, 7), u"HH:mm", u"09:05"},
                    TimeCase{"NoLeadingZeros", 1033, 0, Clock(9, 5, 7), u"H:m:s", u"9:5:7"},
                    TimeCase{"LongRunsCountAsTwo", 1033, 0, Clock(13, 5, 7), u"hhh:mmm:sss ttt", u"01:05:07 PM"},
                    TimeCase{"QuotedColon", 1033, 0, Clock(13, 5, 7), u"H':'mm", u"13:05"},
                    TimeCase{"AnalogClockPicture", 1033, 0, Clock(9, 5, 7), u"Hmmss", u"90507"},
                    TimeCase{"QuotedLiteralWithQuote", 1033, 0, Clock(13, 0, 0), u"h' o''clock'", u"1 o'clock"},
                    TimeCase{"DoubledQuoteOutside", 1033, 0, Clock(1, 5, 0), u"hh''mm", u"01'05"},
                    TimeCase{"UnterminatedQuote", 1033, 0, Clock(13, 5, 0), u"H 'x", u"13 x"},
                    TimeCase{"DateLettersAreText", 1033, 0, Clock(13, 5, 0), u"d/M/y H", u"d/M/y 13"},
                    TimeCase{"AppointmentPicture", 1033, 0, Clock(15, 30, 0), u"h':'mmt", u"3:30P"},
                    TimeCase{"NoSeconds", 1033, TIME_NOSECONDS, Clock(13, 5, 7), nullptr, u"1:05 PM"},
                    TimeCase{"NoMinutesOrSeconds", 1033, TIME_NOMINUTESORSECONDS, Clock(13, 5, 7), nullptr, u"1 PM"},
                    TimeCase{"NoMarker", 1033, TIME_NOTIMEMARKER, Clock(13, 5, 7), nullptr, u"1:05:07"},
                    TimeCase{"NoMarkerInFront", 1033, TIME_NOTIMEMARKER, Clock(13, 5, 7), u"tt h:mm", u"1:05"},
                    TimeCase{"Force24Hour", 1033, TIME_FORCE24HOURFORMAT, Clock(13, 5, 7), nullptr, u"13:05:07 PM"},
                    TimeCase{"Force24HourNoMarker", 1033, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, Clock(13, 5, 7),
                             nullptr, u"13:05:07"},
                    TimeCase{"FlagsApplyToGivenPicture", 1033, TIME_NOSECONDS, Clock(13, 5, 7), u"HH:mm:ss", u"13:05"},
                    TimeCase{"UkDefault", 2057, 0, Clock(9, 5, 7), nullptr, u"09:05:07"},
                    TimeCase{"GermanDefault", 1031, 0, Clock(13, 5, 7), nullptr, u"13:05:07"},
                    TimeCase{"GermanHasNoMarker", 1031, 0, Clock(13, 5, 7), u"h:mm tt", u"1:05 "},
                    TimeCase{"ItalianDots", 1040, 0, Clock(9, 5, 7), nullptr, u"9.05.07"},
                    TimeCase{"ItalianNoSeconds", 1040, TIME_NOSECONDS, Clock(9, 5, 7), nullptr, u"9.05"},
                    TimeCase{"Spanish", 3082, 0, Clock(9, 5, 7), nullptr, u"9:05:07"},
                    TimeCase{"DutchNoSeconds", 1043, TIME_NOSECONDS, Clock(23, 59, 59), nullptr, u"23:59"},
                    TimeCase{"Swedish", 1053, LOCALE_NOUSEROVERRIDE, Clock(0, 0, 0), nullptr, u"00:00:00"},
                    TimeCase{"French", 1036, 0, Clock(18, 30, 0), nullptr, u"18:30:00"},
                    TimeCase{"SortIdentifierIgnored", MAKELCID(1031, 1), 0, Clock(13, 5, 7), nullptr, u"13:05:07"}));

// --- Date pictures --------------------------------------------------------

struct DateCase {
    const char* name;
    LCID locale;
    DWORD flags;
    SYSTEMTIME date;
    // Null selects the locale's long or short picture by the flags, and flags of 0 mean the short
    // one.
    const WCHAR* format;
    std::u16string expected;
};

// One y gives the year within its century without padding, so 2009 gives 9 and 2010 gives 10; yy
// gives 09, and four or more give the whole year. One or two d or M give a number, three the short
// name, four or more the full name. Time letters are copied as text, so d h:mm gives 5 h:mm. The
// earliest date here is 1601-01-01; the failure table holds the day before it.
class DatePictures : public testing::TestWithParam<DateCase> {};

TEST_P(DatePictures, Format)
{
    const DateCase& row = GetParam();
    EXPECT_EQ(DateText(row.locale, row.flags, row.date, row.format), row.expected);
}

// 2009-03-05 was a Thursday.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatePictures,
    testing::Values(
        DateCase{"UsShort", 1033, DATE_SHORTDATE, Day(2009, 3, 5), nullptr, u"3/5/2009"},
        DateCase{"UsShortByDefault", 1033, 0, Day(2009, 3, 5), nullptr, u"3/5/2009"},
        DateCase{"UsLong", 1033, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"Thursday, March 05, 2009"},
        DateCase{"UkShort", 2057, DATE_SHORTDATE, Day(2009, 3, 5), nullptr, u"05/03/2009"},
        DateCase{"UkLong", 2057, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"05 March 2009"},
        DateCase{"GermanShort", 1031, DATE_SHORTDATE, Day(2009, 3, 5), nullptr, u"05.03.2009"},
        DateCase{"GermanLong", 1031, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"Donnerstag, 5. März 2009"},
        DateCase{"FrenchLong", 1036, DATE_LONGDATE, Day(2009, 8, 2), nullptr, u"dimanche 2 août 2009"},
        DateCase{"ItalianLong", 1040, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"giovedì 5 marzo 2009"},
        DateCase{"SpanishLong", 3082, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"jueves, 05 de marzo de 2009"},
        DateCase{"DutchShort", 1043, DATE_SHORTDATE, Day(2009, 3, 5), nullptr, u"5-3-2009"},
        DateCase{"DutchLong", 1043, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"donderdag 5 maart 2009"},
        DateCase{"SwedishShort", 1053, DATE_SHORTDATE, Day(2009, 3, 5), nullptr, u"2009-03-05"},
        DateCase{"SwedishLong", 1053, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"den 5 mars 2009"},
        DateCase{"SuiteDefault", 1033, 0, Day(2009, 3, 5), u"dddd', 'd MMMM", u"Thursday, 5 March"},
        DateCase{"Abbreviations", 1033, 0, Day(2009, 3, 5), u"ddd MMM", u"Thu Mar"},
        DateCase{"GermanAbbreviations", 1031, 0, Day(2009, 3, 5), u"ddd MMM", u"Do Mrz"},
        DateCase{"Years", 1033, 0, Day(2009, 3, 5), u"y|yy|yyyy|yyyyy", u"9|09|2009|2009"},
        DateCase{"TwoDigitYear", 1033, 0, Day(2010, 3, 5), u"y", u"10"},
        DateCase{"Numbers", 1033, 0, Day(2009, 3, 5), u"d dd M MM", u"5 05 3 03"},
        DateCase{"LongRuns", 1033, 0, Day(2009, 3, 5), u"dddddd MMMMMM", u"Thursday March"},
        DateCase{"Era", 1033, 0, Day(2009, 3, 5), u"gg yyyy", u"A.D. 2009"},
        DateCase{"GermanEra", 1031, 0, Day(2009, 3, 5), u"yyyy g", u"2009 n. Chr."},
        DateCase{"Quotes", 1033, 0, Day(2009, 3, 5), u"''d'' 'of' MMMM", u"'5' of March"},
        DateCase{"TimeLettersAreText", 1033, 0, Day(2009, 3, 5), u"d h:mm", u"5 h:mm"},
        DateCase{"DayOfWeekFieldIgnored", 1033, 0, Day(2009, 3, 5, 1), u"dddd", u"Thursday"},
        DateCase{"LeapDay", 1033, 0, Day(2024, 2, 29), u"dddd d MMMM", u"Thursday 29 February"},
        DateCase{"FirstDay", 1033, 0, Day(1601, 1, 1), u"ddd yyyy", u"Mon 1601"},
        DateCase{"LastDay", 1033, 0, Day(30827, 12, 31), u"ddd yyyy", u"Fri 30827"},
        DateCase{"Invariant", LOCALE_INVARIANT, DATE_LONGDATE, Day(2009, 3, 5), nullptr, u"Thursday, 05 March 2009"}));

// --- Size protocol and failures -------------------------------------------

TEST_F(LocaleTest, SizeQueryExactBufferAndTooSmall)
{
    const SYSTEMTIME t = Clock(13, 5, 7);
    // A null buffer with a size of 0 asks for the length: 10 characters for 1:05:07 PM plus the
    // terminator make 11.
    EXPECT_EQ(GetTimeFormat(1033, 0, &t, nullptr, nullptr, 0), 11);
    WCHAR buffer[11];
    EXPECT_EQ(GetTimeFormat(1033, 0, &t, nullptr, buffer, 11), 11);
    EXPECT_EQ(std::u16string(buffer), u"1:05:07 PM");

    // One element short: the text alone would fit, but not its terminator. The filler shows
    // whether the failed call wrote to the start of the buffer.
    WCHAR small[10];
    std::fill(std::begin(small), std::end(small), u'#');
    // Cleared first, so that the code read below comes from this call and not from an earlier one.
    SetLastError(0);
    EXPECT_EQ(GetTimeFormat(1033, 0, &t, nullptr, small, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], u'#');

    // Clock's date gives 3/5/2009, 8 characters and a terminator. The call below passes 8 although
    // the array holds 10, so it is the size argument that decides.
    EXPECT_EQ(GetDateFormat(1033, DATE_SHORTDATE, &t, nullptr, nullptr, 0), 9);
    SetLastError(0);
    EXPECT_EQ(GetDateFormat(1033, DATE_SHORTDATE, &t, nullptr, small, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// German has no AM or PM text, so tt formats to nothing. The count is then 1, for the terminator,
// which keeps an empty result distinct from the 0 of a failure.
TEST_F(LocaleTest, EmptyResultStillHasItsTerminator)
{
    const SYSTEMTIME t = Clock(13, 5, 7);
    WCHAR buffer[2] = {u'#', u'#'};
    EXPECT_EQ(GetTimeFormat(1031, 0, &t, u"tt", buffer, 2), 1);
    EXPECT_EQ(buffer[0], 0);
}

struct FailureCase {
    const char* name;
    bool time;  // GetTimeFormat, else GetDateFormat
    LCID locale;
    DWORD flags;
    SYSTEMTIME value;
    const WCHAR* format;
    int size;
    // Kept apart from size, so that a row can pair a null buffer with a size above 0. With a size
    // of 0 it would be a valid length query.
    bool nullBuffer;
};

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, InvalidParameter)
{
    const FailureCase& row = GetParam();
    WCHAR buffer[64];
    WCHAR* out = row.nullBuffer ? nullptr : buffer;
    SetLastError(0);
    int result = row.time ? GetTimeFormat(row.locale, row.flags, &row.value, row.format, out, row.size)
                          : GetDateFormat(row.locale, row.flags, &row.value, row.format, out, row.size);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A plain sort identifier is accepted in the time table, but 0x00A00409, which is 1033 with bits
// set above the sort identifier, is not. LOCALE_NOUSEROVERRIDE works with the default picture and
// fails with a given one, while TIME_NOSECONDS works with both. The year 2100 divides by 100 but
// not by 400, so it has no February 29.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    testing::Values(
        FailureCase{"UnknownLocale", true, 1041, 0, Clock(1, 0, 0), nullptr, 64, false},
        FailureCase{"UnknownSortBits", true, 0x00A00409, 0, Clock(1, 0, 0), nullptr, 64, false},
        FailureCase{"Hour24", true, 1033, 0, Clock(24, 0, 0), nullptr, 64, false},
        FailureCase{"Minute60", true, 1033, 0, Clock(1, 60, 0), nullptr, 64, false},
        FailureCase{"Second60", true, 1033, 0, Clock(1, 0, 60), nullptr, 64, false},
        FailureCase{"UnknownTimeFlag", true, 1033, 0x100, Clock(1, 0, 0), nullptr, 64, false},
        FailureCase{"NoOverrideWithPicture", true, 1033, LOCALE_NOUSEROVERRIDE, Clock(1, 0, 0), u"H", 64, false},
        FailureCase{"NegativeSize", true, 1033, 0, Clock(1, 0, 0), nullptr, -1, false},
        FailureCase{"NullBuffer", true, 1033, 0, Clock(1, 0, 0), nullptr, 64, true},
        FailureCase{"DateUnknownLocale", false, 1049, 0, Day(2009, 3, 5), nullptr, 64, false},
        FailureCase{"February30", false, 1033, 0, Day(2009, 2, 30), nullptr, 64, false},
        FailureCase{"February29NotLeap", false, 1033, 0, Day(2100, 2, 29), nullptr, 64, false},
        FailureCase{"Month13", false, 1033, 0, Day(2009, 13, 1), nullptr, 64, false},
        FailureCase{"Day0", false, 1033, 0, Day(2009, 1, 0), nullptr, 64, false},
        FailureCase{"Year1600", false, 1033, 0, Day(1600, 12, 31), nullptr, 64, false},
        FailureCase{"ShortAndLong", false, 1033, DATE_SHORTDATE | DATE_LONGDATE, Day(2009, 3, 5), nullptr, 64, false},
        FailureCase{"FlagWithPicture", false, 1033, DATE_SHORTDATE, Day(2009, 3, 5), u"d", 64, false},
        FailureCase{"DateNullBuffer", false, 1033, 0, Day(2009, 3, 5), nullptr, 10, true}));

TEST_F(LocaleTest, NullTimeIsTheDevicesLocalTime)
{
    fixture::Device device;
    device.Control({"clock", "set", "2009-03-05T09:30:00"});
    WCHAR formatted[8];
    // HH:mm gives 5 characters plus the terminator. ASSERT ends the test on failure, because the
    // next line reads the buffer.
    ASSERT_EQ(GetTimeFormat(1033, 0, nullptr, u"HH:mm", formatted, 8), 6);
    EXPECT_EQ(std::u16string(formatted), u"09:30");
    WCHAR date[16];
    ASSERT_GT(GetDateFormat(1033, 0, nullptr, u"yyyy-MM-dd", date, 16), 0);
    EXPECT_EQ(std::u16string(date), u"2009-03-05");
}

// --- Device locales -------------------------------------------------------

TEST_F(LocaleTest, DefaultsAreUsEnglish)
{
    EXPECT_EQ(GetUserDefaultLCID(), 1033u);
    EXPECT_EQ(GetSystemDefaultLCID(), 1033u);
    // The language identifier is the lower word of the LCID. The sort part above it is 0 here, so
    // both have the same value.
    EXPECT_EQ(GetUserDefaultLangID(), 1033);
    EXPECT_EQ(GetSystemDefaultLangID(), 1033);
}

TEST_F(LocaleTest, DeviceSetsSystemAndUserLocales)
{
    // Two different locales, so that mixing up system and user would show.
    PlatformSetLocales(1031, 1036);
    EXPECT_EQ(GetSystemDefaultLCID(), 1031u);
    EXPECT_EQ(GetUserDefaultLCID(), 1036u);
    EXPECT_EQ(GetSystemDefaultLangID(), 1031);
    EXPECT_EQ(GetUserDefaultLangID(), 1036);
    const SYSTEMTIME date = Day(2009, 3, 5);
    EXPECT_EQ(DateText(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, date, nullptr), u"Donnerstag, 5. März 2009");
    EXPECT_EQ(DateText(LOCALE_USER_DEFAULT, DATE_LONGDATE, date, nullptr), u"jeudi 5 mars 2009");
    // LOCALE_NEUTRAL resolves to the user's locale: the French short date has slashes, where the
    // German system locale would give 05.03.2009.
    EXPECT_EQ(DateText(LOCALE_NEUTRAL, DATE_SHORTDATE, date, nullptr), u"05/03/2009");
    // An explicit locale is not affected by the defaults.
    EXPECT_EQ(DateText(1033, DATE_SHORTDATE, date, nullptr), u"3/5/2009");
}

// The platform keeps a locale it can't format and reports it unchanged. Formatting through the
// default then falls back to US English, while asking for 1041 by number fails.
TEST_F(LocaleTest, UnknownDeviceLocaleFormatsAsUsEnglish)
{
    PlatformSetLocales(1041, 1041);
    EXPECT_EQ(GetUserDefaultLCID(), 1041u);
    const SYSTEMTIME t = Clock(13, 5, 7);
    EXPECT_EQ(TimeText(LOCALE_USER_DEFAULT, 0, &t, nullptr), u"1:05:07 PM");
    EXPECT_EQ(TimeText(1041, 0, &t, nullptr), u"<failed>");
}

// --- Locale texts ---------------------------------------------------------

struct InfoCase {
    const char* name;
    LCID locale;
    LCTYPE type;
    std::u16string expected;
};

class LocaleTexts : public testing::TestWithParam<InfoCase> {};

TEST_P(LocaleTexts, Read)
{
    const InfoCase& row = GetParam();
    WCHAR buffer[80];
    // The length query and the real read must agree, so that a caller can allocate just what the
    // first call reports: M/d/yyyy gives 9 both times.
    int needed = GetLocaleInfo(row.locale, row.type, nullptr, 0);
    EXPECT_EQ(needed, static_cast<int>(row.expected.size()) + 1);
    EXPECT_EQ(GetLocaleInfo(row.locale, row.type, buffer, 80), needed);
    EXPECT_EQ(std::u16string(buffer), row.expected);
}

// Day names run from Monday as 1 to Sunday as 7, but the first day of the week counts from Monday
// as 0, so US English gives 6 for Sunday and UK English 0 for Monday. LOCALE_ITIME is 0 for a
// 12-hour clock and 1 for a 24-hour one. A thirteenth month is an empty text with a count of 1,
// not a failure.
INSTANTIATE_TEST_SUITE_P(
    English, LocaleTexts,
    testing::Values(
        InfoCase{"ShortDate", 1033, LOCALE_SSHORTDATE, u"M/d/yyyy"},
        InfoCase{"LongDate", 1033, LOCALE_SLONGDATE, u"dddd, MMMM dd, yyyy"},
        InfoCase{"TimeFormat", 1033, LOCALE_STIMEFORMAT, u"h:mm:ss tt"},
        InfoCase{"DateSeparator", 1033, LOCALE_SDATE, u"/"}, InfoCase{"TimeSeparator", 1033, LOCALE_STIME, u":"},
        InfoCase{"Am", 1033, LOCALE_S1159, u"AM"}, InfoCase{"Pm", 1033, LOCALE_S2359, u"PM"},
        InfoCase{"Monday", 1033, LOCALE_SDAYNAME1, u"Monday"}, InfoCase{"Sunday", 1033, LOCALE_SDAYNAME7, u"Sunday"},
        InfoCase{"Wed", 1033, LOCALE_SABBREVDAYNAME3, u"Wed"}, InfoCase{"Sun", 1033, LOCALE_SABBREVDAYNAME7, u"Sun"},
        InfoCase{"January", 1033, LOCALE_SMONTHNAME1, u"January"},
        InfoCase{"December", 1033, LOCALE_SMONTHNAME12, u"December"},
        InfoCase{"ThirteenthMonth", 1033, LOCALE_SMONTHNAME13, u""},
        InfoCase{"Jan", 1033, LOCALE_SABBREVMONTHNAME1, u"Jan"},
        InfoCase{"Dec", 1033, LOCALE_SABBREVMONTHNAME12, u"Dec"},
        InfoCase{"ThirteenthAbbreviated", 1033, LOCALE_SABBREVMONTHNAME13, u""},
        InfoCase{"FirstDayOfWeek", 1033, LOCALE_IFIRSTDAYOFWEEK, u"6"},
        InfoCase{"TwelveHour", 1033, LOCALE_ITIME, u"0"}, InfoCase{"Language", 1033, LOCALE_SENGLANGUAGE, u"English"},
        InfoCase{"Iso639", 1033, LOCALE_SISO639LANGNAME, u"en"},
        InfoCase{"Iso3166", 1033, LOCALE_SISO3166CTRYNAME, u"US"}, InfoCase{"Decimal", 1033, LOCALE_SDECIMAL, u"."},
        InfoCase{"Thousand", 1033, LOCALE_STHOUSAND, u","},
        InfoCase{"NoOverrideFlag", 1033, LOCALE_SDATE | LOCALE_NOUSEROVERRIDE, u"/"},
        InfoCase{"UkCountry", 2057, LOCALE_SISO3166CTRYNAME, u"GB"},
        InfoCase{"UkFirstDay", 2057, LOCALE_IFIRSTDAYOFWEEK, u"0"}, InfoCase{"UkTime", 2057, LOCALE_ITIME, u"1"}));

// In the Spanish long date the quotes around de matter, because a bare d would be replaced by the
// day number. The French thousands separator is a no-break space, so an ordinary space would not
// match.
INSTANTIATE_TEST_SUITE_P(Others, LocaleTexts,
                         testing::Values(InfoCase{"GermanMarch", 1031, LOCALE_SMONTHNAME3, u"März"},
                                         InfoCase{"GermanMar", 1031, LOCALE_SABBREVMONTHNAME3, u"Mrz"},
                                         InfoCase{"GermanNoAm", 1031, LOCALE_S1159, u""},
                                         InfoCase{"GermanDecimal", 1031, LOCALE_SDECIMAL, u","},
                                         InfoCase{"GermanLanguage", 1031, LOCALE_SENGLANGUAGE, u"German"},
                                         InfoCase{"FrenchThousand", 1036, LOCALE_STHOUSAND, u"\u00A0"},
                                         InfoCase{"FrenchSunday", 1036, LOCALE_SDAYNAME7, u"dimanche"},
                                         InfoCase{"ItalianTimeSeparator", 1040, LOCALE_STIME, u"."},
                                         InfoCase{"ItalianIso", 1040, LOCALE_SISO639LANGNAME, u"it"},
                                         InfoCase{"SpanishCountry", 3082, LOCALE_SISO3166CTRYNAME, u"ES"},
                                         InfoCase{"SpanishLongDate", 3082, LOCALE_SLONGDATE,
                                                  u"dddd, dd' de 'MMMM' de 'yyyy"},
                                         InfoCase{"DutchLanguage", 1043, LOCALE_SENGLANGUAGE, u"Dutch"},
                                         InfoCase{"DutchDateSeparator", 1043, LOCALE_SDATE, u"-"},
                                         InfoCase{"SwedishMonday", 1053, LOCALE_SDAYNAME1, u"måndag"},
                                         InfoCase{"SwedishShortDate", 1053, LOCALE_SSHORTDATE, u"yyyy-MM-dd"}));

TEST_F(LocaleTest, LocaleTextFailures)
{
    // Room for the date separator and its terminator, so locale 1041 is not refused for want of
    // space. January needs 8 and does bring the size error.
    WCHAR buffer[4];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfo(1041, LOCALE_SDATE, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfo(1033, 0x7777, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SMONTHNAME1, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    // Null is accepted with a size of 0, as a length query; with a size of 4 it is an error.
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SDATE, nullptr, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The default pictures and the locale's texts are one and the same.
TEST_F(LocaleTest, DefaultPicturesMatchTheLocaleTexts)
{
    const SYSTEMTIME t = Day(2009, 3, 5);
    for (LCID locale : {1033u, 2057u, 1031u, 1036u, 1040u, 3082u, 1043u, 1053u}) {
        WCHAR picture[64];
        ASSERT_GT(GetLocaleInfo(locale, LOCALE_SLONGDATE, picture, 64), 0) << locale;
        // The left side lets the flag choose the picture, the right side passes the picture just
        // read. The flags there are 0 because a picture can't be combined with a flag that selects
        // one.
        EXPECT_EQ(DateText(locale, DATE_LONGDATE, t, nullptr), DateText(locale, 0, t, picture)) << locale;
        WCHAR dayName[32];
        // Names count from Monday as 1, so number 4 is Thursday, the weekday of 2009-03-05. A
        // different date above needs a different number here.
        GetLocaleInfo(locale, LOCALE_SDAYNAME4, dayName, 32);
        EXPECT_EQ(DateText(locale, 0, t, u"dddd"), std::u16string(dayName)) << locale;
    }
}

}  // namespace
