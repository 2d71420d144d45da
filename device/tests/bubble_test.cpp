// The shell's notification bubble over the device's store, on a booted
// phone: the newest notification that went to the bubble shows, changes and
// removals show at once, dismissing hides, a forced update brings a
// notification back, a class whose options keep messages off the screen
// stays out of it, and a program that subclassed the bubble sees its
// WM_NOTIFY and WM_COMMAND on the way to the shell.
#include "device/standins/shell.h"
#include "platform/message.h"
#include "platform/notification.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"
#include "platform/window.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Checks the shell's bubble by comparing the lines the shell logs with the expected ones, and by
// asking whether its window is visible. Add, Control and SHNotificationUpdate change the
// notifications of a booted device; NewLog lets the device go idle and returns what was logged
// since its last call. The tests call NewLog first to discard the lines of earlier steps. One test
// also puts its own window procedure in front of the shell's, and the boot test starts the shell
// by hand.
constexpr CLSID kReminderClass = {0x15F11F90, 0x8A5F, 0x454C, {0x89, 0xFC, 0xBA, 0x9B, 0x7A, 0xAB, 0x0C, 0xAD}};
constexpr char kReminderKey[] = "{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";
constexpr char kSmsKey[] = "{A877D65B-239C-47A7-9304-0D347F580408}";

fixture::DeviceSetup Booting()
{
    fixture::DeviceSetup setup;
    setup.runStartup = true;
    setup.programs = {"shell.exe"};
    return setup;
}

class BubbleTest : public testing::Test {
protected:
    BubbleTest() : d(Booting()) { d.Idle(); }

    // What the shell wrote on stdout since the last look.
    std::string NewLog()
    {
        // The shell works on its own, so its lines are complete only once the device is idle;
        // reading earlier would make the comparisons depend on timing.
        d.Idle();
        std::string log;
        for (const auto& entry : std::filesystem::directory_iterator(d.root() + "/.device/logs")) {
            if (entry.path().filename().string().rfind("shell.exe.", 0) != 0) continue;
            std::ifstream file(entry.path());
            log.assign(std::istreambuf_iterator<char>(file), {});
        }
        // substr throws when its start lies past the end; the min turns a log shorter than the
        // last one, say 80 bytes after 120, into an empty answer.
        std::string fresh = log.substr(std::min(seen_, log.size()));
        seen_ = log.size();
        return fresh;
    }
    bool BubbleVisible()
    {
        d.UseDriver();
        bool visible = IsWindowVisible(FindWindow(shell::kBubbleClass, shell::kBubbleClass));
        return visible;
    }
    std::string Add(const char* clsid, const char* title, const char* text, const char* flags = "0x10")
    {
        std::string id = d.Control({"notify", "add", clsid, "--title", title, "--text", text, "--flags", flags});
        d.Idle();  // the bubble is told of each in turn
        // The command prints the id and a newline; the newline is cut off so that the id fits the
        // remove command and Shows.
        return id.substr(0, id.size() - 1);
    }
    static std::string Shows(const std::string& clsid, const std::string& id, const char* title, const char* text)
    {
        return "WinCENotify shows " + clsid + "\\" + id + " \"" + title + "\": \"" + text + "\"\n";
    }

    fixture::Device d;

private:
    size_t seen_ = 0;
};

TEST_F(BubbleTest, ShowsTheNewestAndFallsBackWhenItGoes)
{
    NewLog();
    std::string reminder = Add("reminder", "Reminder", "Dentist");
    std::string sms = Add("sms", "Anna", "Hi");
    // Ids count per class, so both notifications are number 1 and the class in the path tells them
    // apart.
    EXPECT_EQ(NewLog(), "WinCENotify notify 1\n" + Shows(kReminderKey, reminder, "Reminder", "Dentist") +
                            "WinCENotify notify 1\n" + Shows(kSmsKey, sms, "Anna", "Hi"));

    d.Control({"notify", "remove", "sms", sms});
    // Falling back logs a shows line without a notify line, because no new notification was sent.
    EXPECT_EQ(NewLog(), Shows(kReminderKey, reminder, "Reminder", "Dentist"));
    d.Control({"notify", "remove", "reminder", reminder});
    EXPECT_EQ(NewLog(), "WinCENotify hidden\n");
    EXPECT_FALSE(BubbleVisible());
}

TEST_F(BubbleTest, SilentNotificationsWaitUntilTheirFlagsAskForIt)
{
    NewLog();
    Add("reminder", "Reminder", "Dentist", "0x20");
    EXPECT_EQ(NewLog(), "");
    EXPECT_FALSE(BubbleVisible());

    // The lock screen's refresh of the pending reminder.
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = 1;
    data.clsid = kReminderClass;
    data.grfFlags = SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT;
    // SHNUM_FLAGS limits the update to grfFlags, so the title and text left null in data do not
    // wipe the stored ones, as the expected line shows.
    ASSERT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &data), S_OK);
    EXPECT_EQ(NewLog(), "WinCENotify notify 1\n" + Shows(kReminderKey, "1", "Reminder", "Dentist"));
    EXPECT_TRUE(BubbleVisible());

    // A new text of the notification it shows shows at once.
    data.pszHTML = u"Dentist at 3";
    // The text changes without a second notify line, since the bubble already shows this
    // notification.
    ASSERT_EQ(SHNotificationUpdate(SHNUM_HTML, &data), S_OK);
    EXPECT_EQ(NewLog(), Shows(kReminderKey, "1", "Reminder", "Dentist at 3"));
}

