// The stylus and the keys as programs see them: the pen messages that reach
// the window under the point, in every rotation and from panel coordinates;
// drags that step the manual clock; keys through low-level keyboard hooks
// that pass them on or swallow them; injected keys; the stylus value.
#include "device_fixture.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/library.h"
#include "platform/protocol.h"
#include "platform/registry.h"
#include "platform/time.h"
#include "platform/wire.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using fixture::Device;
using fixture::Program;
using fixture::Seen;

namespace {

// Turns the screen as `kelvo-device rotate` does; the setting change it sends
// is taken away.
void SetRotation(Device& d, int degrees)
{
    d.Control({"rotate", std::to_string(degrees)});
    d.Take();
}

// A visible recording window at a place on the screen.
HWND Place(Program& p, const std::string& name, int x, int y, int width, int height, DWORD exStyle = 0)
{
    HWND hwnd = p.NewWindow(name, WS_VISIBLE, exStyle);
    // SWP_NOZORDER leaves the window where its creation put it in the stack, so a scene that
    // overlaps windows is decided by the order of its Place calls: the later one lies in front,
    // unless the topmost band says otherwise.
    p.Run([&] { SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE); });
    return hwnd;
}

// A visible recording child window, placed in its parent.
HWND PlaceChild(Program& p, HWND parent, const std::string& name, int x, int y, int width, int height)
{
    // Filled in inside Run and read after it, which relies on Run coming back only when the lambda
    // has finished on the program's side.
    HWND hwnd = nullptr;
    p.Run([&] {
        hwnd = CreateWindowEx(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr, nullptr,
                              nullptr);
        // Gives the child the same "program.name" form that the expected lists use, such as
        // "a.child". The map belongs to the program's recorder and is changed under its lock.
        std::lock_guard<std::mutex> guard(fixture::CurrentRecorder()->lock);
        fixture::CurrentRecorder()->names[hwnd] = p.name() + "." + name;
    });
    return hwnd;
}

// The lParam text of a pen message: x in the low word, y in the high word, in decimal. Point(30,
// 20) is 20 * 65536 + 30 = "1310750". A negative coordinate keeps its low 16 bits, so Point(-10,
// 250) is 0x00FAFFF6, the same packing a captured pen delivers.
std::string Point(int x, int y) { return std::to_string(MAKELPARAM(x, y)); }

std::string Arg(int value) { return std::to_string(value); }

// Reads the device's manual clock from the answer "tick N"; an answer in another form gives -1.
// Tests take a start value and compare differences or start + n, as the clock need not begin at
// zero.
int64_t DeviceTick(Device& d)
{
    long long tick = -1;
    std::sscanf(d.Control({"clock"}).c_str(), "tick %lld", &tick);
    return tick;
}

// ---- the pen in every rotation ----------------------------------------------

struct RotationCase {
    const char* name;
    int rotation;
    // True if the points are given in panel coordinates, which makes Command add --panel.
    bool panel;
    // Where the points below (screen 130,70; 110,60; 210,110) are in the
    // command's coordinates.
    int tap[2];
    // The drag runs from screen (110, 60) to (210, 110), whatever coordinates these two pairs are
    // written in.
    int dragFrom[2];
    int dragTo[2];
};

// The panel is 480 by 640. Its coordinates follow from the screen point (x, y): turned 90 they are
// (y, 639 - x), so 130,70 becomes 70,509; turned 180 they are (479 - x, 639 - y), giving 349,569;
// turned 270 they are (479 - y, x), giving 409,130. Since every row names the same screen points,
// the tests expect the same messages for all of them.
const RotationCase kRotations[] = {
    {"Screen0", 0, false, {130, 70}, {110, 60}, {210, 110}},
    {"Screen90", 90, false, {130, 70}, {110, 60}, {210, 110}},
    {"Screen180", 180, false, {130, 70}, {110, 60}, {210, 110}},
    {"Screen270", 270, false, {130, 70}, {110, 60}, {210, 110}},
    {"Panel0", 0, true, {130, 70}, {110, 60}, {210, 110}},
    // Turned a quarter: the panel's left edge is the top of the screen.
    {"Panel90", 90, true, {70, 509}, {60, 529}, {110, 429}},
    {"Panel180", 180, true, {349, 569}, {369, 579}, {269, 529}},
    {"Panel270", 270, true, {409, 130}, {419, 110}, {369, 210}},
};

class PenInRotation : public ::testing::TestWithParam<RotationCase> {
protected:
    // Lets one test body serve both kinds of coordinates: the flag goes at the end, after the
    // points and any --ms option.
    std::vector<std::string> Command(std::vector<std::string> args)
    {
        if (GetParam().panel) args.push_back("--panel");
        return args;
    }
};

TEST_P(PenInRotation, TapIsDownThenUpAtTheWindowUnderThePoint)
{
    Device device;
    Program& a = device.Start("a");
    // The window is a child: its points come through the walk up to the
    // top-level window's place.
    HWND top = Place(a, "top", 60, 20, 300, 200);
    // The child's screen origin is 60 + 40 = 100 across and 20 + 30 = 50 down, so a tap at 130,70
    // arrives as 30,20 in the child. The top window itself gets no pen message.
    PlaceChild(a, top, "w", 40, 30, 200, 100);
    SetRotation(device, GetParam().rotation);
    device.Take();
    const RotationCase& c = GetParam();
    device.Control(Command({"tap", Arg(c.tap[0]), Arg(c.tap[1])}));
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.w", WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 20)},
                                                {"a", "a.w", WM_LBUTTONUP, 0, Point(30, 20)}}));
}

