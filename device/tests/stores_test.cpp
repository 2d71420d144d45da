// The device's calendar and tasks, message stores, scheduled notifications
// and reminders: what the store's collections give a program, what the
// commands refuse, the counts the device publishes, and the scheduled
// triggers kept across a restart and fired at their time, waking a
// suspended phone.
#include "device/tests/control_answers.h"
#include "device/tests/device_command.h"
#include "platform/error.h"
#include "platform/pim_calendar.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/tests/device_fixture.h"
#include "platform/testing.h"
#include "platform/user_notification.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using devicecmd::Refusal;
using devicecmd::Value;

// Noon on a Monday, the start time of the tests that set the clock. The dates in the query table
// and kAtOne are chosen around it, so moving it shifts which triggers lie ahead and which
// appointments the series horizon covers.
constexpr const char* kNow = "2026-01-05T12:00:00";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- calendar and tasks ------------------------------------------------------------------

struct Query {
    // Doubles as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores, as the test library requires.
    const char* name;
    int folder;
    // These are control commands run in order before the query, not only additions: the tasks case
    // completes task 1 after adding two.
    std::vector<std::vector<std::string>> items;
    bool occurrences;
    const char16_t* restriction;  // null: none
    // What Restrict must return; looked at only when there is a restriction.
    HRESULT result;
    // Compared only when a collection came back, so the refused case's 0 is never checked.
    int count;
    const char* firstStart;  // of the first item by start, null: not checked
};

// The numbers in the restrictions are OLE dates, whole days counted from 1899-12-30. 46026 is the
// start of 2026-01-04, so "Old", ending on January 1, drops out and "New", ending on the 5th,
// stays. 46054 is the start of February 1, which cuts off the rent of January 31; the months left
// that have a 31st are March, May, July, August, October, December and the next January, which
// makes 7. The trailing space in one restriction checks that it is accepted.
const Query kQueries[] = {
    {"ADailySeriesGivesOccurrencesFor400Days",
     olFolderCalendar,
     {{"appointment", "add", "Walk", "2026-01-05T15:00:00", "2026-01-05T16:00:00", "--daily"}},
     true,
     nullptr,
     S_OK,
     400,
     "2026-01-05T15:00:00"},
    {"WithoutOccurrencesASeriesIsOneItem",
     olFolderCalendar,
     {{"appointment", "add", "Walk", "2026-01-05T15:00:00", "2026-01-05T16:00:00", "--daily"}},
     false,
     nullptr,
     S_OK,
     1,
     nullptr},
    {"AMonthlySeriesSkipsMonthsWithoutItsDay",
     olFolderCalendar,
     {{"appointment", "add", "Rent", "2026-01-31T09:00:00", "2026-01-31T09:30:00", "--monthly"}},
     true,
     u"[End] > 46054",
     S_OK,
     7,
     "2026-03-31T09:00:00"},
    {"EndAfterADateKeepsLaterOnes",
     olFolderCalendar,
     {{"appointment", "add", "Old", "2026-01-01T09:00:00", "2026-01-01T10:00:00"},
      {"appointment", "add", "New", "2026-01-05T09:00:00", "2026-01-05T10:00:00"}},
     true,
     u"[End] > 46026 ",
     S_OK,
     1,
     "2026-01-05T09:00:00"},
    {"AnyOtherRestrictionIsRefused",
     olFolderCalendar,
     {{"appointment", "add", "Old", "2026-01-01T09:00:00", "2026-01-01T10:00:00"}},
     true,
     u"[End] < 46026",
     E_INVALIDARG,
     0,
     nullptr},
    {"OpenTasksLeaveTheCompletedOut",
     olFolderTasks,
     {{"task", "add", "One"}, {"task", "add", "Two"}, {"task", "complete", "1"}},
     true,
     u"[Complete] = FALSE",
     S_OK,
     1,
     nullptr},
};

// Found by the test library through the argument's type; a failure then shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(const Query& q, std::ostream* out) { *out << q.name; }

class Collections : public ::testing::TestWithParam<Query> {};

