// The notification bubble ("WinCENotify", class and title): hidden until a
// notification shows, then a card above the soft-key bar with the last
// notification's text. The notification is the text of a registry value
// (kBubbleKey, kBubbleValue), watched so that writing it shows the bubble;
// WM_COMMAND 0x200B or a tap dismisses it, which deletes the value.
#include "device/standins/shell.h"
#include "device/standins/shell_paint.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace shell {

namespace {

// Outside text: a longer notification shows its start.
constexpr DWORD kMaxTextBytes = 2048;

std::u16string bubbleText;

// The notification's text; empty when there is none.
std::u16string ReadNotification()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kBubbleKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"";
    DWORD type = 0, size = 0;
    std::u16string text;
    if (RegQueryValueEx(key, kBubbleValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<BYTE> data(size);
        if (size > 0 && RegQueryValueEx(key, kBubbleValue, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            for (DWORD i = 0; i + 1 < std::min(size, kMaxTextBytes); i += 2) {
                auto ch = static_cast<char16_t>(data[i] | data[i + 1] << 8);
                if (ch == 0) break;
                text += ch;
            }
        }
    }
    RegCloseKey(key);
    return text;
}

void DeleteNotification()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kBubbleKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValue(key, kBubbleValue);
    RegCloseKey(key);
}

// Shows the notification in the value, or hides the bubble without one.
void Refresh(HWND hwnd)
{
    std::u16string text = ReadNotification();
    if (text.empty()) {
        if (IsWindowVisible(hwnd)) {
            Record("WinCENotify hidden");
            ShowWindow(hwnd, SW_HIDE);
        }
        bubbleText.clear();
        return;
    }
    bubbleText = text;
    Record("WinCENotify shows \"%s\"", Utf8FromWide(text).c_str());
    ShowWindow(hwnd, SW_SHOWNA);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Dismiss(HWND hwnd, const char* how)
{
    Record("WinCENotify dismissed %s", how);
    ShowWindow(hwnd, SW_HIDE);
    bubbleText.clear();
    DeleteNotification();
}

void DrawBubble(Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 24 * s;
    FillBox(c, RECT{0, 0, w, h}, RGB(90, 104, 130));
    FillBox(c, RECT{s, s, w - s, h - s}, RGB(40, 46, 60));
    FillBox(c, RECT{s, s, w - s, header}, kAccent);
    DrawLabel(c, u"Notification", RECT{8 * s, s, w - 8 * s, header}, 14 * s, FW_BOLD, kWhite,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawLabel(c, u"Dismiss", RECT{8 * s, s, w - 8 * s, header}, 13 * s, FW_NORMAL, RGB(226, 236, 252),
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    DrawLabel(c, bubbleText, RECT{8 * s, header + 6 * s, w - 8 * s, h - 6 * s}, 15 * s, FW_NORMAL, kWhite,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_WORD_ELLIPSIS);
}

RECT BubblePlace(const Layout& layout) { return layout.bubble; }

LRESULT BubbleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CommonMessage(hwnd, "WinCENotify", message, wParam, BubblePlace)) return 0;
    switch (message) {
    case WM_PAINT:
        PaintWindow(hwnd, DrawBubble);
        return 0;
    case kBubbleChanged:
        Refresh(hwnd);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kDismissCommand) Dismiss(hwnd, "by command 0x200B");
        else Record("WinCENotify command 0x%X", static_cast<unsigned>(wParam));
        return 0;
    case WM_NOTIFY:
        Record("WinCENotify notify 0x%X", static_cast<unsigned>(wParam));
        return 0;
    case WM_LBUTTONUP:
        Dismiss(hwnd, "by a tap");
        return 0;
    case WM_CLOSE:
        Record("WinCENotify close refused");
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateBubble(HINSTANCE instance, const Layout& layout)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = BubbleProc;
    wc.hInstance = instance;
    wc.lpszClassName = kBubbleClass;
    if (!RegisterClass(&wc)) return nullptr;
    const RECT& r = layout.bubble;
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kBubbleClass, u"WinCENotify", WS_POPUP, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return nullptr;
    PlaceWindow(hwnd, r);
    HREGNOTIFY notify = nullptr;
    if (FAILED(RegistryNotifyWindow(HKEY_CURRENT_USER, kBubbleKey, kBubbleValue, hwnd, kBubbleChanged, 0, nullptr,
                                    &notify)))
        Record("WinCENotify cannot watch its notification value");
    Refresh(hwnd);   // a notification written before the shell started
    return hwnd;
}

}  // namespace shell
