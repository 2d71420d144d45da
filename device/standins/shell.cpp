// The shell stand-in's start, its window layout, the request lines and
// what every one of its windows does when it is moved, turned or activated.
// It runs at boot as \Windows\shell.exe; "-manila" gives the phone the home
// screen of class "Manila" over the desktop.
#include "device/standins/shell.h"
#include "device/standins/paint.h"
#include "platform/display.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/winmain.h"

#include <cstdarg>
#include <cstdio>
#include <map>

namespace shell {

namespace {

// Where the shell last put each of its windows.
std::map<HWND, RECT>& Places()
{
    static std::map<HWND, RECT> places;
    return places;
}

// Where each window was when its last move was recorded.
std::map<HWND, RECT>& RecordedPlaces()
{
    static std::map<HWND, RECT> recorded;
    return recorded;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

UINT_PTR minuteTimer = 0;

void MinuteTick(HWND, UINT, UINT_PTR, DWORD)
{
    Windows& w = ShellWindows();
    for (HWND hwnd : {w.taskbar, w.home, w.desktop})
        if (hwnd != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
    StartMinuteTimer();
}

Layout LayoutFor(int width, int height, int scale)
{
    Layout l;
    l.width = width;
    l.height = height;
    l.scale = scale;
    int bar = 26 * scale, margin = 8 * scale;
    l.taskbar = RECT{0, 0, width, bar};
    l.softKeys = RECT{0, height - bar, width, height};
    l.home = RECT{0, bar, width, height};
    l.desktop = RECT{0, 0, width, height};
    l.bubble = RECT{margin, height - bar - margin - 96 * scale, width - margin, height - bar - margin};
    return l;
}

bool HasOption(LPCWSTR commandLine, LPCWSTR option)
{
    std::u16string line = commandLine != nullptr ? commandLine : u"";
    size_t length = wcslen(option);
    for (size_t at = 0; at < line.size();) {
        size_t end = line.find(u' ', at);
        if (end == std::u16string::npos) end = line.size();
        if (end - at == length && _wcsnicmp(line.c_str() + at, option, length) == 0) return true;
        at = end + 1;
    }
    return false;
}

int ShellMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    bool withHome = HasOption(commandLine, u"-manila");
    Layout layout = CurrentLayout();
    Windows& w = ShellWindows();
    // Created back to front within each band: the desktop, the home
    // screen; then the topmost bubble, soft-key bar and taskbar.
    w.desktop = CreateDesktop(instance, layout);
    if (w.desktop == nullptr) return 1;
    if (withHome && (w.home = CreateHome(instance, layout)) == nullptr) return 1;
    if (CreateBubble(instance, layout) == nullptr || CreateSoftKeys(instance, layout) == nullptr) return 1;
    if ((w.taskbar = CreateTaskbar(instance, layout)) == nullptr) return 1;
    Record("shell started on %dx%d with %s", layout.width, layout.height,
           withHome ? "the home screen Manila" : "the desktop as home screen");
    StartMinuteTimer();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

Layout CurrentLayout()
{
    return LayoutFor(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), standin::Scale());
}

Windows& ShellWindows()
{
    static Windows windows;
    return windows;
}

void Record(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

void PlaceWindow(HWND hwnd, const RECT& place)
{
    Places()[hwnd] = place;
    RecordedPlaces()[hwnd] = place;
    SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CommonMessage(HWND hwnd, const char* name, UINT message, WPARAM wParam, RECT (*place)(const Layout&))
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE: {
        // Both come for one move; the place is recorded once.
        RECT now;
        if (GetWindowRect(hwnd, &now) && !Same(now, RecordedPlaces()[hwnd])) {
            RecordedPlaces()[hwnd] = now;
            Record("%s placed at %d,%d size %dx%d", name, now.left, now.top, now.right - now.left,
                   now.bottom - now.top);
        }
        // Back in view after a move without repaint: paint what now shows.
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    case WM_SETTINGCHANGE: {
        if (wParam != SETTINGCHANGE_SCREEN_ROTATED) return false;
        Layout layout = CurrentLayout();
        RECT now{}, next = place(layout);
        GetWindowRect(hwnd, &now);
        auto known = Places().find(hwnd);
        bool atPlace = Same(now, next) || (known != Places().end() && Same(now, known->second));
        if (atPlace) PlaceWindow(hwnd, next);
        Record("%s %s the screen turned to %dx%d", name, atPlace ? "follows" : "stays away from", layout.width,
               layout.height);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    case WM_ACTIVATE: Record("%s %s", name, LOWORD(wParam) == WA_INACTIVE ? "deactivated" : "activated"); return true;
    case WM_NCACTIVATE: Record("%s frame %s", name, wParam ? "activated" : "deactivated"); return true;
    default: return false;
    }
}

void StartMinuteTimer()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    UINT untilNextMinute = (60u - now.wSecond) * 1000u - now.wMilliseconds;
    minuteTimer = SetTimer(nullptr, minuteTimer, untilNextMinute, MinuteTick);
}

}  // namespace shell

int main(int argc, char** argv) { return PlatformMain(argc, argv, shell::ShellMain); }
