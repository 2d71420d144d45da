// The music player, the exception programs and the radio library.
#include "service/music_control.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "platform/library.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/radio.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/call_state.h"
#include "service/keyboard_hook.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/timers.h"

namespace {

constexpr const WCHAR* kMusicPlayers[] = {u"tunara.exe",      u"wmplayer.exe",     u"player.exe",
                                          u"PocketMusic.exe", u"AudioManager.exe", u"PocketPlayer.exe"};
constexpr DWORD kPauseBeforeCloseMs = 200;
constexpr DWORD kBluetoothOffDelayMs = 1000;
constexpr BYTE kCloseAndRadiosOff = 2;
// The guard looks every second, and gives up on a player that never showed
// its window after this long.
constexpr UINT kMusicGuardPollMs = 1000;
constexpr DWORD kMusicGuardStartMs = 8000;

using SnapshotFunction = HANDLE (*)(DWORD, DWORD);
using ProcessWalkFunction = BOOL (*)(HANDLE, PROCESSENTRY32*);
using CloseSnapshotFunction = BOOL (*)(HANDLE);

using GetDevicesFunction = HRESULT (*)(RDD**, DWORD);
using ChangeStateFunction = HRESULT (*)(RDD*, DWORD, SAVEACTION);
using FreeDevicesFunction = HRESULT (*)(RDD*);

struct RadioCalls {
    HMODULE module;
    GetDevicesFunction getDevices;
    ChangeStateFunction changeState;
    FreeDevicesFunction freeDevices;
};
RadioCalls radio{};

// Calls match for every process of the snapshot until it answers true; the
// library and the snapshot are released on every path. FALSE when the
// process list cannot be read.
template <class Match> BOOL AnyProcess(Match match)
{
    HMODULE toolhelp = LoadLibrary(u"toolhelp.dll");
    if (toolhelp == nullptr) return FALSE;
    auto snapshot = reinterpret_cast<SnapshotFunction>(GetProcAddress(toolhelp, u"CreateToolhelp32Snapshot"));
    auto first = reinterpret_cast<ProcessWalkFunction>(GetProcAddress(toolhelp, u"Process32First"));
    auto next = reinterpret_cast<ProcessWalkFunction>(GetProcAddress(toolhelp, u"Process32Next"));
    auto close = reinterpret_cast<CloseSnapshotFunction>(GetProcAddress(toolhelp, u"CloseToolhelp32Snapshot"));
    BOOL found = FALSE;
    if (snapshot != nullptr && first != nullptr && next != nullptr && close != nullptr) {
        HANDLE processes = snapshot(TH32CS_SNAPPROCESS, 0);
        if (processes != INVALID_HANDLE_VALUE && processes != nullptr) {
            PROCESSENTRY32 entry{};
            entry.dwSize = sizeof entry;
            for (BOOL more = first(processes, &entry); more && !found; more = next(processes, &entry))
                found = match(entry);
            close(processes);
        }
    }
    FreeLibrary(toolhelp);
    return found;
}

bool WaitCursorUp()
{
    HWND cursor = FindWindow(nullptr, u"CursorWindow");
    return cursor != nullptr && IsWindowVisible(cursor);
}

void LogExceptionNames()
{
    if (!settings.debugOn) return;
    const auto& names = settings.exceptionExe;
    for (size_t half = 0; half < kExceptionSlots; half += 10) {
        DebugLog(u"Check if running %s,%s,%s,%s,%s,%s,%s,%s,%s,%s", names[half], names[half + 1], names[half + 2],
                 names[half + 3], names[half + 4], names[half + 5], names[half + 6], names[half + 7], names[half + 8],
                 names[half + 9]);
    }
}

void LogCallFlags()
{
    DebugLog(u"Incoming=%d Talking=%d OnHold=%d Dialing=%d", service.incoming, service.talking,
             static_cast<int>(CallOnHold()), service.dialing);
}

void ArmMusicGuard()
{
    service.musicGuardTick = GetTickCount();
    SetTimer(service.serviceWindow, MUSIC_GUARD_TIMER, kMusicGuardPollMs, nullptr);
}

}  // namespace

DWORD ProcessOfWindow(HWND window)
{
    DWORD process = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &process);
    return process;
}

BOOL ExceptionIsRunning()
{
    DebugLog(u"ExceptionIsRunning ?");
    if (IsPinLockOn()) return FALSE;
    if (WaitCursorUp()) return TRUE;
    LogExceptionNames();
    DWORD frontProcess = ProcessOfWindow(GetForegroundWindow());
    return AnyProcess([frontProcess](const PROCESSENTRY32& entry) {
        for (const auto& name : settings.exceptionExe) {
            if (name[0] == 0 || _wcsicmp(name, entry.szExeFile) != 0) continue;
            if (!settings.exceptionExeIsFg) {
                DebugLog(u"%s is running", name);
                return true;
            }
            if (entry.th32ProcessID == frontProcess) {
                DebugLog(u"%s is running FG", name);
                return true;
            }
        }
        return false;
    });
}

