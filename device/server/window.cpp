// Windows: the device owns every window's shared state (class, title,
// styles, rectangle, visibility, parent, owner, the procedure messages go to)
// and the stacking order of top-level windows, topmost ones in front. It
// decides foreground and focus and hands the activation messages to the
// threads that own the windows: the calling thread runs its own at once.
#include "device/server/requests.h"
#include "device/server/screen.h"
#include "device/server/window_map.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/path.h"
#include "platform/window.h"

#include <algorithm>

namespace dev {

namespace {

// The topmost flag is read from exStyle each time, so a change to that bit takes effect at once,
// but the window must then be put back into d.zOrder to keep the topmost band in front.
bool IsTopmost(const Window& w) { return (w.exStyle & WS_EX_TOPMOST) != 0; }

// Whether SetWindowPos's insertAfter is one of the platform's named places.
bool Names(int64_t insertAfter, HWND place) { return insertAfter == reinterpret_cast<intptr_t>(place); }

// Climbs the parent links to the root and returns its id, or 0 for an unknown window. Activate and
// the foreground and focus requests use it to turn a child into the window that can hold the
// foreground.
uint32_t TopLevelOf(Device& d, uint32_t hwnd)
{
    Window* w = FindWindow(d, hwnd);
    while (w != nullptr && w->parent != 0) {
        Window* parent = FindWindow(d, w->parent);
        // A parent id that no longer resolves ends the climb, so the last window found counts as
        // the top level.
        if (parent == nullptr) break;
        w = parent;
    }
    return w == nullptr ? 0 : w->hwnd;
}

// A window counts as its own descendant, because the walk tests hwnd itself before going to its
// parent.
bool IsDescendant(Device& d, uint32_t hwnd, uint32_t ancestor)
{
    for (Window* w = FindWindow(d, hwnd); w != nullptr; w = FindWindow(d, w->parent)) {
        if (w->hwnd == ancestor) return true;
        if (w->parent == 0) break;
    }
    return false;
}

// Puts a top-level window at the front of its band (topmost windows first).
void RaiseTopLevel(Device& d, Window& w)
{
    // Taking the window out first keeps its id from appearing twice and lets the band search below
    // run over the others only.
    std::erase(d.zOrder, w.hwnd);
    auto at = d.zOrder.begin();
    if (!IsTopmost(w)) {
        while (at != d.zOrder.end() && IsTopmost(d.windows[*at])) ++at;
    }
    d.zOrder.insert(at, w.hwnd);
}

// Moves a window to the back of its own band. With T1 and T2 topmost and the order T1, T2, A, B,
// lowering T1 gives T2, T1, A, B, while lowering A gives T1, T2, B, A.
void LowerTopLevel(Device& d, Window& w)
{
    std::erase(d.zOrder, w.hwnd);
    if (IsTopmost(w)) {
        auto at = d.zOrder.begin();
        while (at != d.zOrder.end() && IsTopmost(d.windows[*at])) ++at;
        d.zOrder.insert(at, w.hwnd);
    } else {
        d.zOrder.push_back(w.hwnd);
    }
}

void PlaceAfter(Device& d, Window& w, uint32_t after)
{
    std::erase(d.zOrder, w.hwnd);
    auto at = std::find(d.zOrder.begin(), d.zOrder.end(), after);
    // The window itself was erased just above, so naming it as its own predecessor ends up here
    // too, as does an id that is not top-level. Both fall back to the front of the band.
    if (at == d.zOrder.end()) {
        RaiseTopLevel(d, w);
        return;
    }
    d.zOrder.insert(at + 1, w.hwnd);
}

// A message of the activation sequence: run by the caller when it owns the
// window, otherwise queued as a sent message for the owner's thread.
void Queue(Device& d, uint32_t callerTid, std::vector<proto::LocalMessage>& local, uint32_t hwnd, uint32_t message,
           uint64_t wParam, int64_t lParam)
{
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr) return;
    // The order of calls to Queue is the order in `local`, which the caller gets back in its
    // reply. Messages for other threads leave through SendNotify right away.
    if (w->tid == callerTid) {
        local.push_back(proto::LocalMessage{hwnd, message, wParam, lParam});
    } else {
        SendNotify(d, hwnd, message, wParam, lParam);
    }
}

// Decides which windows may take over when the foreground is lost. Tool windows and no-activate
// windows are passed over, and so are children, since the foreground is a top-level window.
bool CanActivate(const Window& w)
{
    return w.parent == 0 && w.visible && !w.minimized && w.enabled &&
           (w.exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) == 0;
}

// After the foreground window went away: the front-most window that can be
// activated takes over.
void ActivateNext(Device& d, uint32_t callerTid, std::vector<proto::LocalMessage>& local, uint32_t leaving)
{
    for (uint32_t hwnd : d.zOrder) {
        Window& w = d.windows[hwnd];
        // The leaving window is excluded by id, as it may still look fit for activation.
        // d.foreground still names it here, so Activate also sends it the deactivation messages.
        if (hwnd != leaving && CanActivate(w)) {
            Activate(d, hwnd, callerTid, local);
            return;
        }
    }
    // Reached only when no other window qualifies. The leaving window is then deactivated with an
    // lParam of 0, as there is no successor to name, and both foreground and focus become empty.
    if (d.foreground == leaving) {
        std::vector<proto::LocalMessage> none;
        if (Window* old = FindWindow(d, leaving)) {
            Queue(d, callerTid, local, old->hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            if (d.focus != 0) Queue(d, callerTid, local, d.focus, WM_KILLFOCUS, 0, 0);
        }
        d.foreground = 0;
        d.focus = 0;
        FollowFullScreen(d);
    }
}

// Compares the rectangle with the one from before the change and queues WM_SIZE and WM_MOVE only
// for what differs. It must run after w.rect has its final value.
void SizeMessages(Device& d, Window& w, const proto::Rect& before, uint32_t callerTid,
                  std::vector<proto::LocalMessage>& local)
{
    int32_t width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    if (width != before.right - before.left || height != before.bottom - before.top) {
        // Height goes into the high 16 bits and width into the low 16: 240 by 320 gives
        // 0x014000F0. The work is done unsigned so that a set top bit is not sign-extended into
        // the 64-bit value.
        Queue(d, callerTid, local, w.hwnd, WM_SIZE, SIZE_RESTORED,
              static_cast<int64_t>((static_cast<uint32_t>(height & 0xFFFF) << 16) |
                                   static_cast<uint32_t>(width & 0xFFFF)));
    }
    if (w.rect.left != before.left || w.rect.top != before.top) {
        // Masking keeps negative positions within their own half: a left of -10 becomes 0xFFF6 and
        // does not spill into the half that holds top.
        Queue(d, callerTid, local, w.hwnd, WM_MOVE, 0,
              static_cast<int64_t>((static_cast<uint32_t>(w.rect.top & 0xFFFF) << 16) |
                                   static_cast<uint32_t>(w.rect.left & 0xFFFF)));
    }
}

void Hide(Device& d, Window& w, uint32_t callerTid, std::vector<proto::LocalMessage>& local)
{
    // Noted before visible is cleared, since only a window that was really on screen leaves an
    // area for others to repaint.
    bool wasShown = w.visible && !w.minimized;
    w.visible = false;
    // The map is refreshed before the area is exposed, so that it no longer counts this window
    // when the others are told to repaint.
    UpdateWindowMap(d);
    if (wasShown) ExposeArea(d, ScreenRectOf(d, w), w.hwnd);
    if (d.foreground != 0 && (d.foreground == w.hwnd || IsDescendant(d, d.foreground, w.hwnd)))
        ActivateNext(d, callerTid, local, TopLevelOf(d, w.hwnd));
}

// Collects a window and its dependents in `removed`, children before their parent, and unlinks it
// from its parent or the stacking order. The entries in d.windows stay until Erase, so callers may
// loop over that map while calling this.
void RemoveWindow(Device& d, uint32_t hwnd, std::vector<uint32_t>& removed)
{
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr) return;
    // Works on a copy of the child list, because each recursive call erases its own id from
    // w->children.
    for (uint32_t child : std::vector<uint32_t>(w->children)) RemoveWindow(d, child, removed);
    // Owned windows go with their owner.
    for (auto& [other, ow] : d.windows) {
        if (ow.owner == hwnd && std::find(removed.begin(), removed.end(), other) == removed.end() && other != hwnd)
            removed.push_back(other);
    }
    if (w->parent != 0) {
        if (Window* parent = FindWindow(d, w->parent)) std::erase(parent->children, hwnd);
    } else {
        std::erase(d.zOrder, hwnd);
    }
    removed.push_back(hwnd);
}

// Second half of destruction, after RemoveWindow has filled the list. It gathers what it needs
// from the windows while they exist, deletes them, and only then repaints and picks a new
// foreground window.
void Erase(Device& d, const std::vector<uint32_t>& removed, uint32_t callerTid, std::vector<proto::LocalMessage>& local)
{
    bool lostForeground = false;
    std::vector<proto::Rect> uncovered;
    for (uint32_t hwnd : removed) {
        // Screen rectangles have to be read in this first pass, as the next loop deletes the
        // entries they are computed from.
        if (Window* w = FindWindow(d, hwnd); w != nullptr && w->visible && !w->minimized)
            uncovered.push_back(ScreenRectOf(d, *w));
        if (d.foreground == hwnd) lostForeground = true;
        if (d.focus == hwnd) d.focus = 0;
        if (d.desktop == hwnd) d.desktop = 0;
    }
    for (uint32_t hwnd : removed) {
        // Needed for owned windows, which RemoveWindow lists without taking them out of the
        // stacking order. An id left there would make d.windows[hwnd] create an empty window
        // later.
        if (Window* w = FindWindow(d, hwnd); w != nullptr && w->parent == 0) std::erase(d.zOrder, hwnd);
        d.windows.erase(hwnd);
    }
    UpdateWindowMap(d);
    for (const proto::Rect& area : uncovered) ExposeArea(d, area, 0);
    if (lostForeground) {
        // Cleared before Activate runs, so that it sees no previous window and queues no
        // deactivation or focus loss for one that is gone.
        d.foreground = 0;
        d.focus = 0;
        for (uint32_t hwnd : d.zOrder) {
            if (CanActivate(d.windows[hwnd])) {
                Activate(d, hwnd, callerTid, local);
                break;
            }
        }
    }
}

// Class and title searches share the file-name comparison, whereas the desktop check in
// CreateWindow compares the class name exactly.
bool NameMatches(const std::u16string& a, const std::u16string& b) { return SameFileName(a, b); }

proto::WindowInfo InfoOf(Device& d, const Window& w)
{
    proto::WindowInfo info;
    info.hwnd = w.hwnd;
    info.className = w.className;
    info.title = w.title;
    // CreateWindow and SetWindowLong strip WS_VISIBLE from the stored style, so the bit has to be
    // put back from the visible field.
    info.style = w.style | (w.visible ? WS_VISIBLE : 0u) | (w.enabled ? 0u : WS_DISABLED);
    info.exStyle = w.exStyle;
    info.rect = w.rect;
    info.visible = w.visible;
    info.enabled = w.enabled;
    info.minimized = w.minimized;
    info.parent = w.parent;
    info.owner = w.owner;
    info.pid = w.pid;
    info.tid = w.tid;
    info.userData = w.userData;
    info.id = w.id;
    info.proc = w.proc;
    info.processName = ProcessName(d, w.pid);
    return info;
}

}  // namespace

