// The shell stand-in booted on a device at each profile: its windows in
// their order, what the screen shows at known places, and how it takes
// being moved away, hidden, subclassed, closed and turned by other programs.
// Other programs are played by the test (the service that subclasses the
// shell's windows); the shell runs as the real \Windows\shell.exe.
#include "device/standins/shell.h"
#include "device/standins/paint.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/tests/device_fixture.h"
#include "platform/tests/screenshot_reader.h"

#include <atomic>
#include <filesystem>
#include <sstream>

namespace {

using fixture::Device;
using fixture::Program;

// ---- the booted phone ------------------------------------------------------------

struct Phone {
    const char* name;
    const char* profile;
    // scale is the number of pixels to a layout unit: 1 on the 240x320 phone and 2 on the others.
    // The members below multiply by it, so one formula serves each screen.
    int width, height, scale;
    bool home;  // the home screen "Manila" is over the desktop
    // The height of the taskbar and of the soft-key bar alike, 26 or 52 pixels.
    int Bar() const { return 26 * scale; }
    // The home screen's tab strip, in screen rows.
    int StripTop() const { return height - Bar() - 66 * scale; }
    // The notification bubble rests above the soft-key bar with a margin at its sides and bottom.
    // On a 480x640 phone the margin is 16, the bottom 640 - 52 - 16 = 572 and the top 572 - 192 =
    // 380, which gives 16,380-464,572.
    RECT Bubble() const
    {
        int margin = 8 * scale;
        return RECT{margin, height - Bar() - margin - 96 * scale, width - margin, height - Bar() - margin};
    }
};

// The order matters: kVga, kVgaWithHome and the ShellClock suite pick entries by index. Keep the
// names to letters and digits, since PhoneName hands them to gtest as parts of test names.
const Phone kPhones[] = {
    {"Qvga", "qvga", 240, 320, 1, false},
    {"Vga", "vga", 480, 640, 2, false},
    {"Wvga", "wvga", 480, 800, 2, true},
    {"VgaWithHomeScreen", "vga,manila", 480, 640, 2, true},
    {"WvgaWithoutHomeScreen", "wvga,no-manila", 480, 800, 2, false},
};
const Phone& kVga = kPhones[1];
const Phone& kVgaWithHome = kPhones[3];

std::string PhoneName(const testing::TestParamInfo<Phone>& info) { return info.param.name; }
// gtest finds this overload when it reports a case; without it, the report would show the struct's
// bytes.
void PrintTo(const Phone& phone, std::ostream* out) { *out << phone.name; }

fixture::DeviceSetup Booting(const Phone& phone)
{
    fixture::DeviceSetup setup;
    setup.profile = phone.profile;
    // The shell is to come up with the device at boot and not by a call from the test.
    setup.runStartup = true;
    setup.programs = {"shell.exe"};
    return setup;
}

// A device that started the shell at boot and waited for it to settle.
class Booted : public Device {
public:
    // Without this wait a test could look for windows that the shell has not made yet.
    explicit Booted(const Phone& phone) : Device(Booting(phone)) { Idle(); }
};

struct Listed {
    // An empty className stands for a window that was not found, as ListedAs returns it.
    std::string className, title;
    bool visible = false;
    std::string rect;
    bool foreground = false;
};

// The `windows` lines, front to back.
std::vector<Listed> Listing(Device& d)
{
    std::vector<Listed> windows;
    // Pending work finishes first, so the list shows a settled state.
    d.Idle();
    std::istringstream lines(d.Control({"windows"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hwnd, process, shown, mark;
        Listed w;
        // Fields are split at blanks, so this holds for class names and titles without spaces.
        // mark stays empty on a line that ends with the rectangle.
        words >> hwnd >> w.className >> w.title >> process >> shown >> w.rect >> mark;
        // Drops the quote at each end; a title of just two quotes becomes the empty string.
        w.title = w.title.substr(1, w.title.size() - 2);
        w.visible = shown == "visible";
        w.foreground = mark == "foreground";
        windows.push_back(w);
    }
    return windows;
}

// Takes the frontmost match. With no match it returns a Listed with empty texts and both flags
// false, so a test for visible also fails for a window that is gone.
Listed ListedAs(Device& d, const std::string& className)
{
    for (const Listed& w : Listing(d))
        if (w.className == className) return w;
    return Listed{};
}

// Has the form of the windows command: left,top-right,bottom. Negative sides run together with the
// dash, so a window without size at -1,-1 reads -1,-1--1,-1.
std::string RectText(int left, int top, int right, int bottom)
{
    return std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
           std::to_string(bottom);
}

// What the shell wrote on stdout.
std::string ShellLog(Device& d)
{
    d.Idle();
    for (const auto& entry : std::filesystem::directory_iterator(d.root() + "/.device/logs")) {
        // A starts-with test: the rest of the name varies from process to process. The first match
        // is the one returned, which relies on a single shell per device.
        if (entry.path().filename().string().rfind("shell.exe.", 0) != 0) continue;
        std::ifstream file(entry.path());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    return "";
}

// The newline is part of the search, so line has to reach to the end of a log line, though it may
// begin in the middle of one.
int Count(const std::string& log, const std::string& line)
{
    int n = 0;
    // Moves on to the newline that ended the match, so the next search cannot find the same line
    // again.
    for (size_t at = 0; (at = log.find(line + "\n", at)) != std::string::npos; at += line.size()) ++n;
    return n;
}

shot::Image Shot(Device& d)
{
    d.Idle();
    // One file per device, overwritten by each call; the picture is read into memory before it is
    // returned, so earlier ones stay valid.
    std::string file = d.root() + "/shot.png";
    d.Control({"screenshot", file});
    return shot::Read(file);
}

// ---- pixels ------------------------------------------------------------------------

// A slow gradient's colour at a row, as its top and bottom colours give it.
COLORREF Gradient(COLORREF top, COLORREF bottom, int row, int rows)
{
    // Both ends are exact: row 0 gives top and row rows - 1 gives bottom, so rows has to be 2 or
    // more. From 0 to 100 over 52 rows, row 13 is 1300 / 51 = 25.
    auto channel = [&](int a, int b) { return static_cast<BYTE>(a + (b - a) * row / (rows - 1)); };
    return RGB(channel(GetRValue(top), GetRValue(bottom)), channel(GetGValue(top), GetGValue(bottom)),
               channel(GetBValue(top), GetBValue(bottom)));
}

// Within the screen's 16-bit steps and the gradients' dither.
testing::AssertionResult Near(const shot::Image& image, int x, int y, COLORREF expected)
{
    // Neighbouring levels of a 5-bit channel are about 8 apart, so 12 allows one step and a little
    // more.
    constexpr int kTolerance = 12;
    uint32_t got = image.At(x, y);
    // Compared channel by channel because the picture holds 0xRRGGBB while a COLORREF has red in
    // its low byte; as whole numbers the two would not match.
    int r = static_cast<int>(got >> 16 & 0xFF), g = static_cast<int>(got >> 8 & 0xFF), b = static_cast<int>(got & 0xFF);
    if (std::abs(r - GetRValue(expected)) <= kTolerance && std::abs(g - GetGValue(expected)) <= kTolerance &&
        std::abs(b - GetBValue(expected)) <= kTolerance)
        return testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "at %d,%d: #%06x, not near #%02x%02x%02x", x, y, got, GetRValue(expected),
                  GetGValue(expected), GetBValue(expected));
    return testing::AssertionFailure() << text;
}

// Text drawn in the area: both light (white or the dimmer grey) and dark
// pixels.
bool HasText(const shot::Image& image, const RECT& area)
{
    bool light = false, dark = false;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            uint32_t p = image.At(x, y);
            int low = static_cast<int>(std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}));
            int high = static_cast<int>(std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}));
            // A pixel is light when its weakest channel is above 160 and dark when its strongest
            // is below 110. A strong blue such as 0x4282DE, with 66 and 222, is neither, so a
            // plain coloured area does not pass as text. One pixel of each kind is enough.
            light = light || low > 160;
            dark = dark || high < 110;
        }
    }
    return light && dark;
}

