// The taskbar ("HHTaskBar", the top strip: signal bars, operator, time and
// battery from the device's state values, watched so that a change
// repaints it) and the soft-key bar ("menu_worker", the bottom strip with
// the two soft-key labels). Both are topmost and never take the focus.
#include "device/standins/shell.h"
#include "device/standins/paint.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

#include <algorithm>

namespace shell {

using namespace standin;

namespace {

// The state values the taskbar shows; missing ones show full bars.
constexpr WCHAR kPhoneKey[] = u"System\\State\\Phone";
constexpr WCHAR kSignalValue[] = u"Signal Strength Raw";  // DWORD 0..100
constexpr WCHAR kOperatorValue[] = u"Current Operator Name";
constexpr WCHAR kBatteryKey[] = u"System\\State\\Battery";
constexpr WCHAR kBatteryPercentValue[] = u"Main Battery Percent";  // DWORD 0..100
constexpr WCHAR kBatteryChargingValue[] = u"AC Line Status";       // DWORD, 1 on external power

constexpr int kSignalBars = 5;
constexpr int kMaxOperatorLength = 64;

// The initial values stand for any registry value that cannot be read; an empty operator name
// makes DrawTaskbar leave the name out.
struct PhoneState {
    int signalBars = kSignalBars;
    std::u16string operatorName;
    int batteryPercent = 100;
    bool charging = false;
};

// What DrawTaskbar paints from. It is refilled as a whole, by CreateTaskbar before the window
// exists and by TaskbarProc on kStateChanged, so painting never reads the registry.
PhoneState phone;

// Each value is read on its own: a failed read leaves that field at its default and does not
// affect the others.
PhoneState ReadPhoneState()
{
    PhoneState state;
    DWORD value = 0;
    // Values above 100 are clamped, then rounded so that the last bar lights before full strength:
    // 95 gives 100 / 20 = 5 bars, 94 gives 99 / 20 = 4, 50 gives 2, and anything below 15 gives
    // none.
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, kSignalValue, &value)))
        state.signalBars = static_cast<int>(std::min<DWORD>(value, 100) + 5) / 20;
    WCHAR name[kMaxOperatorLength + 1] = {};
    if (SUCCEEDED(RegistryGetString(HKEY_LOCAL_MACHINE, kPhoneKey, kOperatorValue, name, kMaxOperatorLength + 1)))
        state.operatorName = name;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kBatteryKey, kBatteryPercentValue, &value)))
        state.batteryPercent = static_cast<int>(std::min<DWORD>(value, 100));
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kBatteryKey, kBatteryChargingValue, &value)))
        state.charging = value != 0;
    return state;
}

// Asks for kStateChanged to be posted to the taskbar when one of the four values changes. A failed
// watch is only recorded and the taskbar still runs; that value is then picked up when another one
// changes, because each kStateChanged rereads all four.
void WatchPhoneState(HWND taskbar)
{
    const LPCWSTR watched[][2] = {{kPhoneKey, kSignalValue},
                                  {kPhoneKey, kOperatorValue},
                                  {kBatteryKey, kBatteryPercentValue},
                                  {kBatteryKey, kBatteryChargingValue}};
    for (const auto& [key, value] : watched) {
        HREGNOTIFY notify = nullptr;
        if (FAILED(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, key, value, taskbar, kStateChanged, 0, nullptr, &notify)))
            Record("HHTaskBar cannot watch %s", Utf8FromWide(value).c_str());
    }
}

std::u16string TimeNow()
{
    WCHAR text[32] = {};
    if (GetTimeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS | TIME_NOTIMEMARKER, nullptr, nullptr, text, 32) <= 0)
        return u"";
    return text;
}

// Bars stand on a common bottom line, 3 units wide with a gap of 1, and grow from 4 to 16 units
// high. All five are drawn, the unlit ones in grey. Starting at 6 units they end at 25, just
// before the operator name at 28; more bars or wider ones would run into it.
void DrawSignal(Canvas& c, int left, int bottom, int bars)
{
    int s = c.scale;
    for (int i = 0; i < kSignalBars; ++i) {
        int height = (4 + 3 * i) * s, x = left + i * 4 * s;
        FillBox(c, RECT{x, bottom - height, x + 3 * s, bottom}, i < bars ? kWhite : RGB(84, 92, 108));
    }
}

// The battery takes 24 units leftwards from right: a body of 22 and a contact of 2.
void DrawBattery(Canvas& c, int right, int middle, int percent, bool charging)
{
    int s = c.scale;
    RECT body{right - 24 * s, middle - 6 * s, right - 2 * s, middle + 6 * s};
    auto l = static_cast<float>(body.left), t = static_cast<float>(body.top), r = static_cast<float>(body.right),
         b = static_cast<float>(body.bottom), w = static_cast<float>(s);
    // The larger of the outer box's distance and the negated inner one is negative only between
    // the two boxes, which leaves an outline one unit thick with a hollow middle.
    FillShape(c, body, RGB(220, 226, 236), [&](float x, float y) {
        return std::max(RoundBoxDistance(x, y, l, t, r, b, 2 * w),
                        -RoundBoxDistance(x, y, l + w, t + w, r - w, b - w, w));
    });
    FillBox(c, RECT{body.right, middle - 3 * s, body.right + 2 * s, middle + 3 * s}, RGB(220, 226, 236));
    // The charge fills the body less 2 units on each side, 18 units at 100 percent and 9 at 50. It
    // is never narrower than one unit, so a nearly empty battery still shows a sliver.
    int inner = static_cast<int>(body.right - body.left) - 4 * s;
    // Charging is tested first, so a battery at 10 percent on external power is green, not red.
    COLORREF fill = charging ? RGB(96, 200, 120) : percent <= 15 ? RGB(232, 84, 72) : kWhite;
    FillBox(c,
            RECT{body.left + 2 * s, body.top + 2 * s, body.left + 2 * s + std::max(s, inner * percent / 100),
                 body.bottom - 2 * s},
            fill);
}