// Returns null for an unknown id, 0 included as long as no window has it. Unlike d.windows[hwnd],
// the lookup never adds an entry.
Window* FindWindow(Device& d, uint32_t hwnd)
{
    auto it = d.windows.find(hwnd);
    return it == d.windows.end() ? nullptr : &it->second;
}

// Moves foreground and focus to the top-level window above hwnd and queues the messages in order:
// old window inactive, old focus killed, new window active, new focus set. The stacking order is
// left alone, so callers that want the window in front must raise it themselves.
void Activate(Device& d, uint32_t hwnd, uint32_t callerTid, std::vector<proto::LocalMessage>& local)
{
    uint32_t top = TopLevelOf(d, hwnd);
    // Activating the current foreground window does nothing, so a focus already on one of its
    // children stays there.
    if (top == 0 || top == d.foreground) return;
    uint32_t old = d.foreground;
    uint32_t oldFocus = d.focus;
    Window& next = d.windows[top];
    if (old != 0) {
        Queue(d, callerTid, local, old, WM_ACTIVATE, WA_INACTIVE, static_cast<int64_t>(top));
        if (oldFocus != 0) {
            Window* f = FindWindow(d, oldFocus);
            // The window gaining focus is named only when both belong to the same thread;
            // otherwise wParam is 0.
            Queue(d, callerTid, local, oldFocus, WM_KILLFOCUS, f != nullptr && f->tid == next.tid ? top : 0, 0);
        }
    }
    d.foreground = top;
    // Focus lands on the top-level window first. SetFocus moves it on to a child afterwards if one
    // was asked for.
    d.focus = top;
    Window* of = FindWindow(d, oldFocus);
    Queue(d, callerTid, local, top, WM_ACTIVATE, WA_ACTIVE, static_cast<int64_t>(old));
    // A real activation's focus message carries 0: the old focus belonged to
    // another thread.
    Queue(d, callerTid, local, top, WM_SETFOCUS, of != nullptr && of->tid == next.tid ? oldFocus : 0, 0);
    FollowFullScreen(d);
}

