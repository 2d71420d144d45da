// The one window of a full-screen stand-in program.
#include "device/standins/window.h"
#include "device/standins/paint.h"
#include "platform/display.h"
#include "platform/message.h"

namespace standin {

HWND CreateScreenWindow(HINSTANCE instance, LPCWSTR className, LPCWSTR title, WNDPROC proc)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return nullptr;
    return CreateWindowEx(0, className, title, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                          GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
}

void BringForwardBetweenBars(HWND hwnd)
{
    const int bar = 26 * Scale();
    // At a scale of 2 a bar is 52 pixels, so a 480x640 screen leaves 480x536 from y 52.
    SetWindowPos(hwnd, nullptr, 0, bar, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * bar,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

int RunMessageLoop()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace standin