// Light text on a coloured band: pixels near white.
bool HasLightText(const shot::Image& image, const RECT& area)
{
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            uint32_t p = image.At(x, y);
            // A coloured band may have no dark pixel for HasText to find, so here one near-white
            // pixel decides.
            if (std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 200) return true;
        }
    }
    return false;
}

std::vector<uint32_t> Pixels(const shot::Image& image, const RECT& area)
{
    // Collected row by row, so the lists from two pictures are equal exactly when the area looks
    // the same in both.
    std::vector<uint32_t> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(image.At(x, y));
    return pixels;
}

// The icon row: phone, messages, calendar, settings, each a tile in a
// quarter of the width, in screen coordinates.
constexpr COLORREF kTileColors[] = {RGB(68, 170, 96), standin::kAccent, RGB(222, 88, 76), RGB(112, 124, 146)};

RECT IconTile(const Phone& phone, int index)
{
    // On the 480x640 desktop a slot is 120 wide, so tile 0 has its centre at 60, its top at 640 -
    // 52 - 152 = 436 and a size of 92: 14,436-106,528. With the home screen at the same scale,
    // tiles are 72 wide and start 14 below the top of the strip.
    int s = phone.scale, slot = phone.width / 4, centre = slot * index + slot / 2;
    int top = phone.home ? phone.StripTop() + 7 * s : phone.height - phone.Bar() - 76 * s;
    int size = (phone.home ? 36 : 46) * s;
    return RECT{centre - size / 2, top, centre - size / 2 + size, top + size};
}

// A point of the tile beside its glyph.
POINT TileEdge(const RECT& tile)
{
    // Nine hundredths of the width in from the left, at mid-height: 8 pixels on a tile of 92.
    int size = tile.right - tile.left;
    return POINT{tile.left + size * 9 / 100, (tile.top + tile.bottom) / 2};
}

// Where the background shows, clear of the clock, the date and the icons,
// and the colour it has there.
struct Background {
    POINT at;
    COLORREF color;
};

Background BackgroundOf(const Phone& phone)
{
    int x = phone.width / 2;
    if (phone.home) {
        // The home screen starts under the taskbar, so its gradient is counted from there. On
        // 480x800 the point is at 616 - 8 = 608, which is row 556 of 748.
        int rows = phone.height - phone.Bar(), y = phone.StripTop() - 4 * phone.scale;
        return Background{POINT{x, y}, Gradient(shell::kHomeTop, shell::kHomeBottom, y - phone.Bar(), rows)};
    }
    // The desktop's window fills the whole screen with the bars on top of it, so here y is the
    // gradient's row without any correction.
    int y = IconTile(phone, 0).top - 8 * phone.scale;
    return Background{POINT{x, y}, Gradient(shell::kDesktopTop, shell::kDesktopBottom, y, phone.height)};
}