void DestroyWindowsOf(Device& d, uint32_t pid)
{
    std::vector<uint32_t> removed;
    // Windows already listed, as children or owned windows of an earlier one, are skipped so that
    // none is listed twice. Dependents are taken along even if they belong to another process.
    for (auto& [hwnd, w] : d.windows)
        if (w.pid == pid && std::find(removed.begin(), removed.end(), hwnd) == removed.end())
            RemoveWindow(d, hwnd, removed);
    // No caller waits for a reply here and this list is dropped, so messages must go out through
    // SendNotify. Queue does that for every window whose tid is not 0.
    std::vector<proto::LocalMessage> none;
    Erase(d, removed, 0, none);
}

proto::CreateWindow::Reply Handle(Device& d, Process& p, const proto::CreateWindow& m)
{
    proto::CreateWindow::Reply reply;
    Thread* t = FindThread(d, m.tid);
    Window* parent = m.parent != 0 ? FindWindow(d, m.parent) : nullptr;
    // The named thread must belong to the calling process, since the new window's messages will go
    // to that thread.
    if (t == nullptr || t->pid != p.pid) {
        reply.error = ERROR_INVALID_PARAMETER;
    } else if (m.parent != 0 && parent == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (d.windows.size() >= kWindowMapMaxIds) {
        reply.error = ERROR_NOT_ENOUGH_MEMORY;  // every window needs its id in the window map
    } else {
        uint32_t hwnd = d.nextHwnd;
        // Ids rise in steps of 4, so a window that gets 100 is followed by 104. This function does
        // not reuse the ids of destroyed windows.
        d.nextHwnd += 4;
        // `parent` was looked up before this insertion and is used after it, so d.windows must be
        // a container that keeps its elements in place, as std::map and std::unordered_map do.
        Window& w = d.windows[hwnd];
        w.hwnd = hwnd;
        w.pid = p.pid;
        w.tid = m.tid;
        w.className = m.className;
        w.title = m.title;
        w.style = m.style & ~static_cast<uint32_t>(WS_VISIBLE);
        w.exStyle = m.exStyle;
        w.rect = m.rect;
        w.enabled = (m.style & WS_DISABLED) == 0;
        w.parent = m.parent;
        w.owner = m.owner;
        w.proc = proto::ProcRef{p.pid, m.tid, m.procAddress};
        // Remembers the first procedure, so that SetWindowProc can later restore it even when
        // another process asks.
        w.procs.push_back(w.proc);
        if (parent != nullptr) {
            // Children are kept front to back like d.zOrder, with the newest first; FindWindow and
            // ListWindows hand them out in that order.
            parent->children.insert(parent->children.begin(), hwnd);
        } else {
            RaiseTopLevel(d, w);
        }
        // The first window of this class becomes the desktop and later ones do not replace it.
        // Erase resets the field when that window goes, which lets another take its place.
        if (d.desktop == 0 && m.className == u"DesktopExplorerWindow") d.desktop = hwnd;
        UpdateWindowMap(d);
        reply.hwnd = hwnd;
    }
    return reply;
}

proto::DestroyWindow::Reply Handle(Device& d, Process& p, const proto::DestroyWindow& m)
{
    proto::DestroyWindow::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (w->pid != p.pid) {
        reply.error = ERROR_ACCESS_DENIED;
    } else {
        std::vector<uint32_t> removed;
        RemoveWindow(d, m.hwnd, removed);
        Erase(d, removed, m.tid, reply.local);
    }
    return reply;
}

proto::ShowWindow::Reply Handle(Device& d, Process&, const proto::ShowWindow& m)
{
    proto::ShowWindow::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    uint32_t tid = m.tid;
    // A minimized window still counts as visible here, unlike in wasShown, which asks whether it
    // was really on screen.
    reply.previous = w->visible ? 1 : 0;
    bool topLevel = w->parent == 0;
    bool wasShown = w->visible && !w->minimized;
    switch (m.command) {
    case SW_HIDE: Hide(d, *w, tid, reply.local); break;
    // These commands show the window without raising or activating it, so stacking order,
    // foreground and focus stay as they are.
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        w->visible = true;
        w->minimized = false;
        UpdateWindowMap(d);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->visible = true;
        w->minimized = true;
        // Lowered before the map is refreshed, so that the map gets the new order.
        if (topLevel) LowerTopLevel(d, *w);
        UpdateWindowMap(d);
        if (wasShown) ExposeArea(d, ScreenRectOf(d, *w), w->hwnd);
        // SW_SHOWMINNOACTIVE leaves the foreground where it is. The other two pass it on, and the
        // minimized window can't win it back because CanActivate rejects it.
        if (d.foreground == w->hwnd && m.command != SW_SHOWMINNOACTIVE) ActivateNext(d, tid, reply.local, w->hwnd);
        break;
    // Every other command, SW_SHOW and SW_RESTORE among them, shows the window, and a top-level
    // one also comes to the front and is activated. A child is only made visible.
    default:
        w->visible = true;
        w->minimized = false;
        if (topLevel) {
            RaiseTopLevel(d, *w);
            Activate(d, w->hwnd, tid, reply.local);
        }
        UpdateWindowMap(d);
        break;
    }
    // Repaints only on the change from off screen to on screen; showing a window that is already
    // shown exposes nothing.
    if (!wasShown && w->visible && !w->minimized) ExposeWindow(d, w->hwnd);
    return reply;
}

proto::SetWindowPos::Reply Handle(Device& d, Process&, const proto::SetWindowPos& m)
{
    proto::SetWindowPos::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    uint32_t tid = m.tid;
    proto::Rect before = w->rect;
    // Taken before the rectangle changes, as it is the old place on screen that others may have to
    // repaint.
    proto::Rect beforeOnScreen = ScreenRectOf(d, *w);
    bool wasShown = w->visible && !w->minimized;
    if (!(m.flags & SWP_NOMOVE)) {
        // A move keeps the size: (10, 20, 110, 70) moved to 0, 0 becomes (0, 0, 100, 50).
        int32_t width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect.left = m.x;
        w->rect.top = m.y;
        w->rect.right = m.x + width;
        w->rect.bottom = m.y + height;
    }
    if (!(m.flags & SWP_NOSIZE)) {
        // Measured from the corner the move may just have set, so this step must come second. With
        // cx 200 and cy 100 the example above ends as (0, 0, 200, 100).
        w->rect.right = w->rect.left + m.cx;
        w->rect.bottom = w->rect.top + m.cy;
    }
    bool topLevel = w->parent == 0;
    if (topLevel && !(m.flags & SWP_NOZORDER)) {
        if (Names(m.insertAfter, HWND_TOPMOST)) {
            // The flag has to change before the raise, because RaiseTopLevel picks the band from
            // it.
            w->exStyle |= WS_EX_TOPMOST;
            RaiseTopLevel(d, *w);
        } else if (Names(m.insertAfter, HWND_NOTOPMOST)) {
            w->exStyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
            RaiseTopLevel(d, *w);
        } else if (Names(m.insertAfter, HWND_TOP)) {
            // HWND_TOP leaves the topmost flag alone, so an ordinary window stops just behind the
            // last topmost one.
            RaiseTopLevel(d, *w);
        } else if (Names(m.insertAfter, HWND_BOTTOM)) {
            // Without the topmost flag, LowerTopLevel puts the window at the very end and not
            // merely behind the other topmost ones.
            w->exStyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
            LowerTopLevel(d, *w);
        } else {
            // Any other value is taken as the id of the window to stand directly behind.
            PlaceAfter(d, *w, static_cast<uint32_t>(m.insertAfter));
        }
    }
    if (m.flags & SWP_SHOWWINDOW) {
        w->visible = true;
        w->minimized = false;
    }
    SizeMessages(d, *w, before, tid, reply.local);
    bool moved = before.left != w->rect.left || before.top != w->rect.top || before.right != w->rect.right ||
                 before.bottom != w->rect.bottom;
    UpdateWindowMap(d);
    if (wasShown && moved) ExposeArea(d, beforeOnScreen, w->hwnd);
    // Hiding wins when both the show and hide flags are given, and it rules out activation. Hide
    // passes the foreground on if this window held it.
    if (m.flags & SWP_HIDEWINDOW) {
        Hide(d, *w, tid, reply.local);
    } else if (topLevel && w->visible && !(m.flags & SWP_NOACTIVATE) &&
               (Names(m.insertAfter, HWND_TOP) || Names(m.insertAfter, HWND_TOPMOST) ||
                Names(m.insertAfter, HWND_NOTOPMOST)) &&
               !(m.flags & SWP_NOZORDER)) {
        // Only a change of place that brings the window forward activates it; HWND_BOTTOM or a
        // place behind a given window does not. HWND_TOP is 0, so a request that leaves
        // insertAfter at 0 activates unless SWP_NOZORDER or SWP_NOACTIVATE is set.
        Activate(d, w->hwnd, tid, reply.local);
    }
    if (!wasShown && w->visible && !w->minimized) ExposeWindow(d, w->hwnd);
    return reply;
}

proto::GetWindowInfo::Reply Handle(Device& d, Process&, const proto::GetWindowInfo& m)
{
    proto::GetWindowInfo::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        reply.info = InfoOf(d, *w);
    }
    return reply;
}