TEST_P(PenInRotation, DragMovesAlongTheWayAsTheClockSteps)
{
    Device device;
    Program& a = device.Start("a");
    // With its corner at 100,50 the window sees the drag go from 10,10 to 110,60 in its own
    // coordinates. The 100 ms make five moves of 20 across and 10 down each.
    HWND w = Place(a, "w", 100, 50, 200, 100);
    SetRotation(device, GetParam().rotation);
    device.Take();
    std::mutex lock;
    std::vector<LONG> times;
    for (UINT message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}) {
        // A reaction is added to the recording and does not replace it: Take below still lists the
        // same messages. It runs on the program's side, hence the lock around the shared times.
        device.React(w, message, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
            std::lock_guard<std::mutex> guard(lock);
            times.push_back(GetMessageTime());
            return 0;
        });
    }
    const RotationCase& c = GetParam();
    // Read before the drag, because GetMessageTime gives absolute device ticks and the expected
    // times are built from this start.
    int64_t start = DeviceTick(device);
    device.Control(
        Command({"drag", Arg(c.dragFrom[0]), Arg(c.dragFrom[1]), Arg(c.dragTo[0]), Arg(c.dragTo[1]), "--ms", "100"}));
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.w", WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10)},
                                                {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(30, 20)},
                                                {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(50, 30)},
                                                {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(70, 40)},
                                                {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(90, 50)},
                                                {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(110, 60)},
                                                {"a", "a.w", WM_LBUTTONUP, 0, Point(110, 60)}}));
    // One move every 20 ms of device time; the pen-up ends the 100 ms.
    std::vector<LONG> expected;
    // Seven times for seven messages: the press at 0, the moves at 20 to 100, and the release,
    // which shares tick 100 with the last move.
    for (int at : {0, 20, 40, 60, 80, 100, 100}) expected.push_back(static_cast<LONG>(start + at));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(times, expected);
    EXPECT_EQ(DeviceTick(device), start + 100);
}

INSTANTIATE_TEST_SUITE_P(Input, PenInRotation, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.name); });

// A tap at panel coordinates reaches the screen point that shows that very
// panel pixel: a pixel drawn there lands at the panel's (x, y) in memory.
class PanelTap : public ::testing::TestWithParam<int> {};

