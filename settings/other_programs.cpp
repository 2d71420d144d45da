#include "settings/other_programs.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"
#include "settings/locked_phone.h"
#include "settings/program.h"

namespace {

constexpr DWORD ServiceGoneTestMs = 500;
constexpr int ServiceGoneTests = 20;
constexpr const WCHAR* ServiceStaysText = u"Cannot restart Tarnel2, please soft-reset your device.";

bool PostToWindow(const WCHAR* name, UINT message, WPARAM wParam)
{
    HWND window = FindWindow(name, name);
    if (window == nullptr) return false;
    PostMessage(window, message, wParam, 0);
    return true;
}

bool WaitForServiceToGo(HWND service)
{
    for (int test = 0; test < ServiceGoneTests && IsWindow(service); ++test) Sleep(ServiceGoneTestMs);
    return !IsWindow(service);
}

void StartService()
{
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\%s", settingsProgram.programFolder, u"Tarnel2.exe");
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteEx(&info) && info.hProcess != nullptr) CloseHandle(info.hProcess);
}

}  // namespace

void PostToKelvo(UINT message, WPARAM wParam) { PostToWindow(suite::kKelvoWindow, message, wParam); }

bool PostToTarnel(UINT message, WPARAM wParam) { return PostToWindow(suite::kServiceWindow, message, wParam); }

void RestartService()
{
    if (logEnabled) LogPrintf(u"Restart Tarnel2");
    PostToKelvo(WM_CLOSE, 0);
    if (HWND service = FindWindow(suite::kServiceWindow, suite::kServiceWindow)) {
        PostMessage(service, WM_CLOSE, 0, 0);
        if (!WaitForServiceToGo(service)) {
            ShowSettingsBox(ServiceStaysText, MB_ICONINFORMATION | MB_SETFOREGROUND);
            return;
        }
    }
    StartService();
}

bool RegisterSettingWatches()
{
    NotBuiltYet(u"RegisterSettingWatches");
    return false;
}

void UnregisterSettingWatches() { NotBuiltYet(u"UnregisterSettingWatches"); }