// ---- boot --------------------------------------------------------------------------

class BootedShell : public testing::TestWithParam<Phone> {};

TEST_P(BootedShell, ListsItsWindowsFrontToBack)
{
    const Phone& phone = GetParam();
    Booted d(phone);
    std::vector<Listed> windows = Listing(d);
    std::vector<std::string> classes;
    for (const Listed& w : windows) classes.push_back(w.className);
    std::vector<std::string> expected = {"HHTaskBar", "menu_worker", "WinCENotify", "DesktopExplorerWindow"};
    // The home screen belongs between the hidden bubble and the desktop, hence index 3; the
    // desktop stays last.
    if (phone.home) expected.insert(expected.begin() + 3, "Manila");
    // ASSERT, since the lines below index into the list.
    ASSERT_EQ(classes, expected);

    int w = phone.width, h = phone.height, bar = phone.Bar();
    RECT bubble = phone.Bubble();
    EXPECT_EQ(windows[0].rect, RectText(0, 0, w, bar));
    EXPECT_EQ(windows[1].rect, RectText(0, h - bar, w, h));
    EXPECT_EQ(windows[2].rect, RectText(bubble.left, bubble.top, bubble.right, bubble.bottom));
    EXPECT_EQ(windows[2].title, "WinCENotify");
    EXPECT_FALSE(windows[2].visible);
    const Listed& desktop = windows.back();
    EXPECT_EQ(desktop.title, "Desktop");
    EXPECT_EQ(desktop.rect, RectText(0, 0, w, h));
    if (phone.home) {
        EXPECT_EQ(windows[3].rect, RectText(0, bar, w, h));
    }
    // The home screen has the focus; the bars never take it.
    EXPECT_TRUE((phone.home ? windows[3] : desktop).foreground);
    // The bubble's window exists from boot but stays hidden until there is something to show.
    for (const Listed& window : windows) EXPECT_TRUE(window.visible || window.className == "WinCENotify");

    std::string log = ShellLog(d);
    EXPECT_NE(log.find("shell started on " + std::to_string(w) + "x" + std::to_string(h) + " with " +
                       (phone.home ? "the home screen Manila" : "the desktop as home screen")),
              std::string::npos)
        << log;
}

TEST_P(BootedShell, DrawsTheBarsTheClockAndTheIcons)
{
    const Phone& phone = GetParam();
    Booted d(phone);
    shot::Image image = Shot(d);
    ASSERT_EQ(image.width, phone.width);
    ASSERT_EQ(image.height, phone.height);
    int w = phone.width, h = phone.height, s = phone.scale, bar = phone.Bar();

    // The taskbar: its colour in the middle, the time at the right.
    EXPECT_TRUE(Near(image, w / 2, 2 * s, shell::kTaskbarTop));
    // The area runs from the middle to 36 units short of the right edge, so it holds the time
    // without what stands at the far right.
    EXPECT_TRUE(HasText(image, RECT{w / 2, 4 * s, w - 36 * s, 22 * s}));
    // The soft-key bar with its two labels.
    EXPECT_TRUE(Near(image, w / 2, h - 13 * s, Gradient(shell::kSoftKeyTop, shell::kSoftKeyBottom, 13 * s, bar)));
    // The bar is 26 units high, so the row 13 units up, sampled above, is also row 13 units down
    // its gradient. Each half must hold a label of its own.
    EXPECT_TRUE(HasText(image, RECT{0, h - bar, w / 2, h}));
    EXPECT_TRUE(HasText(image, RECT{w / 2, h - bar, w, h}));
    // The home screen's background, its clock and its icons.
    Background background = BackgroundOf(phone);
    EXPECT_TRUE(Near(image, background.at.x, background.at.y, background.color));
    // With the home screen the clock has the space between taskbar and strip; on the bare desktop
    // it lies in a band 58 units high that starts 22 units below the taskbar.
    RECT clock = phone.home ? RECT{0, bar, w, phone.StripTop()} : RECT{0, bar + 22 * s, w, bar + 80 * s};
    EXPECT_TRUE(HasText(image, clock));
    for (int i = 0; i < 4; ++i) {
        POINT edge = TileEdge(IconTile(phone, i));
        EXPECT_TRUE(Near(image, edge.x, edge.y, kTileColors[i])) << "icon " << i;
    }
}

