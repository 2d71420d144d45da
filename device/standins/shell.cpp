// The shell stand-in: plays the phone's own shell. It owns the desktop
// window, behind every other window.
#include "platform/message.h"
#include "platform/winmain.h"

namespace {

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) return 0;   // the desktop stays while the phone runs
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int ShellMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = DesktopProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"DesktopExplorerWindow";
    if (!RegisterClass(&wc)) return 1;
    HWND desktop = CreateWindowEx(0, u"DesktopExplorerWindow", u"Desktop", WS_VISIBLE, 0, 0, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (desktop == nullptr) return 1;
    SetWindowPos(desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, ShellMain); }
