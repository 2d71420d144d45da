// The frame buffer of the device's screen, rotation, display power, the
// shell's full-screen state and the all-keys switch, and the repaint of
// uncovered windows.
#include "device/server/screen.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "device/server/profile.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/text.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dev {

namespace {

// SHFullScreen flags: each pair shows or hides one piece of the shell.
constexpr uint32_t kShowTaskbar = 0x01, kHideTaskbar = 0x02;
constexpr uint32_t kShowSipButton = 0x04, kHideSipButton = 0x08;
constexpr uint32_t kShowStartIcon = 0x10, kHideStartIcon = 0x20;

// Right and bottom edges are exclusive, so rectangles that only touch do not meet: 0..10 and
// 10..20 across fail at 10 < 10.
bool Intersects(const proto::Rect& a, const proto::Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A window shows only if it and each ancestor are visible and not minimized, so the walk goes up
// to the top and stops at the first one that is not.
bool OnScreen(Device& d, const Window& w)
{
    for (const Window* at = &w; at != nullptr; at = at->parent != 0 ? FindWindow(d, at->parent) : nullptr) {
        if (!at->visible || at->minimized) return false;
    }
    return true;
}

// The root counts as part of its own subtree, because the walk starts at the window itself.
bool InSubtree(Device& d, const Window& w, uint32_t root)
{
    for (const Window* at = &w; at != nullptr; at = at->parent != 0 ? FindWindow(d, at->parent) : nullptr) {
        if (at->hwnd == root) return true;
    }
    return false;
}

// The program holding all keys, while it runs.
uint32_t AllKeysPid(Device& d)
{
    Process* p = d.screen ? FindProcess(d, d.screen->allKeysPid) : nullptr;
    return p != nullptr && !p->exited ? p->pid : 0;
}

ControlAnswer Fail(const std::string& message) { return ControlAnswer{ERROR_INVALID_PARAMETER, message}; }

// The cursor of the program whose window is in front.
std::string FrontCursor(Device& d)
{
    const Window* front = FindWindow(d, d.foreground);
    if (front == nullptr) return "none";
    // Entries are kept by process and are not removed when a process goes; they are dropped here,
    // before the lookup. A front program without an entry counts as cursor 0, which is shown as
    // "none".
    std::erase_if(d.screen->cursors, [&](const auto& entry) { return FindProcess(d, entry.first) == nullptr; });
    auto it = d.screen->cursors.find(front->pid);
    const uint32_t cursor = it == d.screen->cursors.end() ? 0 : it->second;
    if (cursor == 32512) return "arrow";
    if (cursor == 32514) return "wait";
    return cursor == 0 ? "none" : Formatted("%u", cursor);
}

// Only the hide bits are read, so flags of 0 mean that everything is shown; 0x22 hides the taskbar
// and the start icon and leaves the sip button. The JSON form has no braces because ScreenStatus
// puts it inside its own object.
std::string ShellPieces(uint32_t flags, bool json)
{
    bool taskbar = (flags & kHideTaskbar) == 0, sip = (flags & kHideSipButton) == 0,
         start = (flags & kHideStartIcon) == 0;
    if (json)
        return Formatted("\"taskbar\": %s, \"sipButton\": %s, \"startIcon\": %s", taskbar ? "true" : "false",
                         sip ? "true" : "false", start ? "true" : "false");
    return Formatted("taskbar %s, sip button %s, start icon %s", taskbar ? "shown" : "hidden", sip ? "shown" : "hidden",
                     start ? "shown" : "hidden");
}

}  // namespace

bool OpenScreen(Device& d, std::string& error)
{
    const DeviceProfile& profile = ProfileNamed(d.options.profile);
    auto state =
        std::unique_ptr<ScreenState, void (*)(ScreenState*)>(new ScreenState, [](ScreenState* s) { delete s; });
    state->path = d.deviceDir + "/framebuffer";
    // Two bytes a pixel, the same as the pitch below: a panel of 240 by 320 takes 153600 bytes
    // after the header.
    size_t pixels = static_cast<size_t>(profile.width) * static_cast<size_t>(profile.height) * 2;
    state->mappedBytes = FramebufferHeader::kPixelsOffset + pixels;
    state->fd = ::open(state->path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The truncated file is grown to its full size before it is mapped, since touching a mapped
    // page beyond the end of a file raises SIGBUS. The new bytes read as zero.
    if (state->fd < 0 || ::ftruncate(state->fd, static_cast<off_t>(state->mappedBytes)) != 0) {
        error = "cannot create the frame buffer " + state->path;
        return false;
    }
    void* memory = ::mmap(nullptr, state->mappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, state->fd, 0);
    if (memory == MAP_FAILED) {
        error = "cannot map the frame buffer";
        return false;
    }
    state->panelWidth = static_cast<uint32_t>(profile.width);
    state->panelHeight = static_cast<uint32_t>(profile.height);
    state->pitch = state->panelWidth * 2;
    // Builds the header in place at the start of the mapping, so its atomics live in the shared
    // file itself and a change to them is seen by whoever maps it.
    auto* header = new (memory) FramebufferHeader{};
    header->width = state->panelWidth;
    header->height = state->panelHeight;
    header->pitch = state->pitch;
    header->format = profile.pixelFormat;
    header->displayOn.store(1);
    header->magic = FramebufferHeader::kMagic;
    state->header = header;
    if (!OpenWindowMap(state->map, d.deviceDir, state->panelWidth, state->panelHeight, state->pitch, error))
        return false;
    // Set only after each step has succeeded, so a test of d.screen elsewhere in the file means a
    // screen with its header and window map in place.
    d.screen = std::move(state);
    UpdateWindowMap(d);
    return true;
}

// Does nothing without a screen. The reset comes last because it frees only the struct, and the
// mapping's address, its size and the descriptor are read from that struct.
void CloseScreen(Device& d)
{
    if (!d.screen) return;
    CloseWindowMap(d.screen->map);
    if (d.screen->header != nullptr) ::munmap(d.screen->header, d.screen->mappedBytes);
    if (d.screen->fd >= 0) ::close(d.screen->fd);
    d.screen.reset();
}

namespace {

// Needs an open screen, which callers test first. The panel's size and pitch come from the
// server's own copy, and only the rotation is read from the shared header.
ScreenView ScreenViewNow(Device& d)
{
    const ScreenState& s = *d.screen;
    return ViewOfPanel(s.panelWidth, s.panelHeight, s.pitch, s.header->rotation.load());
}

}  // namespace

int ScreenWidth(Device& d) { return d.screen ? ScreenViewNow(d).width : 0; }
int ScreenHeight(Device& d) { return d.screen ? ScreenViewNow(d).height : 0; }
int ScreenRotationDegrees(Device& d) { return d.screen ? static_cast<int>(d.screen->header->rotation.load()) : 0; }
bool DisplayOn(Device& d) { return d.screen && d.screen->header->displayOn.load() != 0; }

// Takes the four right angles and refuses the rest, or a missing screen, before anything changes.
// Turning to the present angle is not a special case: the pixels are cleared and the windows are
// told again.
bool RotateScreen(Device& d, int degrees)
{
    if (!d.screen || (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)) return false;
    FramebufferHeader& header = *d.screen->header;
    // Stored before the rest because ScreenWidth and ScreenHeight work out the new size from this
    // value.
    header.rotation.store(static_cast<uint32_t>(degrees));
    // Clears just the pixels: the mapped size less the offset at which they start leaves the
    // header untouched.
    std::memset(FramebufferPixels(&header), 0, d.screen->mappedBytes - FramebufferHeader::kPixelsOffset);
    header.surfaceLoss.fetch_add(1);
    header.generation.fetch_add(1);
    // The shell's desktop always covers the screen; the programs' windows
    // keep their rectangles and follow the setting change themselves.
    int32_t width = ScreenWidth(d), height = ScreenHeight(d);
    if (Window* desktop = FindWindow(d, d.desktop)) {
        proto::Rect before = desktop->rect;
        desktop->rect = proto::Rect{0, 0, width, height};
        // Sent only when the desktop's size differs. The height goes in the upper 16 bits and the
        // width in the lower: 320 by 240 gives 0x00F00140.
        if (before.right - before.left != width || before.bottom - before.top != height)
            SendNotify(d, desktop->hwnd, WM_SIZE, SIZE_RESTORED, static_cast<int64_t>(height) << 16 | (width & 0xFFFF));
    }
    UpdateWindowMap(d);
    AddTraceNote(d, "device", Formatted("rotate %d", degrees));
    // Sent, as the platform sends setting changes: the receivers run it
    // before their posted messages, and nobody waits for the answers.
    for (uint32_t hwnd : std::vector<uint32_t>(d.zOrder))
        SendNotify(d, hwnd, WM_SETTINGCHANGE, SETTINGCHANGE_SCREEN_ROTATED, 0);
    Log(d, "screen rotated to %d degrees: %dx%d", degrees, width, height);
    return true;
}

void SetDisplayPower(Device& d, bool on)
{
    if (!d.screen) return;
    // The exchange returns the old state, so only a real change moves the generation on and is
    // logged; setting the same state again does neither.
    if ((d.screen->header->displayOn.exchange(on ? 1 : 0) != 0) != on) {
        d.screen->header->generation.fetch_add(1);
        Log(d, "display powered %s", on ? "on" : "off");
    }
}

// The test for 0 matters: AllKeysPid returns 0 when no running program holds the keys, and a pid
// of 0 would then seem to hold them.
bool AllKeysHeldBy(Device& d, uint32_t pid) { return pid != 0 && AllKeysPid(d) == pid; }

// Also drops the entries of windows that no longer exist, which is why ScreenFullScreen calls it
// without using the result. The flags are hide bits only, and a foreground window that never set
// any gives 0.
uint32_t ForegroundFullScreenFlags(Device& d)
{
    if (!d.screen) return 0;
    std::erase_if(d.screen->fullScreen, [&](const auto& entry) { return FindWindow(d, entry.first) == nullptr; });
    auto it = d.screen->fullScreen.find(d.foreground);
    return it == d.screen->fullScreen.end() ? 0 : it->second;
}

bool IsShellBar(const Window& w) { return w.className == u"HHTaskBar" || w.className == u"menu_worker"; }

// A shell bar that is itself in front does not give way. barsGiveWay is the state FollowFullScreen
// last stored, not a fresh look at the flags.
bool GivesWayToFullScreen(Device& d, const Window& w)
{
    return d.screen && d.screen->barsGiveWay && IsShellBar(w) && w.hwnd != d.foreground;
}

// The result depends on both the foreground window and its flags, so this has to run after a
// change of either, or barsGiveWay goes stale. When the state is the same as before it returns
// without work.
void FollowFullScreen(Device& d)
{
    if (!d.screen) return;
    const bool giveWay = (ForegroundFullScreenFlags(d) & kHideTaskbar) != 0;
    if (giveWay == d.screen->barsGiveWay) return;
    d.screen->barsGiveWay = giveWay;
    UpdateWindowMap(d);
    // Bars that give way need no painting; bars that come back have to be repainted, so the
    // visible ones are exposed.
    if (giveWay) return;
    for (auto& [hwnd, w] : d.windows)
        if (IsShellBar(w) && w.visible && !w.minimized) ExposeWindow(d, hwnd);
}

// A window's rectangle is relative to its parent, so the origin of each ancestor is added on the
// way up: a child at 5,5 in a top window at 10,20 is at 15,25 on the screen.
proto::Rect ScreenRectOf(Device& d, const Window& w)
{
    proto::Rect r = w.rect;
    for (Window* parent = FindWindow(d, w.parent); parent != nullptr;
         parent = parent->parent != 0 ? FindWindow(d, parent->parent) : nullptr) {
        r.left += parent->rect.left;
        r.right += parent->rect.left;
        r.top += parent->rect.top;
        r.bottom += parent->rect.top;
    }
    return r;
}

// Asks each shown window that meets the area to repaint, apart from the window `except` and its
// descendants. Children are tested on their own, by their own screen rectangles, and an empty area
// asks nobody.
void ExposeArea(Device& d, const proto::Rect& area, uint32_t except)
{
    if (area.left >= area.right || area.top >= area.bottom) return;
    for (auto& [hwnd, w] : d.windows) {
        if (InSubtree(d, w, except) || !OnScreen(d, w) || !Intersects(ScreenRectOf(d, w), area)) continue;
        Process* owner = FindProcess(d, w.pid);
        if (owner == nullptr) continue;
        Deliver(d, *owner, w.tid, proto::DeliverInvalidate{hwnd});
    }
}

// Repaints a window and its shown descendants. OnScreen settles the ancestors once at the start;
// after that the list serves as a stack, and each window taken from it adds its children.
void ExposeWindow(Device& d, uint32_t hwnd)
{
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr || !OnScreen(d, *w)) return;
    std::vector<uint32_t> shown{hwnd};
    while (!shown.empty()) {
        Window* at = FindWindow(d, shown.back());
        shown.pop_back();
        // A hidden or minimized window is passed over before its children are added, so its whole
        // branch is left out.
        if (at == nullptr || !at->visible || at->minimized) continue;
        if (Process* owner = FindProcess(d, at->pid)) Deliver(d, *owner, at->tid, proto::DeliverInvalidate{at->hwnd});
        shown.insert(shown.end(), at->children.begin(), at->children.end());
    }
}

proto::ScreenProfile::Reply Handle(Device& d, Process&, const proto::ScreenProfile&)
{
    const DeviceProfile& profile = ProfileNamed(d.options.profile);
    proto::ScreenProfile::Reply reply;
    reply.dpi = static_cast<uint32_t>(profile.dpi);
    reply.oemInfo = profile.oemInfo;
    reply.platformType = profile.platformType;
    reply.osMajor = profile.osMajor;
    reply.osMinor = profile.osMinor;
    reply.osBuild = profile.osBuild;
    reply.surfaceLayout = profile.surfaceLayout;
    reply.hasDirectDraw = profile.hasDirectDraw;
    reply.hasRawFrameBuffer = profile.hasRawFrameBuffer;
    return reply;
}

proto::ScreenRotate::Reply Handle(Device& d, Process&, const proto::ScreenRotate& m)
{
    proto::ScreenRotate::Reply reply;
    // Read before the turn, since RotateScreen overwrites the rotation; on a refused angle it is
    // still the angle in force.
    reply.previous = ScreenRotationDegrees(d);
    if (!RotateScreen(d, static_cast<int>(m.degrees))) reply.error = ERROR_INVALID_PARAMETER;
    return reply;
}

proto::ScreenPower::Reply Handle(Device& d, Process&, const proto::ScreenPower& m)
{
    proto::ScreenPower::Reply reply;
    reply.previous = DisplayOn(d) ? 1 : 0;
    SetDisplayPower(d, m.on);
    return reply;
}

proto::ScreenFullScreen::Reply Handle(Device& d, Process&, const proto::ScreenFullScreen& m)
{
    proto::ScreenFullScreen::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr || !d.screen) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    ForegroundFullScreenFlags(d);  // forgets the windows that are gone
    // Creates an entry of 0, with nothing hidden, for a window that had none, so `previous` is
    // then 0.
    uint32_t& hidden = d.screen->fullScreen[m.hwnd];
    reply.previous = hidden;
    const uint32_t pairs[][2] = {
        {kShowTaskbar, kHideTaskbar}, {kShowSipButton, kHideSipButton}, {kShowStartIcon, kHideStartIcon}};
    for (const auto& [show, hide] : pairs) {
        // For each pair hide wins when both bits are given, and a pair with neither bit keeps its
        // state. With 0x02 stored, flags of 0x09 show the taskbar and hide the sip button, which
        // leaves 0x08.
        if (m.flags & hide) hidden |= hide;
        else if (m.flags & show) hidden &= ~hide;
    }
    FollowFullScreen(d);
    return reply;
}

