// Mail storages, reminders, the network type and the start-up counters.
#include "service/state_relays.h"
#include "foundation/messages.h"
#include "foundation/status.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/text.h"
#include "service/calendar_export.h"
#include "service/message_export.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/settings_schema.h"

#include <iterator>

namespace {

constexpr const WCHAR* kStorages = u"Software\\WebIS\\Mail2\\Storages";
constexpr const WCHAR* kReminders = u"System\\State\\Shell\\Reminders";
constexpr DWORD kReminderLimit = 100;
constexpr int kTaskExportLimit = 5;

// Calls visit(index, sub-key path) for each storage in index order, at most
// ten, until it returns false.
template <class Visit> void ForEachStorage(Visit visit)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kStorages, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    for (DWORD index = 0; index < kFlexMailStorages; ++index) {
        WCHAR name[REGISTRY_MAX_KEY_NAME + 1];
        DWORD length = REGISTRY_MAX_KEY_NAME + 1;
        if (RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        WCHAR path[MAX_PATH * 2];
        if (FAILED(StringCchPrintf(path, std::size(path), u"%s\\%s", kStorages, name))) break;
        if (!visit(index, path)) break;
    }
    RegCloseKey(key);
}

bool Positive(DWORD count) { return static_cast<LONG>(count) > 0; }

}  // namespace

DWORD ReadStateDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName)
{
    DWORD value = 0;
    if (FAILED(RegistryGetDWORD(root, subKey, valueName, &value))) return 0;
    return value;
}

HKEY SmsCountRoot() { return settings.koreanSmsPatch ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

void RegisterFlexMailWatches(size_t firstSlot)
{
    ForEachStorage([&](DWORD index, const WCHAR* path) {
        DebugLog(u"Found FM %d Path:%s", index, path);
        return SUCCEEDED(RegistryNotifyWindow(HKEY_CURRENT_USER, path, u"TotalUnreadMessages", service.serviceWindow,
                                              suite::WM_CHANGE_FLEXMAILUNREAD, 0, nullptr,
                                              &service.notifications[firstSlot + index]));
    });
}

DWORD CountFlexMailUnread()
{
    DWORD total = 0;
    ForEachStorage([&](DWORD, const WCHAR* path) {
        total += ReadStateDword(HKEY_CURRENT_USER, path, u"TotalUnreadMessages");
        return true;
    });
    return total;
}

DWORD CountReminders()
{
    DebugLog(u"Get Reminder");
    DWORD count = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kReminders, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        for (; count < kReminderLimit; ++count) {
            WCHAR name[REGISTRY_MAX_KEY_NAME + 1];
            DWORD length = REGISTRY_MAX_KEY_NAME + 1;
            if (RegEnumKeyEx(key, count, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            DebugLog(u"Found Reminder %d Path:%s", count, name);
        }
        RegCloseKey(key);
    }
    DebugLog(u"Get Reminder %d", count);
    return count;
}

void ExportNewestEmail()
{
    WCHAR account[MAX_PATH] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Messages", u"Last Received Account", account,
                                 MAX_PATH))) {
        account[0] = 0;
    }
    DebugLog(u"Last Email A/C:%s", account);
    ExportNewestMessage(account);
}

void ReadAllCounters()
{
    RelayedCounters& c = service.counters;
    c.missedCalls = ReadStateDword(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count");
    c.voicemailUnread = ReadStateDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count");
    c.smsUnread = ReadStateDword(SmsCountRoot(), u"System\\State\\Messages\\SMS\\Unread", u"Count");
    if (settings.lockNotification && Positive(c.smsUnread)) ExportNewestMessage(u"SMS");
    c.mmsUnread = ReadStateDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\MMS\\Unread", u"Count");
    if (settings.lockNotification && Positive(c.mmsUnread)) ExportNewestMessage(u"MMS");
    c.emailUnread = ReadStateDword(HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count");
    if (settings.lockNotification && Positive(c.emailUnread)) ExportNewestEmail();
    c.tasksActive = ReadStateDword(HKEY_CURRENT_USER, u"System\\State\\Tasks", u"Active");
    if (Positive(c.tasksActive)) ExportTasks(kTaskExportLimit);
    c.musicStatus = ReadStateDword(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"Status");
    c.musicVolume = ReadStateDword(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"MusicVolume");
    c.flexMailUnread = CountFlexMailUnread();
    DebugLog(u"FM Unread:%d", c.flexMailUnread);
    c.messengerUnread =
        ReadStateDword(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount");
    c.networkType =
        MapCellularSystem(ReadStateDword(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Cellular System Connected"));
    c.remindersActive = CountReminders();
    c.activeSyncSyncing = ReadStateDword(HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync", u"Synchronizing");
}
