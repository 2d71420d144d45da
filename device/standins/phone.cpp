// The phone program stand-in, \Windows\cprog.exe: started at boot, it keeps
// a window of class "MSCprog" titled "Phone", hidden until asked, and writes
// every key and message it receives on stdout, one line each. It is asked
// to show itself by its call log message (WM_PhoneShowCallLog) and by a
// second start, which hands over to the running one and ends, as the
// phone's own program does. Its call screens are in phone_calls.cpp.
#include "device/standins/paint.h"
#include "device/standins/phone_calls.h"
#include "foundation/messages.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr WCHAR kTitle[] = u"Phone";
// A second start asks the running program to show itself.
constexpr UINT kShowRequest = WM_APP + 0x700;
// The keys dialled that the screen shows; older ones scroll away.
constexpr size_t kShownKeys = 32;

enum class View { Dialer, CallLog };
View view = View::Dialer;
std::u16string dialled;

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

// Between the shell's taskbar and soft-key bar.
RECT WorkArea()
{
    int bar = 26 * standin::Scale();
    return RECT{0, bar, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - bar};
}

void BringUp(HWND hwnd, View shownView)
{
    view = shownView;
    RECT area = WorkArea();
    SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Painted as every stand-in paints: only where nothing covers it.
void DrawPhone(standin::Canvas& c)
{
    int s = c.scale, w = c.width, h = c.height, header = 30 * s;
    standin::FillBox(c, RECT{0, 0, w, h}, RGB(24, 28, 38));
    standin::FillBox(c, RECT{0, 0, w, header}, RGB(68, 170, 96));
    standin::DrawLabel(c, view == View::CallLog ? u"Phone - Call log" : kTitle, RECT{8 * s, 0, w - 8 * s, header},
                       16 * s, FW_BOLD, standin::kWhite, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    RECT body{8 * s, header + 10 * s, w - 8 * s, h};
    if (view == View::CallLog)
        standin::DrawLabel(c, u"No calls", body, 15 * s, FW_NORMAL, standin::kDimText,
                           DT_LEFT | DT_TOP | DT_SINGLELINE);
    else standin::DrawLabel(c, dialled, body, 28 * s, FW_NORMAL, standin::kWhite, DT_RIGHT | DT_TOP | DT_SINGLELINE);
}

std::string KeyText(WPARAM key)
{
    char text[16];
    if (key >= 0x20 && key < 0x7F) std::snprintf(text, sizeof text, "'%c'", static_cast<char>(key));
    else std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(key));
    return text;
}

LRESULT PhoneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case suite::WM_PhoneDialKey:
        Record("MSCprog WM_PhoneDialKey %s", KeyText(wParam).c_str());
        dialled += static_cast<char16_t>(wParam & 0xFFFF);
        if (dialled.size() > kShownKeys) dialled.erase(0, dialled.size() - kShownKeys);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case suite::WM_PhoneShowCallLog:
        Record("MSCprog WM_PhoneShowCallLog: the call log");
        BringUp(hwnd, View::CallLog);
        phone::CallLogShown();
        return 0;
    case kShowRequest:
        Record("MSCprog shown: started again");
        BringUp(hwnd, View::Dialer);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        Record("MSCprog key %s 0x%X", message == WM_KEYDOWN ? "down" : "up", static_cast<unsigned>(wParam));
        return 0;
    case WM_CHAR: Record("MSCprog char %s", KeyText(wParam).c_str()); return 0;
    case WM_CLOSE:
        // The phone program does not end; it goes out of sight.
        Record("MSCprog hidden on WM_CLOSE");
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_PAINT: standin::PaintWindow(hwnd, DrawPhone); return 0;
    // Its own window's life, not messages to it.
    case WM_CREATE:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ERASEBKGND:
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW: return DefWindowProc(hwnd, message, wParam, lParam);
    default:
        if (phone::OnCallRequest(message, wParam)) return 0;
        Record("MSCprog message 0x%04X wParam 0x%llX lParam 0x%llX", message, static_cast<unsigned long long>(wParam),
               static_cast<unsigned long long>(lParam));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int PhoneMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::string arguments = commandLine != nullptr ? Utf8FromWide(commandLine) : "";
    if (HWND running = FindWindow(suite::kPhoneWindowClass, nullptr)) {
        Record("cprog.exe started again with \"%s\": handed to the running phone program", arguments.c_str());
        PostMessage(running, kShowRequest, 0, 0);
        return 0;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = PhoneProc;
    wc.hInstance = instance;
    wc.lpszClassName = suite::kPhoneWindowClass;
    if (!RegisterClass(&wc)) return 1;
    RECT area = WorkArea();
    HWND hwnd = CreateWindowEx(0, suite::kPhoneWindowClass, kTitle, WS_POPUP, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    phone::StartCallScreens(instance);
    Record("phone program started with \"%s\", window MSCprog hidden", arguments.c_str());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) { return PlatformMain(argc, argv, PhoneMain); }
