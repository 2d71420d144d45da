// Posting, sending, the message loop and window timers.
#include "platform/message.h"
#include "platform/error.h"
#include "platform/runtime.h"

#include <algorithm>

namespace {

// Windows keeps a repeating timer at 10 ms at least; a 0 ms timer still
// fires at once, on the next turn of the loop.
constexpr UINT kMinimumTimerPeriod = 10;

bool Matches(HWND hwnd, UINT message, HWND filter, UINT filterMin, UINT filterMax)
{
    if (filter != nullptr && hwnd != filter) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

rt::Timer* DueTimer(rt::ThreadState& t, int64_t now, HWND filter, UINT filterMin, UINT filterMax)
{
    rt::Timer* best = nullptr;
    for (rt::Timer& timer : t.timers) {
        if (timer.due > now || !Matches(timer.hwnd, WM_TIMER, filter, filterMin, filterMax)) continue;
        if (best == nullptr || timer.due < best->due) best = &timer;
    }
    return best;
}

int64_t NextTimerDue(const rt::ThreadState& t)
{
    int64_t next = rt::kNoDeadline;
    for (const rt::Timer& timer : t.timers)
        if (next == rt::kNoDeadline || timer.due < next) next = timer.due;
    return next;
}

HWND PaintPending(ProcessContext& p, rt::ThreadState& t, HWND filter)
{
    for (auto& [hwnd, w] : p.windows)
        if (w.owner == &t && w.needsPaint && (filter == nullptr || filter == hwnd)) return hwnd;
    return nullptr;
}

// One turn of the loop: 1 a message, 0 WM_QUIT, -1 nothing (no wait).
int Fetch(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool wait)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    std::unique_lock<std::mutex> lock(p.lock);
    for (;;) {
        rt::ServeSentLocked(p, t, lock);
        for (auto it = t.posted.begin(); it != t.posted.end(); ++it) {
            if (!Matches(it->hwnd, it->message, filter, filterMin, filterMax)) continue;
            *out = *it;
            if (remove) t.posted.erase(it);
            t.lastMessageTime = out->time;
            return out->message == WM_QUIT ? 0 : 1;
        }
        if (t.quit) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(t.quitCode);
            if (remove) t.quit = false;
            return 0;
        }
        if (HWND hwnd = PaintPending(p, t, filter);
            hwnd != nullptr && Matches(hwnd, WM_PAINT, filter, filterMin, filterMax)) {
            *out = MSG{};
            out->hwnd = hwnd;
            out->message = WM_PAINT;
            if (remove) p.windows[hwnd].needsPaint = false;
            return 1;
        }
        int64_t now = rt::Tick(p);
        if (rt::Timer* timer = DueTimer(t, now, filter, filterMin, filterMax)) {
            *out = MSG{};
            out->hwnd = timer->hwnd;
            out->message = WM_TIMER;
            out->wParam = timer->id;
            out->lParam = reinterpret_cast<LPARAM>(timer->procedure);
            out->time = static_cast<DWORD>(now);
            if (remove) timer->due = now + std::max(timer->period, kMinimumTimerPeriod);
            t.lastMessageTime = out->time;
            return 1;
        }
        if (!wait) return -1;
        if (p.dead) {
            *out = MSG{};
            out->message = WM_QUIT;
            return 0;
        }
        int64_t deadline = NextTimerDue(t);
        rt::WaitLocked(p, t, lock, deadline, [&] {
            if (!t.sent.empty() || t.quit || PaintPending(p, t, filter) != nullptr) return true;
            for (const MSG& m : t.posted)
                if (Matches(m.hwnd, m.message, filter, filterMin, filterMax)) return true;
            int64_t next = NextTimerDue(t);
            return next != rt::kNoDeadline && next != deadline;  // a timer was armed meanwhile
        });
    }
}

bool PostToLocal(ProcessContext& p, rt::ThreadState& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(rt::Tick(p));
    target.posted.push_back(m);
    rt::WakeLocked(p, target);
    return true;
}

