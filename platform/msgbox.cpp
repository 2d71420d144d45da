// Message boxes: a "Dialog" window, its buttons registered with the device,
// and a nested message loop.
#include "platform/msgbox.h"
#include "platform/display.h"
#include "platform/message.h"
#include "platform/runtime.h"

#include <mutex>

namespace {

struct BoxState {
    int result = 0;
    int closeResult = IDOK;
};

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<BoxState*>(GetWindowLong(hwnd, GWL_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (box != nullptr && LOWORD(wParam) != 0) box->result = LOWORD(wParam);
        return 0;
    case WM_CLOSE:
        if (box != nullptr) box->result = box->closeResult;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterBoxClass()
{
    ProcessContext& p = rt::Context();
    bool registered;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        registered = p.classes.count(u"dialog") != 0;
    }
    if (registered) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = BoxProc;
    wc.lpszClassName = u"Dialog";
    RegisterClass(&wc);
}

struct Buttons {
    std::vector<std::u16string> names;
    std::vector<uint32_t> ids;
    int closeResult;
};

Buttons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{u"OK", u"Cancel"}, {IDOK, IDCANCEL}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{u"Abort", u"Retry", u"Ignore"}, {IDABORT, IDRETRY, IDIGNORE}, IDCANCEL};
    case MB_YESNOCANCEL:
        return {{u"Yes", u"No", u"Cancel"}, {IDYES, IDNO, IDCANCEL}, IDCANCEL};
    case MB_YESNO:
        return {{u"Yes", u"No"}, {IDYES, IDNO}, IDNO};
    case MB_RETRYCANCEL:
        return {{u"Retry", u"Cancel"}, {IDRETRY, IDCANCEL}, IDCANCEL};
    default:
        return {{u"OK"}, {IDOK}, IDOK};
    }
}

}  // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    RegisterBoxClass();
    Buttons buttons = ButtonsOf(type);
    BoxState box;
    box.closeResult = buttons.closeResult;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width = screenWidth * 7 / 8;
    int height = screenHeight / 3;
    int x = (screenWidth - width) / 2;
    int y = (screenHeight - height) / 2;
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, u"Dialog", caption != nullptr ? caption : u"Error", WS_POPUP, x, y,
                               width, height, owner, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) return 0;
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    proto::DialogRegister request;
    request.hwnd = rt::FromHwnd(hwnd);
    if (text != nullptr) request.text = text;
    request.buttons = buttons.names;
    request.buttonIds = buttons.ids;
    proto::DialogRegister::Reply reply;
    rt::Call(proto::Kind::DialogRegister, request, reply);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    while (box.result == 0) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the box; the loop outside sees it again.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            box.result = buttons.closeResult;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    SetWindowLong(hwnd, GWL_USERDATA, 0);
    DestroyWindow(hwnd);
    if (quit) PostQuitMessage(quitCode);
    return box.result;
}
