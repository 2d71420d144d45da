// Installing and removing the keyboard hook, and its key rules.
#include "service/keyboard_hook.h"
#include "foundation/messages.h"
#include "platform/input.h"
#include "platform/library.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"

namespace {

using SetHookFunction = HHOOK (*)(int, HOOKPROC, HINSTANCE, DWORD);
using UnhookFunction = BOOL (*)(HHOOK);
using NextHookFunction = LRESULT (*)(HHOOK, int, WPARAM, LPARAM);

constexpr DWORD kPowerKey = 0xDF;
constexpr DWORD kVolumeUpKey = 0x75;
constexpr DWORD kVolumeDownKey = 0x76;
constexpr DWORD kCompanionKey = 0xC8;
// Volume up right after this key is the system's.
constexpr DWORD kRightWindowsKey = 0x5C;

constexpr const WCHAR* kBoxCaption = u"Tarnel2 Message";
constexpr const WCHAR* kHookFailedText = u"Cannot hook the keyboard. Some of the functions will be disabled.";

// Programs that use the volume keys themselves.
constexpr const WCHAR* kVolumeKeyOwners[] = {u"camera", u"arcsoft_camera", u"fmradiomain", u"MITSCAMERA"};

HHOOK keyHook = nullptr;
// The last key the hook has no rule for.
DWORD lastKey = 0;
// A key whose press the hook acted on: its release is eaten too, and
// nothing else.
DWORD swallowKeyUp = 0;
NextHookFunction callNextHook = nullptr;

struct HookFunctions {
    SetHookFunction set;
    UnhookFunction unhook;
    NextHookFunction next;
};

// The three calls from the system library, looked up at every switch.
bool LookUpHookFunctions(HookFunctions& functions)
{
    HMODULE core = LoadLibrary(u"coredll.dll");
    if (core == nullptr) return false;
    functions.set = reinterpret_cast<SetHookFunction>(GetProcAddress(core, u"SetWindowsHookExW"));
    functions.unhook = reinterpret_cast<UnhookFunction>(GetProcAddress(core, u"UnhookWindowsHookEx"));
    functions.next = reinterpret_cast<NextHookFunction>(GetProcAddress(core, u"CallNextHookEx"));
    FreeLibrary(core);
    return functions.set != nullptr && functions.unhook != nullptr && functions.next != nullptr;
}

bool VolumeKeyOwnerOpen()
{
    for (const WCHAR* className : kVolumeKeyOwners)
        if (FindWindow(className, nullptr) != nullptr) return true;
    return false;
}

// kelvo opens its own overlay unless something else wants the volume keys.
bool KelvoTakesVolumeKey(DWORD key)
{
    if (!settings.volumeControl || VolumeKeyOwnerOpen() || service.volumeOverlayShown) return false;
    if (key == kVolumeUpKey && lastKey == kRightWindowsKey) return false;
    RefreshKelvoWindow();
    return service.kelvoWindow != nullptr && GetForegroundWindow() != service.kelvoWindow;
}

// TRUE when the event is eaten. Only the keys acted on are logged: the
// others may be digits of a phone number.
bool EatsKey(const KBDLLHOOKSTRUCT& key)
{
    bool up = (key.flags & LLKHF_UP) != 0;
    if (up && key.vkCode == swallowKeyUp) {
        swallowKeyUp = 0;
        return true;
    }
    switch (key.vkCode) {
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case kPowerKey: return false;
    case kVolumeDownKey:
    case kVolumeUpKey:
        if (up || !KelvoTakesVolumeKey(key.vkCode)) return false;
        DebugLog(u"Key: 0x%0X", key.vkCode);
        SendToKelvo(suite::WM_VolumeControl, 1);
        swallowKeyUp = key.vkCode;
        return true;
    case kCompanionKey: DebugLog(u"Key: 0x%0X", key.vkCode); return true;
    default: lastKey = key.vkCode; return false;
    }
}

LRESULT KeyboardHookProc(int code, WPARAM kind, LPARAM data)
{
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    bool mayAct = code == HC_ACTION && key != nullptr && !service.displayOff && !service.incoming && !service.dialing;
    if (mayAct && EatsKey(*key)) return 1;
    return callNextHook != nullptr ? callNextHook(keyHook, code, kind, data) : 0;
}

void HookOn(const HookFunctions& functions)
{
    if (keyHook != nullptr) {
        DebugLog(u"Already Key Hooked");
        return;
    }
    lastKey = 0;
    swallowKeyUp = 0;
    callNextHook = functions.next;
    keyHook = functions.set(WH_KEYBOARD_LL, KeyboardHookProc, nullptr, 0);
    if (keyHook != nullptr) {
        DebugLog(u"Turn on Key Hook");
        return;
    }
    DebugLog(u"Turn on Key Hook failed");
    MessageBox(nullptr, kHookFailedText, kBoxCaption, MB_OK | MB_ICONINFORMATION);
    // Not tried again until the settings are loaded again.
    settings.noKeyboardHook = 1;
}

void HookOff(const HookFunctions& functions)
{
    if (keyHook == nullptr) return;
    if (functions.unhook(keyHook)) {
        keyHook = nullptr;
        DebugLog(u"Turn off Key Hook");
    } else {
        DebugLog(u"Turn off Key Hook failed");
    }
}

}  // namespace

void SwitchKeyboardHook(BYTE on)
{
    if (on && settings.noKeyboardHook == 1) return;
    HookFunctions functions{};
    if (!LookUpHookFunctions(functions)) return;
    if (on) {
        HookOn(functions);
    } else {
        HookOff(functions);
    }
}