proto::SetWindowText::Reply Handle(Device& d, Process&, const proto::SetWindowText& m)
{
    proto::SetWindowText::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        w->title = m.text;
    }
    return reply;
}

proto::SetWindowLong::Reply Handle(Device& d, Process&, const proto::SetWindowLong& m)
{
    proto::SetWindowLong::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (m.index == GWL_STYLE) {
        reply.previous = w->style | (w->visible ? WS_VISIBLE : 0u);
        // Writing the style can't show or hide a window: the bit is dropped here, and the previous
        // value above reports it from the visible field.
        w->style = static_cast<uint32_t>(m.value) & ~static_cast<uint32_t>(WS_VISIBLE);
        UpdateWindowMap(d);  // WS_CLIPCHILDREN is in the map
    } else if (m.index == GWL_EXSTYLE) {
        reply.previous = w->exStyle;
        bool wasTopmost = IsTopmost(*w);
        w->exStyle = static_cast<uint32_t>(m.value);
        // Crossing between the bands needs a new place in d.zOrder, or the rule that topmost
        // windows come first would break. Other extended bits leave the order as it is.
        if (w->parent == 0 && wasTopmost != IsTopmost(*w)) {
            RaiseTopLevel(d, *w);
            UpdateWindowMap(d);
        }
    } else if (m.index == GWL_USERDATA) {
        reply.previous = w->userData;
        w->userData = m.value;
    } else if (m.index == GWL_ID) {
        reply.previous = w->id;
        w->id = m.value;
    } else {
        reply.error = ERROR_INVALID_INDEX;
    }
    return reply;
}

