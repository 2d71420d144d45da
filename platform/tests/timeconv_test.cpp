/*
 * Checks calendar conversions against tables of known pairs: SYSTEMTIME to and from FILETIME,
 * millisecond counts, OLE dates and zone-local time. Rows built with At feed parameterized tests
 * that convert, compare with SameMoment and print a mismatch through Show. Plain tests cover range
 * ends, word order and the day of the week, which SameMoment leaves out. Zone tests first pass
 * explicit TIME_ZONE_INFORMATION constants, then go through the DeviceZone fixture, where the zone
 * set on the device is shared state that has to be put back after a test.
 */
#include "device_fixture.h"
#include "platform/timeconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "platform/time.h"

namespace {

// Rows print as their names, which also name the test cases.
template <class Row>
requires requires(const Row& row) { row.name; }
// Accepts any type with a name member. It sits in the same unnamed namespace as the row types so
// that googletest finds it by argument-dependent lookup.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Does no range checks, so the tables can also build impossible moments such as April 31.
// wDayOfWeek stays 0 whatever the date is.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

// Compares every field but the day of the week.
bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The weekday is left out because At leaves it 0 while the conversions fill it in; comparing
    // it would fail for any date that is not a Sunday.
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::string Show(const SYSTEMTIME& t)
{
    // Large enough even for garbage fields: eight WORDs of at most 5 digits, 13 fixed characters
    // and the terminator make 54 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%05u-%02u-%02u %02u:%02u:%02u.%03u (dow %u)", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return text;
}

// --- SYSTEMTIME and FILETIME ----------------------------------------------

struct FileTimeCase {
    const char* name;
    SYSTEMTIME time;
    // Units of 100 ns since 1601-01-01 00:00, so one millisecond is 10000.
    ULONGLONG units;
    // Counts from 0 for Sunday; 1601-01-01 is a Monday, hence 1.
    WORD dayOfWeek;
};

class FileTimes : public testing::TestWithParam<FileTimeCase> {};

// The weekday in row.time is 0 even where that is wrong, as for the Unix epoch, a Thursday. The
// forward conversion therefore has to ignore it, and the way back has to compute it from the date.
TEST_P(FileTimes, ConvertBothWays)
{
    const FileTimeCase& row = GetParam();
    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&row.time, &fileTime));
    EXPECT_EQ(FileTimeToHundredNanoseconds(fileTime), row.units);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    EXPECT_TRUE(SameMoment(back, row.time)) << Show(back);
    EXPECT_EQ(back.wDayOfWeek, row.dayOfWeek);
}

// LastSystemTime stops at the end of 30827 because a SYSTEMTIME in 30828 is refused, although the
// largest FILETIME reaches into September of that year. The two hexadecimal rows end in .999 s, so
// a lost millisecond would show.
INSTANTIATE_TEST_SUITE_P(
    Moments, FileTimes,
    testing::Values(FileTimeCase{"FirstMoment", At(1601, 1, 1), 0, 1},
                    FileTimeCase{"FirstMillisecond", At(1601, 1, 1, 0, 0, 0, 1), 10000, 1},
                    FileTimeCase{"UnixEpoch", At(1970, 1, 1), 116444736000000000ull, 4},
                    FileTimeCase{"LeapDay2000", At(2000, 2, 29, 12, 34, 56, 789), 125963012967890000ull, 2},
                    FileTimeCase{"EndOf9999", At(9999, 12, 31, 23, 59, 59, 999), 0x24C85A5ED1C018F0ull, 5},
                    FileTimeCase{"LastSystemTime", At(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ull, 5}));

struct BadTimeCase {
    const char* name;
    SYSTEMTIME time;
};

class BadSystemTimes : public testing::TestWithParam<BadTimeCase> {};

// Both entry points must apply the same field checks. The error code is cleared first so that one
// left by an earlier call cannot satisfy the comparison.
TEST_P(BadSystemTimes, AreRefused)
{
    FILETIME fileTime{1, 2};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&GetParam().time, &fileTime));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    LONGLONG ms = 0;
    EXPECT_FALSE(SystemTimeToMilliseconds(GetParam().time, &ms));
}

