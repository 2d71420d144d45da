// The input part of the protocol (kinds 180..199, deliveries 0x4020..0x402F):
// low-level keyboard hooks and their calls, injected key events, and the
// viewer's stream of pen and key events on its control connection.
// Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>

namespace proto {

// What a low-level keyboard hook procedure is shown of a key event.
struct KeyboardData {
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;
    uint32_t flags = 0;  // LLKHF_* bits
    uint32_t time = 0;   // device tick of the event
    uint64_t extraInfo = 0;
    template <class IO> void Fields(IO& io) { io(vkCode, scanCode, flags, time, extraInfo); }
};

// A hook procedure of the calling thread, which runs the hook's calls.
struct SetKeyboardHook {
    static constexpr Kind kKind = Kind::SetKeyboardHook;
    uint32_t tid = 0;
    uint64_t procAddress = 0;
    template <class IO> void Fields(IO& io) { io(tid, procAddress); }
    struct Reply {
        uint32_t error = 0;
        uint32_t hook = 0;
        template <class IO> void Fields(IO& io) { io(error, hook); }
    };
};

struct UnhookKeyboardHook {
    static constexpr Kind kKind = Kind::UnhookKeyboardHook;
    uint32_t hook = 0;
    template <class IO> void Fields(IO& io) { io(hook); }
    struct Reply {
        uint32_t error = 0;
        template <class IO> void Fields(IO& io) { io(error); }
    };
};

// A hook procedure's result for a call the device made (no reply).
struct KeyboardHookAnswer {
    static constexpr Kind kKind = Kind::KeyboardHookAnswer;
    uint64_t callId = 0;
    int64_t result = 0;
    template <class IO> void Fields(IO& io) { io(callId, result); }
};

// CallNextHookEx from inside a hook procedure: the device runs the next hook
// of the chain and answers with DeliverSendResult for sendId.
struct CallNextKeyboardHook {
    static constexpr Kind kKind = Kind::CallNextKeyboardHook;
    uint32_t tid = 0;
    uint32_t sendId = 0;
    uint32_t hook = 0;
    int32_t code = 0;
    uint64_t wParam = 0;
    KeyboardData data;
    template <class IO> void Fields(IO& io) { io(tid, sendId, hook, code, wParam, data); }
};

// keybd_event: a key event injected by a program (no reply).
struct KeybdEvent {
    static constexpr Kind kKind = Kind::KeybdEvent;
    uint8_t vk = 0;
    uint8_t scan = 0;
    uint32_t flags = 0;  // KEYEVENTF_* bits
    uint64_t extraInfo = 0;
    template <class IO> void Fields(IO& io) { io(vk, scan, flags, extraInfo); }
};

// The viewer's pen, in screen coordinates as the user sees the screen now.
enum class PenPhase : uint8_t { Down = 1, Move = 2, Up = 3 };
struct ViewerPen {
    static constexpr Kind kKind = Kind::ViewerPen;
    PenPhase phase = PenPhase::Down;
    int32_t x = 0, y = 0;
    template <class IO> void Fields(IO& io) { io(phase, x, y); }
    bool Valid() const { return phase == PenPhase::Down || phase == PenPhase::Move || phase == PenPhase::Up; }
};

// A hardware key pressed or released in the viewer.
struct ViewerKey {
    static constexpr Kind kKind = Kind::ViewerKey;
    uint8_t vk = 0;
    bool up = false;
    template <class IO> void Fields(IO& io) { io(vk, up); }
};

// A call of a hook procedure on the thread that set the hook: run it with
// the data in a KBDLLHOOKSTRUCT and answer with KeyboardHookAnswer.
struct DeliverKeyboardHook {
    static constexpr Kind kKind = Kind::DeliverKeyboardHook;
    uint32_t tid = 0;
    uint64_t callId = 0;
    uint64_t procAddress = 0;
    int32_t code = 0;
    uint64_t wParam = 0;  // WM_KEYDOWN or WM_KEYUP
    KeyboardData data;
    template <class IO> void Fields(IO& io) { io(tid, callId, procAddress, code, wParam, data); }
};

}  // namespace proto