proto::EnableWindow::Reply Handle(Device& d, Process&, const proto::EnableWindow& m)
{
    proto::EnableWindow::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        // Answers 1 if the window was disabled before, which is the reverse of the enabled field.
        reply.previous = w->enabled ? 0 : 1;
        w->enabled = m.enable;
    }
    return reply;
}

proto::FindWindow::Reply Handle(Device& d, Process&, const proto::FindWindow& m)
{
    proto::FindWindow::Reply reply;
    std::vector<uint32_t> list;
    if (m.parent == 0) {
        // Searching front to back means that the front-most match is returned.
        list = d.zOrder;
    } else if (Window* parent = FindWindow(d, m.parent)) {
        list = parent->children;
    }
    // With no `after` the search starts at the first entry. Otherwise entries are skipped up to
    // and including it: in 8, 12, 16 with after 12, only 16 is tested. An `after` that is not in
    // the list yields no match.
    bool started = m.after == 0;
    for (uint32_t hwnd : list) {
        if (!started) {
            started = hwnd == m.after;
            continue;
        }
        Window& w = d.windows[hwnd];
        // A criterion counts only when its flag is set, so with neither flag the first candidate
        // is returned.
        if (m.byClass && !NameMatches(w.className, m.className)) continue;
        if (m.byTitle && !NameMatches(w.title, m.title)) continue;
        reply.hwnd = hwnd;
        break;
    }
    return reply;
}

