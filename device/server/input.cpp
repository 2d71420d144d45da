// The stylus and the hardware keys: pen capture and the pen messages, the
// low-level keyboard hook chain and its calls, the key messages, and the
// control commands that press them.
#include "device/server/input.h"
#include "device/server/requests.h"
#include "device/server/power.h"
#include "device/server/screen.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace dev {

namespace {

// Turns pen and key input from the viewer, the programs and the control commands into window
// messages. Pen events go to the window captured at pen-down. Keys wait in one queue: QueueKey
// adds one, StartNextKey shows the front key to the hooks, CallHook and AnswerCaller carry calls
// and results along the chain, and FinishKey posts the key and starts the next. Hooks answer in
// later requests or run out of time, so all progress is kept in InputState, which OpenInput must
// create first. Gesture commands return step functions that run over device time.
constexpr const char16_t* kStylusKeyPath = u"HKCU\\" STYLUS_STATUS_KEY;
// A drag sends one move every this many ms of device time.
constexpr int64_t kMoveIntervalMs = 20;
// The longest press, hold or drag a command may ask for.
constexpr int64_t kLongestGestureMs = 10 * 60 * 1000;

// Needs OpenInput to have run. Code that can be reached without the input state, such as a hook
// timer, tests d.input before it comes here.
InputState& In(Device& d) { return *d.input; }

bool Contains(const proto::Rect& r, int32_t x, int32_t y)
{
    // The right and bottom edges lie outside: a rectangle from 0 to 240 holds 239 but not 240, so
    // two windows side by side share no point.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A window's top-left corner on the screen: children are placed relative
// to their parent.
bool ScreenOrigin(Device& d, uint32_t hwnd, int32_t& x, int32_t& y)
{
    x = y = 0;
    Window* w = FindWindow(d, hwnd);
    if (w == nullptr) return false;
    // Adds the offsets up to the top-level window: a child at 10 in a window at 30 gives 40. A
    // parent that is not found ends the sum.
    for (; w != nullptr; w = w->parent != 0 ? FindWindow(d, w->parent) : nullptr) {
        x += w->rect.left;
        y += w->rect.top;
    }
    return true;
}

// Posts a pen message to the window that has the pen, the point in its own
// coordinates.
void PostPen(Device& d, uint32_t message, uint64_t wParam, int32_t x, int32_t y)
{
    int32_t originX = 0, originY = 0;
    InputState& in = In(d);
    // With no window under the pen, or once the captured one is gone, the message is dropped.
    if (in.capture == 0 || !ScreenOrigin(d, in.capture, originX, originY)) return;
    // The captured window goes on getting the pen outside its area, so the point can be negative:
    // x 90 with the window at 100 gives -10.
    PostFromDevice(d, in.capture, message, wParam, MAKELPARAM(x - originX, y - originY), "device");
}

// ---- the hook chain ---------------------------------------------------------

const KeyboardHook* FindHook(InputState& in, uint32_t handle)
{
    for (const KeyboardHook& hook : in.hooks)
        if (hook.handle == handle) return &hook;
    // The chain can still name a hook that was removed while a key was on its way; CallHook then
    // skips it.
    return nullptr;
}

void CallHook(Device& d, size_t index, int32_t code, uint64_t wParam, const proto::KeyboardData& data, uint64_t caller,
              uint32_t callerTid, uint32_t callerSendId);
void FinishKey(Device& d, bool swallowed);

// A hook that runs out of time counts as one that passed the key on: its call is removed and the
// next hook in the chain is called for the same caller. The timer holds the call's id and not a
// reference, since the call may be answered and erased before it fires.
void ArmLimit(Device& d, HookCall& call)
{
    uint64_t id = call.id;
    call.due = Now(d) + kKeyboardHookLimitMs;
    call.timer = AddTimer(d, call.due, [id](Device& device) {
        // The timer may still fire after CloseInput has freed the state.
        if (!device.input) return;
        InputState& in = In(device);
        auto it = in.calls.find(id);
        if (it == in.calls.end()) return;
        HookCall late = it->second;
        in.calls.erase(it);
        Log(device, "keyboard hook of process %u did not answer within %d ms: skipped for key 0x%02X", late.pid,
            kKeyboardHookLimitMs, late.data.vkCode);
        CallHook(device, late.index + 1, late.code, late.wParam, late.data, late.caller, late.callerTid,
                 late.callerSendId);
    });
}

// Gives a hook call's result to whoever waits for it.
void AnswerCaller(Device& d, uint64_t caller, uint32_t callerTid, uint32_t callerSendId, int64_t result)
{
    // Caller 0 is the key itself. Say hook A passes the key on to hook B: B's call has A's call as
    // caller, so B's result 1 is delivered to A, whose thread is waiting in CallNextHookEx. A then
    // answers with its own result, its caller is 0, and that result alone decides whether the key
    // is swallowed.
    if (caller == 0) {
        FinishKey(d, result != 0);
        return;
    }
    InputState& in = In(d);
    auto it = in.calls.find(caller);
    if (it == in.calls.end()) return;
    HookCall& waiting = it->second;
    // Back from CallNextHookEx: its own time limit runs again.
    ArmLimit(d, waiting);
    if (Process* p = FindProcess(d, waiting.pid)) {
        // The result goes out in the form of a sent message's answer; sendId tells the program
        // which of its waits it ends.
        proto::DeliverSendResult r;
        r.tid = callerTid;
        r.sendId = callerSendId;
        r.ok = true;
        r.result = result;
        Deliver(d, *p, callerTid, r);
    }
}

// Calls the first hook still there at or after index in the chain; past the
// end the answer is 0 (nobody swallowed the key).
void CallHook(Device& d, size_t index, int32_t code, uint64_t wParam, const proto::KeyboardData& data, uint64_t caller,
              uint32_t callerTid, uint32_t callerSendId)
{
    InputState& in = In(d);
    // The index counts in in.chain, the list taken when this key started, and not in in.hooks,
    // which can change while a hook is working.
    for (; index < in.chain.size(); ++index) {
        const KeyboardHook* hook = FindHook(in, in.chain[index]);
        if (hook == nullptr) continue;
        Process* p = FindProcess(d, hook->pid);
        // A hook whose program or thread has gone is passed over at once instead of holding up the
        // key until its limit.
        if (p == nullptr || p->exited || p->connection == nullptr || FindThread(d, hook->tid) == nullptr) continue;
        HookCall call;
        call.id = in.nextCall++;
        call.index = index;
        call.pid = hook->pid;
        call.tid = hook->tid;
        call.code = code;
        call.wParam = wParam;
        call.data = data;
        call.caller = caller;
        call.callerTid = callerTid;
        call.callerSendId = callerSendId;
        // Must come before the call is copied into in.calls below, because it fills in due and
        // timer, and a timer of 0 there would mark the call as waiting.
        ArmLimit(d, call);
        proto::DeliverKeyboardHook delivery;
        delivery.tid = hook->tid;
        delivery.callId = call.id;
        delivery.procAddress = hook->procAddress;
        delivery.code = code;
        delivery.wParam = wParam;
        delivery.data = data;
        in.calls[call.id] = call;
        Deliver(d, *p, hook->tid, delivery);
        return;
    }
    AnswerCaller(d, caller, callerTid, callerSendId, 0);
}

proto::KeyboardData DataOf(const KeyEvent& key)
{
    proto::KeyboardData data;
    data.vkCode = key.vk;
    data.scanCode = key.scan;
    data.flags = (key.up ? LLKHF_UP : 0u) | (key.injected ? LLKHF_INJECTED : 0u) | (key.extended ? LLKHF_EXTENDED : 0u);
    // The moment the key was queued, which can be well before a hook sees it.
    data.time = key.time;
    data.extraInfo = key.extraInfo;
    return data;
}

// Shows the waiting keys to the hooks, one key at a time so that they keep
// their order.
void StartNextKey(Device& d)
{
    InputState& in = In(d);
    // With no hook to call, CallHook runs straight through to FinishKey, which calls this function
    // again. The inner call returns here and the outer loop takes the next key, so a long queue
    // does not deepen the stack. When a hook is called, routing stays true and the loop ends;
    // FinishKey starts it again once the answer is in.
    if (in.starting) return;  // the loop below goes on
    in.starting = true;
    while (!in.routing && !in.keys.empty()) {
        in.routing = true;
        in.chain.clear();
        // Gives the key a fixed chain, newest hook first. A hook set meanwhile goes to the front
        // of in.hooks and would otherwise shift the positions that running calls remember.
        for (const KeyboardHook& hook : in.hooks) in.chain.push_back(hook.handle);
        // FinishKey may pop this key before CallHook returns, so the reference must not be used
        // after the call.
        const KeyEvent& key = in.keys.front();
        CallHook(d, 0, HC_ACTION, key.up ? WM_KEYUP : WM_KEYDOWN, DataOf(key), 0, 0, 0);
    }
    in.starting = false;
}

// The front key went through the hooks: unless one swallowed it, it goes to
// the focus window with the platform's lParam bits (repeat count 1, scan
// code, extended bit 24, previous state bit 30, released bit 31).
void FinishKey(Device& d, bool swallowed)
{
    InputState& in = In(d);
    KeyEvent key = in.keys.front();
    in.keys.pop_front();
    in.routing = false;
    ++in.keysDone;
    // Read before it is overwritten, since the message bits and the power button need the old
    // state. A swallowed key changes the state as well, so a later message still tells a repeat
    // from a first press.
    bool wasDown = in.keysDown[key.vk];
    in.keysDown[key.vk] = !key.up;
    if (swallowed) {
        AddTraceNote(d, "device",
                     "key " + VirtualKeyName(key.vk) + (key.up ? " up" : " down") + " swallowed by a keyboard hook");
    } else {
        // With neither a focus nor a foreground window the key is lost, but it still counts as
        // done.
        uint32_t target = d.focus != 0 ? d.focus : d.foreground;
        // For scan code 0x1E the first key-down gives 0x001E0001, a repeat 0x401E0001 and the
        // release 0xC01E0001.
        uint32_t bits = 1u | static_cast<uint32_t>(key.scan) << 16 | (key.extended ? 1u << 24 : 0u) |
                        (wasDown || key.up ? 1u << 30 : 0u) | (key.up ? 1u << 31 : 0u);
        if (target != 0) PostFromDevice(d, target, key.up ? WM_KEYUP : WM_KEYDOWN, key.vk, bits, "device");
        // The button acts on a release that follows a press, and not when a hook swallowed that
        // release.
        if (key.vk == VK_OFF && key.up && wasDown) PowerButton(d);
    }
    // Comes last: it can finish more keys before it returns, so this key's work has to be
    // complete.
    StartNextKey(d);
}

// The earliest moment a hook call with the key now runs out of time.
int64_t RoutingDeadline(Device& d)
{
    // Calls with timer 0 are waiting for a later hook and have no limit of their own. When no
    // limit is running, the result is one full limit from now, so a command that waits for its key
    // still gets a moment to look again.
    int64_t earliest = proto::kNoDeadline;
    for (auto& [id, call] : In(d).calls)
        if (call.timer != 0 && (earliest == proto::kNoDeadline || call.due < earliest)) earliest = call.due;
    return earliest != proto::kNoDeadline ? earliest : Now(d) + kKeyboardHookLimitMs;
}

// ---- requests ---------------------------------------------------------------

int32_t Clamp(int32_t value, int32_t size) { return std::clamp(value, 0, std::max(size - 1, 0)); }

// ---- control commands -------------------------------------------------------

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // Refuses an empty text, "abc" and "12x", as end must have moved and reached the terminator. A
    // number too big for long long comes back as its largest value and fails the callers' narrower
    // ranges. The output is untouched on failure.
    if (text.empty() || end == text.c_str() || *end != 0 || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

ControlAnswer Fail(const std::string& message) { return ControlAnswer{ERROR_INVALID_PARAMETER, message}; }

// The words of a command: numbers in order, the time option and --panel.
struct GestureArgs {
    std::vector<int64_t> numbers;
    int64_t ms = 0;
    bool panel = false;
    std::string word;  // key: the key's name
};

bool ParseGesture(const std::vector<std::string>& args, const char* timeOption, bool wantsWord, GestureArgs& out,
                  std::string& error)
{
    // Begins at 1 because args[0] is the command's name. Options may stand anywhere among the
    // other arguments. With wantsWord the first free argument is the word and a second is an
    // error; otherwise the numbers are collected and the caller checks how many came.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == timeOption) {
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1], 0, kLongestGestureMs, out.ms)) {
                error = std::string(timeOption) + " takes milliseconds from 0 to " + std::to_string(kLongestGestureMs);
                return false;
            }
            // Steps over the option's value, which would otherwise be read as a coordinate.
            ++i;
        } else if (arg == "--panel") {
            out.panel = true;
        } else if (wantsWord && out.word.empty()) {
            out.word = arg;
        } else {
            int64_t value = 0;
            if (wantsWord || !ParseNumber(arg, INT32_MIN, INT32_MAX, value)) {
                error = "unexpected argument: " + arg;
                return false;
            }
            out.numbers.push_back(value);
        }
    }
    return true;
}