void DrawTaskbar(Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height;
    FillGradient(c, RECT{0, 0, w, h}, kTaskbarTop, kTaskbarBottom);
    FillBox(c, RECT{0, h - 1, w, h}, RGB(12, 14, 18));
    DrawSignal(c, 6 * s, h - 6 * s, phone.signalBars);
    int batteryRight = w - 6 * s;
    DrawBattery(c, batteryRight, h / 2, phone.batteryPercent, phone.charging);
    // The time ends 30 units left of the battery's right edge, which clears its 24 units by 6.
    // Time and operator name meet at the middle of the bar, and a name too long for its half ends
    // in an ellipsis.
    RECT time{w / 2, 0, batteryRight - 30 * s, h};
    DrawLabel(c, TimeNow(), time, 16 * s, FW_NORMAL, kWhite, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (!phone.operatorName.empty()) {
        RECT name{28 * s, 0, w / 2, h};
        DrawLabel(c, phone.operatorName, name, 14 * s, FW_NORMAL, kDimText,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

RECT TaskbarPlace(const Layout& layout) { return layout.taskbar; }

LRESULT TaskbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CommonMessage goes first and takes moves, activation and screen turns; it calls TaskbarPlace
    // to find where the bar belongs on the turned screen.
    if (CommonMessage(hwnd, "HHTaskBar", message, wParam, TaskbarPlace)) return 0;
    switch (message) {
    case WM_PAINT: PaintWindow(hwnd, DrawTaskbar); return 0;
    case kStateChanged:
        phone = ReadPhoneState();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        // The casts to SHORT keep the sign of the coordinates: 0xFFFD is recorded as -3, not
        // 65533.
        Record("HHTaskBar tapped at %d,%d", static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
    // Returning without DefWindowProc is what keeps the window, since the default handling of
    // WM_CLOSE destroys it.
    case WM_CLOSE: Record("HHTaskBar close refused"); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- the soft-key bar -----------------------------------------------------

constexpr const char16_t* kSoftKeyLabels[2] = {u"Calendar", u"Contacts"};

void DrawSoftKeys(Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height;
    FillGradient(c, RECT{0, 0, w, h}, kSoftKeyTop, kSoftKeyBottom);
    FillBox(c, RECT{0, 0, w, s}, RGB(88, 98, 118));
    DrawLabel(c, kSoftKeyLabels[0], RECT{10 * s, 0, w / 2, h}, 16 * s, FW_NORMAL, kWhite,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DrawLabel(c, kSoftKeyLabels[1], RECT{w / 2, 0, w - 10 * s, h}, 16 * s, FW_NORMAL, kWhite,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

RECT SoftKeyPlace(const Layout& layout) { return layout.softKeys; }

LRESULT SoftKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CommonMessage(hwnd, "menu_worker", message, wParam, SoftKeyPlace)) return 0;
    switch (message) {
    case WM_PAINT: PaintWindow(hwnd, DrawSoftKeys); return 0;
    case WM_LBUTTONUP: {
        RECT client;
        GetClientRect(hwnd, &client);
        // Splits the bar at the same middle as DrawSoftKeys: 480 pixels wide, x = 239 is key 1 and
        // x = 240 is key 2. Keys count from 1, the labels from 0.
        int key = static_cast<SHORT>(LOWORD(lParam)) < client.right / 2 ? 1 : 2;
        Record("menu_worker soft key %d (%s)", key, Utf8FromWide(kSoftKeyLabels[key - 1]).c_str());
        return 0;
    }
    case WM_CLOSE: Record("menu_worker close refused"); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND CreateBar(HINSTANCE instance, LPCWSTR className, WNDPROC procedure, const RECT& place)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return nullptr;
    // Shown without activation: the bars never take the focus from the
    // program in front.
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, u"", WS_POPUP, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return nullptr;
    // The window is already created at this place; the call is needed to remember it, so that
    // CommonMessage can later tell a bar still in its place from one that was moved away.
    PlaceWindow(hwnd, place);
    ShowWindow(hwnd, SW_SHOWNA);
    return hwnd;
}

}  // namespace

HWND CreateTaskbar(HINSTANCE instance, const Layout& layout)
{
    // Read before the window is created, so that the first paint shows the real state. The watches
    // have to wait for the window, which is their target.
    phone = ReadPhoneState();
    HWND hwnd = CreateBar(instance, kTaskbarClass, TaskbarProc, layout.taskbar);
    if (hwnd != nullptr) WatchPhoneState(hwnd);
    return hwnd;
}

HWND CreateSoftKeys(HINSTANCE instance, const Layout& layout)
{
    return CreateBar(instance, kSoftKeyClass, SoftKeyProc, layout.softKeys);
}

}  // namespace shell