TEST_P(BootedShell, ShowsANotificationUntilItIsDismissed)
{
    const Phone& phone = GetParam();
    Booted d(phone);
    // The dismissal below is to come from outside the shell, so a second program is needed.
    Program& service = d.Start("service");
    RECT bubble = phone.Bubble();
    int s = phone.scale;
    EXPECT_EQ(d.Control({"notify", "add", "reminder", "--title", "Reminder", "--text", "Meeting at 10"}), "1\n");
    shot::Image shown = Shot(d);
    EXPECT_TRUE(ListedAs(d, "WinCENotify").visible);
    // The row 12 units down lies in the bubble's coloured title band. Once the bubble is gone, the
    // same point must have lost that colour.
    EXPECT_TRUE(Near(shown, (bubble.left + bubble.right) / 2, bubble.top + 12 * s, standin::kAccent));
    RECT title{bubble.left + 8 * s, bubble.top + 4 * s, (bubble.left + bubble.right) / 2, bubble.top + 22 * s};
    EXPECT_TRUE(HasLightText(shown, title));
    RECT body{bubble.left + 8 * s, bubble.top + 30 * s, bubble.right - 8 * s, bubble.top + 50 * s};
    EXPECT_TRUE(HasText(shown, body));
    EXPECT_EQ(Count(ShellLog(d),
                    "WinCENotify shows {15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}\\1 \"Reminder\": "
                    "\"Meeting at 10\""),
              1);

    service.Run([] {
        HWND hwnd = FindWindow(shell::kBubbleClass, shell::kBubbleClass);
        // The shell logs this command as 0x200B, so a change of kDismissCommand also needs the log
        // text below changed.
        PostMessage(hwnd, WM_COMMAND, shell::kDismissCommand, 0xF000);
    });
    shot::Image dismissed = Shot(d);
    EXPECT_FALSE(ListedAs(d, "WinCENotify").visible);
    EXPECT_FALSE(Near(dismissed, (bubble.left + bubble.right) / 2, bubble.top + 12 * s, standin::kAccent));
    EXPECT_EQ(Count(ShellLog(d), "WinCENotify dismissed by command 0x200B"), 1);
    EXPECT_NE(d.Control({"notify", "list"}).find("\"Meeting at 10\""), std::string::npos)
        << "dismissing the bubble keeps the notification";

    d.Control({"notify", "add", "sms", "--title", "Anna", "--text", "Call back"});
    EXPECT_TRUE(ListedAs(d, "WinCENotify").visible);
    // This one is number 1 too, though the first notification is still kept: a number is unique
    // only together with the GUID before it.
    EXPECT_EQ(Count(ShellLog(d), "WinCENotify shows {A877D65B-239C-47A7-9304-0D347F580408}\\1 \"Anna\": \"Call back\""),
              1);
}

INSTANTIATE_TEST_SUITE_P(Shell, BootedShell, testing::ValuesIn(kPhones), PhoneName);

// ---- moved away, hidden and brought back -------------------------------------------

struct AwayCase {
    const char* name;
    const char* className;
    bool hide;  // hidden and shown, else moved to (-1, -1) with size 0 and back
    // A point of the bar, its colour, and the colour under it.
    int x, y;
    // For the taskbar, the colour under it is the desktop's at row 4, as the home screen begins
    // only at row 52. For the soft-key bar it is the home screen's, and screen row 636 is row 48
    // of a bar that starts at 588.
    COLORREF bar, under;
};
void PrintTo(const AwayCase& c, std::ostream* out) { *out << c.name; }

// On a vga phone with the home screen (480x640, bars 52 high).
const AwayCase kAwayCases[] = {
    {"TaskbarMoved", "HHTaskBar", false, 240, 4, shell::kTaskbarTop,
     Gradient(shell::kDesktopTop, shell::kDesktopBottom, 4, 640)},
    {"TaskbarHidden", "HHTaskBar", true, 240, 4, shell::kTaskbarTop,
     Gradient(shell::kDesktopTop, shell::kDesktopBottom, 4, 640)},
    {"SoftKeyBarMoved", "menu_worker", false, 240, 636, Gradient(shell::kSoftKeyTop, shell::kSoftKeyBottom, 48, 52),
     RGB(14, 20, 34)},
    {"SoftKeyBarHidden", "menu_worker", true, 240, 636, Gradient(shell::kSoftKeyTop, shell::kSoftKeyBottom, 48, 52),
     RGB(14, 20, 34)},
};

class PutAway : public testing::TestWithParam<AwayCase> {};

TEST_P(PutAway, ShowsWhatIsUnderItThenItselfAgain)
{
    const AwayCase& c = GetParam();
    Booted d(kVgaWithHome);
    Program& service = d.Start("service");
    std::u16string className = WideFromUtf8(c.className);
    HWND bar = nullptr;
    RECT place{};
    service.Run([&] {
        bar = FindWindow(className.c_str(), nullptr);
        // Read before the bar goes, because this is where it is put back later.
        GetWindowRect(bar, &place);
        if (c.hide) ShowWindow(bar, SW_HIDE);
        else MoveWindow(bar, -1, -1, 0, 0, FALSE);
    });
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Near(Shot(d), c.x, c.y, c.under));

    // A minute later the shell has repainted its clocks, not the bar.
    d.Advance(61000);
    Listed away = ListedAs(d, c.className);
    if (c.hide) EXPECT_FALSE(away.visible);
    else EXPECT_EQ(away.rect, "-1,-1--1,-1");
    EXPECT_TRUE(Near(Shot(d), c.x, c.y, c.under));

    service.Run([&] {
        if (c.hide) {
            ShowWindow(bar, SW_SHOWNA);
        } else {
            MoveWindow(bar, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
            // MoveWindow was told not to repaint, so the bar is asked to paint here.
            UpdateWindow(bar);
        }
    });
    EXPECT_TRUE(Near(Shot(d), c.x, c.y, c.bar));
    Listed back = ListedAs(d, c.className);
    EXPECT_TRUE(back.visible);
    EXPECT_EQ(back.rect, RectText(place.left, place.top, place.right, place.bottom));
    // Hiding changes neither place nor size, so there are lines to look for only after a move. A
    // count of 1 for each place means that the shell noted each move once.
    if (!c.hide) {
        std::string log = ShellLog(d);
        EXPECT_EQ(Count(log, std::string(c.className) + " placed at -1,-1 size 0x0"), 1) << log;
        EXPECT_EQ(Count(log, std::string(c.className) + " placed at " + std::to_string(place.left) + "," +
                                 std::to_string(place.top) + " size 480x52"),
                  1)
            << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, PutAway, testing::ValuesIn(kAwayCases),
                         [](const testing::TestParamInfo<AwayCase>& info) { return info.param.name; });

// ---- subclassed by another program -------------------------------------------------

// The service's replacement procedure: swallows painting, keys and
// activation while asked to, and hands everything else on.
struct Subclass {
    // What SetWindowLong returned; ServiceProc hands messages on through it.
    WNDPROC saved = nullptr;
    // Atomic because the test sets it while ServiceProc may be reading it on another thread.
    std::atomic<bool> swallow{false};
    std::atomic<int> destroyed{0};
};
// A window procedure gets no context argument, so ServiceProc finds its state here. That allows
// one Subclassed at a time.
Subclass* subclass = nullptr;

LRESULT ServiceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Counted before the message is handed on, and whatever swallow says.
    if (message == WM_DESTROY) ++subclass->destroyed;
    bool swallowable = message == WM_PAINT || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_ACTIVATE ||
                       message == WM_NCACTIVATE;
    // Returning 0 ends the message here, so the shell never sees it. WM_CLOSE and WM_DESTROY are
    // not among the swallowable ones and go through in either state.
    if (subclass->swallow && swallowable) return 0;
    // saved comes from a window of another process, so it is used through CallWindowProc and not
    // called as a plain function.
    return CallWindowProc(subclass->saved, hwnd, message, wParam, lParam);
}