// Checks a point of a command and turns it into screen coordinates.
bool CommandPoint(Device& d, int64_t x, int64_t y, bool panel, ScreenPoint& point, std::string& error)
{
    int rotation = ScreenRotationDegrees(d);
    int32_t width = ScreenWidth(d), height = ScreenHeight(d);
    bool turned = rotation == 90 || rotation == 270;
    // Width and height are those of the screen as it is turned now, so at 90 or 270 degrees the
    // panel has them swapped. With a screen of 320x240 turned by 90, panel points go up to
    // 239,319, and that one becomes 0,239 on the screen.
    int32_t limitX = panel && turned ? height : width, limitY = panel && turned ? width : height;
    // Checked on the 64-bit values, before the casts below narrow them.
    if (x < 0 || y < 0 || x >= limitX || y >= limitY) {
        error = "the point " + std::to_string(x) + "," + std::to_string(y) + " is outside the " +
                (panel ? "panel" : "screen") + " (" + std::to_string(limitX) + "x" + std::to_string(limitY) + ")";
        return false;
    }
    point = panel ? PanelToScreen(static_cast<int32_t>(x), static_cast<int32_t>(y), rotation, width, height)
                  : ScreenPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return true;
}

// A list of these must be in order of time, because PenSteps stops at the first one that is not
// yet due.
struct PenStep {
    int64_t at = 0;  // ms after the start
    proto::PenPhase phase = proto::PenPhase::Down;
    ScreenPoint point;
};