BOOL MusicIsRunning()
{
    DebugLog(u"MusicIsRunning ?");
    BOOL running = AnyProcess([](const PROCESSENTRY32& entry) {
        for (const WCHAR* player : kMusicPlayers) {
            if (_wcsicmp(player, entry.szExeFile) == 0) {
                DebugLog(u"%s is running", player);
                return true;
            }
        }
        return false;
    });
    if (!running) DebugLog(u"No Music is running");
    return running;
}

void StartMusicPlayer()
{
    if (CallActivity()) return;
    DebugLog(u"Awaking Tunara");
    LogCallFlags();
    if (service.lockScreenUp && KelvoInFront()) {
        HideKelvo();
        ArmMusicGuard();
        SwitchKeyboardHook(1);
    }
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = service.tunaraPath;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteEx(&info) && info.hProcess != nullptr) CloseHandle(info.hProcess);
    DebugLog(u"Finish Awaking Tunara");
}

// While locked nothing but kelvo (and the phone's windows during a call)
// stays in front: the player made way for is covered again once it shows,
// and so is any other window, at once.
void OnMusicGuard()
{
    if (!service.lockScreenUp) {
        KillTimer(service.serviceWindow, MUSIC_GUARD_TIMER);
        return;
    }
    HWND front = GetForegroundWindow();
    HWND player = FindWindow(suite::kMusicPlayerWindow, suite::kMusicPlayerWindow);
    RefreshKelvoWindow();
    bool playerCovered = player != nullptr && front == player;
    if (front != service.kelvoWindow && !IsCallWindow(front)) BringKelvoToFront();
    bool gaveUp = player == nullptr && GetTickCount() - service.musicGuardTick >= kMusicGuardStartMs;
    if (playerCovered || gaveUp) KillTimer(service.serviceWindow, MUSIC_GUARD_TIMER);
}

void CloseMusicPlayer()
{
    if (CallActivity()) return;
    DebugLog(u"Closing Tunara");
    LogCallFlags();
    PostToMusicPlayer(WM_CLOSE, 0, 0);
    DebugLog(u"Finish Closing Tunara");
    if (settings.hpCloseTunara != kCloseAndRadiosOff) return;
    Sleep(kBluetoothOffDelayMs);
    SwitchRadios(RADIODEVICES_BLUETOOTH, 0);
}

void PauseAndCloseMusicPlayer()
{
    WCHAR title[MAX_PATH] = {};
    DWORD status = 1;
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"CurrentTitle", title, MAX_PATH)))
        title[0] = 0;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"Status", &status))) status = 1;
    if (title[0] != 0 && status == 0) {
        PostToMusicPlayer(WM_COMMAND, suite::MusicPlayPause, 0);
        Sleep(kPauseBeforeCloseMs);
    }
    PostToMusicPlayer(WM_CLOSE, 0, 0);
}

BOOL LoadRadioLibrary()
{
    FreeRadioLibrary();
    HMODULE module = LoadLibrary(u"ossvcs.dll");
    if (module == nullptr) return FALSE;
    RadioCalls loaded{
        module,
        reinterpret_cast<GetDevicesFunction>(GetProcAddress(module, MAKEINTRESOURCE(kGetWirelessDevicesOrdinal))),
        reinterpret_cast<ChangeStateFunction>(GetProcAddress(module, MAKEINTRESOURCE(kChangeRadioStateOrdinal))),
        reinterpret_cast<FreeDevicesFunction>(GetProcAddress(module, MAKEINTRESOURCE(kFreeDeviceListOrdinal)))};
    if (loaded.getDevices == nullptr || loaded.changeState == nullptr || loaded.freeDevices == nullptr) {
        FreeLibrary(module);
        return FALSE;
    }
    radio = loaded;
    return TRUE;
}

void FreeRadioLibrary()
{
    if (radio.module != nullptr) FreeLibrary(radio.module);
    radio = RadioCalls{};
}

int SwitchRadios(DWORD deviceType, DWORD state)
{
    if (radio.module == nullptr) return -1;
    RDD* devices = nullptr;
    if (FAILED(radio.getDevices(&devices, 0))) return -1;
    int result = 0;
    for (RDD* device = devices; device != nullptr; device = device->pNext) {
        if (static_cast<DWORD>(device->DeviceType) != deviceType) continue;
        if (FAILED(radio.changeState(device, state, RADIODEVICES_PRE_SAVE))) result = -2;
    }
    if (devices != nullptr) radio.freeDevices(devices);
    return result;
}
