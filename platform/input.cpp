// Key injection and low-level keyboard hooks. The device keeps the hook
// chain and calls each hook on the thread that set it, the way a subclassed
// window procedure of another program is called: the call is filed as a sent
// message that runs the hook procedure with a KBDLLHOOKSTRUCT built here.
#include "platform/input.h"
#include "platform/error.h"
#include "platform/protocol.h"
#include "platform/runtime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Carries keyboard hook calls from the device to the thread that set the hook, and the answers
// back. FileLocked stores a call under its program and call id and queues a sent message; the
// thread then runs RunHookCall, which takes the call out, runs the procedure and sends the result.
// A procedure that calls CallNextHookEx waits there for the rest of the chain before its own
// answer goes out. The waiting calls are shared by all threads under hookCallsLock. The key name
// functions at the end stand apart and use only the constant table.
struct HookCall {
    HOOKPROC procedure = nullptr;
    int code = 0;
    WPARAM wParam = 0;
    KBDLLHOOKSTRUCT data{};
};

// Hook calls filed and not yet run, by program and call id.
std::mutex hookCallsLock;
// Hold hookCallsLock while using the map. The program is part of the key, so equal call ids of two
// programs do not collide.
std::map<std::pair<ProcessContext*, uint64_t>, HookCall>& HookCalls()
{
    static std::map<std::pair<ProcessContext*, uint64_t>, HookCall> calls;
    return calls;
}

// Runs as the "procedure" of the sent message a hook call was filed as;
// lParam is the call id.
LRESULT RunHookCall(HWND, UINT, WPARAM, LPARAM callId)
{
    ProcessContext& p = rt::Context();
    HookCall call;
    {
        // The call is copied out and the lock dropped before the procedure runs: the procedure may
        // call CallNextHookEx, which can run another hook call on this same thread, and that would
        // lock the mutex a second time.
        std::lock_guard<std::mutex> guard(hookCallsLock);
        auto it = HookCalls().find({&p, static_cast<uint64_t>(callId)});
        if (it == HookCalls().end()) return 0;
        call = it->second;
        HookCalls().erase(it);
    }
    // The procedure gets the address of the local copy, valid only until it returns.
    LRESULT result = call.procedure(call.code, call.wParam, reinterpret_cast<LPARAM>(&call.data));
    rt::SendAsync(p, proto::KeyboardHookAnswer{static_cast<uint64_t>(callId), result});
    return result;
}

// The handle is the device's hook number in the shape of a pointer, so it must never be
// dereferenced.
uint32_t HookNumber(HHOOK hook) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook)); }

}  // namespace

namespace rt {

void FileLocked(ProcessContext& p, const proto::DeliverKeyboardHook& m)
{
    ThreadState* t = FindThreadState(p, m.tid);
    if (t == nullptr || m.procAddress == 0) return;
    HookCall call;
    call.procedure = reinterpret_cast<HOOKPROC>(m.procAddress);
    call.code = m.code;
    call.wParam = static_cast<WPARAM>(m.wParam);
    call.data = KBDLLHOOKSTRUCT{m.data.vkCode, m.data.scanCode, m.data.flags, m.data.time,
                                static_cast<ULONG_PTR>(m.data.extraInfo)};
    {
        // Stored before the message is queued, since RunHookCall drops a message whose call it
        // cannot find.
        std::lock_guard<std::mutex> guard(hookCallsLock);
        HookCalls()[{&p, m.callId}] = call;
    }
    SentMessage s;
    s.procAddress = reinterpret_cast<uint64_t>(&RunHookCall);
    s.lParam = static_cast<LPARAM>(m.callId);
    t->sent.push_back(s);
    NotifyLocked(*t);
}

}  // namespace rt

HHOOK SetWindowsHookEx(int idHook, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    if (idHook != WH_KEYBOARD_LL || procedure == nullptr || threadId != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    proto::SetKeyboardHook request;
    request.tid = rt::Self().tid;
    request.procAddress = reinterpret_cast<uint64_t>(procedure);
    proto::SetKeyboardHook::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        // A call that failed without an error in the reply is reported as the device being
        // unavailable.
        SetLastError(reply.error != 0 ? reply.error : ERROR_DEVICE_NOT_AVAILABLE);
        return nullptr;
    }
    return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(reply.hook));
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    proto::UnhookKeyboardHook request;
    request.hook = HookNumber(hook);
    proto::UnhookKeyboardHook::Reply reply;
    if (!rt::Call(request, reply) || reply.error != 0) {
        SetLastError(reply.error != 0 ? reply.error : ERROR_DEVICE_NOT_AVAILABLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0) return 0;
    const auto* data = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    ProcessContext& p = rt::Context();
    rt::ThreadState& t = rt::Self();
    // Taken before the send id is drawn and handed on to AwaitResult, which finds the answer by
    // that id.
    std::unique_lock<std::mutex> lock(p.lock);
    proto::CallNextKeyboardHook request;
    request.tid = t.tid;
    request.sendId = t.nextSendId++;
    request.hook = HookNumber(hook);
    request.code = code;
    request.wParam = wParam;
    // Read from the caller's structure as it is now, so a field the hook changed is sent on
    // changed.
    request.data = proto::KeyboardData{data->vkCode, data->scanCode, data->flags, data->time, data->dwExtraInfo};
    if (!rt::SendAsync(p, request)) return 0;
    // The hook calls that come meanwhile run too: the next hook may be one
    // of this thread's own.
    return rt::AwaitResult(p, t, lock, request.sendId).result;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo)
{
    proto::KeybdEvent event;
    event.vk = vk;
    event.scan = scan;
    event.flags = flags;
    event.extraInfo = extraInfo;
    rt::SendAsync(rt::Context(), event);
}

BYTE VirtualKeyNamed(std::string_view name)
{
    // A single character is the key that types it, never a number: "5" gives 0x35, while "0x05"
    // gives 5.
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isdigit(c) || std::isupper(c)) return c;
        if (std::islower(c)) return static_cast<BYTE>(std::toupper(c));
        if (c == '*') return VK_TSTAR;
        if (c == '#') return VK_TPOUND;
        if (c == ' ') return VK_SPACE;
        return 0;
    }
    for (const KeyName& key : kKeyNames) {
        std::string_view known = key.name;
        bool same = known.size() == name.size();
        // Only the given name is raised to upper case, so the names in the table must be upper
        // case already.
        for (size_t i = 0; same && i < known.size(); ++i)
            same = std::toupper(static_cast<unsigned char>(name[i])) == static_cast<unsigned char>(known[i]);
        if (same) return key.vk;
    }
    std::string text(name);
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0xC8" and "200" both give 200, but "010" is octal
    // and gives 8.
    unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // The first character must be a digit because strtoul would also take a sign or leading
    // spaces; the end check turns down "12x".
    bool numeric = !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) && *end == 0;
    return numeric && number >= 1 && number <= 0xFF ? static_cast<BYTE>(number) : 0;
}

std::string VirtualKeyName(BYTE vk)
{
    // The table goes first and its order decides: 0x70 prints as VK_TSOFT1, not VK_F1.
    for (const KeyName& key : kKeyNames)
        if (key.vk == vk) return key.name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
    char text[8];
    // Two hex digits hold any BYTE, and VirtualKeyNamed reads the text back as the same key, such
    // as "0xC8" for 200.
    std::snprintf(text, sizeof text, "0x%02X", vk);
    return text;
}