// Runs pen steps at their moments of device time.
std::function<int64_t(Device&)> PenSteps(std::vector<PenStep> steps)
{
    struct Plan {
        std::vector<PenStep> steps;
        size_t next = 0;
        int64_t start = -1;
    };
    // Shared, so that every copy of the returned function moves the same plan forward.
    auto plan = std::make_shared<Plan>();
    plan->steps = std::move(steps);
    return [plan](Device& d) -> int64_t {
        // Time counts from the first run of the steps and not from the parsing of the command; -1
        // means not started.
        if (plan->start < 0) plan->start = Now(d);
        // Catches up after a late wake: with steps at 20, 40 and 60 and 50 ms gone, the first two
        // run now and the moment of the third is returned.
        while (plan->next < plan->steps.size() && plan->start + plan->steps[plan->next].at <= Now(d)) {
            const PenStep& step = plan->steps[plan->next++];
            switch (step.phase) {
            case proto::PenPhase::Down: PenDown(d, step.point.x, step.point.y); break;
            case proto::PenPhase::Move: PenMove(d, step.point.x, step.point.y); break;
            case proto::PenPhase::Up: PenUp(d, step.point.x, step.point.y); break;
            }
        }
        if (plan->next == plan->steps.size()) return proto::kNoDeadline;
        return plan->start + plan->steps[plan->next].at;
    };
}

}  // namespace