proto::ScreenAllKeys::Reply Handle(Device& d, Process& p, const proto::ScreenAllKeys& m)
{
    proto::ScreenAllKeys::Reply reply;
    if (d.screen) {
        reply.previous = d.screen->allKeysPid == p.pid ? 1 : 0;
        // The last program to switch it on takes the keys over from an earlier holder, but only
        // the holder can switch it off. `previous` tells whether the caller itself held them.
        if (m.on) d.screen->allKeysPid = p.pid;
        else if (d.screen->allKeysPid == p.pid) d.screen->allKeysPid = 0;
    }
    return reply;
}

proto::ScreenCursor::Reply Handle(Device& d, Process& p, const proto::ScreenCursor& m)
{
    proto::ScreenCursor::Reply reply;
    if (!d.screen) return reply;
    // A program's first call creates its entry as 0, so `previous` is 0 then.
    uint32_t& shown = d.screen->cursors[p.pid];
    reply.previous = shown;
    shown = m.cursor;
    return reply;
}

ControlAnswer RotateCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() != 2) return Fail("usage: rotate 0|90|180|270");
    char* end = nullptr;
    long degrees = std::strtol(args[1].c_str(), &end, 10);
    // The text must be a number to its end, so "90x" is refused before the screen is touched;
    // RotateScreen then judges the angle.
    if (end == args[1].c_str() || *end != 0 || !RotateScreen(d, static_cast<int>(degrees)))
        return Fail("the screen turns to 0, 90, 180 or 270 degrees, not " + args[1]);
    return ControlAnswer{0, json ? Formatted("{\"rotation\": %ld, \"width\": %d, \"height\": %d}", degrees,
                                             ScreenWidth(d), ScreenHeight(d))
                                 : Formatted("rotation %ld, %dx%d\n", degrees, ScreenWidth(d), ScreenHeight(d))};
}

