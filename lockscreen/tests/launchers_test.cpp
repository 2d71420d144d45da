// The launchers: for each kind of picked item, what the unlock starts (the
// program and its command line, as the device's trace notes every start)
// or posts, with the user's own program, with LockNotification, and with
// the values they read missing or unfit for a command line.
#include "lockscreen/tests/lock_fixture.h"

#include "lockscreen/tests/registry_values.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/panels/launchers.h"
#include "platform/format.h"
#include "platform/notification.h"
#include "platform/registry.h"

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using lockfixture::PutText;

namespace {

// Table-driven checks of what the lock screen's launchers do. A case first writes registry values
// from the test's own program, then calls the launcher on the lock screen's thread. When the
// device is idle, the start notes in its trace and the messages recorded by the service's and
// phone program's windows are compared with the expected lists. The lists are compared whole, so
// an empty one demands that nothing was started or posted. A second, smaller fixture adds a
// notification, calls the reminder launcher and reads back the notification's flags.
constexpr char16_t Launchers[] = u"Software\\Holvane\\Kelvo\\ZqVEXE";
constexpr char16_t Suite[] = u"Software\\Holvane\\Kelvo";
// The tests add and read notifications under this class id, so it has to be the one
// ShowReminderBubble looks under.
constexpr CLSID ReminderClass = {0x15F11F90, 0x8A5F, 0x454C, {0x89, 0xFC, 0xBA, 0x9B, 0x7A, 0xAB, 0x0C, 0xAD}};

// One row of the table. A null data function leaves the registry as the fixture set it up.
struct LaunchCase {
    const char* name;
    std::function<void()> data;  // on the test's own program
    BYTE lockNotification;
    std::function<void()> launch;     // on the lock screen's
    // A start that failed stays in the list ahead of its fallback: with 8File naming a missing
    // gone.exe, the list is gone.exe and then tasks.exe.
    std::vector<std::string> starts;  // "PATH \"COMMAND LINE\"", started or tried
    std::vector<std::string> posts;   // "WINDOW MESSAGE WPARAM"
};
// GoogleTest finds this by overload and prints the case's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

class Launch : public lockfixture::LockScreen, public ::testing::WithParamInterface<LaunchCase> {
protected:
    // Prepares what the cases rely on: an executable to serve as the user's own program, and a
    // window that stands for the phone program.
    Launch()
    {
        // copy_file does not create missing parent folders, so the folder has to exist first.
        std::filesystem::create_directories(device.root() + "/Windows");
        std::filesystem::copy_file(std::string(KELVO_BUILD_BIN) + "/recorder.exe",
                                   device.root() + "/Windows/recorder.exe");
        // The phone program's window lives in the service's program; Posts tells the two apart by
        // window name and not by process.
        NamedRecorder(device, service, u"MSCprog", "MSCprog");
        // Drops what was recorded during set-up, so that Posts reports the launch alone.
        device.Take();
    }
    // The programs the device was asked to start, in order.
    std::vector<std::string> Starts()
    {
        std::vector<std::string> starts;
        std::istringstream trace(device.Control({"trace"}));
        for (std::string line; std::getline(trace, line);) {
            size_t at = line.find(" note start ");
            // The text after the marker is the start itself: " note start " has 12 characters and
            // " note failed start " has 19. If neither marker is in the line, the offset is not
            // used.
            size_t from = at + 12;
            if (at == std::string::npos) {
                at = line.find(" note failed start ");
                from = at + 19;
            }
            if (at == std::string::npos) continue;
            std::string start = line.substr(from);
            // A failed start ends in ": error " and a code. Cutting that off gives it the same
            // form as a successful one; searching from the end takes the last such text, so an
            // earlier one inside a command line survives.
            const size_t error = start.rfind(": error ");
            if (error != std::string::npos) start.resize(error);
            starts.push_back(start);
        }
        return starts;
    }
    // What the service and the phone program received.
    std::vector<std::string> Posts()
    {
        std::vector<std::string> posts;
        // Take hands over the records and empties them, so a second call in the same test would
        // not see these posts again.
        for (const fixture::Seen& s : device.Take()) {
            if (s.window != "Tarnel2" && s.window != "MSCprog") continue;
            std::ostringstream text;
            // The message is written in hexadecimal and the stream set back to decimal for wParam,
            // which gives texts such as "Tarnel2 0x8058 2".
            text << s.window << " 0x" << std::hex << s.message << std::dec << " " << s.wParam;
            posts.push_back(text.str());
        }
        return posts;
    }
};

// The order matters: the registry values must be in place before the launcher reads them, and the
// settings and texts are changed on the lock screen's own thread, in the same piece of work as the
// launch.
TEST_P(Launch, StartsOrPostsWhatTheKindOpens)
{
    const LaunchCase& c = GetParam();
    device.UseDriver();
    if (c.data) c.data();
    const BYTE lockNotification = c.lockNotification;
    OnKelvo([&] {
        lockSettings.LockNotification = lockNotification;
        // A short known body makes the expected command line independent of the default text. It
        // is set before the launch so that a case can replace it in its launch function.
        FormatString(lockTexts.busySmsBody, 260, u"%s", u"Busy.");
        c.launch();
    });
    // Starts and posts may still be under way when the launcher returns, so both are read after
    // the device has come to rest.
    device.Idle();
    EXPECT_EQ(Starts(), c.starts);
    EXPECT_EQ(Posts(), c.posts);
}

// The outermost quotes come from the trace. The command line itself is -service "SMS" -open
// "inbox", with its own quotes inside.
const std::string TmailSmsInbox = "\\Windows\\tmail.exe \"-service \"SMS\" -open \"inbox\"\"";

// The number given to OpenMessages picks the kind: 2 for SMS, 3 for MMS, 4 for e-mail. With
// LockNotification on, the same number travels to the service as wParam and nothing is started.
// OpenMessageInbox starts the mail program even then, with the account found under the suite's
// Message key. An e-mail start needs an account name, and a name containing a quote counts as
// unfit.
INSTANTIATE_TEST_SUITE_P(
    Table, Launch,
    ::testing::Values(
        LaunchCase{"SmsInbox", nullptr, 0, [] { OpenMessages(2); }, {TmailSmsInbox}, {}},
        LaunchCase{
            "SmsWithLockNotificationAsksTheService", nullptr, 1, [] { OpenMessages(2); }, {}, {"Tarnel2 0x8058 2"}},
        LaunchCase{
            "EmailWithLockNotificationAsksTheService", nullptr, 1, [] { OpenMessages(4); }, {}, {"Tarnel2 0x8058 4"}},
        LaunchCase{"MmsInbox",
                   nullptr,
                   0,
                   [] { OpenMessages(3); },
                   {"\\Windows\\tmail.exe \"-service \"MMS\" -open \"inbox\"\""},
                   {}},
        LaunchCase{"EmailInboxOfTheLastAccount",
                   [] { PutText(HKEY_CURRENT_USER, u"System\\State\\Messages", u"Last Received Account", u"Work"); },
                   0,
                   [] { OpenMessages(4); },
                   {"\\Windows\\tmail.exe \"-service \"Work\" -open \"inbox\"\""},
                   {}},
        LaunchCase{"EmailWithoutAnAccountStartsNothing", nullptr, 0, [] { OpenMessages(4); }, {}, {}},
        LaunchCase{"TheServicesAccountWithLockNotification",
                   [] { PutText(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Message", u"Account", u"Home"); },
                   1,
                   [] { OpenMessageInbox(4); },
                   {"\\Windows\\tmail.exe \"-service \"Home\" -open \"inbox\"\""},
                   {}},
        LaunchCase{
            "AnAccountWithAQuoteStartsNothing",
            [] { PutText(HKEY_CURRENT_USER, u"System\\State\\Messages", u"Last Received Account", u"W\" -open \"x"); },
            0,
            [] { OpenMessages(4); },
            {},
            {}},
        LaunchCase{"CallLogOfThePhoneProgram", nullptr, 0, [] { OpenCallLog(); }, {}, {"MSCprog 0x801a 0"}},
        LaunchCase{"Voicemail", nullptr, 0, [] { OpenVoicemail(); }, {"\\Windows\\cprog.exe \"\""}, {}},
        LaunchCase{"Tasks", nullptr, 0, [] { OpenTasks(); }, {"\\Windows\\tasks.exe \"\""}, {}},
        LaunchCase{"FlexMailFromItsFolder",
                   [] {
                       // InstallDir holds a folder, and the launcher adds \flexmail.exe to it.
                       // Without the value nothing is started, as the next case shows.
                       PutText(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4", u"InstallDir",
                               u"\\Program Files\\FlexMail");
                   },
                   0,
                   [] { OpenFlexMail(); },
                   {"\\Program Files\\FlexMail\\flexmail.exe \"\""},
                   {}},
        LaunchCase{"FlexMailNotInstalled", nullptr, 0, [] { OpenFlexMail(); }, {}, {}},
        LaunchCase{"WindowsLive",
                   [] {
                       // Unlike InstallDir above, this value is the full path of the program and
                       // is started as it stands.
                       PutText(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Paths", u"AppLauncher",
                               u"\\Program Files\\Live\\live.exe");
                   },
                   0,
                   [] { OpenWindowsLive(); },
                   {"\\Program Files\\Live\\live.exe \"\""},
                   {}},
        LaunchCase{"WindowsLiveNotInstalled", nullptr, 0, [] { OpenWindowsLive(); }, {}, {}},
        LaunchCase{"TheUsersProgramWithoutParameters",
                   [] {
                       // The digit in the value's name matches the kind, so OpenMessages(2) reads
                       // 2File. This case has LockNotification on and still expects a start and no
                       // post: the user's program goes before the service.
                       PutText(HKEY_CURRENT_USER, Launchers, u"2File", u"\\Windows\\recorder.exe");
                       // Empty parameters are accepted and give an empty command line, traced as
                       // "".
                       PutText(HKEY_CURRENT_USER, Launchers, u"2Parameters", u"");
                   },
                   1,
                   [] { OpenMessages(2); },
                   {"\\Windows\\recorder.exe \"\""},
                   {}},
        LaunchCase{"TheUsersProgramWithParameters",
                   [] {
                       // OpenTasks reads the values that begin with 8.
                       PutText(HKEY_CURRENT_USER, Launchers, u"8File", u"\\Windows\\recorder.exe");
                       // The parameters become the whole command line, with no quotes added.
                       PutText(HKEY_CURRENT_USER, Launchers, u"8Parameters", u"-todo");
                   },
                   0,
                   [] { OpenTasks(); },
                   {"\\Windows\\recorder.exe \"-todo\""},
                   {}},
        LaunchCase{"ARemovedProgramLeavesTheDefault",
                   [] { PutText(HKEY_CURRENT_USER, Launchers, u"8File", u"\\Windows\\gone.exe"); },
                   0,
                   [] { OpenTasks(); },
                   {"\\Windows\\gone.exe \"\"", "\\Windows\\tasks.exe \"\""},
                   {}},
        LaunchCase{"BusySmsToTheLastCaller",
                   [] { PutText(HKEY_CURRENT_USER, Suite, u"IncomingNumber", u"+15551234"); },
                   0,
                   [] { SendBusySms(); },
                   {"\\Windows\\tmail.exe \"-service \"SMS\" -to \"+15551234\" -body \"Busy.\"\""},
                   {}},
        LaunchCase{"BusySmsHasNoOverride",
                   [] {
                       // A number without a leading plus is fit as well and is passed on
                       // unchanged.
                       PutText(HKEY_CURRENT_USER, Suite, u"IncomingNumber", u"5551234");
                       // This value redirects OpenMessages(2), but the busy SMS also goes through
                       // the SMS service and must still start the mail program, since another
                       // program would not know its arguments.
                       PutText(HKEY_CURRENT_USER, Launchers, u"2File", u"\\Windows\\recorder.exe");
                   },
                   0,
                   [] { SendBusySms(); },
                   {"\\Windows\\tmail.exe \"-service \"SMS\" -to \"5551234\" -body \"Busy.\"\""},
                   {}},
        LaunchCase{"BusySmsToAnUnknownCallerStartsNothing",
                   [] { PutText(HKEY_CURRENT_USER, Suite, u"IncomingNumber", u"unknown"); },
                   0,
                   [] { SendBusySms(); },
                   {},
                   {}},
        LaunchCase{"BusySmsToANumberWithAQuoteStartsNothing",
                   [] { PutText(HKEY_CURRENT_USER, Suite, u"IncomingNumber", u"1\" -body \"x"); },
                   0,
                   [] { SendBusySms(); },
                   {},
                   {}},
        LaunchCase{"BusySmsWithoutANumberStartsNothing", nullptr, 0, [] { SendBusySms(); }, {}, {}},
        LaunchCase{"ABodyWithAQuoteGivesWayToTheBuiltInOne",
                   [] { PutText(HKEY_CURRENT_USER, Suite, u"IncomingNumber", u"+15551234"); },
                   0,
                   [] {
                       // The quote would end the -body argument early and turn the rest into a
                       // second -to. The launcher is expected to drop the whole text and send the
                       // built-in sentence to the caller's number.
                       FormatString(lockTexts.busySmsBody, 260, u"%s", u"Busy\" -to \"999");
                       SendBusySms();
                   },
                   {"\\Windows\\tmail.exe \"-service \"SMS\" -to \"+15551234\" -body \"I'm busy right now. I'll call "
                    "you back later.\"\""},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the reminder bubble ---------------------------------------------------------------------

class ReminderBubble : public lockfixture::LockScreen {
protected:
    // Returns the flags of the stored notification, or 0 if there is none with this id.
    // AddReminder stores no flags, so a value other than 0 comes from the launcher.
    DWORD FlagsOf(DWORD id)
    {
        device.UseDriver();
        SHNOTIFICATIONDATA data{};
        if (FAILED(SHNotificationGetData(&ReminderClass, id, &data))) return 0;
        // SHNotificationGetData allocates both strings for the caller, who releases them with
        // LocalFree; a null pointer is accepted there.
        LocalFree(const_cast<LPWSTR>(data.pszHTML));
        LocalFree(const_cast<LPWSTR>(data.pszTitle));
        return data.grfFlags;
    }
    void AddReminder(DWORD id)
    {
        device.UseDriver();
        // Zeroing the structure leaves grfFlags at 0, the starting point both tests depend on.
        SHNOTIFICATIONDATA data{};
        data.cbStruct = sizeof data;
        data.dwID = id;
        data.clsid = ReminderClass;
        data.pszTitle = u"Dentist";
        ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    }
};

TEST_F(ReminderBubble, ThePendingReminderShowsAgain)
{
    AddReminder(5);
    OnKelvo([] { ShowReminderBubble(); });
    // The exact combination is compared, so an additional flag fails the test as much as a missing
    // one.
    EXPECT_EQ(FlagsOf(5), static_cast<DWORD>(SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT));
}

TEST_F(ReminderBubble, ANotificationNumberedZeroShowsNothing)
{
    // The notification does exist, as AddReminder asserts; its id of 0 is what makes the launcher
    // leave it alone.
    AddReminder(0);
    OnKelvo([] { ShowReminderBubble(); });
    EXPECT_EQ(FlagsOf(0), 0u);
}

}  // namespace