TEST_P(Collections, ItemsAreRestrictedAndSorted)
{
    const Query& q = GetParam();
    fixture::Device d;
    d.Control({"clock", "set", kNow});
    for (const auto& command : q.items) d.Control(command);
    // Called after the control commands and before the test thread uses the platform itself. The
    // other tests keep the same order and call it again whenever a Control comes in between.
    d.UseDriver();
    IPOutlookApp* app = nullptr;
    ASSERT_EQ(CreatePOutlookApp(&app), S_OK);
    app->Logon(nullptr);
    IFolder* folder = nullptr;
    ASSERT_EQ(GetDefaultFolder(app, q.folder, &folder), S_OK);
    IPOutlookItemCollection* items = nullptr;
    ASSERT_EQ(folder->get_Items(&items), S_OK);
    // Recurrences and sorting are set on the full collection before Restrict is called, and the
    // chosen collection is expected to follow both: the monthly case counts single occurrences in
    // it and takes its first one by start. Tasks have no start to sort by here, so they go by due
    // date.
    items->put_IncludeRecurrences(q.occurrences ? VARIANT_TRUE : VARIANT_FALSE);
    items->Sort(q.folder == olFolderCalendar ? u"[Start]" : u"[DueDate]", VARIANT_FALSE);
    IPOutlookItemCollection* chosen = items;
    if (q.restriction != nullptr) {
        // Cleared first so that a refused restriction leaves nothing to count. Otherwise the full
        // collection would be checked in place of the restricted one.
        chosen = nullptr;
        EXPECT_EQ(items->Restrict(q.restriction, &chosen), q.result);
    }
    if (chosen != nullptr) {
        int count = -1;
        EXPECT_EQ(chosen->get_Count(&count), S_OK);
        EXPECT_EQ(count, q.count);
        IAppointment* first = nullptr;
        // Items are numbered from 1, so after the ascending sort this is the earliest one.
        if (q.firstStart != nullptr && chosen->Item(1, &first) == S_OK) {
            DATE start = 0;
            first->get_Start(&start);
            // The start comes as a DATE, a count of days with the time as its fraction. It is
            // turned into calendar fields and written in the form the commands take, so the table
            // can hold the same text for input and result.
            SYSTEMTIME time{};
            VariantTimeToSystemTime(start, &time);
            char text[64];
            std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", time.wYear, time.wMonth, time.wDay,
                          time.wHour, time.wMinute, time.wSecond);
            EXPECT_STREQ(text, q.firstStart);
            first->Release();
        }
        // Without a restriction both pointers name the same collection and hold one reference
        // between them. Releasing both would give that reference back twice.
        if (chosen != items) chosen->Release();
    }
    items->Release();
    folder->Release();
    app->Logoff();
    app->Release();
}

INSTANTIATE_TEST_SUITE_P(Stores, Collections, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<Query>& info) { return info.param.name; });

// Each command goes to a fresh device, so number 7 names no appointment, task, message or
// reminder. The empty list at the end shows that the two refused appointments left nothing behind.
TEST(Stores, CommandsRefuseWhatTheStoresCannotHold)
{
    fixture::Device d;
    EXPECT_TRUE(Contains(Refusal(d, {"appointment", "add", "Back", "2026-01-05T15:00:00", "2026-01-05T14:00:00"}),
                         "before the start"));
    EXPECT_NE(Refusal(d, {"appointment", "add", "Bad", "tomorrow", "2026-01-05T14:00:00"}), "");
    EXPECT_NE(Refusal(d, {"appointment", "delete", "7"}), "");
    EXPECT_NE(Refusal(d, {"task", "add", "Odd", "--importance", "urgent"}), "");
    EXPECT_NE(Refusal(d, {"task", "complete", "7"}), "");
    EXPECT_NE(Refusal(d, {"message", "read", "7"}), "");
    EXPECT_NE(Refusal(d, {"email", "SMS", "Anna", "not an account"}), "");
    EXPECT_NE(Refusal(d, {"sms", "Anna", "Hi", "--at", "noon"}), "");
    EXPECT_NE(Refusal(d, {"reminder", "dismiss", "7"}), "");
    EXPECT_EQ(d.Control({"appointment", "list"}), "");
}

// ---- message stores ---------------------------------------------------------------------