// Taps a panel point, paints one white pixel at the screen point the window was told, then looks
// for it in the framebuffer at the panel's own place. Both directions of the coordinate change
// have to agree for it to be found. Turned 90, panel 17,203 is screen 436,17, since 639 - 203 =
// 436.
TEST_P(PanelTap, LandsOnThePixelThePanelHasThere)
{
    Device device;
    Program& a = device.Start("a");
    SetRotation(device, GetParam());
    device.UseDriver();
    // The size is read after the rotation, so the window covers the turned screen. With its corner
    // at 0,0, the client point in lParam is also the screen point.
    HWND w = Place(a, "w", 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Written by the window's reaction and read by the test, so it is atomic.
    std::atomic<LPARAM> point{-1};
    device.React(w, WM_LBUTTONDOWN, [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
        point = lParam;
        return 0;
    });
    // Three corners catch an offset of one at the edges, and the uneven inner point shows up
    // swapped or mirrored axes.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {479, 0}, {0, 639}, {17, 203}}) {
        device.Control({"tap", Arg(x), Arg(y), "--panel"});
        device.Take();
        device.UseDriver();
        HDC dc = GetDC(nullptr);
        // FillRect leaves out the right and bottom edges, so adding 1 to each covers exactly one
        // pixel.
        RECT pixel{LOWORD(point.load()), HIWORD(point.load()), LOWORD(point.load()) + 1, HIWORD(point.load()) + 1};
        FillRect(dc, &pixel, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(nullptr, dc);
        // The framebuffer keeps the panel's own layout in every rotation: 2 bytes a pixel and 480
        // * 2 = 960 bytes a row. Panel 17,203 is at byte 34 + 194880 = 194914.
        const uint8_t* at = FramebufferPixels(display::Framebuffer()) + 2 * x + 960 * y;
        // Joins the two bytes with the low one first; white sets all 16 bits.
        EXPECT_EQ(at[0] | at[1] << 8, 0xFFFF) << x << "," << y << " at " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Input, PanelTap, ::testing::Values(0, 90, 180, 270));

// ---- who takes the pen ---------------------------------------------------------

struct PenCase {
    const char* name;
    // Builds the windows; returns the command that presses the pen.
    std::function<std::vector<std::string>(Device&, Program& a, Program& b)> scene;
    // The pen messages expected, in order, over both programs together. An empty list means that
    // nobody may get one.
    std::vector<Seen> seen;
};

std::vector<PenCase> PenCases()
{
    return {
        {"FrontWindowTakesThePen",
         [](Device&, Program& a, Program& b) {
             // The point 60,70 lies in both windows. The one made later is in front and belongs to
             // the other program; its corner at 50,50 turns the point into 10,20.
             Place(a, "back", 0, 0, 200, 200);
             Place(b, "front", 50, 50, 200, 200);
             return std::vector<std::string>{"tap", "60", "70"};
         },
         {{"b", "b.front", WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20)},
          {"b", "b.front", WM_LBUTTONUP, 0, Point(10, 20)}}},
        {"TopmostBandComesFirst",
         [](Device&, Program& a, Program& b) {
             // The window made later would cover this one if both were in the same band. As the
             // topmost window's corner is at 0,0, the point stays 60,70.
             Place(a, "topmost", 0, 0, 200, 200, WS_EX_TOPMOST);
             Place(b, "later", 50, 50, 200, 200);
             return std::vector<std::string>{"tap", "60", "70"};
         },
         {{"a", "a.topmost", WM_LBUTTONDOWN, MK_LBUTTON, Point(60, 70)},
          {"a", "a.topmost", WM_LBUTTONUP, 0, Point(60, 70)}}},
        {"DisabledWindowIsPassedOver",
         [](Device&, Program& a, Program& b) {
             Place(a, "back", 0, 0, 200, 200);
             HWND front = Place(b, "front", 50, 50, 200, 200);
             // Disabling the front window makes the search go on to the next window below it, even
             // though that one belongs to another program.
             b.Run([&] { EnableWindow(front, FALSE); });
             return std::vector<std::string>{"tap", "60", "70"};
         },
         {{"a", "a.back", WM_LBUTTONDOWN, MK_LBUTTON, Point(60, 70)}, {"a", "a.back", WM_LBUTTONUP, 0, Point(60, 70)}}},
        {"HiddenWindowIsPassedOver",
         [](Device&, Program& a, Program& b) {
             Place(a, "back", 0, 0, 200, 200);
             HWND front = Place(b, "front", 50, 50, 200, 200);
             // A hidden window keeps its place and size but takes no part in the search, so the
             // tap reaches the window behind.
             b.Run([&] { ShowWindow(front, SW_HIDE); });
             return std::vector<std::string>{"tap", "60", "70"};
         },
         {{"a", "a.back", WM_LBUTTONDOWN, MK_LBUTTON, Point(60, 70)}, {"a", "a.back", WM_LBUTTONUP, 0, Point(60, 70)}}},
        {"DeepestChildUnderThePoint",
         [](Device&, Program& a, Program&) {
             // The origins add up: the child is at 120,110 and the grandchild at 125,115, so the
             // tap at 130,120 is 5,5 in the grandchild. The sibling starts at 250,250 and does not
             // hold the point.
             HWND top = Place(a, "top", 100, 100, 200, 200);
             HWND child = PlaceChild(a, top, "child", 20, 10, 100, 50);
             PlaceChild(a, child, "grandchild", 5, 5, 20, 20);
             PlaceChild(a, top, "elsewhere", 150, 150, 20, 20);
             return std::vector<std::string>{"tap", "130", "120"};
         },
         {{"a", "a.grandchild", WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5)},
          {"a", "a.grandchild", WM_LBUTTONUP, 0, Point(5, 5)}}},
        {"NoWindowUnderThePoint",
         [](Device&, Program& a, Program&) {
             // The window ends at 50, so the point 300,300 lies outside it. The tap then sends no
             // pen message at all.
             Place(a, "w", 0, 0, 50, 50);
             return std::vector<std::string>{"tap", "300", "300"};
         },
         {}},
        {"CaptureKeepsThePenOutsideTheWindow",
         [](Device&, Program& a, Program& b) {
             // The press goes to this window, which then keeps the pen: the end point 90,350 lies
             // over the other window but arrives here as 90 - 100 = -10 and 350 - 100 = 250.
             // Without --ms the drag makes a single move.
             Place(a, "start", 100, 100, 100, 100);
             Place(b, "other", 0, 300, 300, 100);
             return std::vector<std::string>{"drag", "150", "150", "90", "350"};
         },
         {{"a", "a.start", WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 50)},
          {"a", "a.start", WM_MOUSEMOVE, MK_LBUTTON, Point(-10, 250)},
          {"a", "a.start", WM_LBUTTONUP, 0, Point(-10, 250)}}},
        {"LongPressHoldsBeforeTheUp",
         [](Device&, Program& a, Program&) {
             // Holding the pen still adds no moves: the list is the same as for a short tap.
             Place(a, "w", 0, 0, 100, 100);
             return std::vector<std::string>{"tap", "5", "6", "--ms", "300"};
         },
         {{"a", "a.w", WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 6)}, {"a", "a.w", WM_LBUTTONUP, 0, Point(5, 6)}}},
    };
}

class PenTarget : public ::testing::TestWithParam<PenCase> {};