proto::ListWindows::Reply Handle(Device& d, Process&, const proto::ListWindows& m)
{
    proto::ListWindows::Reply reply;
    if (m.parent == 0) {
        reply.windows = d.zOrder;
    } else if (Window* parent = FindWindow(d, m.parent)) {
        reply.windows = parent->children;
    }
    return reply;
}

proto::SetForeground::Reply Handle(Device& d, Process&, const proto::SetForeground& m)
{
    proto::SetForeground::Reply reply;
    // A child may be named; its top-level window is the one raised and activated.
    uint32_t top = TopLevelOf(d, m.hwnd);
    if (top == 0) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    Window& w = d.windows[top];
    uint32_t tid = m.tid;
    reply.previous = d.foreground;
    // Raising is done here because Activate does not touch the stacking order. It also takes
    // effect when the window already is the foreground and Activate returns early.
    RaiseTopLevel(d, w);
    if (m.raiseOwned) {
        // Owned windows are raised after their owner and so end up in front of it within the same
        // band: A, B, O with O owned by A becomes O, A, B. Only direct ownership is followed.
        for (auto& [hwnd, other] : d.windows)
            if (other.owner == top && other.parent == 0) RaiseTopLevel(d, other);
    }
    UpdateWindowMap(d);
    Activate(d, top, tid, reply.local);
    return reply;
}

