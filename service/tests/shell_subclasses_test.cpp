// The shell while the lock screen is up, on a phone that runs the shell
// stand-in: the taskbar and the soft-key bar moved away and put back (as
// `windows` and the screen show them), the desktop, the home screen and the
// notification bubble subclassed, and every change undone at the unlock and
// at the service's end.
#include "device/standins/shell.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/tests/screenshot_reader.h"
#include "service/tests/service_fixture.h"

#include <sstream>

using namespace service_test;

namespace {

using namespace suite;

constexpr const char* kSuite = kSuiteKeyPath;
// Written as left,top-right,bottom, so this is an empty rectangle at -1,-1: the second dash in a
// row is a minus sign. A 100 by 10 window at the same corner reads -1,-1-99,9 instead.
constexpr const char* kAway = "-1,-1--1,-1";
constexpr const char* kTaskbarPlace = "0,0-480,52";
constexpr const char* kSoftKeysPlace = "0,588-480,640";

// The byte is given as two hex digits, such as 01, and has to be stored before the service reads
// its settings to count as a start option.
std::vector<std::string> Option(const char* name, const char* byte) { return Set(kSuite, name, "binary", byte); }

// The rectangle `windows` shows for the window of a class.
std::string PlaceOf(fixture::Device& d, const std::string& className)
{
    d.Idle();
    std::istringstream lines(d.Control({"windows"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hwnd, found, title, process, shown, rect;
        words >> hwnd >> found >> title >> process >> shown >> rect;
        // The first window listed with the class wins, and an unknown class gives an empty string,
        // which equals none of the places compared here.
        if (found == className) return rect;
    }
    return "";
}

// What the shell wrote on stdout.
std::string ShellLog(fixture::Device& d)
{
    d.Idle();
    for (const auto& entry : std::filesystem::directory_iterator(d.root() + "/.device/logs")) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test
        // and the rest of the file name may vary.
        if (entry.path().filename().string().rfind("shell.exe.", 0) != 0) continue;
        std::ifstream file(entry.path());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    return "";
}

// Counts the places where the text is followed directly by a newline. The newline keeps "key 0x2"
// from matching "key 0x27", while other text may stand in front on the same line.
int Count(const std::string& log, const std::string& line)
{
    int n = 0;
    for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1)) ++n;
    return n;
}

// Each call writes to the same path, so a test that compares two moments keeps the returned images
// and not the file.
shot::Image Shot(fixture::Device& d)
{
    d.Idle();
    std::string file = d.root() + "/shot.png";
    d.Control({"screenshot", file});
    return shot::Read(file);
}

// Compares channel by channel with a tolerance of 12 either way: 0 against 12 is near, 0 against
// 13 is not. The image holds red in bits 16 to 23, but a COLORREF holds it in the low byte, so the
// two cannot be compared as whole numbers.
bool Near(const shot::Image& image, int x, int y, COLORREF expected)
{
    constexpr int kTolerance = 12;
    uint32_t got = image.At(x, y);
    auto near = [](int a, int b) { return a - b <= kTolerance && b - a <= kTolerance; };
    return near(static_cast<int>(got >> 16 & 0xFF), GetRValue(expected)) &&
           near(static_cast<int>(got >> 8 & 0xFF), GetGValue(expected)) &&
           near(static_cast<int>(got & 0xFF), GetBValue(expected));
}

HWND ShellWindow(fixture::Device& d, const char16_t* className)
{
    d.UseDriver();
    return FindWindow(className, nullptr);
}

// A message handed to a shell window as the shell's own loop would get it.
void SendTo(LockablePhone& phone, HWND window, UINT message, WPARAM wParam)
{
    // SendMessage returns once the window's procedure has handled the message, so the log can be
    // read afterwards without a wait for a posted message. The lParam is 0 for keys and
    // notifications alike.
    phone.kelvoProgram().Run([=] { SendMessage(window, message, wParam, 0); });
}

TEST(ShellWhileLocked, BarsHiddenWhileLockedAndBackAfterTheUnlock)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    phone.KelvoFullScreen();
    ASSERT_EQ(PlaceOf(d, "HHTaskBar"), kTaskbarPlace);
    // Shows that the taskbar really paints its colour at this pixel before the lock; the black
    // found there later is then a change.
    EXPECT_TRUE(Near(Shot(d), 240, 4, shell::kTaskbarTop));

