// The appointment lines: the service's export read at a fixed clock into
// a subject and a time text per appointment (as logged, and whether an
// image was made), and the values that leave a line out.
#include "foundation/messages.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/tests/panel_fixture.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/timeconv.h"

#include <cstdio>
#include <optional>

using lockfixture::PanelScreen;

namespace {

// One value of an exported appointment, as the service writes it or not.
struct Value {
    const char16_t* name;
    // Kept apart from the bytes, so that a case can pair a known name with the wrong registry
    // type.
    DWORD type;
    std::vector<BYTE> data;
};

// Gives the eight bytes of a FILETIME. SystemTimeToFileTime applies no time zone, so the bytes
// hold the local time exactly as written in the text.
std::vector<BYTE> FileTimeBytes(const char* local)
{
    SYSTEMTIME time{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // Reads into int variables because %d stores an int, while the SYSTEMTIME fields are 16-bit
    // WORDs. Seconds and milliseconds stay 0 from the initialization above.
    std::sscanf(local, "%d-%d-%dT%d:%d", &year, &month, &day, &hour, &minute);
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&file);
    return {bytes, bytes + sizeof file};
}

Value Time(const char16_t* name, const char* local) { return {name, REG_BINARY, FileTimeBytes(local)}; }
Value Text(const char16_t* name, const std::u16string& text)
{
    // The size counts bytes and includes the terminator, as REG_SZ data should: "Standup" has 7
    // letters and gives (7 + 1) * 2 = 16 bytes.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return {name, REG_SZ, {bytes, bytes + (text.size() + 1) * sizeof(char16_t)}};
}
Value AllDay(bool allDay) { return {u"AllDayEvent", REG_BINARY, {static_cast<BYTE>(allDay ? 0xFF : 0)}}; }
// Fills just the low byte of the little-endian DWORD, so a count has to stay below 256.
Value Occurred(DWORD times) { return {u"OccurredTimes", REG_DWORD, {static_cast<BYTE>(times), 0, 0, 0}}; }

std::vector<Value> Appointment(const char16_t* subject, const char* start, const char* end, bool allDay = false)
{
    return {Text(u"Subject", subject), Time(u"StartTime", start), Time(u"EndTime", end), AllDay(allDay)};
}
// Takes the list by value and returns the changed copy, so a shared list such as kStandup stays as
// it is for the other cases.
std::vector<Value> With(std::vector<Value> values, const Value& added)
{
    values.push_back(added);
    return values;
}
std::vector<Value> Without(std::vector<Value> values, const char16_t* name)
{
    // Compares the characters through a string, since comparing the two pointers would compare
    // addresses.
    std::erase_if(values, [&](const Value& v) { return std::u16string(v.name) == name; });
    return values;
}
std::vector<Value> Replaced(const std::vector<Value>& values, const Value& replacement)
{
    // Removes before it adds, so the list holds one value of that name. The new value ends up
    // last, which does not matter because the registry finds values by name.
    return With(Without(values, replacement.name), replacement);
}

// The clock stands at Monday 2026-01-05 09:00.
class AppointmentExport : public PanelScreen {
protected:
    AppointmentExport() : PanelScreen("vga")
    {
        SetTime("2026-01-05T09:00:00");
        OnKelvo([] {
            // Room for six appointments, so that a missing line comes from its values and not from
            // the limit; the test of the limit lowers it.
            lockSettings.ShowAppointment = 6;
            infoColumn.appointmentLinesShown = 6;
            wcscpy(lockSettings.AppointmentTimeFormat, u"h':'mmt");
        });
    }
    void Export(int n, const std::vector<Value>& values)
    {
        device.UseDriver();
        WCHAR path[MAX_PATH];
        // Each appointment has its own numbered subkey, counted from 0.
        FormatString(path, MAX_PATH, u"%s\\%d", suite::kAppointmentsKey, n);
        HKEY key = nullptr;
        // Opens the key if it is already there and leaves its old values in place. A second export
        // to the same number would therefore mix with the first.
        RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        for (const Value& v : values)
            RegSetValueEx(key, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
        RegCloseKey(key);
    }
    // The texts logged for appointment n: its time line (when it has one)
    // and its subject line, in that order.
    std::vector<std::string> Texts(const std::vector<std::string>& logged, int n)
    {
        // The space at the end keeps "AP1 " from also matching the lines of an appointment 10.
        const std::string prefix = "AP" + std::to_string(n) + " ";
        std::vector<std::string> texts;
        for (const std::string& line : logged) {
            if (line.rfind(prefix, 0) != 0) continue;
            const std::string text = line.substr(prefix.size());
            // Skips the other lines logged under the same prefix. The comparison is
            // case-sensitive, so "Standup" passes, but a test subject or location text that begins
            // with "ST" would be lost here.
            if (text.rfind("ST", 0) == 0 || text.rfind("ET:", 0) == 0) continue;
            texts.push_back(text);
        }
        return texts;
    }
};

struct ExportCase {
    const char* name;
    std::vector<Value> values;
    // An empty text is not the same as none: the line is then logged, but has no picture.
    std::optional<std::string> time;     // none: no time line read
    std::optional<std::string> subject;  // none: no subject line
};

class ReadExport : public AppointmentExport, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ReadExport, GivesTheSubjectAndTimeTexts)
{
    const ExportCase& c = GetParam();
    Export(0, c.values);
    // Started after the export and right before the read, so the log holds what GetAP writes.
    StartLog();
    OnKelvo([] { GetAP(); });
    std::vector<std::string> expected;
    // The time goes first because the vectors are compared in order and the time line is logged
    // before the subject.
    if (c.time) expected.push_back(*c.time);
    if (c.subject) expected.push_back(*c.subject);
    EXPECT_EQ(Texts(LoggedLines(), 0), expected);
    bool subjectImage = false, timeImage = false;
    kelvo.Run([&] {
        subjectImage = infoColumnPictures.appointmentSubjects[0].HasPixels();
        timeImage = infoColumnPictures.appointmentTimes[0].HasPixels();
    });
    EXPECT_EQ(subjectImage, c.subject.has_value());
    // An all-day event of today logs an empty time text, for which no picture is made.
    EXPECT_EQ(timeImage, c.time.has_value() && !c.time->empty());
}

// The base that many cases change by one value, so a different result can be traced to that value.
// It lies on the clock's own day, so its time line carries no date.
const std::vector<Value> kStandup = Appointment(u"Standup", "2026-01-05T10:00", "2026-01-05T11:00");

// For tomorrow the subject gets "Tomorrow: " and the start loses its date, while an end on a later
// day keeps its own. An all-day EndTime is the midnight after the last day, so 2026-01-15T00:00
// reads as 1/14/2026. A missing or malformed time value costs the whole time line but leaves the
// subject, then without "Tomorrow: ". AllDayAsDword holds zeros, so its type is the one thing
// wrong. The long location makes a time line of 13 + 2 + 200 + 1 = 216 characters.
INSTANTIATE_TEST_SUITE_P(
    Exports, ReadExport,
    ::testing::Values(
        ExportCase{"TimedToday", kStandup, "10:00a-11:00a", "Standup"},
        ExportCase{"TimedTomorrowShowsTheTimeAlone", Appointment(u"Dentist", "2026-01-06T10:00", "2026-01-06T11:00"),
                   "10:00a-11:00a", "Tomorrow: Dentist"},
        ExportCase{"TwoDaysAheadShowsTheDate", Appointment(u"Review", "2026-01-07T10:00", "2026-01-07T11:30"),
                   "1/7/2026 10:00a-11:30a", "Review"},
        ExportCase{"StartEqualToEndShowsOneTime", Appointment(u"Call", "2026-01-05T12:00", "2026-01-05T12:00"),
                   "12:00p", "Call"},
        ExportCase{"TimedOverNights", Appointment(u"Shift", "2026-01-05T20:00", "2026-01-07T08:00"),
                   "1/5/2026 8:00p-1/7/2026 8:00a", "Shift"},
        ExportCase{"TimedOverNightsFromTomorrow", Appointment(u"Shift", "2026-01-06T20:00", "2026-01-08T08:00"),
                   "8:00p-1/8/2026 8:00a", "Tomorrow: Shift"},
        ExportCase{"AllDayTodayHasAnEmptyTimeLine",
                   Appointment(u"Holiday", "2026-01-05T00:00", "2026-01-06T00:00", true), "", "Holiday"},
        ExportCase{"AllDayTomorrow", Appointment(u"Holiday", "2026-01-06T00:00", "2026-01-07T00:00", true), "",
                   "Tomorrow: Holiday"},
        ExportCase{"AllDayLaterShowsItsDate", Appointment(u"Holiday", "2026-01-09T00:00", "2026-01-10T00:00", true),
                   "1/9/2026", "Holiday"},
        ExportCase{"MultiDayEndsTheDayBeforeEndTimeAndCountsItsOccurrences",
                   With(Appointment(u"Fair", "2026-01-12T00:00", "2026-01-15T00:00", true), Occurred(3)),
                   "1/12/2026-1/14/2026", "Fair (3)"},
        ExportCase{"OccurrencesCountOnlyForAllDayEvents", With(kStandup, Occurred(3)), "10:00a-11:00a", "Standup"},
        ExportCase{"LocationFollowsTheTime", With(kStandup, Text(u"Location", u"Room 4")), "10:00a-11:00a (Room 4)",
                   "Standup"},
        ExportCase{"LongLocationIsKept", With(kStandup, Text(u"Location", std::u16string(200, u'x'))),
                   "10:00a-11:00a (" + std::string(200, 'x') + ")", "Standup"},
        ExportCase{"NoStartTimeLeavesTheTimeLineOut",
                   Without(Appointment(u"Dentist", "2026-01-06T10:00", "2026-01-06T11:00"), u"StartTime"), std::nullopt,
                   "Dentist"},
        ExportCase{"ShortEndTime", Replaced(kStandup, Value{u"EndTime", REG_BINARY, {1, 2, 3, 4, 5, 6, 7}}),
                   std::nullopt, "Standup"},
        ExportCase{"AllDayAsDword", Replaced(kStandup, Value{u"AllDayEvent", REG_DWORD, {0, 0, 0, 0}}), std::nullopt,
                   "Standup"},
        ExportCase{"StartTimeAsText", Replaced(kStandup, Text(u"StartTime", u"10:00")), std::nullopt, "Standup"},
        ExportCase{"NoSubjectLeavesTheSubjectLineOut", Without(kStandup, u"Subject"), "10:00a-11:00a", std::nullopt},
        ExportCase{"SubjectAsBinary", Replaced(kStandup, Value{u"Subject", REG_BINARY, {'A', 0, 0, 0}}),
                   "10:00a-11:00a", std::nullopt}),
    [](const ::testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST_F(AppointmentExport, OnlyShowAppointmentEntriesAreReadAndARebuildFadesThemIn)
{
    for (int n = 0; n < 3; ++n) Export(n, kStandup);
    OnKelvo([] {
        // Lower than the three exported entries, while appointmentLinesShown stays at 6, so the
        // two pictures counted below follow from this option.
        lockSettings.ShowAppointment = 2;
        // Starts from a value other than 0, so that the 0 found afterwards shows that GetAP reset
        // it.
        infoColumn.appointmentAlpha = 32;
        GetAP();
    });
    int made = 0, alpha = -1;
    kelvo.Run([&] {
        // Adds each bool as 0 or 1, which counts the pictures present.
        for (const GfxImage& image : infoColumnPictures.appointmentSubjects) made += image.HasPixels();
        alpha = infoColumn.appointmentAlpha;
    });
    EXPECT_EQ(made, 2);
    EXPECT_EQ(alpha, 0);
}

TEST_F(AppointmentExport, AnExportThatLostAnEntryLosesItsLines)
{
    Export(0, kStandup);
    Export(1, kStandup);
    // The first read makes the picture of entry 1, which the second read then has to take away.
    OnKelvo([] { GetAP(); });
    device.UseDriver();
    RegDeleteKey(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Appointments\\1");
    OnKelvo([] { GetAP(); });
    // Starts as true, so the test passes just when the program reports the picture gone.
    bool second = true;
    kelvo.Run([&] { second = infoColumnPictures.appointmentSubjects[1].HasPixels(); });
    EXPECT_FALSE(second);
}

TEST_F(AppointmentExport, AnAppointmentDateFormatIsUsed)
{
    OnKelvo([] { wcscpy(lockSettings.AppointmentDateFormat, u"dd.MM."); });
    // Two days ahead, because an appointment of today or tomorrow would show no start date. With
    // "dd.MM." the 7th of January becomes "07.01.".
    Export(0, Appointment(u"Review", "2026-01-07T10:00", "2026-01-07T11:30"));
    StartLog();
    OnKelvo([] { GetAP(); });
    EXPECT_EQ(Texts(LoggedLines(), 0), (std::vector<std::string>{"07.01. 10:00a-11:30a", "Review"}));
}

}  // namespace