// ---- the device's side of input --------------------------------------------

bool OpenInput(Device& d, std::string& error)
{
    // The deleter is given here, where InputState is a complete type; device.h just declares it.
    d.input = std::unique_ptr<InputState, void (*)(InputState*)>(new InputState, [](InputState* s) { delete s; });
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // The default is written when the value is missing, so a stylus recorded as out stays out. The
    // registry has to be open by now.
    if (RegistryGet(d, kStylusKeyPath, STYLUS_STATUS_VALUE, type, data) != 0) {
        if (RegistrySet(d, kStylusKeyPath, STYLUS_STATUS_VALUE, REG_DWORD, DwordBytes(STYLUS_IN)) != 0) {
            error = "cannot write the stylus value to the registry";
            return false;
        }
    }
    return true;
}

void CloseInput(Device& d) { d.input.reset(); }

void Handle(Device& d, Connection&, uint32_t, const proto::ViewerPen& m)
{
    // A point from the viewer is moved to the nearest edge instead of refused, so a drag that
    // leaves the picture goes on: x 400 on a screen 320 wide becomes 319.
    int32_t x = Clamp(m.x, ScreenWidth(d)), y = Clamp(m.y, ScreenHeight(d));
    switch (m.phase) {
    case proto::PenPhase::Down: PenDown(d, x, y); return;
    case proto::PenPhase::Move: PenMove(d, x, y); return;
    case proto::PenPhase::Up: PenUp(d, x, y); return;
    }
}

