// The notification bubble ("WinCENotify", class and title): hidden until a
// notification goes to it, then a card above the soft-key bar with the
// newest such notification's title and text. The device posts WM_NOTIFY
// when one goes to the bubble; the bubble then picks the notification of
// the highest order from the store in the registry and watches its key, so
// that a change or a removal shows at once. WM_COMMAND 0x200B or a tap
// dismisses the bubble: what it showed and everything older stay in the
// store but are not shown again until they are sent to the bubble anew.
#include "device/standins/shell.h"
#include "device/standins/paint.h"
#include "platform/error.h"
#include "platform/notification.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace shell {

using namespace standin;

namespace {

struct Shown {
    std::u16string key;  // under kNotificationsKey: "{class}\id"
    DWORD order = 0;
    std::u16string title, text;
    bool operator==(const Shown&) const = default;
};

Shown shown;                 // what the bubble shows; key empty: nothing
DWORD dismissedOrder = 0;    // the bubble was dismissed over this order
HREGNOTIFY watch = nullptr;  // on the shown notification's key

DWORD ReadDword(HKEY key, LPCWSTR name)
{
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

// Outside text: at most as long as the store keeps it.
std::u16string ReadText(HKEY key, LPCWSTR name, size_t limit)
{
    DWORD type = 0, size = 0;
    std::u16string text;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return text;
    std::vector<BYTE> data(size);
    if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return text;
    for (DWORD i = 0; i + 1 < size && text.size() < limit; i += 2) {
        auto ch = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (ch == 0) break;
        text += ch;
    }
    return text;
}

// The names of a key's sub-keys.
std::vector<std::u16string> SubKeys(HKEY key)
{
    std::vector<std::u16string> names;
    WCHAR name[REGISTRY_MAX_KEY_NAME + 1];
    for (DWORD index = 0;; ++index) {
        DWORD length = REGISTRY_MAX_KEY_NAME + 1;
        if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// The notification of the highest order above the dismissed ones; key
// empty when there is none.
Shown Newest()
{
    Shown newest;
    HKEY store = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kNotificationsKey, 0, KEY_READ, &store) != ERROR_SUCCESS) return newest;
    for (const std::u16string& clsid : SubKeys(store)) {
        HKEY ofClass = nullptr;
        if (RegOpenKeyEx(store, clsid.c_str(), 0, KEY_READ, &ofClass) != ERROR_SUCCESS) continue;
        for (const std::u16string& id : SubKeys(ofClass)) {
            HKEY item = nullptr;
            if (RegOpenKeyEx(ofClass, id.c_str(), 0, KEY_READ, &item) != ERROR_SUCCESS) continue;
            DWORD order = ReadDword(item, kNotificationOrderValue);
            if (order > dismissedOrder && order > newest.order) {
                newest.key = clsid + u"\\" + id;
                newest.order = order;
                newest.title = ReadText(item, kNotificationTitleValue, kNotificationTitleLength);
                newest.text = ReadText(item, kNotificationTextValue, kNotificationTextLength);
            }
            RegCloseKey(item);
        }
        RegCloseKey(ofClass);
    }
    RegCloseKey(store);
    return newest;
}

void Unwatch()
{
    if (watch != nullptr) RegistryCloseNotification(watch);
    watch = nullptr;
}

void Hide(HWND hwnd)
{
    Unwatch();
    shown = Shown{};
    if (IsWindowVisible(hwnd)) {
        Record("WinCENotify hidden");
        ShowWindow(hwnd, SW_HIDE);
    }
}

// Shows the newest notification, or hides the bubble without one.
void Refresh(HWND hwnd)
{
    Shown next = Newest();
    if (next.key.empty()) {
        Hide(hwnd);
        return;
    }
    if (next.key != shown.key) {
        Unwatch();
        std::u16string path = std::u16string(kNotificationsKey) + u"\\" + next.key;
        if (FAILED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, hwnd, kBubbleChanged, 0, nullptr,
                                        &watch)))
            Record("WinCENotify cannot watch %s", Utf8FromWide(next.key).c_str());
    }
    if (next == shown && IsWindowVisible(hwnd)) return;
    shown = next;
    Record("WinCENotify shows %s \"%s\": \"%s\"", Utf8FromWide(shown.key).c_str(), Utf8FromWide(shown.title).c_str(),
           Utf8FromWide(shown.text).c_str());
    ShowWindow(hwnd, SW_SHOWNA);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Dismiss(HWND hwnd, const char* how)
{
    Record("WinCENotify dismissed %s", how);
    dismissedOrder = std::max(dismissedOrder, shown.order);
    Hide(hwnd);
}

void DrawBubble(Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 24 * s;
    FillBox(c, RECT{0, 0, w, h}, RGB(90, 104, 130));
    FillBox(c, RECT{s, s, w - s, h - s}, RGB(40, 46, 60));
    FillBox(c, RECT{s, s, w - s, header}, kAccent);
    SIZE dismiss = MeasureLabel(c, u"Dismiss", 13 * s, FW_NORMAL);
    DrawLabel(c, shown.title.empty() ? u"Notification" : shown.title, RECT{8 * s, s, w - 16 * s - dismiss.cx, header},
              14 * s, FW_BOLD, kWhite, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    DrawLabel(c, u"Dismiss", RECT{8 * s, s, w - 8 * s, header}, 13 * s, FW_NORMAL, RGB(226, 236, 252),
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    DrawLabel(c, shown.text, RECT{8 * s, header + 6 * s, w - 8 * s, h - 6 * s}, 15 * s, FW_NORMAL, kWhite,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_WORD_ELLIPSIS);
}

RECT BubblePlace(const Layout& layout) { return layout.bubble; }

LRESULT BubbleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CommonMessage(hwnd, "WinCENotify", message, wParam, BubblePlace)) return 0;
    switch (message) {
    case WM_PAINT: PaintWindow(hwnd, DrawBubble); return 0;
    case kBubbleChanged: Refresh(hwnd); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kDismissCommand) Dismiss(hwnd, "by command 0x200B");
        else Record("WinCENotify command 0x%X", static_cast<unsigned>(wParam));
        return 0;
    case WM_NOTIFY:
        Record("WinCENotify notify %u", static_cast<unsigned>(wParam));
        Refresh(hwnd);
        return 0;
    case WM_LBUTTONUP: Dismiss(hwnd, "by a tap"); return 0;
    case WM_CLOSE: Record("WinCENotify close refused"); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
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
    Refresh(hwnd);  // a notification that went to the bubble before the shell started
    return hwnd;
}

}  // namespace shell