TEST_P(PenTarget, ThePenGoesWhereThePlatformSendsIt)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    std::vector<std::string> command = GetParam().scene(device, a, b);
    // Drops what building the scene sent, so that the next Take starts at the press.
    device.Take();
    device.Control(command);
    std::vector<Seen> pen;
    // WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP have consecutive numbers, so this range keeps
    // exactly these three. Other messages that a press may bring along do not count here.
    for (const Seen& s : device.Take())
        if (s.message >= WM_MOUSEMOVE && s.message <= WM_LBUTTONUP) pen.push_back(s);
    EXPECT_EQ(pen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(Input, PenTarget, ::testing::ValuesIn(PenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys and the hooks ----------------------------------------------------------

// The hooks record what they are shown as ("hook name", event, vk,
// "flags/extra") under the program whose thread runs them.
void RecordHook(const char* hook, WPARAM wParam, LPARAM lParam)
{
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // Puts the hook call into the same journal as window messages, with the fields of Seen reused:
    // the hook's name stands for the window, the event for the message, the key code for wParam
    // and "flags/extra" for lParam. The structure's values are copied here because it is only good
    // during the call.
    fixture::CurrentRecorder()->journal.Add(Seen{fixture::ThreadProgram(), hook, static_cast<UINT>(wParam), key->vkCode,
                                                 std::to_string(key->flags) + "/" + std::to_string(key->dwExtraInfo)});
}

// A hook procedure gets no pointer of its own, so the handle it hands to CallNextHookEx is kept
// here. A test that uses PassingHook assigns it before the first key; there is room for one such
// hook at a time.
HHOOK passingHook = nullptr;
LRESULT PassingHook(int code, WPARAM wParam, LPARAM lParam)
{
    RecordHook("pass", wParam, lParam);
    // Returns the next hook's answer as its own, so that an older hook's wish to swallow the key
    // still gets through.
    return CallNextHookEx(passingHook, code, wParam, lParam);
}

LRESULT SwallowingHook(int, WPARAM wParam, LPARAM lParam)
{
    RecordHook("swallow", wParam, lParam);
    // A result other than zero ends the key's way: neither an older hook nor a window gets it.
    return 1;
}

// Does not pass the key on: older hooks never see it.
LRESULT KeepingHook(int, WPARAM wParam, LPARAM lParam)
{
    RecordHook("keep", wParam, lParam);
    // Zero lets the key go on to the focus window, although CallNextHookEx was not called.
    return 0;
}

// Answers long after the limit.
LRESULT SlowHook(int, WPARAM wParam, LPARAM lParam)
{
    RecordHook("slow", wParam, lParam);
    Sleep(1000);
    // In time, this answer would swallow the key. Coming late it must have no effect, which is
    // what the test with this hook checks.
    return 1;
}

// Sets the hook from within the program, because a low-level hook is called on the thread that set
// it; RecordHook then files the call under that program. The thread id 0 asks for the keys of all
// threads.
HHOOK SetHook(Program& p, HOOKPROC procedure)
{
    HHOOK hook = nullptr;
    p.Run([&] { hook = SetWindowsHookEx(WH_KEYBOARD_LL, procedure, nullptr, 0); });
    EXPECT_NE(hook, nullptr);
    return hook;
}

// The lParam of a first key-down with scan code 0: a repeat count of 1 and no other bit.
const std::string kDownBits = "1";
// The lParam of a key-up: the count of 1, bit 30 for a key that was down before and bit 31 for the
// release.
const std::string kUpBits = std::to_string(0xC0000001u);

// One full key press as the window records it, a down and then an up. The program is the part of
// the name before the dot: "b.w" gives "b".
std::vector<Seen> KeyAt(const std::string& window, UINT vk)
{
    std::string program = window.substr(0, window.find('.'));
    return {{program, window, WM_KEYDOWN, vk, kDownBits}, {program, window, WM_KEYUP, vk, kUpBits}};
}

// The same press as a hook records it. The up adds LLKHF_UP, so a plain key gives "0/0" and
// "128/0"; an injected one with extra value 7 gives "16/7" and "144/7".
std::vector<Seen> HookSaw(const std::string& program, const char* hook, UINT vk, int extra = 0, bool injected = false)
{
    unsigned flags = injected ? LLKHF_INJECTED : 0;
    return {{program, hook, WM_KEYDOWN, vk, std::to_string(flags) + "/" + std::to_string(extra)},
            {program, hook, WM_KEYUP, vk, std::to_string(flags | LLKHF_UP) + "/" + std::to_string(extra)}};
}

struct KeyRotationCase {
    const char* name;
    int rotation;
    UINT panelUp;  // the handset's up key as the turned screen has it
};

// These follow the turn of the pen's points. Turned 90, a panel point (x, y) is shown at screen
// (639 - y, x), so going up the panel raises the screen's x and up becomes right. Turned 270 it
// lowers x and up becomes left.
const KeyRotationCase kKeyRotations[] = {
    {"Rotation0", 0, VK_UP},
    {"Rotation90", 90, VK_RIGHT},
    {"Rotation180", 180, VK_DOWN},
    {"Rotation270", 270, VK_LEFT},
};

class KeysInRotation : public ::testing::TestWithParam<KeyRotationCase> {};

TEST_P(KeysInRotation, PassingHookSeesTheKeyFirstThenTheFocusWindowGetsIt)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    passingHook = SetHook(a, PassingHook);
    b.NewWindow("w");
    SetRotation(device, GetParam().rotation);
    device.Take();
    device.Control({"key", "VK_UP"});
    // The first command names the key as the screen has it and stays VK_UP in every rotation. With
    // --panel the key is a place on the handset and turns with the screen, so turned 90 this one
    // arrives as VK_RIGHT.
    device.Control({"key", "VK_UP", "--panel"});
    std::vector<Seen> hookSaw = HookSaw("a", "pass", VK_UP), windowGot = KeyAt("b.w", VK_UP);
    for (const Seen& s : HookSaw("a", "pass", GetParam().panelUp)) hookSaw.push_back(s);
    for (const Seen& s : KeyAt("b.w", GetParam().panelUp)) windowGot.push_back(s);
    std::vector<Seen> all = device.Take(), seenByA, seenByB;
    // Splits the records by program; each list is then checked in its own order.
    for (const Seen& s : all) (s.program == "a" ? seenByA : seenByB).push_back(s);
    EXPECT_EQ(seenByA, hookSaw);
    EXPECT_EQ(seenByB, windowGot);
}

TEST_P(KeysInRotation, SwallowingHookKeepsTheKeyFromEveryWindow)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    SetHook(a, SwallowingHook);
    b.NewWindow("w");
    SetRotation(device, GetParam().rotation);
    device.Take();
    device.Control({"key", "VK_UP", "--panel"});
    // Compares everything the device recorded, so a single key message at b's window would make
    // the test fail.
    EXPECT_EQ(device.Take(), HookSaw("a", "swallow", GetParam().panelUp));
}

INSTANTIATE_TEST_SUITE_P(Input, KeysInRotation, ::testing::ValuesIn(kKeyRotations),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    // Each script calls Take itself once its windows and hooks are set up, so only the key's own
    // records are left for the comparison.
    const char* name;
    // Sets the hooks and windows up and presses the keys.
    std::function<void(Device&, Program& a, Program& b, Program& c)> script;
    // What each program must have recorded, in order; an empty list means nothing at all.
    std::vector<Seen> a, b, c;
};

std::vector<KeyCase> KeyCases()
{
    return {
        {"WithoutHooksTheFocusWindowGetsTheKey",
         [](Device& d, Program&, Program& b, Program&) {
             b.NewWindow("w");
             d.Take();
             d.Control({"key", "*"});
         },
         {},
         KeyAt("b.w", VK_TSTAR),
         {}},
        {"FocusedChildGetsTheKey",
         [](Device& d, Program&, Program& b, Program&) {
             HWND top = Place(b, "top", 0, 0, 100, 100);
             HWND child = PlaceChild(b, top, "child", 0, 0, 10, 10);
             // The key goes to the window with the focus inside the program, not to its top-level
             // window.
             b.Run([&] { SetFocus(child); });
             d.Take();
             d.Control({"key", "#"});
         },
         {},
         KeyAt("b.child", VK_TPOUND),
         {}},
        {"LatestHookRunsFirstAndItsNextCanSwallow",
         [](Device& d, Program& a, Program& b, Program& c) {
             // Set first, so it runs last. The hook in c sees the key before it, passes it on and
             // returns this hook's 1, and so b's window gets nothing.
             SetHook(a, SwallowingHook);
             passingHook = SetHook(c, PassingHook);
             b.NewWindow("w");
             d.Take();
             d.Control({"key", "VK_TEND"});
         },
         HookSaw("a", "swallow", VK_F4),
         {},
         HookSaw("c", "pass", VK_F4)},
        {"HookThatKeepsTheKeyHidesItFromOlderHooks",
         [](Device& d, Program& a, Program& b, Program& c) {
             // This older hook would swallow the key, but the newer one does not call on to it, so
             // it records nothing and the key reaches b's window.
             SetHook(a, SwallowingHook);
             SetHook(c, KeepingHook);
             b.NewWindow("w");
             d.Take();
             d.Control({"key", "VK_TSOFT1"});
         },
         {},
         KeyAt("b.w", VK_F1),
         HookSaw("c", "keep", VK_F1)},
        {"NextHookOnTheSameThread",
         [](Device& d, Program& a, Program& b, Program&) {
             // Both hooks belong to one thread, so CallNextHookEx leads from one to the other
             // there. The records alternate: both see the down before either sees the up.
             SetHook(a, SwallowingHook);
             passingHook = SetHook(a, PassingHook);
             b.NewWindow("w");
             d.Take();
             d.Control({"key", "VK_TVOLUMEUP"});
         },
         {{"a", "pass", WM_KEYDOWN, VK_F6, "0/0"},
          {"a", "swallow", WM_KEYDOWN, VK_F6, "0/0"},
          {"a", "pass", WM_KEYUP, VK_F6, "128/0"},
          {"a", "swallow", WM_KEYUP, VK_F6, "128/0"}},
         {},
         {}},
        {"UnhookedHookSeesNothing",
         [](Device& d, Program& a, Program& b, Program&) {
             HHOOK hook = SetHook(a, SwallowingHook);
             // Each starts with the value opposite to the one expected, so a call that did not
             // happen would be noticed. The second removal has to fail because the handle is
             // already used up.
             BOOL removed = FALSE, again = TRUE;
             a.Run([&] {
                 removed = UnhookWindowsHookEx(hook);
                 again = UnhookWindowsHookEx(hook);
             });
             EXPECT_TRUE(removed);
             EXPECT_FALSE(again);
             b.NewWindow("w");
             d.Take();
             d.Control({"key", "VK_OFF"});
         },
         {},
         KeyAt("b.w", VK_OFF),
         {}},
        {"InjectedKeysPassTheHooksMarkedInjected",
         [](Device& d, Program& a, Program& b, Program& c) {
             passingHook = SetHook(a, PassingHook);
             b.NewWindow("w");
             d.Take();
             c.Run([] {
                 // The keys come from c, which has neither the hook nor the focus. The last
                 // argument comes out as the hook's extra value, 7, and the hook also sees the
                 // injected flag.
                 keybd_event(VK_OFF, 0, KEYEVENTF_SILENT, 7);
                 keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 7);
             });
         },
         HookSaw("a", "pass", VK_OFF, 7, true),
         KeyAt("b.w", VK_OFF),
         {}},
        {"ADownWhileDownCarriesThePreviousState",
         [](Device& d, Program&, Program& b, Program& c) {
             b.NewWindow("w");
             d.Take();
             c.Run([] {
                 // The scan code lands in bits 16 to 23 of lParam, which gives 0x004D0001. The
                 // second down finds the key already down and adds bit 30, giving 0x404D0001; the
                 // up adds bit 31 as well, giving 0xC04D0001.
                 keybd_event(VK_RIGHT, 0x4D, 0, 0);
                 keybd_event(VK_RIGHT, 0x4D, 0, 0);
                 keybd_event(VK_RIGHT, 0x4D, KEYEVENTF_KEYUP, 0);
             });
         },
         {},
         {{"b", "b.w", WM_KEYDOWN, VK_RIGHT, std::to_string(0x004D0001u)},
          {"b", "b.w", WM_KEYDOWN, VK_RIGHT, std::to_string(0x404D0001u)},
          {"b", "b.w", WM_KEYUP, VK_RIGHT, std::to_string(0xC04D0001u)}},
         {}},
    };
}