void Handle(Device& d, Connection&, uint32_t, const proto::ViewerKey& m)
{
    KeyEvent key;
    key.vk = m.vk;
    key.up = m.up;
    QueueKey(d, key);
}

proto::SetKeyboardHook::Reply Handle(Device& d, Process& p, const proto::SetKeyboardHook& m)
{
    InputState& in = In(d);
    proto::SetKeyboardHook::Reply reply;
    Thread* t = FindThread(d, m.tid);
    // The hook is called on this thread, so it has to be one of the caller's own.
    if (t == nullptr || t->pid != p.pid || m.procAddress == 0) {
        reply.error = ERROR_INVALID_PARAMETER;
    } else {
        KeyboardHook hook{in.nextHook++, p.pid, m.tid, m.procAddress};
        // The newest hook goes first and decides whether older ones see the key. A key already on
        // its way keeps the chain it started with.
        in.hooks.insert(in.hooks.begin(), hook);
        reply.hook = hook.handle;
    }
    return reply;
}

proto::UnhookKeyboardHook::Reply Handle(Device& d, Process& p, const proto::UnhookKeyboardHook& m)
{
    InputState& in = In(d);
    proto::UnhookKeyboardHook::Reply reply;
    auto it = std::find_if(in.hooks.begin(), in.hooks.end(),
                           [&](const KeyboardHook& hook) { return hook.handle == m.hook && hook.pid == p.pid; });
    if (it == in.hooks.end()) {
        reply.error = ERROR_INVALID_HOOK_HANDLE;
    } else {
        // A call already running on this hook stays in in.calls and can still be answered or
        // passed on.
        in.hooks.erase(it);
    }
    return reply;
}

void Handle(Device& d, Process& p, uint32_t, proto::KeyboardHookAnswer& m)
{
    InputState& in = In(d);
    // An answer counts from the hook's own program and while its limit runs. A call with timer 0
    // is still waiting for the next hook's result, so it cannot be finished yet.
    auto it = in.calls.find(m.callId);
    // A late answer of a hook that was skipped is dropped.
    if (it == in.calls.end() || it->second.pid != p.pid || it->second.timer == 0) return;
    // Copied and erased first, because AnswerCaller may finish the key, start the next one and add
    // new calls.
    HookCall call = it->second;
    in.calls.erase(it);
    CancelTimer(d, call.timer);
    AnswerCaller(d, call.caller, call.callerTid, call.callerSendId, m.result);
}

void Handle(Device& d, Process& p, uint32_t, proto::CallNextKeyboardHook& m)
{
    InputState& in = In(d);
    // The call this thread is running now is the one that passes the key on.
    auto it = std::find_if(in.calls.begin(), in.calls.end(), [&](const auto& entry) {
        return entry.second.pid == p.pid && entry.second.tid == m.tid && entry.second.timer != 0;
    });
    // The thread has no running call, for instance because its hook was skipped as too slow. It is
    // answered at once, so that it is not left waiting for a result.
    if (it == in.calls.end()) {
        proto::DeliverSendResult r;
        r.tid = m.tid;
        r.sendId = m.sendId;
        r.ok = true;
        Deliver(d, p, m.tid, r);
        return;
    }
    HookCall& call = it->second;
    CancelTimer(d, call.timer);
    // Marks the call as waiting, so the time later hooks take is not counted against it.
    // AnswerCaller starts a new limit when the result comes back.
    call.timer = 0;
    // The next hook sees the code and data this one passed on, changed or not, while FinishKey
    // posts the key as it was queued.
    CallHook(d, call.index + 1, m.code, m.wParam, m.data, call.id, m.tid, m.sendId);
}