TEST_F(BubbleTest, DismissedNotificationsComeBackOnlyWhenSentAgain)
{
    Add("reminder", "Reminder", "Dentist");
    Add("sms", "Anna", "Hi");
    NewLog();
    d.UseDriver();
    PostMessage(FindWindow(shell::kBubbleClass, shell::kBubbleClass), WM_COMMAND, shell::kDismissCommand, 0xF000);
    EXPECT_EQ(NewLog(), "WinCENotify dismissed by command 0x200B\nWinCENotify hidden\n");
    // Older ones stay out of sight too, even when the dismissed one goes.
    d.Control({"notify", "remove", "sms", "1"});
    EXPECT_EQ(NewLog(), "");
    EXPECT_FALSE(BubbleVisible());

    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = 1;
    data.clsid = kReminderClass;
    // 0x38 is 0x08 | 0x10 | 0x20, the force, display-on and silent flags that the test above
    // names.
    data.grfFlags = 0x38;
    ASSERT_EQ(SHNotificationUpdate(SHNUM_FLAGS, &data), S_OK);
    EXPECT_EQ(NewLog(), "WinCENotify notify 1\n" + Shows(kReminderKey, "1", "Reminder", "Dentist"));
}

TEST_F(BubbleTest, ClassOptionsKeepMessagesOffTheScreenUnlessForced)
{
    // As the service clears the on-screen bit while the phone is locked.
    d.Control({"reg", "set", "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", "Options",
               "dword", "0x3"});
    NewLog();
    // Anna is kept off the screen but still takes id 1, which is why Ben is 2 and Cleo 3 below.
    Add("sms", "Anna", "Hi");
    EXPECT_EQ(NewLog(), "");
    // 0xB is 0x3 with bit 0x8 added, the one that lets this class's messages on the screen.
    d.Control({"reg", "set", "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", "Options",
               "dword", "0xB"});
    EXPECT_EQ(NewLog(), "") << "what came while the bit was off does not pop up later";
    Add("sms", "Ben", "Later");
    EXPECT_EQ(NewLog(), "WinCENotify notify 2\n" + Shows(kSmsKey, "2", "Ben", "Later"));
    d.Control({"reg", "set", "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", "Options",
               "dword", "0"});
    // With Options 0 the bit is off again, but the message's own 0x08, the force flag, outweighs
    // it.
    Add("sms", "Cleo", "Urgent", "0x08");
    EXPECT_EQ(NewLog(), "WinCENotify notify 3\n" + Shows(kSmsKey, "3", "Cleo", "Urgent"));
}

// The service's bubble procedure: notes what it is handed, then chains.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};
// SubclassProc runs on the thread that handles the bubble's messages while the test body reads the
// list, so both take this lock.
std::mutex seenLock;
std::vector<Seen> seenBySubclass;
// What SetWindowLong returned: SubclassProc chains to it, and the test puts it back at the end.
WNDPROC shellProc = nullptr;

LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Other messages, such as painting, are left out so that the test can compare the whole list
    // exactly.
    if (message == WM_NOTIFY || message == WM_COMMAND) {
        std::lock_guard<std::mutex> guard(seenLock);
        seenBySubclass.push_back(Seen{message, wParam, lParam});
    }
    return CallWindowProc(shellProc, hwnd, message, wParam, lParam);
}

TEST_F(BubbleTest, ASubclassSeesItsNotifyAndCommandFirst)
{
    fixture::Program& service = d.Start("service");
    HWND bubble = nullptr;
    service.Run([&] {
        bubble = FindWindow(shell::kBubbleClass, shell::kBubbleClass);
        shellProc =
            reinterpret_cast<WNDPROC>(SetWindowLong(bubble, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    });
    NewLog();
    Add("reminder", "Reminder", "Dentist");
    service.Run([&] { PostMessage(bubble, WM_COMMAND, shell::kDismissCommand, 0xF000); });
    EXPECT_EQ(NewLog(), "WinCENotify notify 1\n" + Shows(kReminderKey, "1", "Reminder", "Dentist") +
                            "WinCENotify dismissed by command 0x200B\nWinCENotify hidden\n");
    {
        std::lock_guard<std::mutex> guard(seenLock);
        // The wParam of WM_NOTIFY is the notification's id, here 1.
        EXPECT_EQ(seenBySubclass, (std::vector<Seen>{{WM_NOTIFY, 1, 0}, {WM_COMMAND, shell::kDismissCommand, 0xF000}}));
        seenBySubclass.clear();
    }
    service.Run([&] { SetWindowLong(bubble, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(shellProc)); });
}

TEST(BubbleAtBoot, ShowsWhatWentToItBeforeTheShellStarted)
{
    fixture::DeviceSetup setup = Booting();
    // Keeps the shell from starting with the device, so the notification is stored before there is
    // a bubble to be told of it.
    setup.runStartup = false;
    fixture::Device d(setup);
    d.Control({"notify", "add", "sms", "--title", "Anna", "--text", "Hi"});
    d.Control({"run", "\\Windows\\shell.exe"});
    d.Idle();
    d.UseDriver();
    EXPECT_TRUE(IsWindowVisible(FindWindow(shell::kBubbleClass, shell::kBubbleClass)));
}

}  // namespace
