// Keys and the stylus: the virtual keys of the phone's hardware keys, key
// injection (keybd_event), low-level keyboard hooks that see every key
// before any window does, and the stylus sensor's value that the platform
// publishes in the registry. One table names the keys for the programs,
// the control command and the viewer alike.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Virtual keys
#define VK_CANCEL 0x03
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_OFF 0xDF
#define VK_NONAME 0xFC

// The phone's hardware keys under their own names.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_TVOLUMEUP VK_F6
#define VK_TVOLUMEDOWN VK_F7
#define VK_TSTAR VK_F8
#define VK_TPOUND VK_F9
#define VK_TRECORD VK_F10
#define VK_TUP VK_UP
#define VK_TDOWN VK_DOWN
#define VK_TLEFT VK_LEFT
#define VK_TRIGHT VK_RIGHT
#define VK_TACTION VK_RETURN
#define VK_THOME VK_LWIN
#define VK_TBACK VK_ESCAPE

// keybd_event flags
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_SILENT 0x0004

// Low-level keyboard hooks
#define WH_KEYBOARD_LL 20
#define HC_ACTION 0
#define LLKHF_EXTENDED 0x01
#define LLKHF_INJECTED 0x10
#define LLKHF_UP 0x80
#define ERROR_INVALID_HOOK_HANDLE 1404L

struct KBDLLHOOKSTRUCT {
    DWORD vkCode;
    DWORD scanCode;
    DWORD flags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
};
using PKBDLLHOOKSTRUCT = KBDLLHOOKSTRUCT*;

struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// Only WH_KEYBOARD_LL for every thread (threadId 0). The procedure runs on
// the calling thread, which must keep running its message loop; a hook that
// does not answer within kKeyboardHookLimitMs is skipped for that key.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC procedure, HINSTANCE instance, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Runs the next hook of the chain for the key being shown and returns its
// result (0 past the last hook).
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// A key event injected as if a hardware key was pressed (KEYEVENTF_KEYUP for
// the release); it passes the hooks like any other key.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);

constexpr int kKeyboardHookLimitMs = 500;

// The stylus sensor: HKCU "ControlPanel\Keybd" "StylusOutStatus", a DWORD
// that is 1 while the stylus is out of its silo and 0 while it is in.
#define STYLUS_STATUS_KEY u"ControlPanel\\Keybd"
#define STYLUS_STATUS_VALUE u"StylusOutStatus"
#define STYLUS_IN 0
#define STYLUS_OUT 1

// ---- key names --------------------------------------------------------------

struct KeyName {
    const char* name;
    BYTE vk;
    const char* what;  // the phone key it is, for help texts
};

// Names before their aliases: the first name of a key is the one printed.
inline constexpr KeyName kKeyNames[] = {
    {"VK_TSOFT1", VK_TSOFT1, "left soft key"},
    {"VK_TSOFT2", VK_TSOFT2, "right soft key"},
    {"VK_TTALK", VK_TTALK, "talk (green) key"},
    {"VK_TEND", VK_TEND, "end (red) key"},
    {"VK_TVOLUMEUP", VK_TVOLUMEUP, "volume up"},
    {"VK_TVOLUMEDOWN", VK_TVOLUMEDOWN, "volume down"},
    {"VK_TSTAR", VK_TSTAR, "star key (*)"},
    {"VK_TPOUND", VK_TPOUND, "pound key (#)"},
    {"VK_TRECORD", VK_TRECORD, "record key"},
    {"VK_OFF", VK_OFF, "power button"},
    {"VK_UP", VK_UP, "D-pad up"},
    {"VK_DOWN", VK_DOWN, "D-pad down"},
    {"VK_LEFT", VK_LEFT, "D-pad left"},
    {"VK_RIGHT", VK_RIGHT, "D-pad right"},
    {"VK_RETURN", VK_RETURN, "D-pad action (centre)"},
    {"VK_LWIN", VK_LWIN, "start (home) key"},
    {"VK_RWIN", VK_RWIN, "right Windows key"},
    {"VK_ESCAPE", VK_ESCAPE, "back key"},
    {"VK_BACK", VK_BACK, "backspace"},
    {"VK_CLEAR", VK_CLEAR, "clear"},
    {"VK_CANCEL", VK_CANCEL, "cancel"},
    {"VK_PRIOR", VK_PRIOR, "page up"},
    {"VK_NEXT", VK_NEXT, "page down"},
    {"VK_HOME", VK_HOME, "home"},
    {"VK_END", VK_END, "end"},
    {"VK_DELETE", VK_DELETE, "delete"},
    {"VK_TAB", VK_TAB, "tab"},
    {"VK_SPACE", VK_SPACE, "space"},
    {"VK_NONAME", VK_NONAME, "no-name key"},
    {"VK_F1", VK_F1, nullptr},
    {"VK_F2", VK_F2, nullptr},
    {"VK_F3", VK_F3, nullptr},
    {"VK_F4", VK_F4, nullptr},
    {"VK_F5", VK_F5, nullptr},
    {"VK_F6", VK_F6, nullptr},
    {"VK_F7", VK_F7, nullptr},
    {"VK_F8", VK_F8, nullptr},
    {"VK_F9", VK_F9, nullptr},
    {"VK_F10", VK_F10, nullptr},
    {"VK_F11", VK_F11, nullptr},
    {"VK_F12", VK_F12, nullptr},
    {"VK_TUP", VK_TUP, nullptr},
    {"VK_TDOWN", VK_TDOWN, nullptr},
    {"VK_TLEFT", VK_TLEFT, nullptr},
    {"VK_TRIGHT", VK_TRIGHT, nullptr},
    {"VK_TACTION", VK_TACTION, nullptr},
    {"VK_THOME", VK_THOME, nullptr},
    {"VK_TBACK", VK_TBACK, nullptr},
    {"VK_NUMPAD0", VK_NUMPAD0, nullptr},
    {"VK_NUMPAD1", VK_NUMPAD0 + 1, nullptr},
    {"VK_NUMPAD2", VK_NUMPAD0 + 2, nullptr},
    {"VK_NUMPAD3", VK_NUMPAD0 + 3, nullptr},
    {"VK_NUMPAD4", VK_NUMPAD0 + 4, nullptr},
    {"VK_NUMPAD5", VK_NUMPAD0 + 5, nullptr},
    {"VK_NUMPAD6", VK_NUMPAD0 + 6, nullptr},
    {"VK_NUMPAD7", VK_NUMPAD0 + 7, nullptr},
    {"VK_NUMPAD8", VK_NUMPAD0 + 8, nullptr},
    {"VK_NUMPAD9", VK_NUMPAD9, nullptr},
};

// The virtual key that a name stands for: a name of the table (any case),
// the character the key types ("5", "a", "*", "#", " "), or a number
// ("0xC8", "200"). 0 when it stands for none.
BYTE VirtualKeyNamed(std::string_view name);
// The printed name of a key: the table's first name, the character for
// digits and letters, else "0xNN".
std::string VirtualKeyName(BYTE vk);