// Most rows sit one step outside a valid range. The February rows separate the leap rules: 1900 is
// divisible by 100 but not by 400, 2023 is not divisible by 4, and 2024 has a 29th but no 30th.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadSystemTimes,
    testing::Values(BadTimeCase{"Year1600", At(1600, 12, 31)}, BadTimeCase{"Year30828", At(30828, 1, 1)},
                    BadTimeCase{"Month0", At(2009, 0, 1)}, BadTimeCase{"Month13", At(2009, 13, 1)},
                    BadTimeCase{"Day0", At(2009, 1, 0)}, BadTimeCase{"April31", At(2009, 4, 31)},
                    BadTimeCase{"February29In1900", At(1900, 2, 29)}, BadTimeCase{"February29In2023", At(2023, 2, 29)},
                    BadTimeCase{"February30InLeapYear", At(2024, 2, 30)}, BadTimeCase{"Hour24", At(2009, 1, 1, 24)},
                    BadTimeCase{"Minute60", At(2009, 1, 1, 0, 60)}, BadTimeCase{"Second60", At(2009, 1, 1, 0, 0, 60)},
                    BadTimeCase{"Millisecond1000", At(2009, 1, 1, 0, 0, 0, 1000)}));

// TEST derives from testing::Test, not from the FileTimes class above, so GetParam is not
// available here.
TEST(FileTimes, LeapYearsHaveTheirDays)
{
    auto daysInYear = [](WORD year) {
        FILETIME start;
        FILETIME end;
        SYSTEMTIME first = At(year, 1, 1);
        SYSTEMTIME next = At(year + 1, 1, 1);
        SystemTimeToFileTime(&first, &start);
        SystemTimeToFileTime(&next, &end);
        // A day is 86400 s of 10,000,000 units, which gives 864000000000. Both ends are midnights,
        // so the division leaves no remainder.
        return (FileTimeToHundredNanoseconds(end) - FileTimeToHundredNanoseconds(start)) / 864000000000ull;
    };
    EXPECT_EQ(daysInYear(1900), 365u);
    EXPECT_EQ(daysInYear(2000), 366u);
    EXPECT_EQ(daysInYear(2023), 365u);
    EXPECT_EQ(daysInYear(2024), 366u);
    EXPECT_EQ(daysInYear(2100), 365u);
}

// The top bit must be clear: 0x7FFFFFFFFFFFFFFF converts and one unit more is refused. The last
// value ends in 4775807 units, or 0.4775807 s, and the expected 477 ms shows that the rest is cut
// off, not rounded to 478.
TEST(FileTimes, LastFileTimeAndBeyond)
{
    FILETIME last = FileTimeFromHundredNanoseconds(0x7FFFFFFFFFFFFFFFull);
    SYSTEMTIME t{};
    ASSERT_TRUE(FileTimeToSystemTime(&last, &t));
    EXPECT_TRUE(SameMoment(t, At(30828, 9, 14, 2, 48, 5, 477))) << Show(t);
    FILETIME beyond = FileTimeFromHundredNanoseconds(0x8000000000000000ull);
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &t));
}