class KeyRoute : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRoute, EachProgramSeesExactlyThis)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    Program& c = device.Start("c");
    GetParam().script(device, a, b, c);
    std::map<std::string, std::vector<Seen>> seen;
    for (const Seen& s : device.Take()) seen[s.program].push_back(s);
    // Indexing the map makes an empty list for a program with no records, which is what the empty
    // expectations compare against.
    EXPECT_EQ(seen["a"], GetParam().a);
    EXPECT_EQ(seen["b"], GetParam().b);
    EXPECT_EQ(seen["c"], GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(Input, KeyRoute, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyHooks, AHookThatDoesNotAnswerInTimeIsSkipped)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    SetHook(a, SlowHook);
    b.NewWindow("w");
    device.Take();
    int64_t start = DeviceTick(device);
    device.Control({"key", "VK_TSOFT2"});
    // Each event waited the limit for the sleeping hook, then went on.
    EXPECT_EQ(DeviceTick(device), start + 2 * kKeyboardHookLimitMs);
    // 2000 ms cover both sleeps of 1000 ms, one for the down and one for the up. The lists below
    // then show that the late answers neither took the key away nor sent it twice.
    device.Advance(2000);  // lets the hook wake and answer, too late
    std::map<std::string, std::vector<Seen>> seen;
    for (const Seen& s : device.Take()) seen[s.program].push_back(s);
    EXPECT_EQ(seen["a"], HookSaw("a", "slow", VK_F2));
    EXPECT_EQ(seen["b"], KeyAt("b.w", VK_F2));
}