void Handle(Device& d, Process&, uint32_t, proto::KeybdEvent& m)
{
    KeyEvent key;
    key.vk = m.vk;
    key.scan = m.scan;
    key.up = (m.flags & KEYEVENTF_KEYUP) != 0;
    key.extended = (m.flags & KEYEVENTF_EXTENDEDKEY) != 0;
    // Lets a hook tell a key made by a program from one that was pressed, through LLKHF_INJECTED.
    key.injected = true;
    key.extraInfo = m.extraInfo;
    QueueKey(d, key);
}

void ForgetInputOf(Device& d, uint32_t pid)
{
    if (!d.input) return;
    InputState& in = In(d);
    // The hooks go first, so that the CallHook below cannot choose another hook of the same
    // program.
    std::erase_if(in.hooks, [&](const KeyboardHook& hook) { return hook.pid == pid; });
    // A call of the program that waits in CallNextHookEx hands its place to
    // the call it waits for; then its running calls are skipped.
    for (auto it = in.calls.begin(); it != in.calls.end();) {
        if (it->second.pid != pid || it->second.timer != 0) {
            ++it;
            continue;
        }
        // If the ended program's hook was the first and waits for a hook of another program, that
        // other call gets caller 0, and its result goes straight to FinishKey.
        for (auto& [id, child] : in.calls) {
            if (child.caller == it->first) {
                child.caller = it->second.caller;
                child.callerTid = it->second.callerTid;
                child.callerSendId = it->second.callerSendId;
            }
        }
        it = in.calls.erase(it);
    }
    // Copied after the callers were rewired, so each copy has its final caller, and before
    // CallHook changes in.calls, which would upset a walk over it.
    std::vector<HookCall> running;
    for (auto& [id, call] : in.calls)
        if (call.pid == pid) running.push_back(call);
    for (const HookCall& call : running) {
        in.calls.erase(call.id);
        CancelTimer(d, call.timer);
        CallHook(d, call.index + 1, call.code, call.wParam, call.data, call.caller, call.callerTid, call.callerSendId);
    }
}

uint32_t WindowAtPoint(Device& d, int32_t x, int32_t y, int32_t& originX, int32_t& originY)
{
    // The frontmost window that can take the pen wins; hidden, minimized and disabled ones let it
    // through to what lies behind.
    for (uint32_t hwnd : d.zOrder) {
        Window* w = FindWindow(d, hwnd);
        if (w == nullptr || !w->visible || w->minimized || !w->enabled || !Contains(w->rect, x, y) ||
            GivesWayToFullScreen(d, *w))
            continue;
        originX = w->rect.left;
        originY = w->rect.top;
        // Goes down one level at a time, taking the front child that holds the point. Child
        // rectangles are relative to their parent: in a window at 0,26 the point 15,40 is tested
        // as 15,14, and a child at 10,10 then has its origin at 10,36. When no child fits, the
        // window reached so far is the answer.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (uint32_t id : w->children) {
                Window* child = FindWindow(d, id);
                if (child == nullptr || !child->visible || !child->enabled ||
                    !Contains(child->rect, x - originX, y - originY))
                    continue;
                w = child;
                originX += child->rect.left;
                originY += child->rect.top;
                deeper = true;
                break;
            }
        }
        return w->hwnd;
    }
    return 0;
}