    phone.Lock();
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), kAway);
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kAway);
    // kelvo shows where the bars were, also after the shell repainted its
    // clock at the next minute.
    d.Advance(61000);
    // A step of 61 seconds crosses a minute boundary whatever second the clock stood at. Row 4
    // lies in the taskbar's 0 to 52 and row 636 in the soft keys' 588 to 640.
    shot::Image locked = Shot(d);
    EXPECT_TRUE(Near(locked, 240, 4, RGB(0, 0, 0)));
    EXPECT_TRUE(Near(locked, 240, 636, RGB(0, 0, 0)));

    // kelvo hides itself once the service has put the shell back.
    phone.Post(WM_Unlocked, 0);
    phone.HideKelvo();
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), kTaskbarPlace);
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kSoftKeysPlace);
    shot::Image unlocked = Shot(d);
    EXPECT_TRUE(Near(unlocked, 240, 4, shell::kTaskbarTop));
    EXPECT_TRUE(Near(unlocked, 240, 636, shell::kSoftKeyBottom));
}

TEST(ShellWhileLocked, DontHideTaskBarKeepsTheBarsButNotTheDesktopsKeys)
{
    LockablePhone phone({Option("DontHideTaskBar", "01")}, WithShell());
    fixture::Device& d = phone.device();
    phone.Lock();
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), kTaskbarPlace);
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kSoftKeysPlace);
    SendTo(phone, phone.home(), WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(Count(ShellLog(d), "DesktopExplorerWindow key 0x27"), 0);
    phone.Post(WM_Unlocked, 0);
    // The count of exactly 1 also shows that the key sent while locked was dropped and not held
    // back; a late delivery would make it 2.
    SendTo(phone, phone.home(), WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(Count(ShellLog(d), "DesktopExplorerWindow key 0x27"), 1);
}

TEST(ShellWhileLocked, ActivatingTheDesktopBringsKelvoBack)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    phone.Lock();
    // Taken after the lock, since the desktop may have been activated before; the test is about no
    // further line appearing.
    int before = Count(ShellLog(d), "DesktopExplorerWindow activated");
    phone.kelvoProgram().Run([&] { SetForegroundWindow(phone.home()); });
    EXPECT_TRUE(phone.KelvoInFront());
    EXPECT_EQ(Count(ShellLog(d), "DesktopExplorerWindow activated"), before);
}

// A window over the desktop's middle for a moment, painted black or not at
// all: what shows there afterwards is what the desktop painted.
void CoverAndLeave(fixture::Device& d, bool black)
{
    fixture::Program& other = d.Start(black ? "painter" : "cover");
    HWND cover = other.NewWindow("cover");
    other.Run([&] {
        // Covers x 140 to 340 and y 300 to 420, so the sampled pixel 240,360 is its centre. The
        // flags leave activation and window order alone, so that the cover does not itself set off
        // the bringing back of kelvo.
        SetWindowPos(cover, nullptr, 140, 300, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE);
        if (black) {
            HDC dc = GetDC(cover);
            RECT all{0, 0, 200, 120};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(cover, dc);
        }
        // Destroying the window uncovers the area, which makes the desktop due for painting there.
        DestroyWindow(cover);
    });
}

TEST(ShellWhileLocked, TheDesktopsPaintingIsSwallowed)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    phone.Lock();
    CoverAndLeave(d, true);
    // Black here means that the cover's pixels were left as they were: painting by the desktop
    // would have replaced them.
    EXPECT_TRUE(Near(Shot(d), 240, 360, RGB(0, 0, 0)));
    phone.Post(WM_Unlocked, 0);
    CoverAndLeave(d, false);
    EXPECT_FALSE(Near(Shot(d), 240, 360, RGB(0, 0, 0)));
}

// swallowed says whether the key must be missing from the home screen's log; the options are
// stored before the service starts.
struct HomeCase {
    const char* name;
    Commands options;
    bool swallowed;
};
void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.name; }

class HomeScreen : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeScreen, KeysReachItOnlyWhenItIsNotLocked)
{
    LockablePhone phone(GetParam().options, WithShell("vga,manila"));
    fixture::Device& d = phone.device();
    phone.Lock();
    SendTo(phone, ShellWindow(d, u"Manila"), WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(Count(ShellLog(d), "Manila key 0x25"), GetParam().swallowed ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(ShellWhileLocked, HomeScreen,
                         ::testing::Values(HomeCase{"Subclassed", {}, true},
                                           HomeCase{"NoManilaLock", {Option("NoManilaLock", "01")}, false}),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

TEST(ShellWhileLocked, HomeScreenClosingBringsKelvoBackSixSecondsLater)
{
    LockablePhone phone({}, WithShell("vga,manila"));
    fixture::Device& d = phone.device();
    phone.Lock();
    d.UseDriver();
    // Posted and not sent, so the home screen closes from its own message loop; Idle then waits
    // for that before the log is read.
    PostMessage(ShellWindow(d, u"Manila"), WM_CLOSE, 0, 0);
    d.Idle();
    EXPECT_EQ(Count(ShellLog(d), "Manila closed"), 1);
    // Another window has to be in front first, or kelvo could be in front already and the 6000 ms
    // limit, tested at 5999 and 6000, would not show.
    phone.StartInFront("other");
    d.Advance(5999);
    EXPECT_FALSE(phone.KelvoInFront());
    d.Advance(1);
    EXPECT_TRUE(phone.KelvoInFront());
}

TEST(ShellWhileLocked, TaskbarAlreadyOffScreenIsNeitherMovedNorRemembered)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    HWND taskbar = ShellWindow(d, u"HHTaskBar");
    // The size differs from the empty rectangle the service uses, so a move at the lock would be
    // visible, and so would a wrong restore at the unlock.
    phone.kelvoProgram().Run([&] { MoveWindow(taskbar, -1, -1, 100, 10, FALSE); });
    phone.Lock();
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), "-1,-1-99,9");
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kAway);
    phone.Post(WM_Unlocked, 0);
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), "-1,-1-99,9");
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kSoftKeysPlace);
}