TEST(KeyHooks, HooksDieWithTheirProgram)
{
    Device device;
    Program& b = device.Start("b");
    {
        // Lives only in this block: its end at the closing brace takes the program away with the
        // swallowing hook still set.
        Program doomed(device, "doomed");
        SetHook(doomed, SwallowingHook);
    }
    // The device learns of the end from the closed connection.
    for (int i = 0; i < 1000 && device.Control({"ps"}).find("doomed") != std::string::npos; ++i) {}
    b.NewWindow("w");
    device.Take();
    device.Control({"key", "VK_TTALK"});
    // A hook left behind would have swallowed the key; instead the window gets it and nothing else
    // is recorded.
    EXPECT_EQ(device.Take(), KeyAt("b.w", VK_F3));
}

TEST(KeyHooks, OnlyLowLevelKeyboardHooksForEveryThread)
{
    Device device;
    Program& a = device.Start("a");
    HHOOK other = nullptr, oneThread = nullptr, noProcedure = nullptr;
    a.Run([&] {
        // Three calls that must each give no handle: a different hook type, a hook for one thread
        // only, and a hook without a procedure.
        other = SetWindowsHookEx(2, PassingHook, nullptr, 0);
        oneThread = SetWindowsHookEx(WH_KEYBOARD_LL, PassingHook, nullptr, GetCurrentThreadId());
        noProcedure = SetWindowsHookEx(WH_KEYBOARD_LL, nullptr, nullptr, 0);
    });
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(oneThread, nullptr);
    EXPECT_EQ(noProcedure, nullptr);
}