uint32_t PenDown(Device& d, int32_t x, int32_t y)
{
    InputState& in = In(d);
    if (PoweredOff(d)) return 0;
    // One pen: a new press first lifts the one that is down.
    if (in.penDown) PenUp(d, in.penX, in.penY);
    NoteUserInput(d);
    int32_t originX = 0, originY = 0;
    in.penDown = true;
    // May be 0 when no window is hit. The pen is down all the same, and its moves and release then
    // go to nobody.
    in.capture = WindowAtPoint(d, x, y, originX, originY);
    in.penX = x;
    in.penY = y;
    PostPen(d, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    return in.capture;
}

void PenMove(Device& d, int32_t x, int32_t y)
{
    InputState& in = In(d);
    // A move counts just while the pen is down.
    if (!in.penDown) return;
    NoteUserInput(d);
    in.penX = x;
    in.penY = y;
    PostPen(d, WM_MOUSEMOVE, MK_LBUTTON, x, y);
}

void PenUp(Device& d, int32_t x, int32_t y)
{
    InputState& in = In(d);
    if (!in.penDown) return;
    in.penX = x;
    in.penY = y;
    // Posted before the capture is cleared, since PostPen takes its target from there.
    PostPen(d, WM_LBUTTONUP, 0, x, y);
    in.penDown = false;
    in.capture = 0;
}

uint64_t QueueKey(Device& d, KeyEvent key)
{
    InputState& in = In(d);
    // The key is dropped. The count of finished keys is returned, so a command waiting for this
    // number sees it reached at once.
    if (PoweredOff(d)) return in.keysDone;
    // The power button is not input: it acts by itself when released.
    if (key.vk != VK_OFF) NoteUserInput(d);
    key.time = static_cast<uint32_t>(Now(d));
    in.keys.push_back(key);
    // Keys finish in the order queued, so this one is done when keysDone reaches its number: after
    // five earlier keys it gets 6. It is taken before StartNextKey, which may queue or finish
    // more.
    uint64_t number = ++in.keysQueued;
    StartNextKey(d);
    return number;
}

ScreenPoint PanelToScreen(int32_t x, int32_t y, int rotation, int32_t width, int32_t height)
{
    // Width and height are those of the turned screen. On 320x240 at 90 degrees the panel's corner
    // 0,0 lands at 319,0. Another rotation value leaves the point as it is.
    switch (rotation) {
    case 90: return ScreenPoint{width - 1 - y, x};
    case 180: return ScreenPoint{width - 1 - x, height - 1 - y};
    case 270: return ScreenPoint{y, height - 1 - x};
    default: return ScreenPoint{x, y};
    }
}

uint8_t PanelKeyToScreen(uint8_t vk, int rotation)
{
    // Each quarter turn: Left to Up, Up to Right, Right to Down, Down to Left.
    static constexpr uint8_t kCycle[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
    const uint8_t* at = std::find(std::begin(kCycle), std::end(kCycle), vk);
    if (at == std::end(kCycle)) return vk;
    int turns = (rotation / 90) % 4;
    // Wraps around the cycle: Down at 90 degrees is index 3 plus 1, which gives Left. Keys outside
    // the cycle were returned above.
    return kCycle[(static_cast<int>(at - kCycle) + turns) % 4];
}

ControlAnswer TapCommand(Device& d, const std::vector<std::string>& args, bool)
{
    GestureArgs gesture;
    std::string error;
    if (!ParseGesture(args, "--ms", false, gesture, error)) return Fail(error);
    if (gesture.numbers.size() != 2) return Fail("usage: tap X Y [--ms N] [--panel]");
    ScreenPoint point;
    if (!CommandPoint(d, gesture.numbers[0], gesture.numbers[1], gesture.panel, point, error)) return Fail(error);
    ControlAnswer answer;
    // Without --ms both steps are due at 0 and run in the same call.
    answer.steps = PenSteps({{0, proto::PenPhase::Down, point}, {gesture.ms, proto::PenPhase::Up, point}});
    return answer;
}

ControlAnswer DragCommand(Device& d, const std::vector<std::string>& args, bool)
{
    GestureArgs gesture;
    std::string error;
    if (!ParseGesture(args, "--ms", false, gesture, error)) return Fail(error);
    if (gesture.numbers.size() != 4) return Fail("usage: drag X1 Y1 X2 Y2 [--ms N] [--panel]");
    ScreenPoint from, to;
    if (!CommandPoint(d, gesture.numbers[0], gesture.numbers[1], gesture.panel, from, error) ||
        !CommandPoint(d, gesture.numbers[2], gesture.numbers[3], gesture.panel, to, error))
        return Fail(error);
    std::vector<PenStep> steps = {{0, proto::PenPhase::Down, from}};
    // There is at least one move, however short the drag. With --ms 50 there are two, at 25 and 50
    // ms; from x 0 to 100 they go to 50 and 100. Multiplying before dividing keeps the parts in
    // between, and the last move lands exactly on the end point, just before the pen is lifted
    // there.
    int64_t moves = std::max<int64_t>(1, gesture.ms / kMoveIntervalMs);
    for (int64_t i = 1; i <= moves; ++i) {
        ScreenPoint at{static_cast<int32_t>(from.x + (to.x - from.x) * i / moves),
                       static_cast<int32_t>(from.y + (to.y - from.y) * i / moves)};
        steps.push_back({gesture.ms * i / moves, proto::PenPhase::Move, at});
    }
    steps.push_back({gesture.ms, proto::PenPhase::Up, to});
    ControlAnswer answer;
    answer.steps = PenSteps(std::move(steps));
    return answer;
}

// A held key repeats its key-down after 500 ms and then every 100 ms, as
// the keyboard driver does; the power button is no key and never repeats.
constexpr int64_t kRepeatDelayMs = 500;
constexpr int64_t kRepeatIntervalMs = 100;

// Queues the key-downs of a held key that fell due before its release and
// returns when the next one is due.
int64_t QueueKeyRepeats(Device& d, uint8_t vk, int64_t& nextRepeat, int64_t release)
{
    if (vk == VK_OFF) return release;
    KeyEvent key;
    key.vk = vk;
    // nextRepeat belongs to the caller and keeps its place between calls. A hold of 750 ms repeats
    // at 500, 600 and 700; the next would be 800, so the release at 750 is returned. A repeat due
    // at the very moment of release is left out.
    for (; nextRepeat <= Now(d) && nextRepeat < release; nextRepeat += kRepeatIntervalMs) QueueKey(d, key);
    return std::min(nextRepeat, release);
}

ControlAnswer KeyCommand(Device& d, const std::vector<std::string>& args, bool)
{
    GestureArgs gesture;
    std::string error;
    if (!ParseGesture(args, "--hold", true, gesture, error)) return Fail(error);
    if (gesture.word.empty()) return Fail("usage: key NAME [--hold MS] [--panel]");
    uint8_t vk = VirtualKeyNamed(gesture.word);
    if (vk == 0)
        return Fail("unknown key " + gesture.word + " (a virtual-key name such as VK_F6, or the character it types)");
    if (gesture.panel) vk = PanelKeyToScreen(vk, ScreenRotationDegrees(d));
    struct Plan {
        uint8_t vk = 0;
        int64_t hold = 0;
        int64_t start = -1;
        int64_t nextRepeat = 0;
        bool released = false;
        uint64_t last = 0;
    };
    auto plan = std::make_shared<Plan>();
    plan->vk = vk;
    plan->hold = gesture.ms;
    ControlAnswer answer;
    answer.steps = [plan](Device& device) -> int64_t {
        KeyEvent key;
        key.vk = plan->vk;
        // The first run presses the key; with a hold of 0 the same run releases it too.
        if (plan->start < 0) {
            plan->start = Now(device);
            plan->nextRepeat = plan->start + kRepeatDelayMs;
            QueueKey(device, key);
        }
        if (!plan->released) {
            const int64_t release = plan->start + plan->hold;
            // Comes before the release is tested, so that after a late wake the missed repeats are
            // still queued ahead of the key-up.
            const int64_t next = QueueKeyRepeats(device, plan->vk, plan->nextRepeat, release);
            if (Now(device) < release) return next;
            key.up = true;
            plan->last = QueueKey(device, key);
            plan->released = true;
        }
        // The command is over once the release has passed the hooks, not when it was queued. Until
        // then it asks to be woken when a hook's limit runs out.
        if (In(device).keysDone >= plan->last) return proto::kNoDeadline;
        return RoutingDeadline(device);
    };
    return answer;
}

ControlAnswer StylusCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    if (args.size() == 1) {
        uint32_t status = STYLUS_IN;
        // A missing value, or one that is not a DWORD, counts as in.
        bool out = RegistryGetDword(d, kStylusKeyPath, STYLUS_STATUS_VALUE, status) && status != STYLUS_IN;
        const char* state = out ? "out" : "in";
        return ControlAnswer{0, json ? std::string("{\"stylus\": \"") + state + "\"}" : std::string(state) + "\n"};
    }
    if (args.size() != 2 || (args[1] != "in" && args[1] != "out")) return Fail("usage: stylus [in|out]");
    uint32_t error = RegistrySet(d, kStylusKeyPath, STYLUS_STATUS_VALUE, REG_DWORD,
                                 DwordBytes(args[1] == "out" ? STYLUS_OUT : STYLUS_IN));
    if (error != 0) return ControlAnswer{error, "cannot write the stylus value"};
    return ControlAnswer{};
}

}  // namespace dev