TEST(Stores, UnreadCountsFollowTheMessages)
{
    fixture::Device d;
    constexpr const char* kState = "HKCU\\System\\State\\Messages";
    d.Control({"sms", "Anna", "one"});
    d.Control({"sms", "Bert", "two"});
    // Flag 1 marks the message as read on arrival, so the three messages give a count of 2.
    d.Control({"sms", "Carl", "read", "--flags", "1"});
    EXPECT_EQ(Value(d, std::string(kState) + "\\SMS\\Unread", "Count"), "REG_DWORD 2");
    // Reading message 1 and deleting the unread message 2 each take one off, so the count goes
    // from 2 to 0 with Carl's message still in the store.
    d.Control({"message", "read", "1"});
    d.Control({"message", "delete", "2"});
    EXPECT_EQ(Value(d, std::string(kState) + "\\SMS\\Unread", "Count"), "REG_DWORD 0");
    d.Control({"mms", "Dora", "Photo"});
    d.Control({"email", "Work", "Boss", "Report"});
    // The two accounts are added up in TotalEmail. This message still counts as unread with its
    // flag 0x10, and as the later of the two it makes Home the last account; the voicemail after
    // it leaves that value alone.
    d.Control({"email", "Home", "Mum", "Sunday", "--flags", "0x10"});
    d.Control({"voicemail", "3"});
    EXPECT_EQ(Value(d, std::string(kState) + "\\MMS\\Unread", "Count"), "REG_DWORD 1");
    EXPECT_EQ(Value(d, std::string(kState) + "\\TotalEmail\\Unread", "Count"), "REG_DWORD 2");
    EXPECT_EQ(Value(d, kState, "Last Received Account"), "REG_SZ Home");
    EXPECT_EQ(Value(d, std::string(kState) + "\\VMail\\Total\\Unread", "Count"), "REG_DWORD 3");
    const std::string notifications = d.Control({"notify", "list"});
    EXPECT_FALSE(Contains(notifications, "\"Anna\"")) << "read, its notification gone";
    EXPECT_TRUE(Contains(notifications, "mms flags 0x10 order") && Contains(notifications, "\"Mum\" \"Sunday\""))
        << notifications;
}

// ---- reminders ----------------------------------------------------------------------------

TEST(Stores, RemindersArePublishedAsTheShellDoes)
{
    fixture::Device d;
    constexpr const char* kReminders = "HKCU\\System\\State\\Shell\\Reminders";
    EXPECT_EQ(d.Control({"reminder", "add", "Dentist", "--time", "2026-01-05T15:00:00", "--location", "Town"}), "1\n");
    EXPECT_EQ(d.Control({"reminder", "add", "Call Anna"}), "2\n");
    // The number of active reminders is published as text, not as a DWORD.
    EXPECT_EQ(Value(d, kReminders, "Active"), "REG_SZ 2");
    EXPECT_EQ(Value(d, std::string(kReminders) + "\\1", "Description"), "REG_SZ Dentist");
    EXPECT_EQ(Value(d, std::string(kReminders) + "\\1", "Location"), "REG_SZ Town");
    // Only the length is checked: 23 characters fit eight bytes written as two hex digits each
    // with seven separators, 16 + 7.
    EXPECT_EQ(Value(d, std::string(kReminders) + "\\1", "Time").size(), std::string("REG_BINARY ").size() + 23);
    EXPECT_TRUE(Contains(d.Control({"notify", "list"}), "\"Reminder\" \"Call Anna\""));
    // The later reminder goes first, so the count falls to 1 while reminder 1 keeps its number for
    // the next dismissal.
    d.Control({"reminder", "dismiss", "2"});
    EXPECT_EQ(Value(d, kReminders, "Active"), "REG_SZ 1");
    EXPECT_FALSE(Contains(d.Control({"notify", "list"}), "Call Anna"));
    d.Control({"reminder", "dismiss", "1"});
    // With the last reminder gone the value itself is removed; it does not stay behind as 0.
    EXPECT_EQ(Value(d, kReminders, "Active"), "absent");
}

// ---- scheduled notifications --------------------------------------------------------------

// A time trigger that sets the named event at the local time.
HANDLE Schedule(const char16_t* eventName, const SYSTEMTIME& at)
{
    // An application name with this prefix asks for a named event to be set instead of a program
    // to be started. The string is a local because the trigger holds only a pointer to it, which
    // must stay valid until the call returns.
    std::u16string application = std::u16string(u"\\\\.\\Notifications\\NamedEvents\\") + eventName;
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = application.data();
    trigger.stStartTime = at;
    // The null first argument asks for a new notification instead of changing an existing one, and
    // the null last one leaves out any user interface.
    return CeSetUserNotificationEx(nullptr, &trigger, nullptr);
}

// The third field is the day of the week and the fourth the day of the month: Monday, January 5,
// 13:00, one hour after kNow.
constexpr SYSTEMTIME kAtOne{2026, 1, 1, 5, 13, 0, 0, 0};