// The low words alone would order these two the other way round, so the result is right only if
// the high word is compared first.
TEST(FileTimes, CompareUsesBothWords)
{
    FILETIME low{0xFFFFFFFFu, 1};
    FILETIME high{0, 2};
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

TEST(FileTimes, HundredNanosecondUnits)
{
    FILETIME fileTime = FileTimeFromHundredNanoseconds(0x0123456789ABCDEFull);
    EXPECT_EQ(fileTime.dwLowDateTime, 0x89ABCDEFu);
    EXPECT_EQ(fileTime.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(FileTimeToHundredNanoseconds(fileTime), 0x0123456789ABCDEFull);
}

TEST(Milliseconds, RoundTripAndRange)
{
    // These are the first two milliseconds, the last of day one, the first of day two, the Unix
    // epoch and the last of year 30827. The list ends there because SystemTimeToMilliseconds
    // refuses year 30828.
    for (LONGLONG ms : {0LL, 1LL, 86399999LL, 86400000LL, 11644473600000LL, 922314988799999LL}) {
        SYSTEMTIME t{};
        ASSERT_TRUE(SystemTimeFromMilliseconds(ms, &t)) << ms;
        // Starts at -1 because 0 is itself an expected result; a call that wrote nothing would
        // otherwise pass the first round.
        LONGLONG back = -1;
        ASSERT_TRUE(SystemTimeToMilliseconds(t, &back)) << ms;
        EXPECT_EQ(back, ms);
    }
    SYSTEMTIME t{};
    EXPECT_FALSE(SystemTimeFromMilliseconds(-1, &t));
    // The limit is the last whole millisecond whose count of 100 ns units still fits a signed
    // 64-bit value. It falls in year 30828, so it converts in this direction only and is kept out
    // of the round trips above.
    EXPECT_TRUE(SystemTimeFromMilliseconds(0x7FFFFFFFFFFFFFFFLL / 10000, &t));
    EXPECT_FALSE(SystemTimeFromMilliseconds(0x7FFFFFFFFFFFFFFFLL / 10000 + 1, &t));
}

// --- OLE dates ------------------------------------------------------------

struct OleCase {
    const char* name;
    SYSTEMTIME time;
    // Days from 1899-12-30. The fraction is the time of day and counts forward even when the date
    // is negative: -1.25 is day -1 plus 0.25 of a day, so 1899-12-29 06:00, not 18:00 on the 28th.
    double date;
};

class OleDates : public testing::TestWithParam<OleCase> {};

TEST_P(OleDates, ConvertBothWays)
{
    const OleCase& row = GetParam();
    // NaN compares equal to nothing, so a call that leaves date unwritten fails even in the
    // DayZero row, where 0.0 is expected.
    double date = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(SystemTimeToVariantTime(&row.time, &date));
    EXPECT_DOUBLE_EQ(date, row.date);
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(row.date, &back));
    EXPECT_TRUE(SameMoment(back, row.time)) << Show(back);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, OleDates,
    testing::Values(OleCase{"DayZero", At(1899, 12, 30), 0.0}, OleCase{"DayOne", At(1899, 12, 31), 1.0},
                    OleCase{"Year1900", At(1900, 1, 1), 2.0}, OleCase{"NoonOf2000", At(2000, 1, 1, 12), 36526.5},
                    OleCase{"LeapDay", At(2024, 2, 29, 6), 45351.25},
                    OleCase{"DayBeforeZeroMorning", At(1899, 12, 29, 6), -1.25},
                    OleCase{"DayBeforeZeroEvening", At(1899, 12, 29, 18), -1.75},
                    OleCase{"TwoDaysBefore", At(1899, 12, 28), -2.0}, OleCase{"FirstDate", At(100, 1, 1), -657434.0},
                    OleCase{"LastDate", At(9999, 12, 31), 2958465.0}));

// Kept apart from OleCase because rounding loses information: these dates convert to a SYSTEMTIME
// but would not come back as the same double.
struct OleRoundingCase {
    const char* name;
    double date;
    SYSTEMTIME expected;
};

class OleRounding : public testing::TestWithParam<OleRoundingCase> {};

TEST_P(OleRounding, ToWholeSeconds)
{
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(GetParam().date, &t));
    EXPECT_TRUE(SameMoment(t, GetParam().expected)) << Show(t);
}

// One second as a fraction of a day, the unit of an OLE date.
constexpr double second = 1.0 / 86400;

// Rounding acts on the time of day, away from the sign of the date. NegativeIntoNextDay is day -1
// at 0.4 s before midnight, so it rounds up to 24:00 and carries into day 0. With day 0 the sign
// has no effect: -0.25 reads as 06:00, just as 0.25 would.
INSTANTIATE_TEST_SUITE_P(
    Dates, OleRounding,
    testing::Values(OleRoundingCase{"BelowHalfDown", 0.5 + 0.4 * second, At(1899, 12, 30, 12, 0, 0)},
                    OleRoundingCase{"AboveHalfUp", 0.5 + 0.6 * second, At(1899, 12, 30, 12, 0, 1)},
                    OleRoundingCase{"IntoNextDay", 1.0 - 0.4 * second, At(1899, 12, 31, 0, 0, 0)},
                    OleRoundingCase{"NegativeBelowHalfDown", -1.0 - 0.4 * second, At(1899, 12, 29, 0, 0, 0)},
                    OleRoundingCase{"NegativeIntoNextDay", -1.0 - (1.0 - 0.4 * second), At(1899, 12, 30, 0, 0, 0)},
                    OleRoundingCase{"SmallNegativeIsDayZero", -0.25, At(1899, 12, 30, 6, 0, 0)}));