proto::SetFocus::Reply Handle(Device& d, Process&, const proto::SetFocus& m)
{
    proto::SetFocus::Reply reply;
    // Read before Activate can run, since that changes d.focus.
    reply.previous = d.focus;
    if (m.hwnd == 0) {
        if (d.focus != 0) Queue(d, m.tid, reply.local, d.focus, WM_KILLFOCUS, 0, 0);
        // Clearing the focus leaves the foreground window as it is.
        d.focus = 0;
        return reply;
    }
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    uint32_t tid = m.tid;
    uint32_t top = TopLevelOf(d, m.hwnd);
    // Activate gives the focus to the top-level window first. If a child was asked for, the block
    // below then takes it from there, so the top-level window sees a focus gain followed by a
    // loss.
    if (top != d.foreground) {
        Activate(d, top, tid, reply.local);
    }
    // Skips the messages when the window already has the focus, either from before or because
    // Activate just gave it.
    if (d.focus != m.hwnd) {
        uint32_t old = d.focus;
        Window* of = FindWindow(d, old);
        bool sameThread = of != nullptr && of->tid == w->tid;
        if (old != 0) Queue(d, tid, reply.local, old, WM_KILLFOCUS, sameThread ? m.hwnd : 0, 0);
        d.focus = m.hwnd;
        Queue(d, tid, reply.local, m.hwnd, WM_SETFOCUS, sameThread ? old : 0, 0);
    }
    return reply;
}