TEST(Stores, ATriggerIsListedReadAndCleared)
{
    fixture::Device d;
    d.Control({"clock", "set", kNow});
    d.UseDriver();
    HANDLE handle = Schedule(u"Wake", kAtOne);
    ASSERT_NE(handle, nullptr);
    DWORD count = 0;
    // With no room for handles the call fails but still tells how many there are, which is how a
    // program learns the size to ask for.
    EXPECT_FALSE(CeGetUserNotificationHandles(nullptr, 0, &count));
    EXPECT_EQ(count, 1u);
    HANDLE handles[2] = {};
    ASSERT_TRUE(CeGetUserNotificationHandles(handles, 2, &count));
    EXPECT_EQ(handles[0], handle);
    DWORD size = 0;
    // The same two steps for the record: the first call fails and gives the bytes needed, the
    // second fills a buffer of that size.
    EXPECT_FALSE(CeGetUserNotification(handle, 0, &size, nullptr));
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(CeGetUserNotification(handle, size, &size, buffer.data()));
    // The record begins with a header whose pointers lead to the trigger and its text, so the
    // buffer has to outlive every use of the header.
    const auto* header = reinterpret_cast<const CE_NOTIFICATION_INFO_HEADER*>(buffer.data());
    EXPECT_EQ(std::u16string(header->pcent->lpszApplication), u"\\\\.\\Notifications\\NamedEvents\\Wake");
    EXPECT_EQ(header->pcent->stStartTime.wHour, 13);
    EXPECT_TRUE(Contains(d.Control({"schedule", "list"}), "2026-01-05T13:00:00"));
    d.UseDriver();
    EXPECT_TRUE(CeClearUserNotification(handle));
    // The first call removed the trigger, so its handle is no longer known.
    EXPECT_FALSE(CeClearUserNotification(handle));
    EXPECT_EQ(d.Control({"schedule", "list"}), "");
}

TEST(Stores, ATriggerKeptAcrossARestartWakesTheSuspendedPhoneAndSetsItsEvent)
{
    std::string firstRoot;
    {
        fixture::Device first;
        first.Control({"clock", "set", kNow});
        first.UseDriver();
        ASSERT_NE(Schedule(u"Wake", kAtOne), nullptr);
        firstRoot = first.root();
        // The server is stopped before its database is copied, so the files do not change halfway
        // through. The second device then starts from that copy, which stands for the restart.
        first.StopServer();
        fixture::DeviceSetup again;
        again.prepare = [&](const std::string& root) {
            // A write-ahead log can hold committed changes that are not yet in the main database
            // file, so it is copied too when there is one.
            for (const char* file : {"/device.db", "/device.db-wal"})
                if (std::filesystem::exists(firstRoot + file))
                    std::filesystem::copy_file(firstRoot + file, root + file);
        };
        fixture::Device d(again);
        // The second device's clock is set to the same noon, which puts the kept trigger one hour
        // ahead again.
        d.Control({"clock", "set", kNow});
        EXPECT_TRUE(Contains(d.Control({"schedule", "list"}), "Wake")) << "kept";
        d.UseDriver();
        // A manual-reset event: once set it stays set, so a wait of 0 ms afterwards still sees it.
        // It is created after the restart and tied to the kept trigger by its name alone.
        HANDLE event = CreateEvent(nullptr, TRUE, FALSE, u"Wake");
        d.Control({"power"});
        ASSERT_TRUE(Contains(d.Control({"status"}), "power suspend since"));
        // The clock goes to 12:59, one minute short of the trigger. The next step of two minutes
        // takes it to 13:01, so the event must be set between the two checks.
        d.Advance(59 * 60 * 1000);
        d.UseDriver();
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        d.Advance(2 * 60 * 1000);
        d.UseDriver();
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        const std::string status = d.Control({"status"});
        // The trigger wakes the phone only as far as the unattended state; the display stays off.
        EXPECT_TRUE(Contains(status, "power unattended since") && Contains(status, "display off")) << status;
        EXPECT_EQ(d.Control({"schedule", "list"}), "") << "fired, gone";
        d.UseDriver();
        CloseHandle(event);
    }
}

TEST(Stores, ATimeAlreadyPastFiresAtOnce)
{
    fixture::Device d;
    d.Control({"clock", "set", kNow});
    d.UseDriver();
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, u"Late");
    // 11:00 is an hour before the clock. Idle alone, without moving the clock, has to be enough
    // for the trigger to fire.
    ASSERT_NE(Schedule(u"Late", SYSTEMTIME{2026, 1, 1, 5, 11, 0, 0, 0}), nullptr);
    d.Idle();
    d.UseDriver();
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(event);
}

}  // namespace