// Rounding the 999 ms up would add a second, about 0.0000116 of a day, far more than
// EXPECT_DOUBLE_EQ tolerates.
TEST(OleDates, MillisecondsAreNotRead)
{
    SYSTEMTIME t = At(2000, 1, 1, 12, 0, 0, 999);
    double date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date));
    EXPECT_DOUBLE_EQ(date, 36526.5);
}

// Needed on its own because the round trips compare with SameMoment, which would not notice a
// wrong weekday.
TEST(OleDates, FillsDayOfWeek)
{
    SYSTEMTIME t{};
    ASSERT_TRUE(VariantTimeToSystemTime(36526.0, &t));
    EXPECT_EQ(t.wDayOfWeek, 6);  // 2000-01-01, a Saturday
    ASSERT_TRUE(VariantTimeToSystemTime(-1.5, &t));
    EXPECT_EQ(t.wDayOfWeek, 5);  // 1899-12-29, a Friday
}

TEST(OleDates, OutOfRangeFails)
{
    SYSTEMTIME t{};
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t));
    // The day number itself is still in range, but the time is 0.1 s before midnight and rounds up
    // into 10000-01-01. The range has to hold after rounding as well as before it.
    EXPECT_FALSE(VariantTimeToSystemTime(2958465.0 + (1.0 - 0.1 * second), &t));
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t));
    // NaN compares false with both limits, so a check that only rejects values below or above them
    // would let it through.
    EXPECT_FALSE(VariantTimeToSystemTime(std::numeric_limits<double>::quiet_NaN(), &t));
    EXPECT_FALSE(VariantTimeToSystemTime(std::numeric_limits<double>::infinity(), &t));
    double date = 0;
    SYSTEMTIME year99 = At(99, 12, 31);
    SYSTEMTIME year10000 = At(10000, 1, 1);
    SYSTEMTIME badDay = At(2023, 2, 29);
    EXPECT_FALSE(SystemTimeToVariantTime(&year99, &date));
    EXPECT_FALSE(SystemTimeToVariantTime(&year10000, &date));
    EXPECT_FALSE(SystemTimeToVariantTime(&badDay, &date));
}

// --- Time zones -----------------------------------------------------------

SYSTEMTIME Rule(WORD month, WORD dayOfWeek, WORD week, WORD hour)
{
    // wYear stays 0, which marks a rule that recurs each year instead of a fixed date.
    SYSTEMTIME t{};
    t.wMonth = month;
    t.wDayOfWeek = dayOfWeek;
    // In a recurring rule wDay is the occurrence of the weekday within the month, 1 to 5, where 5
    // means the last. Rule(3, 0, 5, 2) gives 31 March in 2024 but 28 March in 2021, when March had
    // only four Sundays.
    t.wDay = week;
    t.wHour = hour;
    return t;
}

// Biases are minutes to add to local time to get UTC, so zones east of Greenwich are negative. In
// central European summer -60 and -60 add up to -120, two hours ahead. Each transition is written
// in the local time in force just before it.
TIME_ZONE_INFORMATION Zone(LONG bias, SYSTEMTIME standardDate, SYSTEMTIME daylightDate)
{
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = bias;
    zone.StandardDate = standardDate;
    zone.DaylightDate = daylightDate;
    // Month 0 in a transition date means the zone has no daylight time.
    zone.DaylightBias = daylightDate.wMonth != 0 ? -60 : 0;
    return zone;
}

// Daylight time from the last Sunday of March 02:00 to the last Sunday of October 03:00.
const TIME_ZONE_INFORMATION centralEurope = Zone(-60, Rule(10, 0, 5, 3), Rule(3, 0, 5, 2));
// From the second Sunday of March 02:00 to the first Sunday of November 02:00.
const TIME_ZONE_INFORMATION usPacific = Zone(480, Rule(11, 0, 1, 2), Rule(3, 0, 2, 2));
// Southern: from the first Sunday of October 02:00 to the first Sunday of April 03:00.
const TIME_ZONE_INFORMATION sydney = Zone(-600, Rule(4, 0, 1, 3), Rule(10, 0, 1, 2));
const TIME_ZONE_INFORMATION india = Zone(-330, SYSTEMTIME{}, SYSTEMTIME{});

struct ZoneCase {
    const char* name;
    // Points at the namespace-scope zones above, which outlive the tests, and goes to the
    // conversion calls as it is.
    const TIME_ZONE_INFORMATION* zone;
    SYSTEMTIME universal;
    SYSTEMTIME local;
};