proto::SetWindowProc::Reply Handle(Device& d, Process& p, const proto::SetWindowProc& m)
{
    proto::SetWindowProc::Reply reply;
    Window* w = FindWindow(d, m.hwnd);
    if (w == nullptr) {
        reply.error = ERROR_INVALID_WINDOW_HANDLE;
        return reply;
    }
    // Process and address identify a procedure; the thread id is not compared. Any process may
    // therefore switch back to a procedure this window has already had.
    auto known = std::find_if(w->procs.begin(), w->procs.end(), [&](const proto::ProcRef& r) {
        return r.pid == m.proc.pid && r.address == m.proc.address;
    });
    if (known == w->procs.end()) {
        // A new procedure can only be one of the caller's own.
        Thread* t = FindThread(d, m.proc.tid);
        if (m.proc.pid != p.pid || t == nullptr || t->pid != p.pid || m.proc.address == 0) {
            reply.error = ERROR_INVALID_PARAMETER;
            return reply;
        }
        w->procs.push_back(m.proc);
        // push_back may move the vector's storage and make the old iterator invalid, so it is set
        // again here.
        known = w->procs.end() - 1;
    }
    reply.previous = w->proc;
    w->proc = *known;
    // The owner is notified only when another process made the change; a caller that owns the
    // window learns the result from its own reply.
    if (w->pid != p.pid) {
        if (Process* owner = FindProcess(d, w->pid)) {
            proto::DeliverProcChanged changed;
            changed.hwnd = w->hwnd;
            changed.proc = w->proc;
            Deliver(d, *owner, 0, changed);
        }
    }
    return reply;
}

proto::GetForeground::Reply Handle(Device& d, Process&, const proto::GetForeground&)
{
    proto::GetForeground::Reply reply;
    reply.hwnd = d.foreground;
    reply.focus = d.focus;
    return reply;
}

proto::GetDesktop::Reply Handle(Device& d, Process&, const proto::GetDesktop&)
{
    proto::GetDesktop::Reply reply;
    reply.hwnd = d.desktop;
    return reply;
}

}  // namespace dev
