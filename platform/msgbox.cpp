// Message boxes: a "Dialog" window, its buttons registered with the device,
// and a nested message loop.
#include "platform/msgbox.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/runtime.h"

#include <algorithm>
#include <mutex>

namespace {

// Runs a modal box: MessageBox creates a popup window, gives the device its buttons and dispatches
// the thread's messages until a result is set. The state lives on MessageBox's stack and its
// address sits in the window's user data, where BoxProc finds it, so the address is cleared before
// the window is destroyed. Painting and hit-testing both ask ButtonRect for their rectangles, so
// the drawn button and the tapped one agree. A result of 0 means the box is still open, which is
// why no button may have the id 0.
struct BoxState {
    int result = 0;
    int closeResult = IDOK;
    std::u16string caption;
    std::u16string text;
    std::vector<std::u16string> buttons;
    std::vector<uint32_t> ids;
    int scale = 1;  // 2 on a screen of double density
};

// The box's look: a dark card, white text, one accent-blue button a choice.
constexpr COLORREF kCard = RGB(34, 41, 54);
constexpr COLORREF kTitleBar = RGB(24, 29, 38);
constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kButton = RGB(70, 130, 220);
// These sizes are in pixels at scale 1; each use multiplies them by the box's scale.
constexpr int kMargin = 12;
constexpr int kTitleHeight = 26;
constexpr int kButtonHeight = 30;

// The caller owns the font and must delete it, after selecting another one into the device
// context.
HFONT BoxFont(int height, bool bold)
{
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = bold ? 700 : 400;
    std::u16string face = u"Tahoma";
    // The braces above zeroed the face name, so the six characters copied here stay terminated.
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return CreateFontIndirect(&font);
}

// Shares out the width that remains after one margin before, between and after the buttons. A
// client 420 wide with two buttons at scale 1 gives (420 - 36) / 2 = 192, so they start at 12 and
// 216. There must be at least one button, since the count is a divisor.
RECT ButtonRect(const BoxState& box, const RECT& client, size_t index)
{
    int m = kMargin * box.scale, h = kButtonHeight * box.scale;
    int count = static_cast<int>(box.buttons.size());
    int width = (client.right - m * (count + 1)) / count;
    int left = m + static_cast<int>(index) * (width + m);
    return RECT{left, client.bottom - m - h, left + width, client.bottom - m};
}

// Leaves one margin under the title bar, one above the buttons and one below them; MessageBox adds
// up the same three when it works out the height.
RECT TextRect(const BoxState& box, const RECT& client)
{
    int m = kMargin * box.scale;
    return RECT{m, kTitleHeight * box.scale + m, client.right - m, client.bottom - 2 * m - kButtonHeight * box.scale};
}

void Fill(HDC dc, RECT r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void PaintBox(HWND hwnd, const BoxState& box)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    Fill(dc, client, kCard);
    RECT title{0, 0, client.right, kTitleHeight * box.scale};
    Fill(dc, title, kTitleBar);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    HFONT bold = BoxFont(15 * box.scale, true), plain = BoxFont(14 * box.scale, false);
    HGDIOBJ old = SelectObject(dc, bold);
    RECT titleText{kMargin * box.scale, 0, client.right - kMargin * box.scale, title.bottom};
    DrawText(dc, box.caption.c_str(), -1, &titleText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, plain);
    RECT text = TextRect(box, client);
    DrawText(dc, box.text.c_str(), -1, &text, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, bold);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        RECT button = ButtonRect(box, client, i);
        Fill(dc, button, kButton);
        DrawText(dc, box.buttons[i].c_str(), -1, &button, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // The fonts can be deleted only once neither is selected, so the first one goes back in before
    // that.
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(plain);
    EndPaint(hwnd, &paint);
}

// Answers by writing the result and leaves the window standing; the loop in MessageBox sees the
// value and destroys it. Messages that arrive during creation or destruction find a null pointer,
// so each use of the state is guarded.
LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<BoxState*>(GetWindowLong(hwnd, GWL_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (box != nullptr && LOWORD(wParam) != 0) box->result = LOWORD(wParam);
        return 0;
    case WM_CLOSE:
        if (box != nullptr) box->result = box->closeResult;
        // Returning without DefWindowProc matters here, as the default handling would destroy the
        // window while the loop still runs.
        return 0;
    case WM_PAINT:
        if (box == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
        PaintBox(hwnd, *box);
        return 0;
    case WM_LBUTTONUP:
        if (box != nullptr) {
            RECT client;
            GetClientRect(hwnd, &client);
            // The casts keep the sign: a coordinate of 0xFFFF becomes -1, outside the buttons, and
            // not 65535.
            POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            for (size_t i = 0; i < box->buttons.size(); ++i) {
                RECT r = ButtonRect(*box, client, i);
                if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
                    box->result = static_cast<int>(box->ids[i]);
            }
        }
        return 0;
    case WM_KEYDOWN:
        // The action key takes the first button, Back closes the box.
        if (box != nullptr && wParam == VK_RETURN) box->result = static_cast<int>(box->ids.front());
        if (box != nullptr && (wParam == VK_ESCAPE || wParam == VK_BACK)) box->result = box->closeResult;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterBoxClass()
{
    ProcessContext& p = rt::Context();
    bool registered;
    {
        // The lock covers the lookup alone and is released before RegisterClass runs.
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

// The low four bits choose the set, so icon flags drop out: MB_YESNO | MB_ICONQUESTION is 0x24 and
// selects 4. Names and ids are parallel lists, and the first entry is the one the action key
// takes.
Buttons ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{u"OK", u"Cancel"}, {IDOK, IDCANCEL}, IDCANCEL};
    // Closing this box yields IDCANCEL, which none of its three buttons has, so a caller can
    // receive a fourth answer.
    case MB_ABORTRETRYIGNORE: return {{u"Abort", u"Retry", u"Ignore"}, {IDABORT, IDRETRY, IDIGNORE}, IDCANCEL};
    case MB_YESNOCANCEL: return {{u"Yes", u"No", u"Cancel"}, {IDYES, IDNO, IDCANCEL}, IDCANCEL};
    case MB_YESNO: return {{u"Yes", u"No"}, {IDYES, IDNO}, IDNO};
    case MB_RETRYCANCEL: return {{u"Retry", u"Cancel"}, {IDRETRY, IDCANCEL}, IDCANCEL};
    default: return {{u"OK"}, {IDOK}, IDOK};
    }
}

}  // namespace

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    RegisterBoxClass();
    Buttons buttons = ButtonsOf(type);
    BoxState box;
    box.closeResult = buttons.closeResult;
    box.caption = caption != nullptr ? caption : u"Error";
    box.text = text != nullptr ? text : u"";
    box.buttons = buttons.names;
    box.ids = buttons.ids;
    HDC screen = GetDC(nullptr);
    // 192 dots per inch is twice the usual 96.
    box.scale = GetDeviceCaps(screen, LOGPIXELSX) >= 192 ? 2 : 1;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width = screenWidth * 7 / 8;
    // As tall as its text needs, up to most of the screen.
    RECT measure = TextRect(box, RECT{0, 0, width, screenHeight});
    HFONT plain = BoxFont(14 * box.scale, false);
    HGDIOBJ old = SelectObject(screen, plain);
    // DT_CALCRECT draws nothing and sets the bottom of measure to the end of the wrapped text. The
    // font and width must match those in PaintBox, or the height would not fit.
    DrawText(screen, box.text.c_str(), -1, &measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(screen, old);
    DeleteObject(plain);
    ReleaseDC(nullptr, screen);
    int chrome = (kTitleHeight + 3 * kMargin + kButtonHeight) * box.scale;
    // On a screen 320 high at scale 1 the chrome is 92, so text 40 high gives 132, between the
    // limits 80 and 288. Text 300 high would need 392 and is held to 288; PaintBox then cuts it
    // with an ellipsis.
    int height = std::min(screenHeight * 9 / 10,
                          std::max(screenHeight / 4, chrome + static_cast<int>(measure.bottom - measure.top)));
    int x = (screenWidth - width) / 2;
    int y = (screenHeight - height) / 2;
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, u"Dialog", caption != nullptr ? caption : u"Error", WS_POPUP, x, y, width,
                               height, owner, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) return 0;
    // Set before the window is shown, so that its first paint finds the state.
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    proto::DialogRegister request;
    request.hwnd = rt::FromHwnd(hwnd);
    if (text != nullptr) request.text = text;
    request.buttons = buttons.names;
    request.buttonIds = buttons.ids;
    proto::DialogRegister::Reply reply;
    rt::Call(request, reply);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    // The result is tested only between messages, so whatever sets it has to arrive through this
    // loop.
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
    // GetMessage took WM_QUIT off the queue, so it is posted anew with its code.
    if (quit) PostQuitMessage(quitCode);
    return box.result;
}
