// The phone stand-in's call screens. An offered call gets, when the device
// says its dialog is due, the dialog "Phone - Incoming...", a soft-key bar
// of its own (WM_COMMAND 1 answers or takes the waiting call, 2 rejects),
// the "MS_SOFTKEY_CE_1.0" window and a skin that raises itself above every
// window while the call rings, without taking the focus. A call the phone
// dials or answers gets the "Phone" dialog, kept with its last duration
// until the next call.
#include "device/standins/phone_calls.h"

#include "device/standins/paint.h"
#include "device/standins/phone.h"
#include "platform/display.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/telephony.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <cstdio>
#include <map>
#include <string>

namespace phone {

namespace {

// Shows the phone's calls in windows of its own and turns keys, taps and soft-key commands into
// answering or dropping them. Two inputs drive it: OnCallRequest, which asks for a dialog to be
// shown, and OnLineEvent, which reports each state change from the line. Both meet in callStates,
// where Ringing and Current look up the call to act on. The incoming windows are created for each
// offered call and destroyed when it stops ringing, while the call dialog is created once and
// reused. StartCallScreens has to run first, as it registers the classes and opens the line.
constexpr WCHAR kDialogClass[] = u"Dialog";
constexpr WCHAR kSoftKeyBarClass[] = u"menu_worker";
constexpr WCHAR kSoftKeyClass[] = u"MS_SOFTKEY_CE_1.0";
constexpr WCHAR kCallerIdClass[] = u"MS_PHONE_CALLERIDINFO";
constexpr WCHAR kElapsedClass[] = u"MS_PHONE_ELAPSEDTIME";
constexpr WCHAR kIncomingTitle[] = u"Phone - Incoming...";
constexpr WCHAR kCallTitle[] = u"Phone";
// Makes the skin raise itself at once, as its timer does.
constexpr UINT kSkinRepaint = 0x5A9;
constexpr UINT_PTR kSkinTimer = 1;
constexpr UINT kSkinTimerMs = 500;
constexpr UINT_PTR kElapsedTimer = 2;
constexpr UINT kElapsedTimerMs = 1000;
constexpr UINT VK_TTALK_KEY = 0x72;
constexpr UINT VK_TEND_KEY = 0x73;

HINSTANCE instance = nullptr;
HLINEAPP lineApp = 0;
HLINE line = 0;
// The last known state of a call by its handle. Line events fill it, and OnCallRequest enters a
// dialled call that has no state yet.
std::map<HCALL, DWORD> callStates;

// The call being offered and its four windows. A call of 0 and null windows mean that nothing is
// shown.
struct Incoming {
    HCALL call = 0;
    HWND dialog = nullptr, softKeyBar = nullptr, softKey = nullptr, skin = nullptr;
    std::u16string caller;
} incoming;

// The windows here last as long as the program; only the call and its timing change. connectedTick
// is the GetTickCount value from which the duration is counted.
struct Shown {
    HCALL call = 0;
    HWND dialog = nullptr, callerId = nullptr, elapsed = nullptr;
    DWORD connectedTick = 0;
    bool connected = false;
} shown;

void Record(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}

RECT Screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

std::u16string CallerText(HCALL call, bool twoLines)
{
    BYTE buffer[1024] = {};
    auto* info = reinterpret_cast<LINECALLINFO*>(buffer);
    // The line service needs to know the room available before it fills the buffer; dwUsedSize
    // then tells how much of it holds data.
    info->dwTotalSize = sizeof buffer;
    if (lineGetCallInfo(call, info) != 0) return u"";
    auto text = [&](DWORD size, DWORD offset) {
        // Size and offset are in bytes and the size includes the closing zero, so a field of 10
        // bytes gives 4 characters. A field too short for one character, or ending past the used
        // part, counts as empty.
        if (size < sizeof(WCHAR) || offset + size > info->dwUsedSize) return std::u16string();
        return std::u16string(reinterpret_cast<const WCHAR*>(buffer + offset), size / sizeof(WCHAR) - 1);
    };
    std::u16string number = (info->dwCallerIDFlags & LINECALLPARTYID_BLOCKED)
                                ? u"Private number"
                                : text(info->dwCallerIDSize, info->dwCallerIDOffset);
    std::u16string name = text(info->dwCallerIDNameSize, info->dwCallerIDNameOffset);
    // On one line a missing name leaves the number alone. With two lines the break stays even
    // then, so the number keeps to the second line.
    if (!twoLines) return name.empty() ? number : name + u"  " + number;
    return name + u"\r\n" + number;
}

HCALL Ringing()
{
    // The map is ordered by handle, so of several ringing calls the one with the highest handle
    // wins.
    HCALL newest = 0;
    for (auto& [call, state] : callStates)
        if (state == LINECALLSTATE_OFFERING) newest = call;
    return newest;
}

HCALL Current()
{
    HCALL newest = 0;
    // A call being dialled counts as current, so the End key can also stop it before anyone
    // answers.
    for (auto& [call, state] : callStates)
        if (state == LINECALLSTATE_CONNECTED || state == LINECALLSTATE_DIALING) newest = call;
    return newest;
}

void AnswerRinging()
{
    if (HCALL call = Ringing()) {
        Record("MSCprog answers the call");
        // Only asks for the answer. The incoming windows close later, when OnLineEvent reports
        // that the call has left the offering state.
        lineAnswer(call, nullptr, 0);
    }
}

// A call of 0 does nothing, so the result of a lookup can be passed in unchecked.
void Drop(HCALL call, const char* what)
{
    if (call == 0) return;
    Record(what);
    lineDrop(call, nullptr, 0);
}

void RejectRinging() { Drop(Ringing(), "MSCprog rejects the call"); }

// End ends the call in progress, or rejects the one that rings.
void EndCurrent() { Drop(Current() != 0 ? Current() : Ringing(), "MSCprog ends the call"); }

void CloseIncoming()
{
    // The handles are set to null as the windows go, so a second call finds nothing to destroy and
    // IncomingProc no longer matches them.
    if (incoming.skin != nullptr) KillTimer(incoming.skin, kSkinTimer);
    for (HWND* w : {&incoming.dialog, &incoming.softKeyBar, &incoming.softKey, &incoming.skin}) {
        if (*w != nullptr) DestroyWindow(*w);
        *w = nullptr;
    }
    incoming.call = 0;
}

void FormatElapsed(WCHAR* text, size_t size, DWORD seconds)
{
    // 3725 seconds give 1 hour, 3725 / 60 % 60 = 2 minutes and 3725 % 60 = 5 seconds: 01:02:05.
    FormatString(text, size, u"%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void UpdateElapsed()
{
    if (shown.elapsed == nullptr || !shown.connected) return;
    WCHAR text[16];
    // The unsigned subtraction stays right when the tick count wraps past its largest value once
    // during the call.
    FormatElapsed(text, 16, (GetTickCount() - shown.connectedTick) / 1000);
    SetWindowText(shown.elapsed, text);
    // The elapsed window has no size and paints nothing; DrawCall reads its text, so it is the
    // dialog that must be repainted.
    InvalidateRect(shown.dialog, nullptr, FALSE);
}

void DrawIncoming(standin::Canvas& c)
{
    int s = c.scale;
    standin::FillGradient(c, RECT{0, 0, c.width, c.height}, RGB(30, 60, 110), RGB(10, 20, 40));
    standin::DrawLabel(c, u"Incoming call", RECT{0, 40 * s, c.width, 70 * s}, 18 * s, FW_BOLD, standin::kWhite,
                       DT_CENTER | DT_SINGLELINE);
    standin::DrawLabel(c, incoming.caller, RECT{0, 80 * s, c.width, 110 * s}, 16 * s, FW_NORMAL, standin::kDimText,
                       DT_CENTER | DT_SINGLELINE);
}

void DrawSoftKeys(standin::Canvas& c)
{
    standin::FillBox(c, RECT{0, 0, c.width, c.height}, RGB(20, 24, 30));
    RECT left{0, 0, c.width / 2, c.height}, right{c.width / 2, 0, c.width, c.height};
    standin::DrawLabel(c, u"Answer", left, 14 * c.scale, FW_BOLD, standin::kWhite,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    standin::DrawLabel(c, u"Ignore", right, 14 * c.scale, FW_BOLD, standin::kWhite,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawCall(standin::Canvas& c)
{
    int s = c.scale;
    standin::FillBox(c, RECT{0, 0, c.width, c.height}, RGB(24, 28, 38));
    WCHAR caller[260] = {}, elapsed[32] = {};
    // The texts are kept in the two child windows, where ShowCall and UpdateElapsed put them, and
    // are read back for each paint.
    if (shown.callerId != nullptr) GetWindowText(shown.callerId, caller, 260);
    if (shown.elapsed != nullptr) GetWindowText(shown.elapsed, elapsed, 32);
    standin::DrawLabel(c, caller, RECT{8 * s, 20 * s, c.width - 8 * s, 80 * s}, 16 * s, FW_BOLD, standin::kWhite,
                       DT_CENTER | DT_WORDBREAK);
    standin::DrawLabel(c, elapsed, RECT{0, 90 * s, c.width, 120 * s}, 16 * s, FW_NORMAL, standin::kDimText,
                       DT_CENTER | DT_SINGLELINE);
}

// Raised above every window, topmost ones too, and shown without the focus.
void RaiseSkin(HWND skin)
{
    RECT r = Screen();
    // Covers the top third of the screen. SWP_NOACTIVATE leaves the focus with the window that has
    // it.
    SetWindowPos(skin, HWND_TOPMOST, 0, 0, r.right, r.bottom / 3, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(skin, nullptr, FALSE);
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The windows of class "Dialog" (the incoming dialog, the skin and the
// call's "Phone" dialog), the soft-key bar and the soft-key window.
LRESULT IncomingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The call dialog shares its class with the incoming dialog and the skin, so it is told apart
    // by handle. While it is being created shown.dialog is still null, and its first messages take
    // the path below to DefWindowProc.
    if (hwnd == shown.dialog) return CallProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: standin::PaintWindow(hwnd, hwnd == incoming.softKeyBar ? DrawSoftKeys : DrawIncoming); return 0;
    case WM_COMMAND:
        if (hwnd != incoming.softKeyBar) break;
        if (wParam == 1) AnswerRinging();
        else if (wParam == 2) RejectRinging();
        return 0;
    case WM_TIMER:
        if (hwnd == incoming.skin && wParam == kSkinTimer) {
            RaiseSkin(hwnd);
            return 0;
        }
        break;
    case kSkinRepaint:
        if (hwnd == incoming.skin) RaiseSkin(hwnd);
        return 0;
    case WM_KEYDOWN:
        // With one call connected and another ringing, End drops the connected one, since
        // EndCurrent looks for a current call first.
        if (wParam == VK_TTALK_KEY) AnswerRinging();
        else if (wParam == VK_TEND_KEY) EndCurrent();
        return 0;
    case WM_LBUTTONUP:
        if (hwnd == incoming.softKeyBar) {
            RECT r;
            GetClientRect(hwnd, &r);
            // The low word of lParam is the signed x within the bar. On a bar 240 wide, 119
            // answers and 120 rejects, matching the halves that DrawSoftKeys labels.
            if (static_cast<SHORT>(lParam & 0xFFFF) < r.right / 2) AnswerRinging();
            else RejectRinging();
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (hwnd == shown.dialog) standin::PaintWindow(hwnd, DrawCall);
        else ValidateRect(hwnd, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kElapsedTimer) UpdateElapsed();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_TTALK_KEY) AnswerRinging();
        else if (wParam == VK_TEND_KEY) EndCurrent();
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void ShowIncoming(HCALL call)
{
    // The request is posted, so the call may have been answered or dropped by the time it arrives.
    // An unknown handle reads as state 0, which is not offering either.
    if (callStates[call] != LINECALLSTATE_OFFERING) return;
    // Removes the windows of an earlier offer, so that their handles are not overwritten and lost.
    CloseIncoming();
    incoming.call = call;
    incoming.caller = CallerText(call, false);
    const int s = standin::Scale(), bar = 26 * s;
    RECT r = Screen();
    // Leaves one bar free at the top and one at the bottom. At scale 2 on a screen 800 high, bar
    // is 52: the dialog starts at 52 and is 696 high, and the soft-key bar starts at 748.
    incoming.dialog = CreateWindowEx(0, kDialogClass, kIncomingTitle, WS_POPUP, 0, bar, r.right, r.bottom - 2 * bar,
                                     nullptr, nullptr, instance, nullptr);
    incoming.softKeyBar = CreateWindowEx(0, kSoftKeyBarClass, u"", WS_POPUP, 0, r.bottom - bar, r.right, bar, nullptr,
                                         nullptr, instance, nullptr);
    incoming.softKey = CreateWindowEx(0, kSoftKeyClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    incoming.skin = CreateWindowEx(WS_EX_TOPMOST, kDialogClass, u"", WS_POPUP, 0, 0, r.right, r.bottom / 3, nullptr,
                                   nullptr, instance, nullptr);
    Record("MSCprog shows the incoming dialog");
    ShowWindow(incoming.dialog, SW_SHOW);
    // Of the four windows only the dialog takes the focus, so the Talk and End keys reach
    // IncomingProc; the bar and the skin are shown without activation.
    SetForegroundWindow(incoming.dialog);
    ShowWindow(incoming.softKeyBar, SW_SHOWNA);
    RaiseSkin(incoming.skin);
    // Repeats the raise twice a second, so a window put in front of the skin covers it only until
    // the next tick. CloseIncoming ends the timer.
    SetTimer(incoming.skin, kSkinTimer, kSkinTimerMs, nullptr);
}

void CreateCallDialog()
{
    const int s = standin::Scale(), bar = 26 * s;
    RECT r = Screen();
    shown.dialog = CreateWindowEx(0, kDialogClass, kCallTitle, WS_POPUP, 0, bar, r.right, r.bottom - 2 * bar, nullptr,
                                  nullptr, instance, nullptr);
    shown.callerId =
        CreateWindowEx(0, kCallerIdClass, u"", WS_CHILD, 0, 0, 0, 0, shown.dialog, nullptr, instance, nullptr);
    shown.elapsed =
        CreateWindowEx(0, kElapsedClass, u"", WS_CHILD, 0, 0, 0, 0, shown.dialog, nullptr, instance, nullptr);
}

void ShowCall(HCALL call)
{
    if (shown.dialog == nullptr || shown.callerId == nullptr || shown.elapsed == nullptr) return;
    // Stops the previous call's timer; a new one starts below only if this call is already
    // connected.
    KillTimer(shown.dialog, kElapsedTimer);
    shown.call = call;
    shown.connected = callStates[call] == LINECALLSTATE_CONNECTED;
    // For a call still being dialled this is provisional: OnLineEvent sets it again on connection.
    shown.connectedTick = GetTickCount();
    SetWindowText(shown.callerId, CallerText(call, true).c_str());
    SetWindowText(shown.elapsed, u"00:00:00");
    if (shown.connected) SetTimer(shown.dialog, kElapsedTimer, kElapsedTimerMs, nullptr);
    Record("MSCprog shows the call");
    ShowWindow(shown.dialog, SW_SHOW);
    SetForegroundWindow(shown.dialog);
    InvalidateRect(shown.dialog, nullptr, FALSE);
}

void OnLineEvent(DWORD device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR)
{
    if (message != LINE_CALLSTATE) return;
    // For LINE_CALLSTATE the first argument carries the call's handle and param1 its new state.
    const HCALL call = device;
    callStates[call] = static_cast<DWORD>(param1);
    // Comes before the test for the shown call, because an offered call usually has no call dialog
    // yet.
    if (call == incoming.call && param1 != LINECALLSTATE_OFFERING) CloseIncoming();
    if (call != shown.call) return;
    // A repeated connected report, such as after a hold, must not restart the duration, hence the
    // test of shown.connected.
    if (param1 == LINECALLSTATE_CONNECTED && !shown.connected) {
        shown.connected = true;
        shown.connectedTick = GetTickCount();
        SetTimer(shown.dialog, kElapsedTimer, kElapsedTimerMs, nullptr);
    } else if (param1 == LINECALLSTATE_DISCONNECTED) {
        // The dialog keeps the last duration until the next call.
        UpdateElapsed();
        KillTimer(shown.dialog, kElapsedTimer);
        // Cleared only after UpdateElapsed, which does nothing for a call that is not connected
        // and would lose the final duration.
        shown.connected = false;
        ShowWindow(shown.dialog, SW_HIDE);
        callStates.erase(call);
        // Gives the handle back to the line service, so it comes after the last use of the call
        // here.
        lineDeallocateCall(call);
    }
}

}  // namespace

void StartCallScreens(HINSTANCE programInstance)
{
    instance = programInstance;
    // These classes share IncomingProc, which tells its windows apart by handle; the two text
    // holders below use CallProc.
    for (const WCHAR* name : {kDialogClass, kSoftKeyBarClass, kSoftKeyClass}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = IncomingProc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
    for (const WCHAR* name : {kCallerIdClass, kElapsedClass}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = CallProc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
    // The call dialog is there from the start, hidden, as the phone's own is.
    CreateCallDialog();
    DWORD devices = 0, version = 0;
    // With the hidden-window option, line events arrive through this thread's message loop.
    // OnLineEvent therefore runs on the same thread as the window procedures, and the shared state
    // needs no lock.
    LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW};
    if (lineInitializeEx(&lineApp, instance, OnLineEvent, u"MSCprog", &devices, &version, &params) != 0) return;
    // Monitor privilege brings reports of calls, and owner privilege allows answering and dropping
    // them. Without a line the program goes on and only records it.
    if (devices == 0 || lineOpen(lineApp, 0, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER,
                                 LINEMEDIAMODE_INTERACTIVEVOICE, nullptr) != 0)
        Record("MSCprog: no phone line");
}

// Returns true when the message was one of the two requests. On false PhoneProc records the
// message and passes it to DefWindowProc.
bool OnCallRequest(UINT message, WPARAM wParam)
{
    const HCALL call = static_cast<HCALL>(wParam);
    if (message == kIncomingDialogRequest) {
        ShowIncoming(call);
        return true;
    }
    if (message == kCallDialogRequest) {
        // The request can come before the first line event for the call. Without an entry Current
        // would not find it, and End could not drop it; a state already reported is kept.
        if (!callStates.count(call)) callStates[call] = LINECALLSTATE_DIALING;
        ShowCall(call);
        return true;
    }
    return false;
}

// Opening the call log counts as having seen the missed calls, so their count in the registry goes
// back to 0.
void CallLogShown()
{
    DWORD zero = 0;
    RegistrySetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", zero);
}

}  // namespace phone