TEST(KeyHooks, TheServiceFindsTheHookCallsInTheCoreLibrary)
{
    Device device;
    device.UseDriver();
    HMODULE core = LoadLibrary(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    // Only this name carries the W ending in the library. Comparing addresses shows that the
    // lookup leads to the very functions a program links to.
    EXPECT_EQ(GetProcAddress(core, u"SetWindowsHookExW"), reinterpret_cast<FARPROC>(&SetWindowsHookEx));
    EXPECT_EQ(GetProcAddress(core, u"UnhookWindowsHookEx"), reinterpret_cast<FARPROC>(&UnhookWindowsHookEx));
    EXPECT_EQ(GetProcAddress(core, u"CallNextHookEx"), reinterpret_cast<FARPROC>(&CallNextHookEx));
}

// ---- key names ----------------------------------------------------------------

TEST(KeyNames, NamesAndTypedCharacters)
{
    // Names match in any case, and several may mean one key. A single character is the key that
    // types it, so "5" is the digit key and not code 5, while "200" and "0xC8" are read as numbers
    // for the same code. Anything unknown, empty or beyond one byte, such as 0x100, gives 0.
    const std::pair<const char*, BYTE> cases[] = {
        {"VK_F6", VK_F6},
        {"vk_tvolumeup", VK_F6},
        {"VK_TSOFT1", VK_F1},
        {"VK_TEND", VK_F4},
        {"VK_OFF", VK_OFF},
        {"VK_RETURN", VK_RETURN},
        {"5", '5'},
        {"a", 'A'},
        {"Z", 'Z'},
        {"*", VK_TSTAR},
        {"#", VK_TPOUND},
        {"0xC8", 0xC8},
        {"200", 200},
        {"VK_NOPE", 0},
        {"", 0},
        {"0x100", 0},
        {"!", 0},
        {"0x", 0},
    };
    for (const auto& [name, vk] : cases) EXPECT_EQ(VirtualKeyNamed(name), vk) << name;
    // The way back picks one name: the phone's name for VK_F1, the character for a digit, and the
    // hexadecimal code where there is no name.
    EXPECT_EQ(VirtualKeyName(VK_F1), "VK_TSOFT1");
    EXPECT_EQ(VirtualKeyName(VK_OFF), "VK_OFF");
    EXPECT_EQ(VirtualKeyName('7'), "7");
    EXPECT_EQ(VirtualKeyName(0xC8), "0xC8");
}

// ---- control commands ----------------------------------------------------------

TEST(InputCommands, BadArgumentsFailWithAMessage)
{
    Device device;
    device.UseDriver();
    // The screen is not turned here, so x ends at 479 and y at 639: 480 and 640 are the first
    // values outside. The other rows lack an argument, have one too many, or give a value that
    // cannot be read.
    const std::vector<std::vector<std::string>> cases = {
        {"tap"},
        {"tap", "1"},
        {"tap", "1", "2", "3"},
        {"tap", "-1", "5"},
        {"tap", "480", "5"},
        {"tap", "5", "640"},
        {"tap", "5", "5", "--ms"},
        {"tap", "5", "5", "--ms", "soon"},
        {"tap", "5", "5", "--ms", "-3"},
        {"tap", "639", "5", "--panel"},
        {"drag", "1", "2", "3"},
        {"drag", "1", "2", "3", "999"},
        {"key"},
        {"key", "VK_NOPE"},
        {"key", "5", "6"},
        {"key", "5", "--hold", "forever"},
        {"stylus", "sideways"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string out;
        // Called directly, because the test needs both the failing result and the message text.
        EXPECT_FALSE(testing_platform::Control(args, out)) << args[0] << " " << args.size();
        EXPECT_FALSE(out.empty());
    }
}

TEST(InputCommands, KeyHoldStepsTheClock)
{
    Device device;
    Program& b = device.Start("b");
    HWND w = b.NewWindow("w");
    std::atomic<LONG> downAt{-1}, upAt{-1};
    device.React(w, WM_KEYDOWN, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        downAt = GetMessageTime();
        return 0;
    });
    device.React(w, WM_KEYUP, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        upAt = GetMessageTime();
        return 0;
    });
    int64_t start = DeviceTick(device);
    device.Control({"key", "VK_RETURN", "--hold", "250"});
    // Waits for the program to handle its messages before the two ticks are read; the reactions
    // that write them run on its side.
    device.Idle();
    EXPECT_EQ(downAt.load(), start);
    EXPECT_EQ(upAt.load(), start + 250);
}

// A held key repeats its key-down after 500 ms and then every 100 ms until
// the release; each repeat carries a count of 1 and the previous-state bit.
TEST(InputCommands, KeyHoldRepeatsTheKeyDown)
{
    struct Case {
        int holdMs;
        // Ticks of the expected key-downs, counted from the press.
        std::vector<LONG> downsAfter;
    };
    // A hold of 500 ms ends at the very tick of the first repeat, and the release wins. For 800 ms
    // the repeats come at 500, 600 and 700, and again none at the tick of the release.
    for (const Case& c : {Case{250, {0}}, Case{500, {0}}, Case{800, {0, 500, 600, 700}}}) {
        Device device;
        Program& b = device.Start("b");
        HWND w = b.NewWindow("w");
        std::mutex mutex;
        std::vector<std::pair<LONG, LPARAM>> downs;
        device.React(w, WM_KEYDOWN, [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
            std::lock_guard<std::mutex> lock(mutex);
            downs.emplace_back(GetMessageTime(), lParam);
            return 0;
        });
        const int64_t start = DeviceTick(device);
        device.Control({"key", "VK_DOWN", "--hold", std::to_string(c.holdMs)});
        device.Idle();
        std::lock_guard<std::mutex> lock(mutex);
        // Stops here if the counts differ, since the loop below uses one index for both lists.
        ASSERT_EQ(downs.size(), c.downsAfter.size()) << "hold " << c.holdMs;
        for (size_t i = 0; i < downs.size(); ++i) {
            EXPECT_EQ(downs[i].first - start, c.downsAfter[i]) << "hold " << c.holdMs << ", key-down " << i;
            EXPECT_EQ(downs[i].second & 0xFFFF, 1) << "the repeat count";
            EXPECT_EQ((downs[i].second >> 30) & 1, i == 0 ? 0 : 1) << "the previous state";
        }
    }
}

// ---- the viewer's stream ------------------------------------------------------------