ControlAnswer DisplayCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (!d.screen) return ControlAnswer{ERROR_INVALID_PARAMETER, "the device has no screen"};
    if (args.size() == 2 && args[1] == "lose-surface") {
        // Only the loss counter moves, as it does in a rotation; the pixels, the rotation and the
        // generation stay as they are.
        d.screen->header->surfaceLoss.fetch_add(1);
        return ControlAnswer{};
    }
    if (args.size() == 3 && args[1] == "power" && (args[2] == "on" || args[2] == "off")) {
        SetDisplayPower(d, args[2] == "on");
        return ControlAnswer{};
    }
    if (args.size() != 1) return Fail("usage: display [power on|off | lose-surface]");
    std::string text = ScreenStatus(d, json);
    // ScreenStatus begins its JSON with a comma and a space, to follow other members of a larger
    // object. Skipping those two characters and adding braces makes it an object of its own.
    return ControlAnswer{0, json ? "{" + text.substr(2) + "}" : text};
}

ControlAnswer ScreenshotCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() != 2) return Fail("usage: screenshot FILE.png");
    if (!d.screen) return ControlAnswer{ERROR_INVALID_PARAMETER, "the device has no screen"};
    const ScreenState& s = *d.screen;
    // The header lies in a shared file that others can write to, so its size and pitch are
    // compared with the server's own copy before the screenshot is made from it.
    if (s.header->width != s.panelWidth || s.header->height != s.panelHeight || s.header->pitch != s.pitch)
        return ControlAnswer{ERROR_READ_FAULT, "the frame buffer's header was overwritten"};
    std::string error;
    if (!WriteScreenshot(*s.header, args[1], error)) return ControlAnswer{ERROR_WRITE_FAULT, error};
    return ControlAnswer{0, json ? Formatted("{\"file\": %s, \"width\": %d, \"height\": %d}",
                                             JsonQuote(args[1]).c_str(), ScreenWidth(d), ScreenHeight(d))
                                 : Formatted("%s %dx%d\n", args[1].c_str(), ScreenWidth(d), ScreenHeight(d))};
}