class UniversalToLocal : public testing::TestWithParam<ZoneCase> {};

TEST_P(UniversalToLocal, Converts)
{
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(GetParam().zone, &GetParam().universal, &local));
    EXPECT_TRUE(SameMoment(local, GetParam().local)) << Show(local);
}

// Pairs of rows straddle a change by one second. In Europe 00:59:59 UTC is 01:59:59 local, and
// 01:00 UTC would be 02:00 but becomes 03:00. In autumn 00:30 and 01:30 UTC both give 02:30.
// Sydney's daylight time runs across New Year, so its start comes later in the calendar than its
// end, and January must still count as daylight.
INSTANTIATE_TEST_SUITE_P(
    Zones, UniversalToLocal,
    testing::Values(
        ZoneCase{"EuropeWinter", &centralEurope, At(2024, 1, 15, 12), At(2024, 1, 15, 13)},
        ZoneCase{"EuropeLastStandardMoment", &centralEurope, At(2024, 3, 31, 0, 59, 59), At(2024, 3, 31, 1, 59, 59)},
        ZoneCase{"EuropeSpringForward", &centralEurope, At(2024, 3, 31, 1), At(2024, 3, 31, 3)},
        ZoneCase{"EuropeSummer", &centralEurope, At(2024, 7, 1, 12), At(2024, 7, 1, 14)},
        ZoneCase{"EuropeFirstPassOfRepeatedHour", &centralEurope, At(2024, 10, 27, 0, 30), At(2024, 10, 27, 2, 30)},
        ZoneCase{"EuropeLastDaylightMoment", &centralEurope, At(2024, 10, 27, 0, 59, 59), At(2024, 10, 27, 2, 59, 59)},
        ZoneCase{"EuropeFallBack", &centralEurope, At(2024, 10, 27, 1), At(2024, 10, 27, 2)},
        ZoneCase{"EuropeSecondPassOfRepeatedHour", &centralEurope, At(2024, 10, 27, 1, 30), At(2024, 10, 27, 2, 30)},
        ZoneCase{"EuropeFifthSundayIsLast", &centralEurope, At(2021, 3, 28, 1), At(2021, 3, 28, 3)},
        ZoneCase{"PacificBeforeChange", &usPacific, At(2024, 3, 10, 9, 59, 59), At(2024, 3, 10, 1, 59, 59)},
        ZoneCase{"PacificSpringForward", &usPacific, At(2024, 3, 10, 10), At(2024, 3, 10, 3)},
        ZoneCase{"PacificLastDaylightMoment", &usPacific, At(2024, 11, 3, 8, 59, 59), At(2024, 11, 3, 1, 59, 59)},
        ZoneCase{"PacificFallBack", &usPacific, At(2024, 11, 3, 9), At(2024, 11, 3, 1)},
        ZoneCase{"PacificAcrossMidnight", &usPacific, At(2024, 1, 1, 3), At(2023, 12, 31, 19)},
        ZoneCase{"SydneySummerInJanuary", &sydney, At(2024, 1, 15), At(2024, 1, 15, 11)},
        ZoneCase{"SydneyLastDaylightMoment", &sydney, At(2024, 4, 6, 15, 59, 59), At(2024, 4, 7, 2, 59, 59)},
        ZoneCase{"SydneyFallBack", &sydney, At(2024, 4, 6, 16), At(2024, 4, 7, 2)},
        ZoneCase{"SydneyWinter", &sydney, At(2024, 6, 1), At(2024, 6, 1, 10)},
        ZoneCase{"SydneySpringForward", &sydney, At(2024, 10, 5, 16), At(2024, 10, 6, 3)},
        ZoneCase{"SydneyNewYear", &sydney, At(2024, 12, 31, 13), At(2025, 1, 1, 0)},
        ZoneCase{"HalfHourZone", &india, At(2024, 7, 1, 20, 45), At(2024, 7, 2, 2, 15)},
        ZoneCase{"LeapDayInZone", &usPacific, At(2024, 3, 1, 7, 59), At(2024, 2, 29, 23, 59)}));

// Needs its own table because local time does not map back one to one: a skipped hour has no true
// UTC moment and a repeated hour has two.
class LocalToUniversal : public testing::TestWithParam<ZoneCase> {};

TEST_P(LocalToUniversal, Converts)
{
    SYSTEMTIME universal{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(GetParam().zone, &GetParam().local, &universal));
    EXPECT_TRUE(SameMoment(universal, GetParam().universal)) << Show(universal);
}

