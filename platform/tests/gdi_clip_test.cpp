// Window device contexts clipped to what shows of their window: two
// programs fill their windows, in both orders, in windows that overlap,
// were moved away or hidden, have children, or stand on a turned screen;
// the screenshot must show each window's colour exactly where it is
// visible. Then every drawing call on a window partly covered, and the
// window map's generation that tells readers of a change.
#include "device_fixture.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "platform/windowmap.h"
#include "screenshot_reader.h"

#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>

using fixture::Device;
using fixture::Program;

namespace {

// Indexed by a window's place in its case, so a case may have at most four windows. None is black,
// because black is what the test expects where no window shows.
constexpr COLORREF kColors[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 0)};

// A COLORREF has red in its lowest byte, while screenshot pixels have it in the highest: RGB(255,
// 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 here.
uint32_t Rgb(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// Idles the device before asking for the picture, so that drawing requested earlier is in it, and
// reads the file only after the device was told to write it.
shot::Image Shot(Device& d)
{
    d.Idle();
    std::string file = d.root() + "/shot.png";
    d.Control({"screenshot", file});
    return shot::Read(file);
}

HBRUSH Brush(COLORREF c) { return CreateSolidBrush(c); }

// Used to bring a child's rectangle from its parent's coordinates to the screen's.
RECT Offset(RECT r, int x, int y) { return RECT{r.left + x, r.top + y, r.right + x, r.bottom + y}; }

// Rectangles that don't meet give one whose right or bottom lies before its left or top, such as
// {150, 150, 140, 140}. It isn't normalized; loops from left to right and top to bottom simply run
// zero times over it.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Fills the whole client area without looking at what covers it, since leaving covered pixels
// alone is the device context's job and the thing being tested. Callers run it inside the program
// that owns the window.
void FillWindow(HWND hwnd, COLORREF color)
{
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = Brush(color);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

// A window of the case: made and shown in order, each in front of those
// before it (a child in front of its parent).
struct Placed {
    int program;  // 0 or 1
    RECT rect;    // a child's in its parent
    // The parent has to come earlier in the list, because the model and the test both go through
    // the list once and look the parent up by index.
    int parent;   // an earlier window, -1: top-level
    DWORD style;  // WS_CLIPCHILDREN or 0
};

// Applied once, after every window is shown and before the first fill. Hiding and moving act on
// the last window of the list, raising on the first.
enum class Then { Nothing, HideLast, MoveLast, RaiseFirst };

struct OverlapCase {
    const char* name;
    int degrees;
    std::vector<Placed> windows;
    Then then;
    // Has an effect only with Then::MoveLast, and is a whole rectangle, so a move may also change
    // the size.
    RECT movedTo;
};
void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }

// On the qvga screen, 240x320 (320x240 turned).
const OverlapCase kOverlapCases[] = {
    {"WindowInFront", 0, {{0, {20, 20, 200, 200}, -1, 0}, {1, {60, 60, 120, 120}, -1, 0}}, Then::Nothing, {}},
    {"WindowPartlyInFront", 0, {{0, {20, 20, 140, 140}, -1, 0}, {1, {80, 100, 220, 300}, -1, 0}}, Then::Nothing, {}},
    {"WindowMovedAway",
     0,
     {{0, {20, 20, 140, 140}, -1, 0}, {1, {60, 60, 180, 180}, -1, 0}},
     Then::MoveLast,
     {150, 200, 230, 300}},
    {"WindowHidden", 0, {{0, {20, 20, 140, 140}, -1, 0}, {1, {60, 60, 180, 180}, -1, 0}}, Then::HideLast, {}},
    {"WindowBehindRaised", 0, {{0, {20, 20, 140, 140}, -1, 0}, {1, {60, 60, 180, 180}, -1, 0}}, Then::RaiseFirst, {}},
    {"WindowOffTheScreen", 0, {{0, {-40, 250, 100, 400}, -1, 0}, {1, {60, 200, 300, 280}, -1, 0}}, Then::Nothing, {}},
    {"ChildOfAParentThatClipsChildren",
     0,
     {{0, {20, 20, 200, 200}, -1, WS_CLIPCHILDREN}, {0, {20, 30, 100, 90}, 0, 0}, {1, {150, 150, 230, 230}, -1, 0}},
     Then::Nothing,
     {}},
    {"ChildOfAParentThatDrawsOverIt",
     0,
     {{0, {20, 20, 200, 200}, -1, 0}, {0, {20, 30, 100, 90}, 0, 0}, {1, {150, 150, 230, 230}, -1, 0}},
     Then::Nothing,
     {}},
    {"ChildReachingOutOfItsParent",
     0,
     {{0, {20, 20, 140, 140}, -1, WS_CLIPCHILDREN}, {0, {80, 80, 200, 200}, 0, 0}, {1, {0, 240, 240, 320}, -1, 0}},
     Then::Nothing,
     {}},
    {"ChildOfAnotherProgramsWindow",
     0,
     {{0, {20, 20, 200, 200}, -1, WS_CLIPCHILDREN}, {1, {40, 40, 120, 120}, 0, 0}},
     Then::Nothing,
     {}},
    {"TurnedScreen", 90, {{0, {20, 20, 200, 120}, -1, 0}, {1, {150, 60, 300, 220}, -1, 0}}, Then::Nothing, {}},
    {"TurnedScreenChild",
     270,
     {{0, {10, 10, 300, 230}, -1, WS_CLIPCHILDREN}, {0, {200, 100, 320, 260}, 0, 0}, {1, {0, 0, 60, 60}, -1, 0}},
     Then::Nothing,
     {}},
};

// What the case leaves on the screen, worked out plainly: every window's
// place on the turned screen, what shows of it, and who may write where.
struct Model {
    int width, height;
    // Stored row by row: pixel (x, y) is at y * width + x.
    std::vector<int> owner;  // per pixel: the window that shows there, -1: none

    // Works out each window's place on the screen, then the stacking of the top-level windows, and
    // paints them from back to front so that a later one takes over the pixels it covers.
    Model(const OverlapCase& c, int w, int h) : width(w), height(h), owner(static_cast<size_t>(w * h), -1)
    {
        std::vector<RECT> place(c.windows.size());
        for (size_t i = 0; i < c.windows.size(); ++i) {
            place[i] = c.windows[i].rect;
            // The new rectangle replaces the old one before the parent's offset is added, so a
            // move is given in the same coordinates as the original place.
            if (i + 1 == c.windows.size() && c.then == Then::MoveLast) place[i] = c.movedTo;
            // The parent's place is already in screen coordinates, as it comes earlier in the
            // list. A child at {20, 30, 100, 90} in a parent at 20,20 lands at {40, 50, 120, 110}.
            if (int p = c.windows[i].parent; p >= 0)
                place[i] = Offset(place[i], place[static_cast<size_t>(p)].left, place[static_cast<size_t>(p)].top);
        }
        std::vector<size_t> tops;  // back to front
        for (size_t i = 0; i < c.windows.size(); ++i)
            if (c.windows[i].parent < 0) tops.push_back(i);
        // Moves the first top-level window to the end of the list, which is the front: 0, 1
        // becomes 1, 0.
        if (c.then == Then::RaiseFirst) std::rotate(tops.begin(), tops.begin() + 1, tops.end());
        for (size_t top : tops) {
            // A hidden window paints nothing, so the windows behind it keep those pixels. The list
            // holds only top-level windows, so a case that hides its last window needs that one to
            // be top-level.
            if (c.then == Then::HideLast && top + 1 == c.windows.size()) continue;
            Paint(c, place, top, RECT{0, 0, w, h});
        }
    }
    // Claims the window's pixels and then lets its children claim theirs on top. Each child is
    // limited to what its parent has left: a child at {100, 100, 220, 220} on the screen, in a
    // parent ending at 140,140, owns only {100, 100, 140, 140}.
    void Paint(const OverlapCase& c, const std::vector<RECT>& place, size_t i, const RECT& within)
    {
        RECT r = Intersect(place[i], within);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) owner[static_cast<size_t>(y * width + x)] = static_cast<int>(i);
        // Children come after their parent in the list, so the search starts behind it. Among
        // siblings the later one wins, as it is shown later.
        for (size_t child = i + 1; child < c.windows.size(); ++child)
            if (c.windows[child].parent == static_cast<int>(i)) Paint(c, place, child, r);
    }
    // Whether window i's device context may write where owner shows: its
    // own pixels, and its children's unless it clips them.
    static bool Writes(const OverlapCase& c, int i, int owner)
    {
        if (owner == i) return true;
        // Where no window shows, no window may write. The style that counts is that of the window
        // drawing, not that of the child being drawn over.
        if (owner < 0 || (c.windows[static_cast<size_t>(i)].style & WS_CLIPCHILDREN)) return false;
        // Climbs from the window that shows up through its parents and allows the write if it
        // meets i. A parent can thus reach its child's pixels, but a child never its parent's, nor
        // one top-level window another's.
        for (int at = c.windows[static_cast<size_t>(owner)].parent; at >= 0;
             at = c.windows[static_cast<size_t>(at)].parent)
            if (at == i) return true;
        return false;
    }
};

