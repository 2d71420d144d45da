/*
 * Reaches the other programs of the suite through their windows, through the shell and through
 * registry values. Messages are posted, so no call waits for an answer; RestartService alone
 * waits, for the service's window to go. A file picked in the content browser comes back as a
 * changed registry value, whose watch posts a message to the main window. The handles in watches
 * are shared state: a null one means the value is not watched, and AfterOwnWrite then posts the
 * message itself.
 */
#include "settings/other_programs.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"
#include "settings/locked_phone.h"
#include "settings/program.h"

#include <iterator>

// Indexed like Watched, so handle i belongs to value i.
SettingWatches watches;

namespace {

constexpr const WCHAR* BrowserProgram = u"kelvoc.exe";

struct Watch {
    const WCHAR* value;
    UINT message;
};
// The values the content browser writes, in the order they are watched.
constexpr Watch Watched[SettingWatchCount] = {
    {u"Wallpaper", suite::WM_CHANGE_WALLPAPERPATH},
    {u"WallpaperL", suite::WM_CHANGE_WALLPAPERLPATH},
    {u"LockSound", suite::WM_CHANGE_LOCKSOUND},
    {u"UnlockSound", suite::WM_CHANGE_UNLOCKSOUND},
};

constexpr DWORD ServiceGoneTestMs = 500;
// 20 tests of 500 ms each make the limit 10 seconds.
constexpr int ServiceGoneTests = 20;
constexpr const WCHAR* ServiceStaysText = u"Cannot restart Tarnel2, please soft-reset your device.";

// The one name serves as class and as title. True says that the window was found, not that the
// message was handled.
bool PostToWindow(const WCHAR* name, UINT message, WPARAM wParam)
{
    HWND window = FindWindow(name, name);
    if (window == nullptr) return false;
    PostMessage(window, message, wParam, 0);
    return true;
}

// Tests before each sleep, so a window already gone costs no time, and once more after the last
// one. The calling thread is blocked meanwhile.
bool WaitForServiceToGo(HWND service)
{
    for (int test = 0; test < ServiceGoneTests && IsWindow(service); ++test) Sleep(ServiceGoneTestMs);
    return !IsWindow(service);
}

void StartService()
{
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\%s", settingsProgram.programFolder, u"Tarnel2.exe");
    StartWithShell(path, nullptr);
}

}  // namespace

bool StartWithShell(LPCWSTR file, LPCWSTR parameters)
{
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteEx(&info)) return false;
    // The mask asks for the process handle, which is then ours to close; the shell may succeed
    // without giving one. Closing it does not end the program.
    if (info.hProcess != nullptr) CloseHandle(info.hProcess);
    return true;
}

void PostToKelvo(UINT message, WPARAM wParam) { PostToWindow(suite::kKelvoWindow, message, wParam); }

bool PostToTarnel(UINT message, WPARAM wParam) { return PostToWindow(suite::kServiceWindow, message, wParam); }

void RestartService()
{
    if (logEnabled) LogPrintf(u"Restart Tarnel2");
    PostToKelvo(WM_CLOSE, 0);
    // With no service running there is nothing to wait for, and it is started at once.
    if (HWND service = FindWindow(suite::kServiceWindow, suite::kServiceWindow)) {
        PostMessage(service, WM_CLOSE, 0, 0);
        if (!WaitForServiceToGo(service)) {
            ShowSettingsBox(ServiceStaysText, MB_ICONINFORMATION | MB_SETFOREGROUND);
            return;
        }
    }
    StartService();
}

void OpenContentPicker(LPCWSTR pathOrPattern, suite::PickMode mode)
{
    settingsProgram.browserOpen = 1;
    if (HWND browser = FindWindow(suite::kBrowserWindow, suite::kBrowserWindow)) {
        PostMessage(browser, suite::WM_PickContent, mode, 0);
        return;
    }
    // The browser reads its whole command line as one path: in one pair of
    // quotes, which it takes off, nothing can be added to it.
    WCHAR program[MAX_PATH], parameters[MAX_PATH + 2];
    bool cut = false, quotedCut = false;
    FormatStringChecked(program, MAX_PATH, &cut, u"%s\\%s", settingsProgram.programFolder, BrowserProgram);
    FormatStringChecked(parameters, MAX_PATH + 2, &quotedCut, u"\"%s\"", pathOrPattern);
    // A shortened path would name another file or lose its closing quote, so nothing is started.
    if (cut || quotedCut) return;
    if (!StartWithShell(program, parameters) && logEnabled) LogPrintf(u"Cannot start %s", program);
}

LONG RegisterSettingWatches()
{
    // Lets the function be called again without leaving the earlier handles open.
    UnregisterSettingWatches();
    for (size_t i = 0; i < std::size(Watched); ++i) {
        const HRESULT result =
            RegistryNotifyWindow(HKEY_CURRENT_USER, suite::kSuiteKey, Watched[i].value, settingsProgram.mainWindow,
                                 Watched[i].message, 0, nullptr, &watches.handles[i]);
        if (FAILED(result)) {
            // The watches registered before this one stay active; this handle and the later ones
            // are null, so AfterOwnWrite covers their values.
            watches.handles[i] = nullptr;
            if (logEnabled) LogPrintf(u"Cannot watch %s", Watched[i].value);
            return result;
        }
    }
    return S_OK;
}

// With a live watch nothing is posted here, or the row would be refreshed twice. Names outside the
// table are ignored.
void AfterOwnWrite(LPCWSTR value)
{
    for (size_t i = 0; i < std::size(Watched); ++i)
        if (watches.handles[i] == nullptr && _wcsicmp(Watched[i].value, value) == 0)
            PostMessage(settingsProgram.mainWindow, Watched[i].message, 0, 0);
}

void UnregisterSettingWatches()
{
    for (HREGNOTIFY& handle : watches.handles) {
        if (handle == nullptr) continue;
        RegistryCloseNotification(handle);
        // Cleared through the reference, so a second call closes nothing twice.
        handle = nullptr;
    }
}