// Subclasses the shell's window of the class for the test's length.
class Subclassed {
public:
    Subclassed(Program& service, LPCWSTR className) : service_(service)
    {
        // Set before the procedure is put in place, since ServiceProc needs the pointer from its
        // first message on.
        subclass = &state_;
        service_.Run([&] {
            hwnd_ = FindWindow(className, nullptr);
            LONG_PTR previous = SetWindowLong(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ServiceProc));
            state_.saved = reinterpret_cast<WNDPROC>(previous);
        });
    }
    // Needs the service still running. The tests declare the hook after the Device, so it is
    // destroyed before the Device is.
    ~Subclassed()
    {
        service_.Run([&] {
            // A test may have closed the window. Where it still exists, it gets the shell's
            // procedure back before state_ goes away.
            if (IsWindow(hwnd_)) SetWindowLong(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(state_.saved));
        });
        // Cleared last: until the procedure is restored, ServiceProc may still read through it.
        subclass = nullptr;
    }
    HWND hwnd() const { return hwnd_; }
    Subclass& state() { return state_; }

private:
    Program& service_;
    HWND hwnd_ = nullptr;
    Subclass state_;
};

struct SwallowCase {
    const char* name;
    // Points into kPhones, which lives as long as the cases do.
    const Phone* phone;
    const char* className;
    // Must make the shell write the line exactly once when the message gets through, and must work
    // a second time, as the test calls it twice.
    std::function<void(Device&, Program& service, HWND target)> trigger;
    const char* line;  // what the shell writes when the message reaches it
};
void PrintTo(const SwallowCase& c, std::ostream* out) { *out << c.name; }

const SwallowCase kSwallowCases[] = {
    {"HomeScreenKey", &kVgaWithHome, "Manila",
     [](Device& d, Program&, HWND) {
         // The key goes to the window with the focus, which after boot is the home screen.
         d.Control({"key", "VK_LEFT"});
     },
     "Manila key 0x25"},
    {"HomeScreenFrame", &kVgaWithHome, "Manila",
     [](Device&, Program& service, HWND target) { service.Run([&] { SendMessage(target, WM_NCACTIVATE, TRUE, 0); }); },
     "Manila frame activated"},
    {"HomeScreenActivation", &kVgaWithHome, "Manila",
     [](Device&, Program& service, HWND target) {
         service.Run([&] {
             // The target is in front already, so the service's window goes there first; otherwise
             // the second call would change nothing and send no activation.
             SetForegroundWindow(service.window());
             SetForegroundWindow(target);
         });
     },
     "Manila activated"},
    {"DesktopKey", &kVga, "DesktopExplorerWindow",
     [](Device& d, Program&, HWND) {
         // Without a home screen the desktop has the focus, so the same way of sending a key
         // reaches it.
         d.Control({"key", "VK_RIGHT"});
     },
     "DesktopExplorerWindow key 0x27"},
    {"DesktopActivation", &kVga, "DesktopExplorerWindow",
     [](Device&, Program& service, HWND target) {
         service.Run([&] {
             SetForegroundWindow(service.window());
             SetForegroundWindow(target);
         });
     },
     "DesktopExplorerWindow activated"},
};

class Swallowed : public testing::TestWithParam<SwallowCase> {};

TEST_P(Swallowed, ReachesTheShellOnlyWhenHandedOn)
{
    const SwallowCase& c = GetParam();
    Booted d(*c.phone);
    Program& service = d.Start("service");
    std::u16string className = WideFromUtf8(c.className);
    Subclassed hook(service, className.c_str());
    ASSERT_NE(hook.hwnd(), nullptr);
    // Booting may have written this line already, as for an activation, so the test counts the
    // increase and not the total.
    int before = Count(ShellLog(d), c.line);

    hook.state().swallow = true;
    c.trigger(d, service, hook.hwnd());
    EXPECT_EQ(Count(ShellLog(d), c.line), before) << "swallowed by the subclass";

    hook.state().swallow = false;
    // The same trigger again with swallowing off shows that the earlier silence came from the
    // subclass and not from a trigger without effect.
    c.trigger(d, service, hook.hwnd());
    EXPECT_EQ(Count(ShellLog(d), c.line), before + 1) << "handed on to the shell";
}

