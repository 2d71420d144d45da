// The shell stand-in: the phone's own desktop, home screen, taskbar,
// soft-key bar and notification bubble, one window each, all on the
// program's one thread. Every window paints only on WM_PAINT, so that a
// program that replaced its procedure can swallow the painting, and only
// where no window in front covers it (the frame buffer is not composed).
// What the shell is asked to do goes to stdout, one line per request.
#pragma once

#include "platform/message.h"

namespace shell {

inline constexpr WCHAR kDesktopClass[] = u"DesktopExplorerWindow";
inline constexpr WCHAR kHomeClass[] = u"Manila";
inline constexpr WCHAR kTaskbarClass[] = u"HHTaskBar";
inline constexpr WCHAR kSoftKeyClass[] = u"menu_worker";
inline constexpr WCHAR kBubbleClass[] = u"WinCENotify";

// The bubble's dismiss command (wParam of WM_COMMAND).
inline constexpr WPARAM kDismissCommand = 0x200B;

// Messages the shell's registry watches post to its own windows (the
// bubble's: a change of the notification it shows).
inline constexpr UINT kStateChanged = WM_APP + 0x700;
inline constexpr UINT kBubbleChanged = WM_APP + 0x701;

// The shell's own backgrounds: dark slate bars over a blue desktop.
inline constexpr COLORREF kTaskbarTop = RGB(30, 34, 44);
inline constexpr COLORREF kTaskbarBottom = RGB(20, 23, 30);
inline constexpr COLORREF kSoftKeyTop = RGB(62, 69, 84);
inline constexpr COLORREF kSoftKeyBottom = RGB(44, 49, 61);
inline constexpr COLORREF kDesktopTop = RGB(38, 52, 82);
inline constexpr COLORREF kDesktopBottom = RGB(14, 18, 28);
inline constexpr COLORREF kHomeTop = RGB(22, 52, 88);
inline constexpr COLORREF kHomeBottom = RGB(10, 16, 30);

// Where the windows sit on a screen of this size. Lengths are base values
// at 96 dpi times scale (2 at 192 dpi).
struct Layout {
    int width = 0;
    int height = 0;
    int scale = 1;
    RECT taskbar{};
    RECT softKeys{};
    RECT bubble{};
    RECT home{};
    RECT desktop{};
};
// The layout of the screen as it is now.
Layout CurrentLayout();

// The shell's windows that show the time; null while one does not exist.
struct Windows {
    HWND desktop = nullptr;
    HWND home = nullptr;
    HWND taskbar = nullptr;
};
Windows& ShellWindows();

// Writes one line of what the shell was asked to do.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Puts a window at its place in the layout and remembers that place.
void PlaceWindow(HWND hwnd, const RECT& place);
// What every shell window does with the messages that move, size, turn or
// activate it: records the request and repaints once it is back in view. A
// window that someone else moved away stays where it was put; a turned
// screen moves only the windows that are still at their place. Returns
// true when it handled the message.
bool CommonMessage(HWND hwnd, const char* name, UINT message, WPARAM wParam, RECT (*place)(const Layout&));

// Each part registers its class and creates its window (shell_home.cpp,
// shell_bars.cpp, shell_bubble.cpp); null on failure.
HWND CreateDesktop(HINSTANCE instance, const Layout& layout);
HWND CreateHome(HINSTANCE instance, const Layout& layout);
HWND CreateTaskbar(HINSTANCE instance, const Layout& layout);
HWND CreateSoftKeys(HINSTANCE instance, const Layout& layout);
HWND CreateBubble(HINSTANCE instance, const Layout& layout);

// The clock: repaints what shows the time at every new minute.
void StartMinuteTimer();

}  // namespace shell
