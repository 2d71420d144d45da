// Window calls: the device keeps each window's shared state; this program
// keeps the procedures of its own windows and runs the messages the device
// hands back for the calling thread.
#include "platform/window.h"
#include "platform/display.h"
#include "platform/message.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/runtime.h"

#include <algorithm>

namespace {

using rt::FromHwnd;
using rt::ToHwnd;

// Asks the device for a fresh snapshot on each call, so two calls in a row can differ when another
// program changes the window between them. The caller's info is written only on success. A null
// handle is refused before any request is sent, and each failure is reported as
// ERROR_INVALID_WINDOW_HANDLE, whatever error the reply carried.
bool Info(HWND window, proto::WindowInfo& info)
{
    proto::GetWindowInfo request;
    request.hwnd = FromHwnd(window);
    proto::GetWindowInfo::Reply reply;
    if (window == nullptr || !rt::Call(request, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    info = std::move(reply.info);
    return true;
}

// Runs a state change's reply: the caller's activation messages, the
// error code; returns the previous value.
int64_t Finish(const proto::StateReply& reply, bool sent)
{
    // The -1 marks failure, so callers choose their test by meaning: >= 0 asks only whether the
    // change worked, while > 0 asks whether the previous value was set, which folds failure and a
    // previous 0 together.
    if (!sent || reply.error != 0) {
        SetLastError(sent ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // These messages run on the calling thread before the API call returns, so window procedures
    // can be entered from here. Callers must not hold the context lock at this point.
    rt::RunLocalMessages(reply.local);
    return reply.previous;
}

// A null parent lists the top-level windows. The result is a copy taken at one moment: a window in
// it may be gone by the time the caller reaches it.
std::vector<uint32_t> ListOf(HWND parent)
{
    proto::ListWindows request;
    request.parent = FromHwnd(parent);
    proto::ListWindows::Reply reply;
    rt::Call(request, reply);
    return reply.windows;
}

// maxCount includes the terminator, and the return value does not. The text "Settings" with
// maxCount 4 stores "Set" plus the zero and returns 3. A null buffer or a count of 0 or less
// writes nothing.
int CopyText(const std::u16string& text, LPWSTR buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0) return 0;
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// Appends descendants depth first, each parent ahead of its children. A child that belongs to
// another program is skipped together with everything below it, because only windows in this
// process's table can be handled here.
void CollectLocalDescendants(ProcessContext& p, HWND window, std::vector<HWND>& out)
{
    for (uint32_t child : ListOf(window)) {
        HWND h = ToHwnd(child);
        bool local;
        {
            // The lock covers just the lookup. Keeping it through the recursion would lock the
            // same non-recursive mutex twice, and would hold it across a device request.
            std::lock_guard<std::mutex> guard(p.lock);
            local = p.windows.count(h) != 0;
        }
        if (!local) continue;
        out.push_back(h);
        CollectLocalDescendants(p, h, out);
    }
}

}  // namespace

// Classes live in this process's table, keyed by the folded name so that lookups go through the
// same folding; the record keeps the name as it was spelled. A second registration under an equal
// folded name is refused and leaves the first in place.
ATOM RegisterClass(const WNDCLASS* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ProcessContext& p = rt::Context();
    std::lock_guard<std::mutex> guard(p.lock);
    std::u16string name = windowClass->lpszClassName;
    std::u16string folded = FoldName(name);
    if (p.classes.count(folded) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    p.classes[folded] = rt::ClassRecord{name, windowClass->lpfnWndProc, windowClass->style, windowClass->hbrBackground};
    // The value is the table's size after the insert, so the first class registered yields 1; 0 is
    // left to mean failure.
    return static_cast<ATOM>(p.classes.size());
}

// Windows already created are unaffected, since each has its own copy of the class name and
// procedure address. A null or unknown name returns FALSE without setting an error code.
BOOL UnregisterClass(LPCWSTR className, HINSTANCE)
{
    if (className == nullptr) return FALSE;
    ProcessContext& p = rt::Context();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.classes.erase(FoldName(className)) != 0 ? TRUE : FALSE;
}

// Works in a fixed order: copy the class, let the device create the window and choose its handle,
// record it locally, send WM_CREATE, and only then show it. The calling thread becomes the
// window's owner.
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    if (className == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A copy, not a reference into the table, so the lock can be released before the device
    // request and WM_CREATE, and the class may be unregistered meanwhile.
    rt::ClassRecord cls;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        auto it = p.classes.find(FoldName(className));
        if (it == p.classes.end()) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        cls = it->second;
    }
    // A default position becomes the screen's origin, and a default size below becomes the full
    // screen. These must be resolved before the rectangle is built, since CW_USEDEFAULT is the
    // lowest int and would make a meaningless edge.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    // The screen as it is turned now, not as it was when the program began.
    if (width == CW_USEDEFAULT) width = GetSystemMetrics(SM_CXSCREEN);
    if (height == CW_USEDEFAULT) height = GetSystemMetrics(SM_CYSCREEN);
    proto::CreateWindow request;
    request.tid = t.tid;
    request.className = cls.name;
    request.title = windowName != nullptr ? windowName : u"";
    request.style = style;
    request.exStyle = exStyle;
    // The device takes edges rather than a size: x = 10 with width 100 gives left 10 and right
    // 110.
    request.rect = proto::Rect{x, y, x + width, y + height};
    // The one parent argument has two meanings: a WS_CHILD window lies inside it, and any other
    // window is merely owned by it. GetParent undoes this split by returning whichever of the two
    // is set.
    if (style & WS_CHILD) request.parent = FromHwnd(parent);
    else request.owner = FromHwnd(parent);
    request.procAddress = reinterpret_cast<uint64_t>(cls.procedure);
    proto::CreateWindow::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND hwnd = ToHwnd(reply.hwnd);
    {
        // The record has to exist before WM_CREATE is sent, because the handler may call functions
        // such as InvalidateRect or DestroyWindow that look the window up in this table.
        std::lock_guard<std::mutex> guard(p.lock);
        rt::WindowRecord& w = p.windows[hwnd];
        w.hwnd = hwnd;
        w.owner = &t;
        w.current = proto::ProcRef{p.hello.pid, t.tid, request.procAddress};
        w.original = request.procAddress;
        w.className = cls.name;
    }
    // Carries the sizes and position after defaults were resolved. lpszName and lpszClass point
    // into locals of this function, so a handler that needs the texts after WM_CREATE must copy
    // them.
    CREATESTRUCT cs{};
    cs.lpCreateParams = parameter;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = request.title.c_str();
    cs.lpszClass = cls.name.c_str();
    cs.dwExStyle = exStyle;
    // A handler that returns -1 refuses the creation. The window is then taken down in the normal
    // way, so its procedure still receives WM_DESTROY, and the caller gets null.
    if (rt::CallWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Accepts only windows of this process. Handlers run first, while the device still knows the
// windows, then the device destroys them, and then the local records go. The records are removed
// even when the device request fails.
BOOL DestroyWindow(HWND window)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.windows.count(window) == 0) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    std::vector<HWND> gone{window};
    // This has to come before the device request, as the walk asks the device for the children.
    CollectLocalDescendants(p, window, gone);
    // Sent parent first and without the lock, since a handler may call back into functions that
    // take it.
    for (HWND h : gone) rt::CallWindow(h, WM_DESTROY, 0, 0);
    proto::DestroyWindow request;
    request.tid = t.tid;
    request.hwnd = FromHwnd(window);
    proto::DestroyWindow::Reply reply;
    bool sent = rt::Call(request, reply);
    {
        std::lock_guard<std::mutex> guard(p.lock);
        for (HWND h : gone) {
            auto it = p.windows.find(h);
            // A WM_DESTROY handler may itself have destroyed a window of this list, in which case
            // its record is already gone.
            if (it == p.windows.end()) continue;
            // Timers belong to the owning thread's state, reached through the record, so they must
            // be dropped before the record is erased.
            std::erase_if(it->second.owner->timers, [&](const rt::Timer& timer) { return timer.hwnd == h; });
            p.windows.erase(it);
        }
    }
    if (!sent || reply.error != 0) return FALSE;
    rt::RunLocalMessages(reply.local);
    return TRUE;
}

// Returns TRUE when the previous value reported by the device was above 0, not when the call
// succeeded; a failure and a previous 0 both give FALSE.
BOOL ShowWindow(HWND window, int command)
{
    proto::ShowWindow request;
    request.tid = rt::Self().tid;
    request.hwnd = FromHwnd(window);
    request.command = command;
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    return Finish(reply, sent) > 0 ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    proto::SetWindowPos request;
    request.tid = rt::Self().tid;
    request.hwnd = FromHwnd(window);
    // Going through intptr_t keeps the sign, so HWND_TOPMOST travels as -1 and HWND_NOTOPMOST as
    // -2, distinct from real handles.
    request.insertAfter = static_cast<int64_t>(reinterpret_cast<intptr_t>(insertAfter));
    request.x = x;
    request.y = y;
    request.cx = width;
    request.cy = height;
    request.flags = flags;
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    return Finish(reply, sent) >= 0 ? TRUE : FALSE;
}

// The null insertAfter equals HWND_TOP but has no effect, because SWP_NOZORDER is passed along
// with it.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    proto::WindowInfo info;
    if (rect == nullptr || !Info(window, info)) return FALSE;
    *rect = RECT{info.rect.left, info.rect.top, info.rect.right, info.rect.bottom};
    return TRUE;
}

// The whole window counts as client area: no border or caption is subtracted. A window from (10,
// 20) to (110, 70) gives (0, 0, 100, 50).
BOOL GetClientRect(HWND window, RECT* rect)
{
    proto::WindowInfo info;
    if (rect == nullptr || !Info(window, info)) return FALSE;
    *rect = RECT{0, 0, info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
    return TRUE;
}

// A return of 0 can be a stored 0 as well as a failure.
LONG_PTR GetWindowLong(HWND window, int index)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return 0;
    switch (index) {
    case GWL_WNDPROC: {
        ProcessContext& p = rt::Context();
        // A procedure address has meaning only inside the process it belongs to. For another
        // program's window the caller gets a token instead, which SetWindowLong can turn back into
        // the full reference.
        if (info.proc.pid == p.hello.pid) return static_cast<LONG_PTR>(info.proc.address);
        return reinterpret_cast<LONG_PTR>(rt::TokenFor(p, info.proc));
    }
    case GWL_STYLE: return static_cast<LONG_PTR>(info.style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(info.exStyle);
    case GWL_USERDATA: return static_cast<LONG_PTR>(info.userData);
    case GWL_ID: return static_cast<LONG_PTR>(info.id);
    case GWL_HWNDPARENT: return static_cast<LONG_PTR>(info.parent != 0 ? info.parent : info.owner);
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

// GWL_WNDPROC takes its own path, because a procedure is identified by process, thread and address
// together; the other indexes are sent to the device as plain numbers.
LONG_PTR SetWindowLong(HWND window, int index, LONG_PTR value)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    if (index == GWL_WNDPROC) {
        proto::SetWindowProc request;
        request.hwnd = FromHwnd(window);
        auto procedure = reinterpret_cast<WNDPROC>(value);
        // If the value is a token handed out earlier, the reference behind it is restored, so
        // putting back a previous procedure works across programs. Otherwise it is taken as an
        // address in this process, bound to the calling thread.
        if (!rt::ProcOfToken(p, procedure, request.proc))
            request.proc = proto::ProcRef{p.hello.pid, t.tid, static_cast<uint64_t>(value)};
        proto::SetWindowProc::Reply reply;
        if (!rt::Call(request, reply) || reply.error != 0) {
            SetLastError(reply.error != 0 ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        {
            std::lock_guard<std::mutex> guard(p.lock);
            auto it = p.windows.find(window);
            // The local copy follows only after the device has accepted the change. A window of
            // another program has no record here, and nothing needs updating.
            if (it != p.windows.end()) it->second.current = request.proc;
        }
        if (reply.previous.pid == p.hello.pid) return static_cast<LONG_PTR>(reply.previous.address);
        return reinterpret_cast<LONG_PTR>(rt::TokenFor(p, reply.previous));
    }
    proto::SetWindowLong request;
    request.hwnd = FromHwnd(window);
    request.index = index;
    request.value = value;
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    if (!sent || reply.error != 0) {
        SetLastError(sent ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<LONG_PTR>(reply.previous);
}

// As with ShowWindow, the result tells about the previous value and not about success.
BOOL EnableWindow(HWND window, BOOL enable)
{
    proto::EnableWindow request;
    request.hwnd = FromHwnd(window);
    request.enable = enable != FALSE;
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    return Finish(reply, sent) > 0 ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    proto::WindowInfo info;
    return Info(window, info) && info.enabled ? TRUE : FALSE;
}

HWND FindWindow(LPCWSTR className, LPCWSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

// A null class or title matches anything. The separate flags keep a null title apart from an empty
// one, which is a real condition to match.
HWND FindWindowEx(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName)
{
    proto::FindWindow request;
    request.byClass = className != nullptr;
    request.byTitle = windowName != nullptr;
    if (className != nullptr) request.className = className;
    if (windowName != nullptr) request.title = windowName;
    request.parent = FromHwnd(parent);
    request.after = FromHwnd(after);
    proto::FindWindow::Reply reply;
    if (!rt::Call(request, reply)) return nullptr;
    return ToHwnd(reply.hwnd);
}

// Walks a list taken beforehand, so the callback may create or destroy windows without upsetting
// the loop. The result is TRUE even when the callback stops the walk early.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    if (callback == nullptr) return FALSE;
    for (uint32_t hwnd : ListOf(nullptr))
        if (!callback(ToHwnd(hwnd), parameter)) break;
    return TRUE;
}

namespace {

// Visits each window before its children and fetches the children only after the callback has
// returned. A false from the callback passes up through every level and ends the whole walk.
bool EnumChildren(HWND parent, WNDENUMPROC callback, LPARAM parameter)
{
    for (uint32_t hwnd : ListOf(parent)) {
        if (!callback(ToHwnd(hwnd), parameter)) return false;
        if (!EnumChildren(ToHwnd(hwnd), callback, parameter)) return false;
    }
    return true;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM parameter)
{
    if (callback == nullptr || parent == nullptr) return FALSE;
    EnumChildren(parent, callback, parameter);
    return TRUE;
}

// GW_OWNER and GW_CHILD are answered directly; the rest depend on the window's place among its
// siblings. With siblings 5, 7, 9 and window 7, GW_HWNDNEXT gives 9 and GW_HWNDPREV gives 5, while
// the next of 9 is null.
HWND GetWindow(HWND window, UINT command)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return nullptr;
    if (command == GW_OWNER) return ToHwnd(info.owner);
    if (command == GW_CHILD) {
        std::vector<uint32_t> children = ListOf(window);
        return children.empty() ? nullptr : ToHwnd(children.front());
    }
    // A top-level window has parent 0, so its siblings are the top-level windows.
    std::vector<uint32_t> siblings = ListOf(ToHwnd(info.parent));
    auto at = std::find(siblings.begin(), siblings.end(), info.hwnd);
    // The window may have vanished or moved to another parent between the two requests.
    if (at == siblings.end() || siblings.empty()) return nullptr;
    switch (command) {
    case GW_HWNDFIRST: return ToHwnd(siblings.front());
    case GW_HWNDLAST: return ToHwnd(siblings.back());
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : ToHwnd(*(at + 1));
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : ToHwnd(*(at - 1));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetParent(HWND window)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return nullptr;
    return ToHwnd(info.parent != 0 ? info.parent : info.owner);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return 0;
    if (processId != nullptr) *processId = info.pid;
    return info.tid;
}

int GetClassName(HWND window, LPWSTR className, int maxCount)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return 0;
    return CopyText(info.className, className, maxCount);
}

int GetWindowText(HWND window, LPWSTR text, int maxCount)
{
    proto::WindowInfo info;
    if (!Info(window, info)) {
        // Leaves an empty string behind on failure, so a caller that ignores the result does not
        // read old contents.
        if (text != nullptr && maxCount > 0) text[0] = 0;
        return 0;
    }
    return CopyText(info.title, text, maxCount);
}

int GetWindowTextLength(HWND window)
{
    proto::WindowInfo info;
    return Info(window, info) ? static_cast<int>(info.title.size()) : 0;
}

BOOL SetWindowText(HWND window, LPCWSTR text)
{
    proto::SetWindowText request;
    request.hwnd = FromHwnd(window);
    request.text = text != nullptr ? text : u"";
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    return Finish(reply, sent) >= 0 ? TRUE : FALSE;
}

BOOL IsWindow(HWND window)
{
    proto::WindowInfo info;
    return Info(window, info) ? TRUE : FALSE;
}

// Climbs the parent chain, reusing info for each level: a window counts as visible only if every
// ancestor is too. A parent that disappears during the climb gives FALSE.
BOOL IsWindowVisible(HWND window)
{
    proto::WindowInfo info;
    if (!Info(window, info)) return FALSE;
    while (info.visible && info.parent != 0) {
        if (!Info(ToHwnd(info.parent), info)) return FALSE;
    }
    return info.visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    proto::WindowInfo info;
    return Info(window, info) && info.minimized ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    proto::GetForeground::Reply reply;
    if (!rt::Call(proto::GetForeground{}, reply)) return nullptr;
    return ToHwnd(reply.hwnd);
}

BOOL SetForegroundWindow(HWND window)
{
    auto value = reinterpret_cast<uintptr_t>(window);
    proto::SetForeground request;
    request.tid = rt::Self().tid;
    // The low bit is a flag, not part of the handle: 0x1235 asks for window 0x1234 with its owned
    // windows raised.
    request.hwnd = static_cast<uint32_t>(value & ~static_cast<uintptr_t>(1));
    request.raiseOwned = (value & 1) != 0;
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    return Finish(reply, sent) >= 0 ? TRUE : FALSE;
}

// Narrower than GetForegroundWindow: the foreground window is returned only if the calling thread
// owns it, otherwise null. The device is asked before the lock is taken.
HWND GetActiveWindow()
{
    HWND foreground = GetForegroundWindow();
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.windows.find(foreground);
    return it != p.windows.end() && it->second.owner == &t ? foreground : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    // Has to be read before the change. It is returned whether or not the change succeeds.
    HWND previous = GetActiveWindow();
    SetForegroundWindow(window);
    return previous;
}

// The zero position and size are ignored because of the two flags. Activation is not suppressed,
// since SWP_NOACTIVATE is absent.
BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND GetFocus()
{
    proto::GetForeground::Reply reply;
    if (!rt::Call(proto::GetForeground{}, reply)) return nullptr;
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.windows.find(ToHwnd(reply.focus));
    return it != p.windows.end() && it->second.owner == &t ? ToHwnd(reply.focus) : nullptr;
}

// Null means either that no window had the focus before or that the call failed.
HWND SetFocus(HWND window)
{
    proto::SetFocus request;
    request.tid = rt::Self().tid;
    request.hwnd = FromHwnd(window);
    proto::StateReply reply;
    bool sent = rt::Call(request, reply);
    int64_t previous = Finish(reply, sent);
    return previous > 0 ? ToHwnd(static_cast<uint32_t>(previous)) : nullptr;
}

HWND GetDesktopWindow()
{
    proto::GetDesktop::Reply reply;
    if (!rt::Call(proto::GetDesktop{}, reply)) return nullptr;
    return ToHwnd(reply.hwnd);
}

// Paints at once, on the calling thread, but only if a paint is pending.
BOOL UpdateWindow(HWND window)
{
    ProcessContext& p = rt::Context();
    bool paint = false;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        auto it = p.windows.find(window);
        if (it == p.windows.end()) return FALSE;
        paint = it->second.needsPaint;
        // Cleared before WM_PAINT is sent, so an InvalidateRect made by the handler sets it again
        // and is not lost. The message itself goes out after the lock is released.
        it->second.needsPaint = false;
    }
    if (paint) rt::CallWindow(window, WM_PAINT, 0, 0);
    return TRUE;
}

// The rectangle and erase arguments are ignored: the whole window is marked. Repeated calls before
// a paint merge into one flag, and the owning thread is woken while the lock is still held.
BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    ProcessContext& p = rt::Context();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.windows.find(window);
    if (it == p.windows.end()) return FALSE;
    it->second.needsPaint = true;
    rt::WakeLocked(p, *it->second.owner);
    return TRUE;
}

// Drops the pending paint of the whole window, whatever rectangle is given.
BOOL ValidateRect(HWND window, const RECT*)
{
    ProcessContext& p = rt::Context();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.windows.find(window);
    if (it == p.windows.end()) return FALSE;
    it->second.needsPaint = false;
    return TRUE;
}
