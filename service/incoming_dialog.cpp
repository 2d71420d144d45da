// Finding, hiding and pressing the phone's incoming-call dialog.
#include "service/incoming_dialog.h"

#include "foundation/messages.h"
#include "platform/input.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "service/call_state.h"
#include "service/lock_control.h"
#include "service/phone_line.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/shell_subclasses.h"
#include "service/timers.h"

#include <iterator>
#include <string_view>

namespace {

using namespace suite;

// Keeps the phone's incoming-call dialog hidden while a call is offered and hands kelvo's key
// presses on to it. TakeOverIncomingDialog starts a timed search; each step in
// OnIncomingSearchTimer looks for the dialog and then its soft-key bar, and the search ends with
// the dialog hidden or, after 9 seconds, given up. The handles found stay in service.dialog and
// service.incomingDialog, where OnPhoneKey and OnDialingKey need them. ReadPhoneTitlePrefix has to
// fill the prefix before FindPhoneDialog or FindPhoneWindow can find a window.
constexpr DWORD kGiveUpMs = 9000;
constexpr UINT kSearchStepMs = 100;
constexpr UINT WM_SoftKeyPressState = 0xC001;
constexpr DWORD kKeyFocusMs = 50;
constexpr DWORD kDialKeyMs = 100;
// Both values follow the lParam layout of WM_KEYUP: repeat count 1 in the low word, the scan code
// (0x31 or 0x37) in bits 16 to 23, and bits 30 and 31 set for a key that was down and is now
// released.
constexpr LPARAM kAnswerKeyUp = static_cast<LPARAM>(0xC0310001u);
constexpr LPARAM kRejectKeyUp = static_cast<LPARAM>(0xC0370001u);
constexpr WCHAR kDialogClass[] = u"Dialog";
constexpr WCHAR kSoftKeyClass[] = u"MS_SOFTKEY_CE_1.0";
// The platform lock screen's window on the phones that have one.
constexpr WCHAR kPlatformLockClass[] = u"PlatformLock";

enum PhoneKey : WPARAM {
    KeyAnswer = 0x70,
    KeyReject = 0x71,
    KeyEnd = 0x73,
    KeyVolumeUp = 0x75,
    KeyVolumeDown = 0x76,
};

// FindWindow compares whole titles, so the forms with and without the dots need entries of their
// own. The list is used only when the remembered title finds no window, and the first hit wins.
constexpr const WCHAR* kIncomingTitles[] = {
    u"Phone - Incoming...",
    u"Phone - Incoming",
    u"電話 - 來電...",
    u"電話 - 來電",
    u"電話 - 撥入電話...",
    u"电话 - 拨入...",
    u"电话 - 拨入",
    u"Téléphone - Entrant...",
    u"Téléphone - Appel entrant...",
    u"Téléphone - Appel entrant",
    u"Telefon - Eingehender Anruf...",
    u"Telefon - Eingehend...",
    u"Telefon - Eingehender Anruf",
    u"Eingehender Anruf",
    u"Telefoon - inkomend...",
    u"Telefoon - inkomend",
    u"Telefone - A receber...",
    u"Telefone - A receber",
    u"Telefon - Příchozí...",
    u"Telefon - Příchozí",
    u"Τηλέφωνο - Εισερχόμενη...",
    u"Τηλέφωνο - Εισερχόμενη",
    u"電話 - 着信中...",
    u"電話 - 着信中",
    u"전화 - 받는 중...",
    u"전화 - 받는 중",
    u"Telefon - Indgående...",
    u"Telefon - Indgående",
    u"Telefono - In entrata...",
    u"Telefono - In entrata",
    u"Telefono - In arrivo...",
    u"Telefono - In arrivo",
    u"Telefon — przychodzące...",
    u"Telefon — przychodzące",
    u"Telefone - Entrada...",
    u"Telefone - Entrada",
    u"Телефон - входящий звонок...",
    u"Telefon - inkommande...",
    u"Telefon - inkommande",
    u"Teléfono: recibiendo...",
    u"Telefon - innkommende...",
    u"Telefon - innkommende",
    u"Telefon - Gelen Arama...",
    u"Telefon - Gelen Arama",
};
static_assert(std::size(kIncomingTitles) == 44);

IncomingDialogState& dialog() { return service.dialog; }

// A window that no longer exists leaves its id at 0, so the test for 0 keeps two dead handles from
// counting as one process.
bool SameProcess(HWND a, HWND b)
{
    DWORD first = 0, second = 0;
    GetWindowThreadProcessId(a, &first);
    GetWindowThreadProcessId(b, &second);
    return first != 0 && first == second;
}

// The first top-level window of the dialog's process with an empty title
// whose class holds the text.
struct UntitledSearch {
    HWND of;
    const WCHAR* classPart;
    HWND found;
};

BOOL FindUntitled(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<UntitledSearch*>(parameter);
    // Four characters are enough, since only an empty title matters here.
    WCHAR title[4] = {}, className[64] = {};
    if (!SameProcess(window, search->of) || GetWindowText(window, title, 4) != 0) return TRUE;
    GetClassName(window, className, 64);
    // A part of the class name is enough, but upper and lower case must agree. TRUE goes on to the
    // next window; FALSE below ends the enumeration at the first match.
    if (std::u16string_view(className).find(search->classPart) == std::u16string_view::npos) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindUntitledOfDialog(const WCHAR* classPart)
{
    UntitledSearch search{service.incomingDialog, classPart, nullptr};
    if (search.of != nullptr) EnumWindows(FindUntitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The field is overwritten even when nothing is found, so a null bar makes the next search step
// look again.
void FindSoftKeyBar()
{
    dialog().softKeyBar = FindUntitledOfDialog(u"menu_worker");
    if (dialog().softKeyBar != nullptr) DebugLog(u"Found Incoming menu_worker %0X", LogHandle(dialog().softKeyBar));
}

// Tries the bare prefix and then the prefix with one space after it, for example "Phone" and then
// "Phone ". An empty prefix finds nothing, and a null class name accepts a window of any class.
HWND FindByPrefix(const WCHAR* className)
{
    const WCHAR* prefix = dialog().phoneTitlePrefix;
    if (prefix[0] == 0) return nullptr;
    if (HWND found = FindWindow(className, prefix)) return found;
    WCHAR spaced[MAX_PATH + 1];
    FormatString(spaced, std::size(spaced), u"%s ", prefix);
    return FindWindow(className, spaced);
}

// While a call is offered, erase and timer messages are swallowed and the window is hidden again,
// so the phone cannot bring its skin back. Other messages, and all of them once no call is
// offered, go to the saved procedure.
LRESULT SkinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (service.incoming) {
        switch (message) {
        case WM_ERASEBKGND:
        case WM_PhoneSkinErase:
            DebugLog(u"Incoming WM_EBG (%0X) Ignored", message);
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_TIMER:
            DebugLog(u"Incoming WM_TMR Ignored");
            ShowWindow(window, SW_HIDE);
            RefreshKelvoWindow();
            if (service.kelvoWindow != nullptr) SetForegroundWindow(service.kelvoWindow);
            return 0;
        default: break;
        }
    }
    return CallWindowProc(dialog().savedSkinProc, window, message, wParam, lParam);
}

// SendMessage returns only after the bar has handled each message, so it sees pressed, command,
// released in that order. The key is 1 to answer and 2 to reject; the caller has checked that the
// bar is known.
void PressSoftKey(WPARAM key)
{
    HWND softKey = FindWindow(kSoftKeyClass, nullptr);
    const LPARAM target = reinterpret_cast<LPARAM>(softKey);
    SendMessage(dialog().softKeyBar, WM_SoftKeyPressState, 1, target);
    SendMessage(dialog().softKeyBar, WM_COMMAND, key, target);
    SendMessage(dialog().softKeyBar, WM_SoftKeyPressState, 0, target);
}

// The press is followed at once by its release, so the key does not stay down. The input goes to
// whichever window has the focus, which is why callers bring the phone's window forward first.
void InjectKey(BYTE key)
{
    keybd_event(key, 0, KEYEVENTF_SILENT, 0);
    keybd_event(key, 0, KEYEVENTF_SILENT | KEYEVENTF_KEYUP, 0);
}

void HideFoundDialog()
{
    if (!settings.alwaysHideIncoming)
        SetWindowPos(dialog().softKeyBar, nullptr, -1, -1, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Has to come before incomingHidden is set, as SubclassSkinWindow returns at once when that
    // flag is on.
    SubclassSkinWindow();
    dialog().incomingHidden = 1;
    // Without SWP_NOZORDER the dialog also sinks below the other windows in the same call that
    // hides it.
    SetWindowPos(service.incomingDialog, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    DebugLog(u"hidden incoming");
    if (service.callKind == CallIncomingLocked) SetSlideForeground();
    // The caller ID came before the dialog showed: the call screen follows now.
    if (service.line.callerIdWritten && !PlatformLockScreenUp()) RunCaller(1);
}

// The search gave up: the phone's own dialog takes the call.
void GiveUp()
{
    StopIncomingDialogSearch();
    DebugLog(u"Incoming Failed!");
    // Undoes the HideTaskBar of TakeOverIncomingDialog; under the lock screen the taskbar stays
    // away.
    if (!service.lockScreenUp) ShowTaskBar();
    HideKelvoForCall();
}

}  // namespace

// Keeps the text before the first colon or, without a colon, before the first space: "My Phone:
// call" gives "My Phone", "Phone call" gives "Phone". With neither, or when the value cannot be
// read, the prefix stays empty and FindByPrefix finds nothing.
void ReadPhoneTitlePrefix()
{
    WCHAR name[MAX_PATH] = {};
    WCHAR* prefix = dialog().phoneTitlePrefix;
    prefix[0] = 0;
    if (SUCCEEDED(
            RegistryGetString(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", u"Default", name, MAX_PATH))) {
        std::u16string_view text(name);
        size_t end = text.find(u':');
        if (end == std::u16string_view::npos) end = text.find(u' ');
        if (end != std::u16string_view::npos) StringCchCopyN(prefix, MAX_PATH, name, end);
    }
    DebugLog(u"PT (%s)", prefix);
}

// Tries the remembered title, then the same with dots added, then the built-in list. A hit becomes
// the remembered title, in memory and in the registry, so the next call is normally found at the
// first try.
HWND FindIncomingDialog()
{
    WCHAR title[MAX_PATH + 4];
    HWND found = nullptr;
    if (service.incomingText[0] != 0) {
        found = FindWindow(kDialogClass, service.incomingText);
        if (found != nullptr) {
            StringCchCopy(title, std::size(title), service.incomingText);
        } else {
            // A remembered "Phone - Incoming" thus also finds "Phone - Incoming...", and the
            // longer form is what gets remembered.
            FormatString(title, std::size(title), u"%s...", service.incomingText);
            found = FindWindow(kDialogClass, title);
        }
    }
    for (size_t i = 0; found == nullptr && i < std::size(kIncomingTitles); ++i) {
        found = FindWindow(kDialogClass, kIncomingTitles[i]);
        if (found != nullptr) StringCchCopy(title, std::size(title), kIncomingTitles[i]);
    }
    if (found == nullptr) return nullptr;
    StringCchCopy(service.incomingText, MAX_PATH, title);
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const DWORD bytes = static_cast<DWORD>(std::char_traits<char16_t>::length(title) * sizeof(WCHAR));
        RegSetValueEx(key, u"IncomingText", 0, REG_SZ, reinterpret_cast<const BYTE*>(title), bytes);
        RegCloseKey(key);
    }
    DebugLog(u"IncomingTEXT: %s", title);
    return found;
}

void SubclassSkinWindow()
{
    IncomingDialogState& d = dialog();
    // Subclassing twice would save SkinProc as its own predecessor, and CallWindowProc would then
    // call it without end. A set savedSkinProc marks the window as subclassed.
    if (d.savedSkinProc != nullptr || d.incomingHidden) return;
    d.skinWindow = FindUntitledOfDialog(kDialogClass);
    DebugLog(u"found skin %0X", LogHandle(d.skinWindow));
    if (d.skinWindow == nullptr) return;
    auto saved =
        reinterpret_cast<WNDPROC>(SetWindowLong(d.skinWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SkinProc)));
    if (saved == nullptr) {
        DebugLog(u"Incoming Skin SC fail:%d", GetLastError());
        d.skinWindow = nullptr;
        return;
    }
    d.savedSkinProc = saved;
    DebugLog(u"Incoming Skin SC OK");
}

void RestoreSkinWindow()
{
    IncomingDialogState& d = dialog();
    // The phone may have destroyed the window meanwhile; then only the fields are cleared, so a
    // second call does no harm.
    if (d.savedSkinProc != nullptr && IsWindow(d.skinWindow))
        SetWindowLong(d.skinWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(d.savedSkinProc));
    d.savedSkinProc = nullptr;
    d.skinWindow = nullptr;
}

bool FindPhoneDialog()
{
    dialog().phoneDialog = FindByPrefix(kDialogClass);
    return dialog().phoneDialog != nullptr;
}

bool FindPhoneWindow()
{
    dialog().phoneWindow = FindByPrefix(nullptr);
    return dialog().phoneWindow != nullptr;
}

// The window alone is not enough: the registry value must be other than 0 as well. A failed read
// counts as not locked.
bool PlatformLockScreenUp()
{
    if (FindWindow(kPlatformLockClass, nullptr) == nullptr) return false;
    DWORD lock = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", &lock)) || lock == 0) return false;
    DebugLog(u"Found 6.5 incoming, but locked");
    return true;
}

bool TakeOverIncomingDialog()
{
    if (!settings.callerId || PlatformLockScreenUp()) return false;
    DebugLog(u"WM Phone is incoming IWnd=%0X MWnd=%0X", LogHandle(service.incomingDialog),
             LogHandle(dialog().softKeyBar));
    HideTaskBar();
    // A dialog of an earlier call may be gone; its window is found again.
    if (service.incomingDialog != nullptr && !IsWindow(service.incomingDialog)) service.incomingDialog = nullptr;
    if (dialog().softKeyBar != nullptr && !IsWindow(dialog().softKeyBar)) dialog().softKeyBar = nullptr;
    // With the window gone its saved procedure must go too, or SubclassSkinWindow would take the
    // new call's skin for one already subclassed.
    if (dialog().skinWindow != nullptr && !IsWindow(dialog().skinWindow)) {
        dialog().skinWindow = nullptr;
        dialog().savedSkinProc = nullptr;
    }
    dialog().incomingHidden = 0;
    dialog().searching = 1;
    dialog().searchStart = GetTickCount();
    // The first step runs directly and sets the timer itself if it has to go on. The flag and the
    // start time must be set before it, since it returns at once when no search is running.
    OnIncomingSearchTimer();
    return true;
}

void StopIncomingDialogSearch()
{
    // A timer message already in the queue survives KillTimer; the cleared flag makes
    // OnIncomingSearchTimer ignore it.
    dialog().searching = 0;
    KillTimer(service.serviceWindow, INCOMING_SEARCH_TIMER);
}

// One step of the search, at once and then every 100 ms while the call is
// still offered: the line's callback that ends the call runs between steps.
void OnIncomingSearchTimer()
{
    IncomingDialogState& d = dialog();
    if (!d.searching) return;
    if (!service.incoming) {
        StopIncomingDialogSearch();
        return;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms. A late step still looks once more before it gives up.
    const bool late = GetTickCount() - d.searchStart >= kGiveUpMs;
    if (service.incomingDialog == nullptr) service.incomingDialog = FindIncomingDialog();
    if (service.incomingDialog != nullptr && IsWindowVisible(service.incomingDialog)) {
        if (d.softKeyBar == nullptr) {
            DebugLog(u"Finding incoming menu_worker...");
            FindSoftKeyBar();
        }
        if (d.softKeyBar != nullptr) {
            StopIncomingDialogSearch();
            HideFoundDialog();
            return;
        }
        if (late) {
            DebugLog(u"Incoming no menu_worker!");
            // Forgotten so that the next call searches by title again.
            service.incomingDialog = nullptr;
            GiveUp();
            return;
        }
    } else if (late) {
        DebugLog(u"Incoming Window not show up!");
        // When a bar is already known, only the search ends; the taskbar and kelvo are left as
        // they are.
        if (d.softKeyBar == nullptr) GiveUp();
        else StopIncomingDialogSearch();
        return;
    }
    SetTimer(service.serviceWindow, INCOMING_SEARCH_TIMER, kSearchStepMs, nullptr);
}

// Only while a call rings or waits, and only the keys of the call screen.
void OnPhoneKey(WPARAM key)
{
    IncomingDialogState& d = dialog();
    if (d.softKeyBar == nullptr || !service.incoming) return;
    if (key != KeyAnswer && key != KeyReject && key != KeyEnd && key != KeyVolumeUp && key != KeyVolumeDown) return;
    DebugLog(u"Phone Key %0X", key);
    HWND platformLock = FindWindow(kPlatformLockClass, nullptr);
    // These two go straight to the soft-key bar, so the dialog can stay hidden and the focus does
    // not move. The platform's lock window, if there is one, gets the key's release as well.
    if (key == KeyAnswer || key == KeyReject) {
        PressSoftKey(key == KeyAnswer ? 1 : 2);
        if (platformLock != nullptr)
            SendMessage(platformLock, WM_KEYUP, key, key == KeyAnswer ? kAnswerKeyUp : kRejectKeyUp);
        return;
    }
    // The remaining keys are injected and need the dialog in front with the focus; the short sleep
    // lets the change take effect first.
    SetForegroundWindow(service.incomingDialog);
    SetFocus(service.incomingDialog);
    Sleep(kKeyFocusMs);
    InjectKey(static_cast<BYTE>(key));
    // Leaves the dialog time to handle the key before kelvo takes the focus back below.
    Sleep(settings.callerIdKeyDelay);
    // With a second call waiting, the end key is followed by soft key 1, the one that answers.
    // With a delay of 300 ms it comes 600 ms after the end key.
    if (key == KeyEnd && service.line.callWaiting) {
        Sleep(settings.callerIdKeyDelay);
        PressSoftKey(1);
        service.line.suppressTalkingChanged = 1;
    }
    RefreshKelvoWindow();
    ShowWindow(service.kelvoWindow, SW_SHOW);
    PostToKelvo(WM_SETFOCUS, 1);
}

// Only while dialling, and only the keys that end the call.
void OnDialingKey(WPARAM key)
{
    IncomingDialogState& d = dialog();
    if (d.phoneDialog == nullptr || !service.dialing || (key != KeyReject && key != KeyEnd)) return;
    PostToKelvo(WM_EndCaller, 0);
    if (d.phoneWindow != nullptr) SetForegroundWindow(d.phoneWindow);
    d.dialKeySent = 1;
    InjectKey(static_cast<BYTE>(key));
    // Bringing kelvo forward sooner could take the focus from the phone before the key arrives.
    Sleep(kDialKeyMs);
    AwakeKelvo(WhileLocked::FrontOnly, KelvoStart::Visible);
}