// Skipped and repeated hours both use the daylight bias: Pacific 02:30 on 10 March plus 7 hours is
// 09:30 UTC, and Sydney 02:30 on 6 October less 11 hours is 15:30 the day before.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalToUniversal,
    testing::Values(ZoneCase{"EuropeWinter", &centralEurope, At(2024, 1, 15, 12), At(2024, 1, 15, 13)},
                    ZoneCase{"EuropeBeforeGap", &centralEurope, At(2024, 3, 31, 0, 59), At(2024, 3, 31, 1, 59)},
                    // 02:30 does not exist that night; it is read as daylight time.
                    ZoneCase{"EuropeSkippedHour", &centralEurope, At(2024, 3, 31, 0, 30), At(2024, 3, 31, 2, 30)},
                    ZoneCase{"EuropeAfterGap", &centralEurope, At(2024, 3, 31, 1), At(2024, 3, 31, 3)},
                    // 02:30 happens twice; the first, daylight, pass is taken.
                    ZoneCase{"EuropeRepeatedHour", &centralEurope, At(2024, 10, 27, 0, 30), At(2024, 10, 27, 2, 30)},
                    ZoneCase{"EuropeAfterRepeat", &centralEurope, At(2024, 10, 27, 2), At(2024, 10, 27, 3)},
                    ZoneCase{"PacificSkippedHour", &usPacific, At(2024, 3, 10, 9, 30), At(2024, 3, 10, 2, 30)},
                    ZoneCase{"PacificRepeatedHour", &usPacific, At(2024, 11, 3, 8, 30), At(2024, 11, 3, 1, 30)},
                    ZoneCase{"SydneySummer", &sydney, At(2024, 1, 14, 13), At(2024, 1, 15)},
                    ZoneCase{"SydneyRepeatedHour", &sydney, At(2024, 4, 6, 15, 30), At(2024, 4, 7, 2, 30)},
                    ZoneCase{"SydneySkippedHour", &sydney, At(2024, 10, 5, 15, 30), At(2024, 10, 6, 2, 30)},
                    ZoneCase{"HalfHourZone", &india, At(2024, 7, 1, 20, 45), At(2024, 7, 2, 2, 15)}));

// Restores the device's zone (UTC) after each test.
// The zone of the device that the test's own program runs on.
class DeviceZone : public testing::Test {
protected:
    // Still alive during TearDown, since googletest calls TearDown before it destroys the fixture
    // and its members.
    fixture::Device device;
    void TearDown() override
    {
        // All zero means no bias and no transitions, which is UTC. Without the reset,
        // DefaultIsUtcWithoutDaylightTime would depend on which test ran before it.
        TIME_ZONE_INFORMATION utc{};
        PlatformSetTimeZone(utc);
    }
};

TEST_F(DeviceZone, DefaultIsUtcWithoutDaylightTime)
{
    TIME_ZONE_INFORMATION zone;
    // TIME_ZONE_ID_UNKNOWN is a success here: it is the answer for a zone that has no daylight
    // transitions.
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(zone.Bias, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 0);
    SYSTEMTIME universal = At(2024, 7, 1, 12);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
    EXPECT_TRUE(SameMoment(local, universal));
}

TEST_F(DeviceZone, NullZoneIsTheDevicesZone)
{
    ASSERT_TRUE(PlatformSetTimeZone(centralEurope));
    SYSTEMTIME universal = At(2024, 7, 1, 12);
    SYSTEMTIME local{};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
    EXPECT_TRUE(SameMoment(local, At(2024, 7, 1, 14)));
    SYSTEMTIME back{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
    EXPECT_TRUE(SameMoment(back, universal));
}

// The returned state depends on the device clock, so the test sets it. Both moments are weeks away
// from a change, which keeps the answer the same whether the clock text is taken as UTC or local.
TEST_F(DeviceZone, CurrentStateFollowsTheDeviceClock)
{
    ASSERT_TRUE(PlatformSetTimeZone(centralEurope));
    TIME_ZONE_INFORMATION zone;
    device.Control({"clock", "set", "2024-07-01T12:00:00"});
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightDate.wMonth, 3);
    device.Control({"clock", "set", "2024-01-15T12:00:00"});
    EXPECT_EQ(GetTimeZoneInformation(&zone), TIME_ZONE_ID_STANDARD);
}

