// Input: the stylus and the hardware keys. A pen-down goes to the window
// under the point, which keeps the pen until the pen-up. Every key event
// passes the low-level keyboard hooks first, the most recent hook first,
// each called on the thread that set it; a key no hook swallowed goes to the
// focus window. The control commands tap, drag, key and stylus and the
// viewer's stream drive them; the stylus sensor's registry value lives here.
#pragma once

#include "device/server/device.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace dev {

struct KeyboardHook {
    uint32_t handle = 0;
    uint32_t pid = 0;
    uint32_t tid = 0;  // the thread that set it runs its calls
    uint64_t procAddress = 0;
};

struct KeyEvent {
    uint8_t vk = 0;
    uint8_t scan = 0;
    bool up = false;
    bool extended = false;
    bool injected = false;  // keybd_event
    uint64_t extraInfo = 0;
    uint32_t time = 0;
};

// A call of one hook procedure for the key being shown to the chain.
struct HookCall {
    uint64_t id = 0;
    size_t index = 0;  // the hook's place in the chain
    uint32_t pid = 0, tid = 0;
    uint64_t timer = 0;  // its time limit; 0 while it waits in CallNextHookEx
    int64_t due = 0;
    int32_t code = 0;
    uint64_t wParam = 0;
    proto::KeyboardData data;
    // Who gets its result: the call waiting in CallNextHookEx (that call's
    // thread and send id), or the key router when caller is 0.
    uint64_t caller = 0;
    uint32_t callerTid = 0, callerSendId = 0;
};

struct InputState {
    bool penDown = false;
    uint32_t capture = 0;        // the window that has the pen
    int32_t penX = 0, penY = 0;  // last pen point, screen coordinates

    std::vector<KeyboardHook> hooks;  // most recent first
    uint32_t nextHook = 0x10;
    std::deque<KeyEvent> keys;    // waiting for the hooks, in order
    std::vector<uint32_t> chain;  // the hooks the front key is shown
    bool routing = false;         // the front key is with the hooks
    bool starting = false;
    std::map<uint64_t, HookCall> calls;
    uint64_t nextCall = 1;
    uint64_t keysQueued = 0, keysDone = 0;
    std::bitset<256> keysDown;
};

// Creates the input state; writes the stylus value when the registry has
// none (the stylus is in its silo).
bool OpenInput(Device& d, std::string& error);
void CloseInput(Device& d);
// A program ended: its hooks go, and a key waiting for one of them moves on.
void ForgetInputOf(Device& d, uint32_t pid);

// The pen, in screen coordinates as the user sees the screen now. PenDown
// returns the window that took the pen (0: none was under the point).
uint32_t PenDown(Device& d, int32_t x, int32_t y);
void PenMove(Device& d, int32_t x, int32_t y);
void PenUp(Device& d, int32_t x, int32_t y);
// Queues a key event for the hooks and the focus window; returns its number
// (keysDone reaches it once the key went through).
uint64_t QueueKey(Device& d, KeyEvent key);

// The window a pen-down at a screen point goes to: the front-most visible,
// enabled top-level window that holds the point (topmost band first), then
// its deepest visible, enabled child that holds it. Also its origin on the
// screen.
uint32_t WindowAtPoint(Device& d, int32_t x, int32_t y, int32_t& originX, int32_t& originY);

// A point on the physical panel (portrait, as a finger touches the glass)
// in screen coordinates for a rotation; width and height are the screen's
// in that rotation.
struct ScreenPoint {
    int32_t x = 0, y = 0;
};
ScreenPoint PanelToScreen(int32_t x, int32_t y, int rotation, int32_t width, int32_t height);
// A D-pad key of the handset as the screen turned by the rotation sees it;
// other keys are unchanged.
uint8_t PanelKeyToScreen(uint8_t vk, int rotation);

// Control commands.
ControlAnswer TapCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer DragCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer KeyCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer StylusCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
