// A device program of the end-to-end tests. Installed as the suite's
// kelvo.exe it stands in for the lock screen: a window of class and title
// "Kelvo", hidden when started with "-hide", that ends on WM_CLOSE. Run as
// "post CLASS MESSAGE [WPARAM]" it posts a message to the window of that
// class and title, as the outside tools of the suite do.
#include "platform/message.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <string>

namespace {

LRESULT KelvoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int PlayKelvo(HINSTANCE instance, const std::string& commandLine)
{
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = KelvoProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"Kelvo";
    RegisterClass(&windowClass);
    HWND window =
        CreateWindowEx(0x60000000, u"Kelvo", u"Kelvo", WS_POPUP, 0, 0, 480, 640, nullptr, nullptr, instance, nullptr);
    if (commandLine.rfind("-hide", 0) != 0) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    DestroyWindow(window);
    return 0;
}

int Post(const std::string& arguments)
{
    size_t space = arguments.find(' ');
    std::u16string name = WideFromUtf8(arguments.substr(0, space));
    std::string rest = space == std::string::npos ? "" : arguments.substr(space + 1);
    size_t next = rest.find(' ');
    UINT message = static_cast<UINT>(std::stoul(rest.substr(0, next), nullptr, 0));
    WPARAM wParam = next == std::string::npos ? 0 : std::stoul(rest.substr(next + 1), nullptr, 0);
    HWND target = FindWindow(name.c_str(), name.c_str());
    return target != nullptr && PostMessage(target, message, wParam, 0) ? 0 : 1;
}

int PeerMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::string command = Utf8FromWide(commandLine);
    WCHAR path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    std::u16string module = path;
    if (module.size() >= 9 && _wcsicmp(module.c_str() + module.size() - 9, u"kelvo.exe") == 0)
        return PlayKelvo(instance, command);
    if (command.rfind("post ", 0) == 0) return Post(command.substr(5));
    return 99;
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, PeerMain); }