// A control connection that streams pen and key events as the viewer does.
class ViewerStream {
public:
    explicit ViewerStream(const std::string& socketPath)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        proto::Hello hello;
        hello.clientKind = proto::ClientKind::Control;
        // The connection first says what kind of client it is. The reply is read at once, so that
        // Sync later finds its own reply next in the stream.
        Write(wire::EncodeMessage(proto::kRpc, 1, hello));
        ReadReply();
    }
    ~ViewerStream() { ::close(fd_); }
    void Pen(proto::PenPhase phase, int x, int y) { Send(proto::ViewerPen{phase, x, y}); }
    void Key(uint8_t vk, bool up) { Send(proto::ViewerKey{vk, up}); }
    // Returns once the device has handled everything sent before.
    void Sync()
    {
        // A query on the same connection is answered after the events sent ahead of it, so its
        // reply marks the point where they are done. Without this a Take could come too early, as
        // pen and key events bring no reply.
        proto::ControlQuery query;
        query.args = {"status"};
        Write(wire::EncodeMessage(proto::kRpc, 2, query));
        ReadReply();
    }

private:
    // Sends a one-way message: zeros stand where a request has kRpc and its number, and no reply
    // is read.
    template <typename Message> void Send(const Message& message) { Write(wire::EncodeMessage(0, 0, message)); }
    void Write(const std::vector<uint8_t>& frame) { EXPECT_TRUE(wire::WriteAll(fd_, frame.data(), frame.size())); }
    // Checks only that a whole frame arrives; what it says is dropped.
    void ReadReply()
    {
        wire::FrameHeader h;
        std::vector<uint8_t> payload;
        EXPECT_TRUE(wire::ReadFrame(fd_, h, payload));
    }
    int fd_ = -1;
};

TEST(ViewerStream, ThePenKeepsItsCaptureAndStaysOnTheScreen)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    Place(a, "w", 100, 50, 200, 100);
    Place(b, "other", 300, 300, 100, 100);
    device.Take();
    ViewerStream viewer(device.socket());
    viewer.Pen(proto::PenPhase::Down, 130, 70);
    viewer.Pen(proto::PenPhase::Move, 350, 350);
    // Outside the screen, so it is held to the nearest edge, 0,639. In the window at 100,50 that
    // is -100,589.
    viewer.Pen(proto::PenPhase::Move, -5, 9999);
    viewer.Pen(proto::PenPhase::Up, 131, 71);
    // A second press while the pen is down lifts it first.
    viewer.Pen(proto::PenPhase::Down, 130, 70);
    // The pen is still down at 130,70, so a gets an up at that last point, 30,20, before this
    // press goes to b's window as 10,20.
    viewer.Pen(proto::PenPhase::Down, 310, 320);
    viewer.Pen(proto::PenPhase::Up, 310, 320);
    viewer.Sync();
    std::map<std::string, std::vector<Seen>> seen;
    for (const Seen& s : device.Take()) seen[s.program].push_back(s);
    EXPECT_EQ(seen["a"], (std::vector<Seen>{{"a", "a.w", WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 20)},
                                            {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(250, 300)},
                                            {"a", "a.w", WM_MOUSEMOVE, MK_LBUTTON, Point(-100, 589)},
                                            {"a", "a.w", WM_LBUTTONUP, 0, Point(31, 21)},
                                            {"a", "a.w", WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 20)},
                                            {"a", "a.w", WM_LBUTTONUP, 0, Point(30, 20)}}));
    EXPECT_EQ(seen["b"], (std::vector<Seen>{{"b", "b.other", WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 20)},
                                            {"b", "b.other", WM_LBUTTONUP, 0, Point(10, 20)}}));
}

TEST(ViewerStream, KeysPassTheHooks)
{
    Device device;
    Program& a = device.Start("a");
    Program& b = device.Start("b");
    passingHook = SetHook(a, PassingHook);
    b.NewWindow("w");
    device.Take();
    ViewerStream viewer(device.socket());
    // The flag says whether the key goes up: first the press, then the release. The hook sees
    // these keys without the injected mark, unlike those from keybd_event.
    viewer.Key(VK_TVOLUMEDOWN, false);
    viewer.Key(VK_TVOLUMEDOWN, true);
    viewer.Sync();
    std::map<std::string, std::vector<Seen>> seen;
    for (const Seen& s : device.Take()) seen[s.program].push_back(s);
    EXPECT_EQ(seen["a"], HookSaw("a", "pass", VK_F7));
    EXPECT_EQ(seen["b"], KeyAt("b.w", VK_F7));
}

// ---- the stylus -----------------------------------------------------------------

TEST(Stylus, TheValueIsThereAtBootAndItsWatchesFire)
{
    Device device;
    Program& a = device.Start("a");
    EXPECT_EQ(device.Control({"reg", "get", "HKCU\\ControlPanel\\Keybd", "StylusOutStatus"}), "REG_DWORD 0\n");
    constexpr UINT kStylusChanged = WM_APP + 0x47;
    a.Run([&] {
        HREGNOTIFY notify = nullptr;
        // Asks for a message to the program's main window at each change of the value. The new
        // value arrives as wParam, and the 0 given here as user data comes back as lParam.
        RegistryNotifyWindow(HKEY_CURRENT_USER, STYLUS_STATUS_KEY, STYLUS_STATUS_VALUE, a.window(), kStylusChanged, 0,
                             nullptr, &notify);
    });
    device.Control({"stylus", "out"});
    EXPECT_EQ(device.Control({"stylus"}), "out\n");
    device.Control({"stylus", "in"});
    EXPECT_EQ(device.Control({"stylus"}), "in\n");
    // One message for each change, in order; asking for the state in between sends none.
    EXPECT_EQ(device.Take(), (std::vector<Seen>{{"a", "a.main", kStylusChanged, STYLUS_OUT, "0"},
                                                {"a", "a.main", kStylusChanged, STYLUS_IN, "0"}}));
}

}  // namespace