INSTANTIATE_TEST_SUITE_P(Shell, Swallowed, testing::ValuesIn(kSwallowCases),
                         [](const testing::TestParamInfo<SwallowCase>& info) { return info.param.name; });

TEST(ShellSubclassed, SwallowedPaintingLeavesTheScreenAlone)
{
    Booted d(kVgaWithHome);
    Program& service = d.Start("service");
    Subclassed hook(service, shell::kHomeClass);
    // On this phone the strip starts at 456, so the sampled point is 240,448.
    Background background = BackgroundOf(kVgaWithHome);
    HWND cover = service.NewWindow("cover");
    // Covers the home screen, paints itself black and goes away.
    auto coverAndLeave = [&] {
        service.Run([&] {
            ShowWindow(cover, SW_SHOW);
            // The cover spans 140 to 340 across and 60 rows to either side of the point, which
            // puts the sampled point at its centre.
            SetWindowPos(cover, nullptr, 140, background.at.y - 60, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE);
            HDC dc = GetDC(cover);
            RECT all{0, 0, 200, 120};
            // Drawn directly and not in answer to WM_PAINT, so the black is on the screen before
            // the cover is hidden again.
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(cover, dc);
            // Uncovering the home screen makes the system ask it to paint this area, and that
            // request reaches ServiceProc first.
            ShowWindow(cover, SW_HIDE);
        });
    };
    hook.state().swallow = true;
    coverAndLeave();
    // The cover is gone but its black is still there, as the home screen's WM_PAINT never got to
    // the shell.
    EXPECT_TRUE(Near(Shot(d), background.at.x, background.at.y, RGB(0, 0, 0)));
    d.Advance(61000);  // the clock's repaint goes to the subclass too
    EXPECT_TRUE(Near(Shot(d), background.at.x, background.at.y, RGB(0, 0, 0)));

    hook.state().swallow = false;
    // The area is uncovered afresh to bring about a new paint, which is now handed on.
    coverAndLeave();
    EXPECT_TRUE(Near(Shot(d), background.at.x, background.at.y, background.color));
}

TEST(ShellSubclassed, HomeScreenClosesOnRequestAndTheDesktopStays)
{
    Booted d(kVgaWithHome);
    Program& service = d.Start("service");
    Subclassed hook(service, shell::kHomeClass);
    // WM_CLOSE is not a message that ServiceProc swallows, so it reaches the shell through the
    // subclass.
    service.Run([&] { PostMessage(hook.hwnd(), WM_CLOSE, 0, 0); });
    d.Idle();
    EXPECT_EQ(hook.state().destroyed.load(), 1) << "the subclass sees the home screen go";
    EXPECT_EQ(ListedAs(d, "Manila").className, "");
    EXPECT_TRUE(ListedAs(d, "DesktopExplorerWindow").foreground);
    // The desktop's own icon row shows where the home screen was.
    Phone desktopOnly = kVgaWithHome;
    // A copy without the home screen makes IconTile use the desktop's layout: the tile's top is
    // 436, where the home screen's would be 456 + 14 = 470.
    desktopOnly.home = false;
    POINT edge = TileEdge(IconTile(desktopOnly, 0));
    EXPECT_TRUE(Near(Shot(d), edge.x, edge.y, kTileColors[0]));

    service.Run([] { PostMessage(FindWindow(shell::kDesktopClass, nullptr), WM_CLOSE, 0, 0); });
    // The desktop logs the request to close and stays, unlike the home screen.
    EXPECT_TRUE(ListedAs(d, "DesktopExplorerWindow").visible);
    std::string log = ShellLog(d);
    EXPECT_EQ(Count(log, "Manila closing"), 1) << log;
    EXPECT_EQ(Count(log, "Manila closed"), 1);
    EXPECT_EQ(Count(log, "DesktopExplorerWindow close refused"), 1);
}

// ---- the device's state on the taskbar ---------------------------------------------

struct StateCase {
    const char* name;
    // Each inner list is one command without its leading reg, which the test adds. An empty outer
    // list leaves the values as they are after boot.
    std::vector<std::vector<std::string>> writes;  // reg commands: set or delete
    int x, y;                                      // on a vga taskbar
    COLORREF color;
};
void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

// The fifth signal bar and the left of the battery's fill.
constexpr int kFifthBarX = 12 + 32 + 2, kFifthBarY = 36;
// Taken near the left end, at x = 480 - 60 + 6 = 426, so that even a fill of 10 percent reaches
// it.
constexpr int kBatteryFillX = 480 - 60 + 6, kBatteryFillY = 26;
constexpr COLORREF kDimBar = RGB(84, 92, 108), kLowBattery = RGB(232, 84, 72), kCharging = RGB(96, 200, 120);

