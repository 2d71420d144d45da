/*
 * Opens the program that belongs to a kind of notification, and starts the messaging program with
 * a busy reply. Most openers first try RunViewExe, which starts a program set in the registry for
 * that kind, and go on to a built-in default when it returns false. Programs are started through
 * Start, and texts read at run time are checked for quotes before they go inside a quoted
 * argument.
 */
#include "lockscreen/panels/launchers.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/phone_number.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/texts.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/notification.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

#include <cstdlib>

namespace {

// The numbers are part of the registry value names RunViewExe builds and are posted with
// WM_OpenMessage, so changing one would detach the settings stored under it.
enum LauncherKind {
    KindMissedCalls = 0,
    KindVoicemail = 1,
    KindSms = 2,
    KindMms = 3,
    KindEmail = 4,
    KindFlexMail = 5,
    KindWindowsLive = 6,
    KindReminder = 7,
    KindTasks = 8,
};

// The system's reminder notifications.
constexpr CLSID ReminderClass = {0x15F11F90, 0x8A5F, 0x454C, {0x89, 0xFC, 0xBA, 0x9B, 0x7A, 0xAB, 0x0C, 0xAD}};
// The key ends in the same class id as ReminderClass: the ids found under it are only meaningful
// together with that class, so the two must change together.
constexpr WCHAR ReminderNotifications[] =
    u"System\\State\\Shell\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";

bool Start(LPCWSTR program, LPCWSTR parameters)
{
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = program;
    info.lpParameters = parameters != nullptr && parameters[0] != 0 ? parameters : nullptr;
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteEx(&info) != FALSE;
}

// The buffer must hold MAX_PATH characters. It is emptied first so that callers which ignore the
// result find an empty text when the value is missing; an empty value counts as missing too.
bool ReadText(HKEY root, LPCWSTR key, LPCWSTR name, WCHAR* text)
{
    text[0] = 0;
    return SUCCEEDED(RegistryGetString(root, key, name, text, MAX_PATH)) && text[0] != 0;
}

// A text the command line can carry inside quotes.
bool Quotable(LPCWSTR text) { return wcschr(text, u'"') == nullptr; }

// The messaging program on the inbox of the MMS or e-mail account.
void OpenAccountInbox(int kind)
{
    WCHAR account[MAX_PATH] = {};
    // With LockNotification on, one configured account serves both kinds. Otherwise MMS has a
    // fixed name and e-mail takes the account that last received something.
    if (lockSettings.LockNotification)
        ReadText(HKEY_CURRENT_USER, u"Software\\Holvane\\Kelvo\\Message", u"Account", account);
    else if (kind == KindMms) FormatString(account, MAX_PATH, u"%s", u"MMS");
    else ReadText(HKEY_CURRENT_USER, u"System\\State\\Messages", u"Last Received Account", account);
    // The account goes inside quotes: one holding a quote is not given.
    if (account[0] == 0 || !Quotable(account)) return;
    // The fixed part of the command line is 25 characters, so the longest account, 259, and the
    // terminator need 285 of the 300.
    WCHAR parameters[MAX_PATH + 40];
    FormatString(parameters, MAX_PATH + 40, u"-service \"%s\" -open \"inbox\"", account);
    Start(u"tmail.exe", parameters);
}

}  // namespace

// Kind 2 reads the values "2File" and "2Parameters". False means that no program is set or that it
// did not start, and the caller then runs its default.
bool RunViewExe(int kind)
{
    WCHAR name[20], program[MAX_PATH], parameters[MAX_PATH];
    FormatString(name, 20, u"%dFile", kind);
    if (!ReadText(HKEY_CURRENT_USER, suite::kLaunchersKey, name, program)) return false;
    FormatString(name, 20, u"%dParameters", kind);
    // The parameters are optional, so the result is not checked; Start passes an empty text on as
    // none.
    ReadText(HKEY_CURRENT_USER, suite::kLaunchersKey, name, parameters);
    // A program that does not start (one removed since) leaves the default to run.
    const bool started = Start(program, parameters);
    if (!started && logEnabled) LogPrintf(u"RunViewExe %d failed %d", kind, static_cast<int>(GetLastError()));
    return started;
}

