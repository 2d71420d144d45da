// The taskbar, the soft-key bar and the shell window subclasses.
#include "service/shell_subclasses.h"
#include "foundation/pin.h"
#include "foundation/shell_bars.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/kelvo_watch.h"
#include "service/lock_control.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/timers.h"

namespace {

constexpr const WCHAR* kHomeScreenClass = u"Manila";
constexpr const WCHAR* kBubbleWindow = u"WinCENotify";
// HomeScreenProc starts HOME_SCREEN_TIMER with this, so it fires six seconds after the home
// screen's WM_DESTROY.
constexpr UINT kHomeScreenGoneMs = 6000;
constexpr UINT kReminderBubbleMs = 1000;

// A non-null window marks a bar as moved. HideBar returns early when it is set and ShowBar when it
// is not, so repeated calls in one direction change nothing.
MovedShellBar taskBar;
MovedShellBar softKeyBar;
MovedShellBar bubbleCard;

// A shell window whose procedure the service replaced; 0 = not subclassed.
struct Subclass {
    // The window as it was at Install; Restore compares it with the one found later.
    HWND window;
    // Also the flag that the Subclass functions test before they install.
    WNDPROC saved;
};
Subclass desktop{};
Subclass homeScreen{};
Subclass bubble{};

// "DontHideTaskBar" keeps the bars in view only without a PIN: on a
// PIN-protected phone they would take taps over the lock screen.
bool KeepBarsInView() { return settings.dontHideTaskBar && !IsPinLockOn(); }

void HideBar(MovedShellBar& bar, const WCHAR* className, const WCHAR* logLine)
{
    if (bar.window != nullptr) return;
    DebugLog(logLine);
    // Already off screen: someone else put it there and brings it back.
    MoveShellBarAway(bar, className);
}

void ShowBar(MovedShellBar& bar, const WCHAR* logLine, BOOL repaint)
{
    if (bar.window == nullptr) return;
    DebugLog(logLine);
    PutShellBarBack(bar, repaint);
}

// A window belongs to the thread that created it, so this compares the service window's owner with
// the caller.
bool OnWindowThread() { return GetWindowThreadProcessId(service.serviceWindow, nullptr) == GetCurrentThreadId(); }

// The record is written only on success. After a failure saved stays null, and a later call can
// try again.
bool Install(Subclass& subclass, HWND window, WNDPROC procedure)
{
    if (window == nullptr) {
        // The callers log GetLastError, which would otherwise hold the code of some earlier call.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    auto saved = reinterpret_cast<WNDPROC>(SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    if (saved == nullptr) return false;
    subclass = Subclass{window, saved};
    return true;
}

// Puts the procedure back when the window found is still the one that was
// subclassed: a window the shell created anew is left alone.
void Restore(Subclass& subclass, HWND found)
{
    if (subclass.saved == nullptr) return;
    // Install refuses null, so a null found never matches. IsWindow rules out a handle whose
    // window is already destroyed.
    if (found == subclass.window && IsWindow(found))
        SetWindowLong(found, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass.saved));
    // The record is dropped even when the window differs, so that the next Subclass call can
    // install on the new one.
    subclass = Subclass{};
}

// An incoming call counts only with the caller ID option on: unlocked and ringing with callerId 0
// gives false, with callerId 1 true.
bool KeepShellQuiet() { return service.lockScreenUp || (settings.callerId && service.incoming); }

// A swallowed paint is validated: the platform would keep it pending.
LRESULT SwallowPaint(HWND window)
{
    ValidateRect(window, nullptr);
    return 0;
}

LRESULT PassOn(const Subclass& subclass, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The record can be empty while the service's procedure is still set, since ForgetHomeScreen
    // clears it without touching the window. Messages then get the platform's default handling.
    if (subclass.saved == nullptr) return DefWindowProc(window, message, wParam, lParam);
    return CallWindowProc(subclass.saved, window, message, wParam, lParam);
}

LRESULT DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (KeepShellQuiet()) return SwallowPaint(window);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (KeepShellQuiet()) return 0;
        break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        // Activation is left alone during an incoming call, unlike in HomeScreenProc. Locked and
        // ringing, the desktop passes the message on, while the home screen brings kelvo to the
        // front.
        if (service.lockScreenUp && !service.incoming) {
            DebugLog(u"Set Kelvo Foreground (DT)");
            BringKelvoToFront();
            return 0;
        }
        break;
    default: break;
    }
    return PassOn(desktop, window, message, wParam, lParam);
}

LRESULT HomeScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (KeepShellQuiet()) return SwallowPaint(window);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (KeepShellQuiet()) return 0;
        break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        // The same test as for paint and keys, so with callerId on an incoming call brings kelvo
        // forward even when the phone is not locked.
        if (KeepShellQuiet()) {
            DebugLog(u"Set Kelvo Foreground (Man)");
            BringKelvoToFront();
            return 0;
        }
        break;
    case WM_DESTROY:
        // The timer belongs to the service window because this one is being destroyed. The message
        // is still passed on, so the home screen's own procedure can clean up.
        if (service.lockScreenUp) SetTimer(service.serviceWindow, HOME_SCREEN_TIMER, kHomeScreenGoneMs, nullptr);
        DebugLog(u"Manila closing");
        break;
    default: break;
    }
    return PassOn(homeScreen, window, message, wParam, lParam);
}