// Without a signal value the fifth bar is lit; at 30 it is dim and at 100 lit. A battery at 10
// percent has the low colour, but with the AC line status at 1 the charging colour takes its
// place.
const StateCase kStateCases[] = {
    {"FullBarsWithoutValues",
     {{"delete", "HKLM\\System\\State\\Phone", "Signal Strength Raw"}},
     kFifthBarX,
     kFifthBarY,
     standin::kWhite},
    {"WeakSignal",
     {{"set", "HKLM\\System\\State\\Phone", "Signal Strength Raw", "dword", "30"}},
     kFifthBarX,
     kFifthBarY,
     kDimBar},
    {"FullSignal",
     {{"set", "HKLM\\System\\State\\Phone", "Signal Strength Raw", "dword", "100"}},
     kFifthBarX,
     kFifthBarY,
     standin::kWhite},
    {"FullBattery", {}, kBatteryFillX, kBatteryFillY, standin::kWhite},
    {"LowBattery",
     {{"set", "HKLM\\System\\State\\Battery", "Main Battery Percent", "dword", "10"}},
     kBatteryFillX,
     kBatteryFillY,
     kLowBattery},
    {"Charging",
     {{"set", "HKLM\\System\\State\\Battery", "Main Battery Percent", "dword", "10"},
      {"set", "HKLM\\System\\State\\Battery", "AC Line Status", "dword", "1"}},
     kBatteryFillX,
     kBatteryFillY,
     kCharging},
};

class TaskbarState : public testing::TestWithParam<StateCase> {};

TEST_P(TaskbarState, FollowsTheValuesAsTheyChange)
{
    const StateCase& c = GetParam();
    // The writes come after boot, so the taskbar has to notice them while it runs; nothing
    // restarts the shell.
    Booted d(kVga);
    for (const std::vector<std::string>& write : c.writes) {
        std::vector<std::string> command = {"reg"};
        command.insert(command.end(), write.begin(), write.end());
        d.Control(command);
    }
    EXPECT_TRUE(Near(Shot(d), c.x, c.y, c.color));
}