TEST_F(DeviceZone, InvalidZoneIsRefusedAndTheOldOneKept)
{
    // A zone other than the default, so that a bias of -330 afterwards proves the old zone was
    // kept and not reset to UTC.
    ASSERT_TRUE(PlatformSetTimeZone(india));
    // Each attempt breaks one field of the standard date: week 6 where 5 is the highest, then
    // weekday 7 where Saturday is 6, then month 13.
    TIME_ZONE_INFORMATION bad = Zone(-60, Rule(10, 0, 6, 3), Rule(3, 0, 5, 2));
    EXPECT_FALSE(PlatformSetTimeZone(bad));
    bad = Zone(-60, Rule(10, 7, 5, 3), Rule(3, 0, 5, 2));
    EXPECT_FALSE(PlatformSetTimeZone(bad));
    bad = Zone(-60, Rule(13, 0, 5, 3), Rule(3, 0, 5, 2));
    EXPECT_FALSE(PlatformSetTimeZone(bad));
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    EXPECT_EQ(zone.Bias, -330);
    SYSTEMTIME universal = At(2024, 1, 1);
    SYSTEMTIME local{};
    SetLastError(0);
    // A zone passed by the caller gets the same checks; bad still holds the month 13 rule.
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(&bad, &universal, &local));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DeviceZone, AbsoluteTransitionsApplyInTheirYearOnly)
{
    // The two rules are replaced just below, but the daylight one must have a nonzero month so
    // that Zone sets DaylightBias to -60.
    TIME_ZONE_INFORMATION zone = Zone(0, Rule(10, 0, 1, 3), Rule(4, 0, 1, 2));
    // A nonzero year turns the transition into a fixed date, with wDay now a day of the month. So
    // 12:00 UTC in June 2024 is 13:00 local, while in June 2025 no transition applies and it stays
    // 12:00.
    zone.DaylightDate = At(2024, 4, 10, 2);
    zone.StandardDate = At(2024, 10, 10, 3);
    SYSTEMTIME local{};
    SYSTEMTIME inside = At(2024, 6, 1, 12);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &inside, &local));
    EXPECT_EQ(local.wHour, 13);
    SYSTEMTIME otherYear = At(2025, 6, 1, 12);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &otherYear, &local));
    EXPECT_EQ(local.wHour, 12);
}

// India keeps one bias all year, so the result does not depend on what the device clock shows:
// 20:45 plus 5:30 is 02:15 the next day.
TEST_F(DeviceZone, LocalFileTimesUseTheCurrentBias)
{
    ASSERT_TRUE(PlatformSetTimeZone(india));
    SYSTEMTIME universal = At(2024, 7, 1, 20, 45);
    FILETIME universalFile;
    FILETIME localFile;
    FILETIME back;
    SystemTimeToFileTime(&universal, &universalFile);
    ASSERT_TRUE(FileTimeToLocalFileTime(&universalFile, &localFile));
    SYSTEMTIME local{};
    FileTimeToSystemTime(&localFile, &local);
    EXPECT_TRUE(SameMoment(local, At(2024, 7, 2, 2, 15))) << Show(local);
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &back));
    EXPECT_EQ(CompareFileTime(&back, &universalFile), 0);
}

TEST_F(DeviceZone, ConversionsOffTheEndsFail)
{
    // A zone behind UTC reaches both ends: going to local time subtracts hours from unit 0 and
    // turns negative, and going to UTC adds hours to the largest value and overflows.
    ASSERT_TRUE(PlatformSetTimeZone(usPacific));
    FILETIME first = FileTimeFromHundredNanoseconds(0);
    FILETIME out;
    SetLastError(0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FILETIME last = FileTimeFromHundredNanoseconds(0x7FFFFFFFFFFFFFFFull);
    EXPECT_FALSE(LocalFileTimeToFileTime(&last, &out));

    // The same limit seen through SYSTEMTIME: eight hours before 1601-01-01 lies in 1600, a year
    // that is not representable.
    SYSTEMTIME firstMoment = At(1601, 1, 1);
    SYSTEMTIME local{};
    EXPECT_FALSE(SystemTimeToTzSpecificLocalTime(nullptr, &firstMoment, &local));
    SYSTEMTIME badField = At(2024, 2, 30);
    EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(nullptr, &badField, &local));
}

}  // namespace