std::string ScreenStatus(Device& d, bool json)
{
    // Without a screen the JSON form is empty, so the object it would be appended to simply gets
    // no "screen" member.
    if (!d.screen) return json ? "" : "screen none\n";
    const FramebufferHeader& header = *d.screen->header;
    uint32_t flags = ForegroundFullScreenFlags(d);
    // Stays empty when no running program holds the keys, which is then shown as null in JSON and
    // as "off" in the text.
    std::string keys = AllKeysPid(d) != 0 ? ProcessName(d, AllKeysPid(d)) : std::string();
    const std::string cursor = FrontCursor(d);
    if (json) {
        return Formatted(
            ", \"screen\": {\"width\": %d, \"height\": %d, \"rotation\": %u, \"format\": %u, "
            "\"display\": \"%s\", %s, \"allKeys\": %s, \"cursor\": %s}",
            ScreenWidth(d), ScreenHeight(d), header.rotation.load(), header.format,
            header.displayOn.load() ? "on" : "off", ShellPieces(flags, true).c_str(),
            keys.empty() ? "null" : JsonQuote(keys).c_str(), JsonQuote(cursor).c_str());
    }
    return Formatted("screen %dx%d, rotation %u, format %u\ndisplay %s\nshell %s\nall keys %s\ncursor %s\n",
                     ScreenWidth(d), ScreenHeight(d), header.rotation.load(), header.format,
                     header.displayOn.load() ? "on" : "off", ShellPieces(flags, false).c_str(),
                     keys.empty() ? "off" : ("on (" + keys + ")").c_str(), cursor.c_str());
}

}  // namespace dev
