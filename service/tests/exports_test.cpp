// The service's exports into the suite key (the newest unread message, the
// appointments and the open tasks), the message opened for kelvo, the
// sleep timer, and the counters with their limits, against a device whose
// stores the control commands fill.
#include "service/tests/service_fixture.h"

#include "platform/error.h"
#include "platform/pim_calendar.h"
#include "platform/timeconv.h"
#include "service/calendar_export.h"
#include "service/message_export.h"
#include "service/sleep_timer.h"
#include "service/state_relays.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace service_test;
using fixture::Seen;

namespace {

constexpr const char* kMessages = "HKCU\\Software\\Holvane\\Kelvo\\";
constexpr const char* kNow = "2026-01-05T12:00:00";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes of REG_BINARY as `reg get` prints them.
std::vector<BYTE> BytesOf(const std::string& shown)
{
    std::vector<BYTE> bytes;
    const std::string prefix = "REG_BINARY ";
    if (shown.rfind(prefix, 0) != 0) return bytes;
    for (size_t i = prefix.size(); i + 1 < shown.size() + 1; i += 3)
        bytes.push_back(static_cast<BYTE>(std::stoul(shown.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A local time as `reg set ... binary` takes a FILETIME.
std::string FileTimeHex(const char* local, int secondsLater = 0)
{
    SYSTEMTIME time{};
    std::sscanf(local, "%4hu-%2hu-%2huT%2hu:%2hu:%2hu", &time.wYear, &time.wMonth, &time.wDay, &time.wHour,
                &time.wMinute, &time.wSecond);
    FILETIME fileTime{};
    SystemTimeToFileTime(&time, &fileTime);
    const ULONGLONG units =
        FileTimeToHundredNanoseconds(fileTime) + static_cast<ULONGLONG>(static_cast<LONGLONG>(secondsLater) * 10000000);
    std::string hex;
    for (int i = 0; i < 8; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", static_cast<unsigned>(units >> (8 * i) & 0xFF));
        hex += byte;
    }
    return hex;
}

// ---- the newest unread message ---------------------------------------------------------

struct InboxCase {
    const char* name;
    Commands messages;
    const char16_t* account;
    const char* key;     // SMS, MMS or Message
    const char* sender;  // null: the key stays deleted
    const char* subject;
    int minute;  // of the delivery time written
    // Two stores of one name, made before the device starts.
    bool twoWorkStores = false;
    // No store of the name: the key is left as it was.
    bool untouched = false;
};

std::vector<std::string> Sms(const char* from, const char* text, const char* at, const char* flags = "0")
{
    return {"sms", from, text, "--at", at, "--flags", flags};
}

const InboxCase kInboxes[] = {
    {"ThreeUnreadSmsGiveTheNewest",
     {Sms("Anna", "one", "2026-01-05T10:00:00"), Sms("Carl", "three", "2026-01-05T10:02:00"),
      Sms("Bert", "two", "2026-01-05T10:01:00")},
     u"SMS",
     "SMS",
     "Carl",
     "three",
     2},
    {"TheNewestReadGivesTheOneBefore",
     {Sms("Anna", "old", "2026-01-05T10:00:00"), Sms("Bert", "read", "2026-01-05T10:01:00", "1")},
     u"SMS",
     "SMS",
     "Anna",
     "old",
     0},
    {"AllReadLeavesTheKeyDeleted",
     {Sms("Anna", "old", "2026-01-05T10:00:00", "1"), Sms("Bert", "read", "2026-01-05T10:01:00", "0x11")},
     u"SMS",
     "SMS",
     nullptr,
     nullptr,
     0},
    {"AnotherFlagIsStillUnread",
     {Sms("Anna", "old", "2026-01-05T10:00:00"), Sms("Bert", "attached", "2026-01-05T10:01:00", "0x10")},
     u"SMS",
     "SMS",
     "Bert",
     "attached",
     1},
    {"RowsWithoutTimeOrFlagsArePassedOver",
     {Sms("Anna", "old", "2026-01-05T10:00:00"), Sms("Bert", "timeless", "none"),
      Sms("Carl", "flagless", "2026-01-05T10:05:00", "none")},
     u"SMS",
     "SMS",
     "Anna",
     "old",
     0},
    {"MmsGoesToItsKey",
     {{"mms", "Dora", "Holiday", "--at", "2026-01-05T09:30:00"}},
     u"MMS",
     "MMS",
     "Dora",
     "Holiday",
     30},
    {"EmailGoesToMessageWithItsAccount",
     {{"email", "Work", "Boss", "Report", "--at", "2026-01-05T08:15:00"}},
     u"Work",
     "Message",
     "Boss",
     "Report",
     15},
    {"AnAccountDifferingInCaseIsNotExported",
     {{"email", "work", "Boss", "Report"}},
     u"Work",
     "Message",
     nullptr,
     nullptr,
     0,
     false,
     true},
    {"TwoStoresOfOneNameTheLaterLast", {}, u"Work", "Message", "Second", "newer store", 20, true},
};

void PrintTo(const InboxCase& c, std::ostream* out) { *out << c.name; }

// Stores 3 and 4 are both "Work", each with one unread message.
void MakeTwoWorkStores(const std::string& root)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root + "/device.db").c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE message_stores(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
        "CREATE TABLE messages(id INTEGER PRIMARY KEY, store INTEGER NOT NULL, sender TEXT NOT NULL,"
        " subject TEXT NOT NULL, delivery INTEGER, flags INTEGER);"
        "INSERT INTO message_stores(id, name) VALUES(1, 'SMS'), (2, 'MMS'), (3, 'Work'), (4, 'Work');"
        "INSERT INTO messages(store, sender, subject, delivery, flags) VALUES"
        " (3, 'First', 'older store', 134120814000000000, 0),"
        " (4, 'Second', 'newer store', 134120820000000000, 0);";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

class Inbox : public ::testing::TestWithParam<InboxCase> {};

TEST_P(Inbox, NewestUnreadMessageIsWrittenForKelvo)
{
    const InboxCase& c = GetParam();
    fixture::DeviceSetup setup = WithSuite();
    if (c.twoWorkStores) setup.prepare = [](const std::string& root) { MakeTwoWorkStores(root); };
    fixture::Device device(setup);
    const std::string key = std::string(kMessages) + c.key;
    device.Control(Set(key, "Sender", "sz", "stale"));
    for (const auto& command : c.messages) device.Control(command);
    ServiceThread(device, [&] { ExportNewestMessage(c.account); }).Join();
    if (c.sender == nullptr) {
        EXPECT_EQ(RegGet(device, key, "Sender"), c.untouched ? "REG_SZ stale" : "absent");
        return;
    }
    EXPECT_EQ(RegGet(device, key, "Sender"), std::string("REG_SZ ") + c.sender);
    EXPECT_EQ(RegGet(device, key, "Subject"), std::string("REG_SZ ") + c.subject);
    EXPECT_EQ(RegGet(device, key, "Account"), std::strcmp(c.key, "Message") == 0 ? "REG_SZ Work" : "absent");
    const std::vector<BYTE> time = BytesOf(RegGet(device, key, "Time"));
    ASSERT_EQ(time.size(), 8u);
    FILETIME fileTime{};
    std::memcpy(&fileTime, time.data(), sizeof fileTime);
    SYSTEMTIME delivered{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &delivered));
    EXPECT_EQ(delivered.wMinute, c.minute);
}

INSTANTIATE_TEST_SUITE_P(Exports, Inbox, ::testing::ValuesIn(kInboxes),
                         [](const ::testing::TestParamInfo<InboxCase>& info) { return info.param.name; });

TEST(Exports, MessageTextsAreCutTo254Characters)
{
    fixture::Device device(WithSuite());
    const std::string longText(300, 'x');
    device.Control({"sms", std::string(260, 'y'), longText});
    ServiceThread(device, [] { ExportNewestMessage(u"SMS"); }).Join();
    EXPECT_EQ(RegGet(device, std::string(kMessages) + "SMS", "Subject"), "REG_SZ " + std::string(254, 'x'));
    EXPECT_EQ(RegGet(device, std::string(kMessages) + "SMS", "Sender"), "REG_SZ " + std::string(254, 'y'));
}

// ---- the message opened for kelvo ----------------------------------------------------------

TEST(Exports, OpenMessageShowsTheNewestUnreadOnlyWhileUnlocked)
{
    LockablePhone phone({}, WithSuite({}, {"tmail.exe"}));
    fixture::Device& device = phone.device();
    device.Control({"sms", "Anna", "first", "--at", "2026-01-05T10:00:00"});
    device.Control({"sms", "Bert", "second", "--at", "2026-01-05T10:01:00"});
    phone.Lock();
    phone.Post(suite::WM_OpenMessage, suite::OpenSms);
    device.Advance(500);
    EXPECT_FALSE(Contains(device.Control({"ps"}), "tmail.exe")) << "nothing opens over the lock screen";
    EXPECT_FALSE(Contains(device.Control({"message", "list"}), "flags 0x01"));

    phone.Post(suite::WM_Unlocked, 0);
    phone.Post(suite::WM_OpenMessage, suite::OpenSms);
    device.Advance(500);
    EXPECT_TRUE(Contains(device.Control({"ps"}), "tmail.exe"));
    const std::string list = device.Control({"message", "list"});
    EXPECT_TRUE(Contains(list, "2 SMS \"Bert\" \"second\"") && Contains(list, "\"second\" delivered"));
    EXPECT_TRUE(Contains(list, "flags 0x01")) << list;
    EXPECT_TRUE(Contains(list, "\"first\" delivered 2026-01-05T10:00:00 UTC flags 0x00")) << list;
}

// ---- the sleep timer --------------------------------------------------------------------

struct SleepTimeCase {
    const char* name;
    const char* type;  // "binary", or null for no value
    std::string data;
    HRESULT result;
    bool valueStays;
    bool scheduled;
};

const SleepTimeCase kSleepTimes[] = {
    {"FourSecondsAheadIsDropped", "binary", FileTimeHex(kNow, 4), E_FAIL, false, false},
    {"SixSecondsAheadIsScheduled", "binary", FileTimeHex(kNow, 6), S_OK, true, true},
    {"APastTimeIsDropped", "binary", FileTimeHex(kNow, -3600), E_FAIL, false, false},
    {"SevenBytesAreUnreadableAndStay", "binary", "01 02 03 04 05 06 07", E_FAIL, true, false},
    {"NineBytesAreUnreadableAndStay", "binary", FileTimeHex(kNow, 600) + " 00", E_FAIL, true, false},
    {"ATimeThatDoesNotConvertIsDropped", "binary", "ff ff ff ff ff ff ff ff", E_FAIL, false, false},
    {"NoValueSchedulesNothing", nullptr, "", E_FAIL, false, false},
};

void PrintTo(const SleepTimeCase& c, std::ostream* out) { *out << c.name; }

class SleepTime : public ::testing::TestWithParam<SleepTimeCase> {};

TEST_P(SleepTime, OnlyATimeMoreThanFiveSecondsAheadIsScheduled)
{
    const SleepTimeCase& c = GetParam();
    fixture::Device device(WithSuite());
    SuiteKeyExists(device);
    device.Control({"clock", "set", kNow});
    if (c.type != nullptr) device.Control(Set(kSuiteKeyPath, "SleepTimer", c.type, c.data));
    HRESULT result = S_FALSE;
    ServiceThread(device, [&] { result = AddTimer(u"Tarnel2Notify"); }).Join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(RegGet(device, kSuiteKeyPath, "SleepTimer") != "absent", c.valueStays);
    const std::string schedule = device.Control({"schedule", "list"});
    EXPECT_EQ(Contains(schedule, "\"\\\\.\\Notifications\\NamedEvents\\Tarnel2Notify\""), c.scheduled) << schedule;
    if (c.scheduled) {
        EXPECT_TRUE(Contains(schedule, "2026-01-05T12:00:06")) << schedule;
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, SleepTime, ::testing::ValuesIn(kSleepTimes),
                         [](const ::testing::TestParamInfo<SleepTimeCase>& info) { return info.param.name; });

class SleepTimerPhone : public ::testing::Test {
protected:
    void SetUp() override { phone.device().Control({"clock", "set", kNow}); }
    void SleepIn(int seconds)
    {
        phone.device().Control(Set(kSuiteKeyPath, "SleepTimer", "binary", FileTimeHex(kNow, seconds)));
        phone.Post(suite::WM_ADD_SLEEPTIMER, 0);
    }
    int PowerOffs()
    {
        const std::vector<UINT> messages = phone.KelvoMessages();
        return static_cast<int>(std::count(messages.begin(), messages.end(), suite::WM_PowerOff));
    }
    std::string Schedule() { return phone.device().Control({"schedule", "list"}); }
    LockablePhone phone;
};

TEST_F(SleepTimerPhone, FiringWithTheDisplayOnPowersOffAndTheNextTimeListensAgain)
{
    SleepIn(10);
    ASSERT_TRUE(Contains(Schedule(), "Tarnel2Notify"));
    phone.device().Advance(9000);
    EXPECT_EQ(PowerOffs(), 0);
    // The time, the 2000 ms of SLEEP_END_TIMER and the wait after waking kelvo.
    phone.device().Advance(5000);
    EXPECT_EQ(PowerOffs(), 1);
    EXPECT_EQ(Schedule(), "");

    SleepIn(30);
    phone.device().Advance(12000);
    EXPECT_EQ(PowerOffs(), 0);
    phone.device().Advance(8000);
    EXPECT_EQ(PowerOffs(), 1) << "a new listener for the new time";
}

TEST_F(SleepTimerPhone, FiringWithTheDisplayOffStopsUnattendedModeAndPowersNothingOff)
{
    SleepIn(60);
    phone.device().Control({"power"});
    phone.device().Advance(1000);
    ASSERT_EQ(service.displayOff, 1);
    phone.KelvoMessages();
    phone.device().Advance(62000);
    EXPECT_EQ(PowerOffs(), 0);
    EXPECT_EQ(service.unattendedCount, 0);
    EXPECT_EQ(Schedule(), "");
}

TEST_F(SleepTimerPhone, ADeletedTimeThenAddSleepTimerClearsThePendingOne)
{
    SleepIn(600);
    ASSERT_TRUE(Contains(Schedule(), "Tarnel2Notify"));
    phone.device().Control({"reg", "delete", kSuiteKeyPath, "SleepTimer"});
    phone.Post(suite::WM_ADD_SLEEPTIMER, 0);
    EXPECT_EQ(Schedule(), "");
    phone.device().Advance(601000);
    EXPECT_EQ(PowerOffs(), 0);
}

// ---- appointments and tasks ----------------------------------------------------------------

constexpr const char* kAppointments = "HKCU\\Software\\Holvane\\Kelvo\\Appointments";
constexpr const char* kTasks = "HKCU\\Software\\Holvane\\Kelvo\\Tasks";

// Runs work with the store logged on, as the service's window has it.
void WithStore(fixture::Device& device, const std::function<void()>& work)
{
    ServiceThread(device, [&] {
        ASSERT_EQ(PimLogon(nullptr), S_OK);
        work();
        PimLogoff();
    }).Join();
}

// The Subject of each sub-key "first", "first + 1" ... in turn, until one is missing.
std::vector<std::string> Subjects(fixture::Device& device, const char* key, int first)
{
    std::vector<std::string> subjects;
    for (int n = first;; ++n) {
        const std::string shown = RegGet(device, std::string(key) + "\\" + std::to_string(n), "Subject");
        if (shown == "absent") return subjects;
        subjects.push_back(shown.substr(std::string("REG_SZ ").size()));
    }
}

std::vector<std::string> Appointment(const char* subject, const char* start, const char* end,
                                     std::vector<std::string> options = {})
{
    std::vector<std::string> command{"appointment", "add", subject, start, end};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

struct CalendarCase {
    const char* name;
    const char* now;
    Commands appointments;
    int limit, days, includeAllDay;
    std::vector<std::string> exported;
    DWORD occurredTimes;  // of the first, 0: none written
};

const CalendarCase kCalendars[] = {
    {"EndedAMinuteAgoIsLeftOut",
     kNow,
     {Appointment("Gone", "2026-01-05T11:00:00", "2026-01-05T11:59:00"),
      Appointment("Going", "2026-01-05T11:30:00", "2026-01-05T12:30:00")},
     5,
     1,
     1,
     {"Going"},
     0},
    {"LaterTodayIsExported",
     kNow,
     {Appointment("Later", "2026-01-05T15:00:00", "2026-01-05T16:00:00")},
     5,
     1,
     1,
     {"Later"},
     0},
    {"NoDaysAheadStopsAtTodaysFirst",
     kNow,
     {Appointment("Later", "2026-01-05T15:00:00", "2026-01-05T16:00:00")},
     5,
     0,
     1,
     {},
     0},
    {"AllDayLeftOutWithoutShowAllDay",
     kNow,
     {Appointment("Holiday", "2026-01-05T00:00:00", "2026-01-06T00:00:00", {"--all-day"})},
     5,
     1,
     0,
     {},
     0},
    {"AllDayShownWithShowAllDay",
     kNow,
     {Appointment("Holiday", "2026-01-05T00:00:00", "2026-01-06T00:00:00", {"--all-day"})},
     5,
     1,
     1,
     {"Holiday"},
     0},
    {"YearlyBirthdayCountsTheYears",
     "2010-01-05T08:00:00",
     {Appointment("Birthday", "1980-01-05T00:00:00", "1980-01-06T00:00:00", {"--all-day", "--yearly"})},
     5,
     1,
     1,
     {"Birthday"},
     30},
    {"WeeklySeriesGivesEachOccurrence",
     kNow,
     {Appointment("Standup", "2025-12-29T15:00:00", "2025-12-29T15:30:00", {"--weekly"})},
     5,
     8,
     1,
     {"Standup", "Standup"},
     0},
    {"PastTheDayLimitIsLeftOut",
     kNow,
     {Appointment("Tomorrow", "2026-01-06T10:00:00", "2026-01-06T11:00:00"),
      Appointment("Later", "2026-01-05T15:00:00", "2026-01-05T16:00:00")},
     5,
     1,
     1,
     {"Later"},
     0},
    {"NoMoreThanShowAppointment",
     kNow,
     {Appointment("C", "2026-01-05T15:00:00", "2026-01-05T16:00:00"),
      Appointment("A", "2026-01-05T13:00:00", "2026-01-05T14:00:00"),
      Appointment("B", "2026-01-05T14:00:00", "2026-01-05T15:00:00")},
     2,
     1,
     1,
     {"A", "B"},
     0},
    {"ShowAppointmentZeroWritesNothing",
     kNow,
     {Appointment("A", "2026-01-05T13:00:00", "2026-01-05T14:00:00")},
     0,
     1,
     1,
     {},
     0},
};

void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(Calendar, AppointmentsAreWrittenInStartOrder)
{
    const CalendarCase& c = GetParam();
    fixture::Device device(WithSuite());
    device.Control({"clock", "set", c.now});
    device.Control(Set(std::string(kAppointments) + "\\7", "Subject", "sz", "stale"));
    for (const auto& command : c.appointments) device.Control(command);
    WithStore(device, [&] { ExportAppointments(c.limit, c.days, c.includeAllDay); });
    EXPECT_EQ(Subjects(device, kAppointments, 0), c.exported);
    EXPECT_EQ(RegGet(device, std::string(kAppointments) + "\\7", "Subject"), "absent");
    if (c.exported.empty()) return;
    const std::string first = std::string(kAppointments) + "\\0";
    EXPECT_EQ(RegGet(device, first, "OccurredTimes"),
              c.occurredTimes != 0 ? "REG_DWORD " + std::to_string(c.occurredTimes) : "absent");
    EXPECT_EQ(RegGet(device, first, "AllDayEvent"), c.includeAllDay && Contains(c.name, "AllDay") ? "REG_BINARY ff"
                                                    : c.occurredTimes != 0                        ? "REG_BINARY ff"
                                                                                                  : "REG_BINARY 00");
}

INSTANTIATE_TEST_SUITE_P(Exports, Calendar, ::testing::ValuesIn(kCalendars),
                         [](const ::testing::TestParamInfo<CalendarCase>& info) { return info.param.name; });

TEST(Exports, AnAppointmentsValuesCarryTheirTerminatorsAndLocalTimes)
{
    fixture::Device device(WithSuite());
    device.Control({"clock", "set", kNow});
    device.Control(Appointment("Dentist", "2026-01-05T15:00:00", "2026-01-05T16:30:00", {"--location", "Town"}));
    WithStore(device, [] { ExportAppointments(5, 1, 1); });
    const std::string key = std::string(kAppointments) + "\\0";
    device.UseDriver();
    BYTE data[64] = {};
    DWORD type = 0, size = sizeof data;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Appointments\\0", 0, 0, &opened),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueEx(opened, u"Subject", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, (std::char_traits<char16_t>::length(u"Dentist") + 1) * 2);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueEx(opened, u"Location", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, (std::char_traits<char16_t>::length(u"Town") + 1) * 2);
    RegCloseKey(opened);
    EXPECT_EQ(RegGet(device, key, "StartTime"), "REG_BINARY " + FileTimeHex("2026-01-05T15:00:00"));
    EXPECT_EQ(RegGet(device, key, "EndTime"), "REG_BINARY " + FileTimeHex("2026-01-05T16:30:00"));
}

struct TaskCase {
    const char* name;
    int open;       // tasks added, due one day apart in reverse order
    int completed;  // of them, the first ones completed
    std::vector<std::string> exported;
};

const TaskCase kTaskCases[] = {
    {"EightOpenGiveFive", 8, 0, {"T8", "T7", "T6", "T5", "T4"}},
    {"TwoOpenGiveTwo", 2, 0, {"T2", "T1"}},
    {"NoneOpenGiveNone", 0, 0, {}},
    {"CompletedOnesAreLeftOut", 4, 2, {"T4", "T3"}},
};

void PrintTo(const TaskCase& c, std::ostream* out) { *out << c.name; }

class Tasks : public ::testing::TestWithParam<TaskCase> {};

TEST_P(Tasks, OpenTasksAreWrittenByDueDate)
{
    const TaskCase& c = GetParam();
    fixture::Device device(WithSuite());
    device.Control(Set(std::string(kTasks) + "\\6", "Subject", "sz", "stale"));
    for (int n = 1; n <= c.open; ++n) {
        char due[32];
        std::snprintf(due, sizeof due, "2026-01-%02dT09:00:00", 20 - n);
        device.Control({"task", "add", "T" + std::to_string(n), "--due", due});
    }
    for (int n = 1; n <= c.completed; ++n) device.Control({"task", "complete", std::to_string(n)});
    WithStore(device, [] { ExportTasks(5); });
    EXPECT_EQ(Subjects(device, kTasks, 1), c.exported);
    EXPECT_EQ(RegGet(device, kTasks, "TaskCount"), "REG_DWORD " + std::to_string(c.exported.size()));
    if (c.open > 0) {
        EXPECT_EQ(RegGet(device, "HKCU\\System\\State\\Tasks", "Active"),
                  "REG_DWORD " + std::to_string(c.open - c.completed));
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, Tasks, ::testing::ValuesIn(kTaskCases),
                         [](const ::testing::TestParamInfo<TaskCase>& info) { return info.param.name; });

TEST(Exports, ATasksValuesAndALongSubjectCutTo254)
{
    fixture::Device device(WithSuite());
    device.Control({"task", "add", std::string(300, 's'), "--due", "2026-01-06T09:00:00", "--importance", "high"});
    WithStore(device, [] { ExportTasks(5); });
    const std::string key = std::string(kTasks) + "\\1";
    EXPECT_EQ(RegGet(device, key, "Subject"), "REG_SZ " + std::string(254, 's'));
    EXPECT_EQ(RegGet(device, key, "Importance"), "REG_DWORD 2");
    EXPECT_EQ(RegGet(device, key, "DueDate"), "REG_BINARY " + FileTimeHex("2026-01-06T09:00:00"));
}

TEST(Exports, WithoutALogonNothingIsExported)
{
    fixture::Device device(WithSuite());
    device.Control({"task", "add", "Call back"});
    device.Control(Set(std::string(kTasks) + "\\1", "Subject", "sz", "kept"));
    ServiceThread(device, [] { ExportTasks(5); }).Join();
    EXPECT_EQ(RegGet(device, std::string(kTasks) + "\\1", "Subject"), "REG_SZ kept");
}

TEST(Exports, TheCalendarSubscriptionPostsTheStoresChanges)
{
    fixture::Device device(WithSuite());
    fixture::Program& owner = device.Start("owner");
    HWND window = owner.window();
    owner.Run([&] {
        ASSERT_EQ(PimLogon(window), S_OK);
        EXPECT_EQ(SubscribeCalendarNotifications(PIMFOLDERNOTIFICATION_ALL), S_OK);
        PimLogoff();
    });
    device.Take();
    device.Control(Appointment("A", "2026-01-05T13:00:00", "2026-01-05T14:00:00"));
    device.Control({"appointment", "delete", "1"});
    device.Control({"task", "add", "not the calendar"});
    std::vector<UINT> seen;
    for (const Seen& s : device.TakeOf("owner"))
        if (s.message >= WM_APP) seen.push_back(s.message);
    EXPECT_EQ(seen, (std::vector<UINT>{PIM_ITEM_CREATED_REMOTE, PIM_ITEM_DELETED_REMOTE}));
}

// ---- the refresh's debounce --------------------------------------------------------------

TEST(Exports, ThreeChangesMakeOneRefreshAndOneDuringAnExportFollowsIt)
{
    LockablePhone phone;
    for (int i = 0; i < 3; ++i) {
        phone.Post(PIM_ITEM_CHANGED_REMOTE, 1);
        phone.device().Advance(1000);
    }
    phone.device().Advance(3600);
    std::vector<UINT> seen = phone.KelvoMessages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), suite::WM_UPDATEAPPOINTMENT), 1);

    // An export runs while the next change comes: it is asked to stop, and
    // the refresh comes once it has.
    service.exportRunning = 1;
    phone.Post(PIM_ITEM_CHANGED_REMOTE, 1);
    phone.device().Advance(3600);
    EXPECT_EQ(service.exportStopRequested, 1);
    seen = phone.KelvoMessages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), suite::WM_UPDATEAPPOINTMENT), 0);
    service.exportRunning = 0;
    phone.device().Advance(3600);
    seen = phone.KelvoMessages();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), suite::WM_UPDATEAPPOINTMENT), 1);
}

// ---- the counters' limits ----------------------------------------------------------------

TEST(Exports, ElevenMailStoragesCountAsTenAnd120RemindersAs100)
{
    fixture::Device device(WithSuite());
    for (int n = 0; n < 11; ++n)
        device.Control(
            Set("HKCU\\Software\\WebIS\\Mail2\\Storages\\S" + std::to_string(n), "TotalUnreadMessages", "dword", "2"));
    device.Control(Set("HKCU\\Software\\WebIS\\Mail2\\Storages\\S9", "Other", "dword", "1"));
    for (int n = 1; n <= 120; ++n) device.Control({"reminder", "add", "R" + std::to_string(n)});
    DWORD mail = 0, reminders = 0;
    ServiceThread(device, [&] {
        mail = CountFlexMailUnread();
        reminders = CountReminders();
    }).Join();
    EXPECT_EQ(mail, 20u);
    EXPECT_EQ(reminders, 100u);
}

}  // namespace