INSTANTIATE_TEST_SUITE_P(Shell, TaskbarState, testing::ValuesIn(kStateCases),
                         [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

TEST(ShellTaskbar, ShowsTheOperatorName)
{
    Booted d(kVga);
    // Begins at x = 56, to the right of the fifth signal bar sampled at 46, so the white bars do
    // not pass for text.
    RECT name{56, 4, 240, 48};
    // Deleted first, to show that the area holds no text by itself.
    d.Control({"reg", "delete", "HKLM\\System\\State\\Phone", "Current Operator Name"});
    EXPECT_FALSE(HasText(Shot(d), name));
    d.Control({"reg", "set", "HKLM\\System\\State\\Phone", "Current Operator Name", "sz", "Kelvo Mobile"});
    EXPECT_TRUE(HasText(Shot(d), name));
}

// ---- time, taps and turns -------------------------------------------------------------

class ShellClock : public testing::TestWithParam<Phone> {};

TEST_P(ShellClock, RepaintsAtTheMinute)
{
    const Phone& phone = GetParam();
    Booted d(phone);
    int w = phone.width, s = phone.scale, bar = phone.Bar();
    RECT taskbarTime{w / 2, 0, w - 36 * s, bar};
    // With the home screen this is the upper half of the space between taskbar and strip: on
    // 480x800, rows 52 to 52 + 564 / 2 = 334.
    RECT homeTime =
        phone.home ? RECT{0, bar, w, bar + (phone.StripTop() - bar) / 2} : RECT{0, bar + 22 * s, w, bar + 80 * s};
    shot::Image before = Shot(d);
    // A whole minute changes the displayed time from any starting second.
    d.Advance(60000);
    shot::Image after = Shot(d);
    EXPECT_NE(Pixels(before, taskbarTime), Pixels(after, taskbarTime));
    EXPECT_NE(Pixels(before, homeTime), Pixels(after, homeTime));
    RECT softKeys{0, phone.height - bar, w, phone.height};
    // The soft-key bar shows no time, so it must be the same to the pixel.
    EXPECT_EQ(Pixels(before, softKeys), Pixels(after, softKeys));
}

// These two cover both layouts and both scales: a bare desktop at scale 1 and a home screen at
// scale 2.
INSTANTIATE_TEST_SUITE_P(Shell, ShellClock, testing::Values(kPhones[0], kPhones[2]), PhoneName);

struct TapCase {
    const char* name;
    const Phone* phone;
    int x, y;
    const char* line;
};
void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

TapCase TileTap(const char* name, const Phone& phone, int index, const char* line)
{
    RECT tile = IconTile(phone, index);
    // Keeps the address of phone, so pass an entry of kPhones and not a temporary. The point is
    // the tile's centre: tile 1 on kVga is 134,436-226,528, which gives 180,482.
    return TapCase{name, &phone, (tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2, line};
}

// On kVga the soft-key bar starts at row 588, so 620 lies in it, and x picks the key by its half
// of the width.
const TapCase kTapCases[] = {
    TileTap("DesktopIcon", kVga, 1, "DesktopExplorerWindow icon Messages pressed"),
    TileTap("HomeScreenIcon", kVgaWithHome, 3, "Manila icon Settings pressed"),
    {"LeftSoftKey", &kVga, 40, 620, "menu_worker soft key 1 (Calendar)"},
    {"RightSoftKey", &kVga, 440, 620, "menu_worker soft key 2 (Contacts)"},
    {"Taskbar", &kVga, 240, 20, "HHTaskBar tapped at 240,20"},
};

class ShellTaps : public testing::TestWithParam<TapCase> {};

TEST_P(ShellTaps, AreRecorded)
{
    const TapCase& c = GetParam();
    Booted d(*c.phone);
    d.Control({"tap", std::to_string(c.x), std::to_string(c.y)});
    EXPECT_EQ(Count(ShellLog(d), c.line), 1) << ShellLog(d);
}

INSTANTIATE_TEST_SUITE_P(Shell, ShellTaps, testing::ValuesIn(kTapCases),
                         [](const testing::TestParamInfo<TapCase>& info) { return info.param.name; });

TEST(ShellTurned, FollowsTheScreenExceptWhereItWasMovedAway)
{
    Booted d(kVgaWithHome);
    Program& service = d.Start("service");
    // Puts the soft-key bar away before the turn; after that the shell has to leave its place
    // alone.
    service.Run([] { MoveWindow(FindWindow(shell::kSoftKeyClass, nullptr), -1, -1, 0, 0, FALSE); });
    d.Control({"rotate", "90"});
    d.Idle();
    EXPECT_EQ(ListedAs(d, "HHTaskBar").rect, "0,0-640,52");
    EXPECT_EQ(ListedAs(d, "Manila").rect, "0,52-640,480");
    EXPECT_EQ(ListedAs(d, "DesktopExplorerWindow").rect, "0,0-640,480");
    // The formula of Phone::Bubble on the turned screen of 640x480: the bottom is 480 - 52 - 16 =
    // 412 and the top 412 - 192 = 220.
    EXPECT_EQ(ListedAs(d, "WinCENotify").rect, "16,220-624,412");
    EXPECT_EQ(ListedAs(d, "menu_worker").rect, "-1,-1--1,-1");
    shot::Image image = Shot(d);
    ASSERT_EQ(image.width, 640);
    // x = 600 lies beyond the old width of 480, so the taskbar must have been drawn again at its
    // new width.
    EXPECT_TRUE(Near(image, 600, 2, shell::kTaskbarTop));
    std::string log = ShellLog(d);
    EXPECT_EQ(Count(log, "HHTaskBar follows the screen turned to 640x480"), 1) << log;
    EXPECT_EQ(Count(log, "menu_worker stays away from the screen turned to 640x480"), 1);
}

// A program in front that asked SHFullScreen to hide the taskbar covers the
// whole screen: the shell's bars are neither hit nor drawn until another
// window comes in front.
TEST(ShellFullScreen, TheBarsGiveWayToAFullScreenFrontWindow)
{
    Booted d(kVga);
    Program& browser = d.Start("browser");
    HWND window = browser.NewWindow("full");
    browser.Run([&] {
        MoveWindow(window, 0, 0, 480, 640, FALSE);
        SetForegroundWindow(window);
        // Comes after the window is put in front, since the flags take effect for the front
        // window.
        SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
    });
    // Empties the record of messages seen so far, so the Take below does not return older ones.
    d.Take();
    // This place and the next are those of RightSoftKey and Taskbar in kTapCases, where the
    // shell's bars take the tap when no such window is in front.
    d.Control({"tap", "440", "620"});
    d.Control({"tap", "240", "20"});
    std::vector<UINT> presses;
    for (const fixture::Seen& seen : d.Take())
        if (seen.window == "browser.full" && seen.message == WM_LBUTTONDOWN) presses.push_back(seen.message);
    EXPECT_EQ(presses.size(), 2u) << "the soft-key bar and the taskbar gave way";
    EXPECT_EQ(Count(ShellLog(d), "menu_worker soft key 2"), 0);
    HWND other = browser.NewWindow("other");
    // This window never called SHFullScreen, so the bars are back once it is in front, although
    // the first window still exists with its flags.
    browser.Run([&] { SetForegroundWindow(other); });
    d.Control({"tap", "440", "620"});
    EXPECT_EQ(Count(ShellLog(d), "menu_worker soft key 2 (Contacts)"), 1) << "back with a window without the flags";
}

// ---- what the device does for the shell ---------------------------------------------

struct ShowCase {
    const char* name;
    std::function<void(HWND)> show;
    // The number of WM_PAINT messages the window gets by the time the device is idle again.
    int paints;
};
void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

// Coming into view costs one paint, whichever call does it. The minimising in Restored adds none
// of its own, and moving a window that stays hidden asks for none.
const ShowCase kShowCases[] = {
    {"Shown", [](HWND w) { ShowWindow(w, SW_SHOWNA); }, 1},
    {"ShownAndActivated", [](HWND w) { ShowWindow(w, SW_SHOW); }, 1},
    {"ShownByItsPlace",
     [](HWND w) {
         SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
     },
     1},
    {"Restored",
     [](HWND w) {
         ShowWindow(w, SW_SHOWMINNOACTIVE);
         ShowWindow(w, SW_RESTORE);
     },
     1},
    {"StillHidden", [](HWND w) { SetWindowPos(w, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 0},
};

class ComingIntoView : public testing::TestWithParam<ShowCase> {};

// Another program shows a shell bar: the bar learns of it only by this.
TEST_P(ComingIntoView, AWindowPaints)
{
    const ShowCase& c = GetParam();
    // No shell runs here: the rule is the device's own, so a window of the test's own program is
    // enough to check it.
    Device d;
    Program& owner = d.Start("owner");
    Program& other = d.Start("other");
    // The 0 makes the window start hidden, so that show is what first brings it into view.
    HWND window = owner.NewWindow("window", 0);
    std::atomic<int> paints{0};
    d.React(window, WM_PAINT, [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
        ++paints;
        // Without this the window would still count as unpainted and WM_PAINT would come again,
        // which would spoil the count.
        ValidateRect(hwnd, nullptr);
        return 0;
    });
    // Called from a program that does not own the window, which is how a service shows one of the
    // shell's bars.
    other.Run([&] { c.show(window); });
    d.Idle();
    EXPECT_EQ(paints.load(), c.paints);
}

INSTANTIATE_TEST_SUITE_P(Device, ComingIntoView, testing::ValuesIn(kShowCases),
                         [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

}  // namespace