// The thread whose timers a window's timer belongs to (the window's owner).
rt::ThreadState* TimerOwnerLocked(ProcessContext& p, rt::ThreadState& self, HWND hwnd)
{
    if (hwnd == nullptr) return &self;
    auto it = p.windows.find(hwnd);
    return it == p.windows.end() ? nullptr : it->second.owner;
}

}  // namespace

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProcessContext& p = rt::Context();
    if (window == nullptr) return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    if (window == HWND_BROADCAST) {
        proto::Broadcast b;
        b.message = message;
        b.wParam = wParam;
        b.lParam = lParam;
        proto::Broadcast::Reply reply;
        return rt::Call(p, b, reply) ? TRUE : FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(p.lock);
        auto it = p.windows.find(window);
        if (it != p.windows.end()) return PostToLocal(p, *it->second.owner, window, message, wParam, lParam);
    }
    proto::Post post;
    post.hwnd = rt::FromHwnd(window);
    post.message = message;
    post.wParam = wParam;
    post.lParam = lParam;
    proto::Post::Reply reply;
    if (!rt::Call(p, post, reply) || reply.error != 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    ProcessContext& p = rt::Context();
    rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    rt::ThreadState* t = rt::FindThreadState(p, threadId);
    if (t == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostToLocal(p, *t, nullptr, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {
        proto::Broadcast b;
        b.message = message;
        b.wParam = wParam;
        b.lParam = lParam;
        b.send = true;
        proto::Broadcast::Reply reply;
        rt::Call(b, reply);
        return 0;
    }
    rt::SendResult r = rt::SendTo(window, message, wParam, lParam);
    if (!r.ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return r.result;
}

LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           DWORD_PTR* result)
{
    if (result != nullptr) *result = 0;
    rt::SendResult r = rt::SendTo(window, message, wParam, lParam, timeoutMs);
    if (!r.ok) {
        SetLastError(r.timedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (result != nullptr) *result = static_cast<DWORD_PTR>(r.result);
    return 1;
}

void PostQuitMessage(int exitCode)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    t.quit = true;
    t.quitCode = exitCode;
}

BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    return Fetch(message, window, filterMin, filterMax, true, true) == 1 ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    return Fetch(message, window, filterMin, filterMax, (remove & PM_REMOVE) != 0, false) >= 0 ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    // Keys that type a character also post it, as the platform's keyboard
    // does for digits, letters and the space key.
    if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
    WPARAM key = message->wParam;
    WCHAR ch = 0;
    if ((key >= '0' && key <= '9') || key == ' ') ch = static_cast<WCHAR>(key);
    else if (key >= 'A' && key <= 'Z') ch = static_cast<WCHAR>(key - 'A' + 'a');
    if (ch == 0) return FALSE;
    return PostMessage(message->hwnd, WM_CHAR, ch, message->lParam);
}

LRESULT DispatchMessage(const MSG* message)
{
    if (message == nullptr) return 0;
    if (message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam,
                                                     static_cast<DWORD>(rt::Tick()));
        return 0;
    }
    if (message->hwnd == nullptr) return 0;
    return rt::CallWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

int TranslateAccelerator(HWND, HACCEL, MSG*) { return 0; }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    case WM_ERASEBKGND: return 1;
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    proto::ProcRef foreign;
    if (rt::ProcOfToken(rt::Context(), procedure, foreign)) {
        return rt::CallForeignProc(foreign, window, message, wParam, lParam).result;
    }
    if (procedure == nullptr) return 0;
    return procedure(window, message, wParam, lParam);
}

BOOL InSendMessage() { return rt::Self().sendDepth > 0 ? TRUE : FALSE; }

DWORD GetMessagePos() { return 0; }

LONG GetMessageTime() { return static_cast<LONG>(rt::Self().lastMessageTime); }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& self = rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    rt::ThreadState* owner = TimerOwnerLocked(p, self, window);
    if (owner == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window == nullptr && id == 0) {
        // A thread timer without an id gets one of its own.
        static UINT_PTR nextThreadTimer = 0x7F000000;
        id = ++nextThreadTimer;
    }
    int64_t due = rt::Tick(p) + elapse;
    auto it = std::find_if(owner->timers.begin(), owner->timers.end(),
                           [&](const rt::Timer& t) { return t.hwnd == window && t.id == id; });
    if (it != owner->timers.end()) {
        it->period = elapse;
        it->due = due;
        it->procedure = procedure;
    } else {
        owner->timers.push_back(rt::Timer{window, id, elapse, due, procedure});
    }
    if (owner != &self) rt::WakeLocked(p, *owner);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    ProcessContext& p = rt::Context();
    rt::ThreadState& self = rt::Self();
    std::lock_guard<std::mutex> guard(p.lock);
    rt::ThreadState* owner = TimerOwnerLocked(p, self, window);
    if (owner == nullptr) return FALSE;
    auto before = owner->timers.size();
    std::erase_if(owner->timers, [&](const rt::Timer& t) { return t.hwnd == window && t.id == id; });
    return owner->timers.size() != before ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() { return rt::Self().tid; }

DWORD GetCurrentProcessId() { return rt::Context().hello.pid; }