// The set program comes first, then the message to the service when LockNotification is on, and
// only then the inbox. Without either of the first two, kinds other than SMS, MMS and e-mail do
// nothing.
void OpenMessages(int kind)
{
    if (RunViewExe(kind)) return;
    if (lockSettings.LockNotification) {
        PostToTarnel(suite::WM_OpenMessage, static_cast<WPARAM>(kind), 0);
        return;
    }
    if (kind == KindSms) OpenSmsInbox();
    else if (kind == KindMms || kind == KindEmail) OpenAccountInbox(kind);
}

// Does not look for a set program itself; OpenMessages has already tried it by the time it calls
// this.
void OpenSmsInbox() { Start(u"tmail.exe", u"-service \"SMS\" -open \"inbox\""); }

// Unlike OpenMessages it never posts to the service; LockNotification only decides which account
// is opened.
void OpenMessageInbox(int kind)
{
    if (!RunViewExe(kind)) OpenAccountInbox(kind);
}

// The default needs the phone's window to exist already; without it nothing happens.
void OpenCallLog()
{
    if (RunViewExe(KindMissedCalls)) return;
    HWND phone = FindWindow(u"MSCprog", nullptr);
    if (phone != nullptr) PostMessage(phone, suite::WM_PhoneShowCallLog, 0, 0);
}

void OpenVoicemail()
{
    if (!RunViewExe(KindVoicemail)) Start(u"cprog.exe", nullptr);
}

void OpenFlexMail()
{
    if (RunViewExe(KindFlexMail)) return;
    WCHAR folder[MAX_PATH], program[MAX_PATH];
    // The program's path is built from its install folder, so without that value there is nothing
    // to start.
    if (!ReadText(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4", u"InstallDir", folder)) return;
    FormatString(program, MAX_PATH, u"%s\\flexmail.exe", folder);
    Start(program, nullptr);
}

void OpenWindowsLive()
{
    if (RunViewExe(KindWindowsLive)) return;
    WCHAR program[MAX_PATH];
    if (ReadText(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Paths", u"AppLauncher", program))
        Start(program, nullptr);
}

void OpenTasks()
{
    if (!RunViewExe(KindTasks)) Start(u"tasks.exe", nullptr);
}

// The default shows again the first notification found under the reminder key. The subkey's name
// is the notification's id in decimal.
void ShowReminderBubble()
{
    if (RunViewExe(KindReminder)) return;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, ReminderNotifications, 0, 0, &key) != ERROR_SUCCESS) return;
    WCHAR name[21] = {};
    // Room for 20 characters and the terminator; a longer name makes the call fail and ends the
    // function.
    DWORD length = 21;
    const LONG found = RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (found != ERROR_SUCCESS) return;
    const DWORD id = static_cast<DWORD>(wcstoul(name, nullptr, 10));
    if (logEnabled) LogPrintf(u"Refresh Notification a=%d", static_cast<int>(id));
    // wcstoul gives 0 for a name that does not start with a number, so such a subkey is passed
    // over here.
    if (id == 0) return;
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = id;
    data.clsid = ReminderClass;
    data.grfFlags = SHNF_FORCEMESSAGE | SHNF_DISPLAYON | SHNF_SILENT;
    // SHNUM_FLAGS limits the update to the flags, so the fields left at zero in data do not
    // overwrite the notification's title, text or icon.
    const HRESULT result = SHNotificationUpdate(SHNUM_FLAGS, &data);
    if (logEnabled)
        LogPrintf(u"Refresh Notification %d(%0X) o=%0X", static_cast<int>(id), static_cast<unsigned>(data.grfFlags),
                  static_cast<unsigned>(result));
}

// Nothing is started unless the stored number can be read and passes IsSmsNumber, which is tested
// only after a successful read.
void SendBusySms()
{
    WCHAR number[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, suite::kSuiteKey, u"IncomingNumber", number, MAX_PATH)) ||
        !IsSmsNumber(number))
        return;
    // The body goes inside quotes: one holding a quote gives way to the built-in one.
    LPCWSTR body =
        Quotable(lockTexts.busySmsBody) && lockTexts.busySmsBody[0] != 0 ? lockTexts.busySmsBody : DefaultBusySmsBody;
    // The fixed part is 30 characters; beside the longest number, 259, and the terminator that
    // leaves 290 for the body.
    WCHAR parameters[2 * MAX_PATH + 60];
    FormatString(parameters, 2 * MAX_PATH + 60, u"-service \"SMS\" -to \"%s\" -body \"%s\"", number, body);
    Start(u"tmail.exe", parameters);
}