// The bool is the order of filling: false goes through the windows in list order, true in reverse.
class Overlap : public testing::TestWithParam<std::tuple<OverlapCase, bool>> {};

TEST_P(Overlap, EachWindowShowsItsColourExactlyWhereItIsVisible)
{
    const auto& [c, backwards] = GetParam();
    Device d(fixture::OnProfile("qvga"));
    // The turn comes before any window is made, so the rectangles of the case are coordinates on
    // the turned screen.
    if (c.degrees != 0) d.Control({"rotate", std::to_string(c.degrees)});
    Program* programs[] = {&d.Start("a"), &d.Start("b")};
    std::vector<HWND> windows;
    for (const Placed& p : c.windows) {
        HWND parent = p.parent >= 0 ? windows[static_cast<size_t>(p.parent)] : nullptr;
        HWND made = nullptr;
        // Each window is made inside its own program. Run has finished when it returns, which lets
        // the lambda hand the handle back through a captured local.
        programs[p.program]->Run([&] {
            DWORD style = p.style | (parent != nullptr ? WS_CHILD : 0);
            made = CreateWindowEx(0, u"Recorder", u"", style, p.rect.left, p.rect.top, p.rect.right - p.rect.left,
                                  p.rect.bottom - p.rect.top, parent, nullptr, nullptr, nullptr);
            ShowWindow(made, SW_SHOW);
        });
        // Checked out here because a fatal assertion only leaves the function it stands in; inside
        // the lambda the test would carry on with a null handle.
        ASSERT_NE(made, nullptr);
        windows.push_back(made);
    }
    programs[c.windows.back().program]->Run([&] {
        HWND last = windows.back();
        RECT to = c.movedTo;
        if (c.then == Then::HideLast) ShowWindow(last, SW_HIDE);
        if (c.then == Then::MoveLast) MoveWindow(last, to.left, to.top, to.right - to.left, to.bottom - to.top, TRUE);
    });
    // Goes through the program that owns the first window, which needn't be the one that owns the
    // last.
    if (c.then == Then::RaiseFirst) programs[c.windows[0].program]->Run([&] { SetForegroundWindow(windows[0]); });
    // Lets the new arrangement settle before the first fill, as the fills are judged against the
    // final places only.
    d.Idle();

    std::vector<int> order;
    for (size_t i = 0; i < windows.size(); ++i) order.push_back(static_cast<int>(i));
    if (backwards) std::reverse(order.begin(), order.end());
    // Each window fills itself exactly once. Between separate windows the order must make no
    // difference; it decides the result only where a parent may draw over its child.
    for (int i : order)
        programs[c.windows[static_cast<size_t>(i)].program]->Run(
            [&] { FillWindow(windows[static_cast<size_t>(i)], kColors[i]); });

    shot::Image image = Shot(d);
    // The model takes its size from the picture, so both use the same row length when the screen
    // is turned.
    Model model(c, image.width, image.height);
    ASSERT_EQ(image.width, c.degrees == 90 || c.degrees == 270 ? 320 : 240);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int owner = model.owner[static_cast<size_t>(y * image.width + x)];
            // Stays black only where no window shows, since a window may always write its own
            // pixels.
            uint32_t expected = 0;
            // Replays the fills in the order they were made, so the last window allowed to write
            // wins. With a parent that doesn't clip its child, list order leaves the child blue,
            // and the reverse order leaves the parent's red over it.
            for (int i : order)
                if (Model::Writes(c, i, owner)) expected = Rgb(kColors[i]);
            if (image.At(x, y) == expected) continue;
            // Only the first wrong pixel is described and the rest are counted, which keeps the
            // message short even if the whole screen is wrong.
            if (wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: #%06x, not #%06x", x, y, image.At(x, y), expected);
                first = text;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << first;
}

// Combines every case with both orders of filling, so each arrangement is tested twice on a fresh
// device.
INSTANTIATE_TEST_SUITE_P(Gdi, Overlap, testing::Combine(testing::ValuesIn(kOverlapCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<OverlapCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_BackToFront" : "_FrontToBack");
                         });

// ---- every call that writes a window's pixels ---------------------------------------

struct CallCase {
    const char* name;
    // Draws over the whole 120x120 client area, nowhere black; a colour it
    // leaves in places.
    std::function<void(HDC dc)> draw;
    // Has to appear somewhere in the visible part but needn't fill it, because the text case also
    // leaves letters in another colour.
    COLORREF solid;
};
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

const CallCase kCallCases[] = {
    {"FillRect",
     [](HDC dc) {
         RECT all{0, 0, 120, 120};
         HBRUSH brush = Brush(RGB(255, 0, 0));
         FillRect(dc, &all, brush);
         DeleteObject(brush);
     },
     RGB(255, 0, 0)},
    {"PatternBlt",
     [](HDC dc) {
         HBRUSH brush = Brush(RGB(255, 0, 255));
         HGDIOBJ old = SelectObject(dc, brush);
         // PATCOPY uses only the selected brush, so there is no source device context to pass.
         BitBlt(dc, 0, 0, 120, 120, nullptr, 0, 0, PATCOPY);
         // The old brush goes back first, because a GDI object must not be deleted while it is
         // selected into a device context.
         SelectObject(dc, old);
         DeleteObject(brush);
     },
     RGB(255, 0, 255)},
    {"Whiteness", [](HDC dc) { BitBlt(dc, 0, 0, 120, 120, nullptr, 0, 0, WHITENESS); }, RGB(255, 255, 255)},
    {"CopyFromMemory",
     [](HDC dc) {
         HDC memory = CreateCompatibleDC(dc);
         // Made to match the window's dc and not the memory one: a new memory device context holds
         // a monochrome bitmap, and a bitmap compatible with that would lose the colour.
         HBITMAP bitmap = CreateCompatibleBitmap(dc, 120, 120);
         HGDIOBJ old = SelectObject(memory, bitmap);
         RECT all{0, 0, 120, 120};
         HBRUSH brush = Brush(RGB(0, 255, 255));
         FillRect(memory, &all, brush);
         BitBlt(dc, 0, 0, 120, 120, memory, 0, 0, SRCCOPY);
         DeleteObject(brush);
         // Takes the bitmap out of the memory context before it is deleted, as a selected bitmap
         // can't be.
         SelectObject(memory, old);
         DeleteObject(bitmap);
         DeleteDC(memory);
     },
     RGB(0, 255, 255)},
    {"CopyWithinTheScreen",
     [](HDC dc) {
         // The left strip is the window's own; copied across, it must not
         // carry the covering window's pixels nor land on them.
         RECT strip{0, 0, 20, 120};
         HBRUSH brush = Brush(RGB(255, 255, 0));
         FillRect(dc, &strip, brush);
         DeleteObject(brush);
         // Five copies, at x = 20 to 100, fill the width up to 120. The source strip lies at 20 to
         // 40 on the screen, clear of the front window that starts at 80.
         for (int x = 20; x < 120; x += 20) BitBlt(dc, x, 0, 20, 120, dc, 0, 0, SRCCOPY);
     },
     RGB(255, 255, 0)},
    {"OpaqueText",
     [](HDC dc) {
         // Opaque mode paints the background of each character cell, so no black is left between
         // the letters.
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(0, 255, 0));
         SetTextColor(dc, RGB(0, 0, 128));
         TEXTMETRIC metrics;
         GetTextMetrics(dc, &metrics);
         // Steps by the font's line height until the area is full; the last line may reach below
         // 120, where the window's own edge cuts it. Thirty letters fill the width of 120 if each
         // is at least 4 pixels wide.
         for (int y = 0; y < 120; y += metrics.tmHeight) {
             RECT line{0, y, 120, y + metrics.tmHeight};
             DrawText(dc, u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", -1, &line, DT_SINGLELINE | DT_NOPREFIX);
         }
     },
     RGB(0, 255, 0)},
};

class EveryCall : public testing::TestWithParam<CallCase> {};

// a's window at 20,20 (120x120) under b's at 80,80, which is blue.
TEST_P(EveryCall, LeavesTheWindowInFrontAlone)
{
    const CallCase& c = GetParam();
    Device d(fixture::OnProfile("qvga"));
    Program& a = d.Start("a");
    Program& b = d.Start("b");
    HWND under = a.NewWindow("under");
    HWND front = b.NewWindow("front");
    a.Run([&] { MoveWindow(under, 20, 20, 120, 120, FALSE); });
    b.Run([&] {
        MoveWindow(front, 80, 80, 120, 120, FALSE);
        // The front window gets its colour before the other one draws, so any pixel that the
        // tested call lets through replaces blue and is counted.
        FillWindow(front, RGB(0, 0, 255));
    });
    // The window below asks for its device context only after this, once the two windows are in
    // their final places.
    d.Idle();
    a.Run([&] {
        HDC dc = GetDC(under);
        ASSERT_NE(dc, nullptr);
        c.draw(dc);
        ReleaseDC(under, dc);
    });
    shot::Image image = Shot(d);
    int covered = 0, drawn = 0, solid = 0;
    // Goes over the whole front window, not just the shared corner, so a write landing anywhere on
    // it counts.
    for (int y = 80; y < 200; ++y)
        for (int x = 80; x < 200; ++x) covered += image.At(x, y) != 0x0000FFu;
    for (int y = 20; y < 140; ++y) {
        for (int x = 20; x < 140; ++x) {
            // Skips the 60x60 corner from 80,80 to 140,140 that the front window covers.
            if (x >= 80 && y >= 80) continue;
            // Anything but black counts as drawn, which works only because each call of the table
            // leaves no black behind.
            drawn += image.At(x, y) != 0;
            solid += image.At(x, y) == Rgb(c.solid);
        }
    }
    EXPECT_EQ(covered, 0) << "pixels of the window in front changed";
    // The window has 14400 pixels and 3600 of them are covered, so exactly 10800 must be drawn.
    // Clipping away too much fails here, clipping too little fails the check above.
    EXPECT_EQ(drawn, 120 * 120 - 60 * 60) << "the visible part is drawn";
    EXPECT_GT(solid, 0);
}

INSTANTIATE_TEST_SUITE_P(Gdi, EveryCall, testing::ValuesIn(kCallCases),
                         [](const testing::TestParamInfo<CallCase>& info) { return info.param.name; });

// The whole screen's device context draws over every window.
TEST(ScreenDc, IsNotClipped)
{
    Device d(fixture::OnProfile("qvga"));
    Program& b = d.Start("b");
    HWND front = b.NewWindow("front");
    // White first, so the blue found later can only come from the drawing on the screen's device
    // context.
    b.Run([&] { FillWindow(front, RGB(255, 255, 255)); });
    d.UseDriver();
    // A null window asks for the whole screen. The drawing is done here and not inside a program's
    // Run, after the switch to the driver.
    HDC dc = GetDC(nullptr);
    RECT all{0, 0, 240, 320};
    HBRUSH brush = Brush(RGB(0, 0, 255));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, dc);
    shot::Image image = Shot(d);
    EXPECT_EQ(image.At(50, 50), 0x0000FFu);
    EXPECT_EQ(image.At(200, 300), 0x0000FFu);
}

// ---- the map's generation -----------------------------------------------------------

struct MapView {
    // Stays null if the file can't be opened or mapped. The other methods use it unchecked, so a
    // test must assert on it first.
    const WindowMapHeader* header = nullptr;
    size_t bytes = 0;
    explicit MapView(const std::string& root)
    {
        int fd = ::open((root + "/.device/windowmap").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        bytes = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
        // A shared mapping shows what the device writes afterwards, so one view can read the
        // generation both before and after a change.
        void* memory = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (memory != MAP_FAILED) header = static_cast<const WindowMapHeader*>(memory);
    }
    ~MapView()
    {
        // Unmaps the same length that was mapped. The cast is needed because munmap takes a
        // pointer to non-const memory.
        if (header != nullptr) ::munmap(const_cast<WindowMapHeader*>(header), bytes);
    }
    uint32_t Generation() const { return header->generation.load(); }
    // The window that shows at the turned screen's (x, y).
    uint32_t WindowAt(int x, int y) const
    {
        // The generation selects which copy of the map to read, so it is fetched anew on each call
        // and never kept from an earlier one.
        const WindowMapCopy* copy = WindowMapCopyOf(header, Generation());
        // The ids are laid out for the panel, so the view uses the copy's rotation to turn a point
        // on the turned screen into an index.
        ScreenView view = ViewOfPanel(header->width, header->height, header->pitch, copy->rotation);
        // Goes in two steps: the pixel gives a small id, and the id picks the entry that holds the
        // window's handle value.
        return copy->entries[WindowMapIdAt(WindowMapIds(copy) + view.At(x, y))].hwnd;
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Device&, Program&, HWND)> change;
    // Whether the generation has to differ afterwards. False is checked just as strictly: the
    // generation must then stay the same.
    bool moves;
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// Each run by the window's program but the turn, which the device is told.
template <typename Call> std::function<void(Device&, Program&, HWND)> ByProgram(Call call)
{
    // The call is captured by value because the returned function outlives this one's parameter.
    // The inner lambda may use references, as Run is over before they go away.
    return [call](Device&, Program& program, HWND w) { program.Run([&] { call(w); }); };
}

// Changes to a window's place, size, order or existence, and a turn of the screen, must move the
// generation. A new title alters nothing about which window shows where, so it must not.
const ChangeCase kChangeCases[] = {
    {"Hidden", ByProgram([](HWND w) { ShowWindow(w, SW_HIDE); }), true},
    {"Minimized", ByProgram([](HWND w) { ShowWindow(w, SW_MINIMIZE); }), true},
    {"Moved", ByProgram([](HWND w) { MoveWindow(w, 50, 50, 100, 100, FALSE); }), true},
    {"Resized", ByProgram([](HWND w) { SetWindowPos(w, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER); }), true},
    {"Lowered", ByProgram([](HWND w) { SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }), true},
    {"Destroyed", ByProgram([](HWND w) { DestroyWindow(w); }), true},
    {"Created",
     ByProgram([](HWND) { CreateWindowEx(0, u"Recorder", u"", 0, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr); }),
     true},
    {"ScreenTurned",
     [](Device& d, Program&, HWND) {
         d.Control({"rotate", "180"});
     },
     true},
    {"Retitled", ByProgram([](HWND w) { SetWindowText(w, u"title"); }), false},
};

class MapGeneration : public testing::TestWithParam<ChangeCase> {};

TEST_P(MapGeneration, MovesWhenWhatShowsWhereMayChange)
{
    const ChangeCase& c = GetParam();
    Device d(fixture::OnProfile("qvga"));
    Program& a = d.Start("a");
    HWND back = a.NewWindow("back");
    HWND w = a.NewWindow("w");
    a.Run([&] {
        // Covers the whole 240x320 screen, so there is always a window to show through when the
        // other is hidden, moved, lowered or destroyed.
        MoveWindow(back, 0, 0, 240, 320, FALSE);
        // Puts w in front, as otherwise lowering it might change nothing.
        SetForegroundWindow(w);
    });
    d.Idle();
    MapView map(d.root());
    ASSERT_NE(map.header, nullptr);
    // Confirms the starting arrangement: w shows at 10,10 and ends before 150,150, where the
    // window behind it shows. It also proves that the map is read correctly before its generation
    // is relied on.
    EXPECT_EQ(map.WindowAt(10, 10), rt::FromHwnd(w));
    EXPECT_EQ(map.WindowAt(150, 150), rt::FromHwnd(back));
    // Read after the device has idled, so that making and arranging the two windows isn't mistaken
    // for the change under test.
    uint32_t before = map.Generation();
    c.change(d, a, w);
    d.Idle();
    // Compares only for a difference, since one change may move the generation by more than one
    // step.
    EXPECT_EQ(map.Generation() != before, c.moves);
}

INSTANTIATE_TEST_SUITE_P(Gdi, MapGeneration, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