// Only watches: every message goes on to the saved procedure, whatever is done here.
LRESULT BubbleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        DebugLog(u"Notify Msg %d BL=%d", service.reminderTick, service.passwordStateSeen);
        if (service.lockScreenUp && KelvoInFront()) {
            if (!settings.lockNotification) {
                service.reminderTick = GetTickCount();
            } else if (!service.passwordStateSeen) {
                // Setting a running timer again restarts it. Notifications at 0 and 400 ms thus
                // give one expiry at about 1400 ms, not two.
                SetTimer(service.serviceWindow, REMINDER_TIMER, kReminderBubbleMs, nullptr);
            }
        }
    } else if (message == WM_COMMAND) {
        DebugLog(u"Notify Command");
        // Unlike the WM_NOTIFY branch, this one asks neither for the lock screen nor for kelvo in
        // front.
        SetTimer(service.serviceWindow, REMINDER_TIMER, kReminderBubbleMs, nullptr);
    }
    return PassOn(bubble, window, message, wParam, lParam);
}

}  // namespace

void HideTaskBar()
{
    if (!KeepBarsInView()) HideBar(taskBar, kTaskBarClass, u"Hide TaskBar");
}

// The option is not asked here or in ShowSoftKeyBar: a bar moved away before "DontHideTaskBar" was
// turned on must still come back.
void ShowTaskBar() { ShowBar(taskBar, u"UnHide TaskBar", FALSE); }

void HideSoftKeyBar()
{
    if (!KeepBarsInView()) HideBar(softKeyBar, kSoftKeyBarClass, u"Hide MenuWork");
}

void ShowSoftKeyBar() { ShowBar(softKeyBar, u"UnHide MenuWork", TRUE); }

void HideNotificationBubble() { HideBar(bubbleCard, kBubbleWindow, u"Hide Notify"); }

void ShowNotificationBubble() { ShowBar(bubbleCard, u"UnHide Notify", TRUE); }

// The bars are moved first, so they go away even when there is no kelvo window to show.
void BringKelvoToFront()
{
    HideTaskBar();
    HideSoftKeyBar();
    if (!KelvoWindowAtHand()) return;
    ShowWindow(service.kelvoWindow, SW_SHOW);
    SetForegroundWindow(service.kelvoWindow);
}

void SubclassShellWindows()
{
    if (!OnWindowThread()) {
        // The timer message is handled by the thread that owns the service window.
        // SubclassHomeScreen and SubclassDesktop do not check the thread themselves, so direct
        // callers must already be on it.
        SetTimer(service.serviceWindow, SHELL_SUBCLASS_TIMER, 0, nullptr);
        return;
    }
    SubclassHomeScreen();
    SubclassDesktop();
}

void SubclassDesktop()
{
    // A second Install would save DesktopProc as the previous procedure, and PassOn would then
    // call it without end. The home screen and the bubble have the same guard.
    if (desktop.saved != nullptr) return;
    if (Install(desktop, GetDesktopWindow(), DesktopProc)) {
        DebugLog(u"SCDesktop OK");
    } else {
        DebugLog(u"SCDesktop fail:%d", GetLastError());
    }
}

// The bars and the bubble come back even if the desktop was never subclassed; Restore then does
// nothing.
void RestoreDesktop()
{
    ShowNotificationBubble();
    ShowSoftKeyBar();
    ShowTaskBar();
    Restore(desktop, GetDesktopWindow());
}

void SubclassHomeScreen()
{
    if (settings.noManilaLock || homeScreen.saved != nullptr) return;
    if (Install(homeScreen, FindWindow(kHomeScreenClass, nullptr), HomeScreenProc)) {
        DebugLog(u"SCManila OK");
    } else {
        DebugLog(u"SCManila fail:%d", GetLastError());
    }
}

// Does not ask noManilaLock, so a subclassing made before the option was set is still undone. If
// the home screen has closed, FindWindow gives null and only the record is cleared.
void RestoreHomeScreen() { Restore(homeScreen, FindWindow(kHomeScreenClass, nullptr)); }

void ForgetHomeScreen() { homeScreen = Subclass{}; }

void SubclassNotificationBubble()
{
    if (bubble.saved != nullptr) return;
    // Class and title are the same text. With no bubble window yet this fails with a log line, and
    // a later call may succeed.
    if (Install(bubble, FindWindow(kBubbleWindow, kBubbleWindow), BubbleProc)) {
        DebugLog(u"SCNotify OK");
    } else {
        DebugLog(u"SCNotify fail:%d", GetLastError());
    }
}

void RestoreNotificationBubble() { Restore(bubble, FindWindow(kBubbleWindow, kBubbleWindow)); }