TEST(ShellWhileLocked, TheServicesEndPutsEverythingBack)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    phone.Lock();
    // No WM_Unlocked is posted before this, so the places and the desktop's key handling can only
    // have been put back by the stop.
    phone.run().Stop();
    EXPECT_EQ(PlaceOf(d, "HHTaskBar"), kTaskbarPlace);
    EXPECT_EQ(PlaceOf(d, "menu_worker"), kSoftKeysPlace);
    SendTo(phone, phone.home(), WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(Count(ShellLog(d), "DesktopExplorerWindow key 0x27"), 1);
}

// The power thread brings a locked kelvo back over another window; the
// desktop's replacement procedure must run on the window thread, which
// takes the shell's messages, not on the power thread, which waits.
TEST(ShellWhileLocked, SubclassingAskedForByThePowerThreadRunsOnTheWindowThread)
{
    LockablePhone phone({}, WithShell());
    fixture::Device& d = phone.device();
    // Set directly instead of through phone.Lock(), which would have the window thread subclass
    // the shell before the power thread has asked for it.
    service.lockScreenUp = 1;
    phone.StartInFront("other");
    d.Control(Set("HKCU\\ControlPanel\\BackLight", "BatteryTimeout", "dword", "1"));
    d.Control({"key", "VK_TLEFT"});
    d.Advance(1500);
    EXPECT_TRUE(phone.KelvoInFront());
    SendTo(phone, phone.home(), WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(Count(ShellLog(d), "DesktopExplorerWindow key 0x27"), 0);
}

struct BubbleCase {
    const char* name;
    Commands options;
    UINT message;
    bool holdsTheWake;      // reminderTick set
    bool remindersCounted;  // kelvo gets the reminder count a second later
};
void PrintTo(const BubbleCase& c, std::ostream* out) { *out << c.name; }

class Bubble : public ::testing::TestWithParam<BubbleCase> {};

TEST_P(Bubble, NotificationsWhileLocked)
{
    const BubbleCase& c = GetParam();
    LockablePhone phone(c.options, WithShell());
    fixture::Device& d = phone.device();
    // Moves the clock off its start, because a reminderTick taken at tick 0 could not be told from
    // one that is not set.
    d.Advance(1000);
    phone.Lock();
    // The result is dropped, so that messages from the lock do not count as an answer to the
    // notification.
    phone.KelvoMessages();
    SendTo(phone, ShellWindow(d, u"WinCENotify"), c.message, 0);
    EXPECT_EQ(service.reminderTick != 0, c.holdsTheWake);
    d.Advance(1000);
    std::vector<UINT> seen = phone.KelvoMessages();
    EXPECT_EQ(std::find(seen.begin(), seen.end(), WM_CHANGE_REMINDER) != seen.end(), c.remindersCounted);
    // Unlike the desktop's keys, the notification must still reach the bubble, and exactly once,
    // whichever way the service reacts to it.
    EXPECT_EQ(Count(ShellLog(d), c.message == WM_NOTIFY ? "WinCENotify notify 0" : "WinCENotify command 0x0"), 1)
        << "handed on to the bubble";
}

INSTANTIATE_TEST_SUITE_P(ShellWhileLocked, Bubble,
                         ::testing::Values(BubbleCase{"NotifyHoldsTheNextWake", {}, WM_NOTIFY, true, false},
                                           BubbleCase{"NotifyWithLockNotificationCountsTheReminders",
                                                      {Option("LockNotification", "01")},
                                                      WM_NOTIFY,
                                                      false,
                                                      true},
                                           BubbleCase{"CommandCountsTheReminders", {}, WM_COMMAND, false, true}),
                         [](const ::testing::TestParamInfo<BubbleCase>& info) { return info.param.name; });

}  // namespace
