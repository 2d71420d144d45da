// The watch table and its registration.
#include "service/registry_watches.h"
#include "foundation/messages.h"
#include "platform/registry.h"
#include "service/service_state.h"
#include "service/settings_schema.h"
#include "service/state_relays.h"

namespace {

// Asks the system to post a message to the service window when one of a fixed set of registry
// values changes. RegisterStateNotifications walks the table in order; Register checks the row's
// condition, resolves its root key and stores the handle in the slot of service.notifications that
// has the row's index. The mail storages take the slots behind the table, although they are
// registered in the middle of the walk. Close empties a slot again, and both the full registration
// and the SMS one go through it first. The settings and service.serviceWindow must be in place
// before a registration, since Register uses both.
enum class Root : BYTE { User, Machine, SmsCount };
enum class Only : BYTE { Always, StylusReadable, CallerId };

struct Watch {
    Root root;
    const WCHAR* key;
    const WCHAR* value;
    DWORD mask;  // 0 = any change of the whole value
    UINT message;
    Only only = Only::Always;
    bool batched = false;  // fires once the value has been quiet for a while
};

constexpr size_t kSmsWatch = 2;
// Index of the device-lock row, before which the mail storages are registered. It counts rows by
// hand, as kSmsWatch does, so inserting or removing a row above either one means changing the
// constant too.
constexpr size_t kFirstAfterFlexMail = 26;
// The table fills slots 0 to 36, so the mail storages get 37 to 46.
constexpr size_t kFlexMailFirstSlot = kTableWatches;
constexpr DWORD kBatchIdleMs = 500;
// Equal to the idle time, so a value that keeps changing is still reported about 500 ms after its
// first change instead of being put off again and again.
constexpr DWORD kBatchMaxMs = 500;

using namespace suite;
// A row's index is also its handle slot, and its position decides what is still registered when an
// earlier row fails. Several rows may share a message, such as Wallpaper and WallpaperL; as
// Register passes 0 as the user data, the receiver cannot tell from the message which value
// changed. One value may also have several rows: Bluetooth is watched three times, for the bits
// 0x10, 1 and 4.
constexpr Watch kWatches[kTableWatches] = {
    {Root::Machine, u"System\\State\\Phone", u"Signal Strength Raw", 0, WM_CHANGE_PHONESIGNALSTRENGTH},
    {Root::User, u"System\\State\\Phone", u"Missed Call Count", 0, WM_CHANGE_PHONEMISSEDCALLS},
    {Root::SmsCount, u"System\\State\\Messages\\SMS\\Unread", u"Count", 0, WM_CHANGE_MESSAGINGSMSUNREAD},
    {Root::User, u"System\\State\\Messages\\MMS\\Unread", u"Count", 0, WM_CHANGE_MESSAGINGMMSUNREAD},
    {Root::User, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count", 0,
     WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD},
    {Root::User, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count", 0, WM_CHANGE_MESSAGINGTOTALEMAILUNREAD},
    {Root::User, u"ControlPanel\\Keybd", u"StylusOutStatus", 0, WM_CHANGE_STYLUSOUT, Only::StylusReadable},
    {Root::Machine, u"Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount", 0, WM_CHANGE_WLMUNREAD},
    {Root::Machine, u"System\\State\\Hardware", u"Bluetooth", 0x10, WM_CHANGE_BT_MSHEADSET},
    {Root::Machine, u"System\\State\\Phone", u"Cellular System Connected", 0, WM_CHANGE_CELLSYSTEMCONNECTED},
    {Root::Machine, u"System\\State\\Phone", u"Current Operator Name", 0, WM_CHANGE_SN_PHONEOPERATORNAME},
    {Root::User, u"System\\State\\Shell\\Alarms", u"Next", 0, WM_CHANGE_NEXTALARM},
    {Root::Machine, u"System\\State\\Phone", u"Status", 0x10, WM_CHANGE_SN_PHONEOPERATORNAME},
    {Root::User, u"System\\State\\Tasks", u"Active", 0, WM_CHANGE_TASKSACTIVE},
    {Root::Machine, u"System\\State\\Hardware", u"Headset", 0, WM_CHANGE_HEADPHONE},
    {Root::User, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", 0, WM_CHANGE_SN_PHONERINGER},
    {Root::Machine, u"System\\State\\Hardware", u"Bluetooth", 1, WM_CHANGE_SN_BLUETOOTH},
    {Root::Machine, u"System\\State\\Hardware", u"Wifi", 2, WM_CHANGE_SN_WIFI},
    {Root::Machine, u"SOFTWARE\\WIDCOMM\\BTConfig\\Platform\\PowerMode", u"ActiveProfileMask", 9,
     WM_CHANGE_BT_HEADPHONE},
    {Root::Machine, u"System\\State\\Connections", u"Count", 0, WM_CHANGE_CONNECTIONSCOUNT},
    {Root::User, kMusicPlayerKey, u"CurrentTitle", 0, WM_CHANGE_MUSICTITLE},
    {Root::User, kMusicPlayerKey, u"CurrentAlbum", 0, WM_CHANGE_MUSICALBUM, Only::Always, true},
    {Root::User, kMusicPlayerKey, u"Status", 0, WM_CHANGE_MUSICSTATUS},
    {Root::User, kMusicPlayerKey, u"MusicVolume", 0, WM_CHANGE_MUSICVOLUME},
    {Root::User, kSuiteKey, u"UserWeather", 0, WM_CHANGE_USERWEATHER},
    {Root::Machine, u"System\\State\\Hardware", u"Bluetooth", 4, WM_CHANGE_BT_MSHEADPHONE},
    {Root::Machine, u"System\\State", u"Lock", 0, WM_CHANGE_DEVICELOCK},
    {Root::User, kSuiteKey, u"Wallpaper", 0, WM_CHANGE_WALLPAPERPATH},
    {Root::User, kSuiteKey, u"WallpaperL", 0, WM_CHANGE_WALLPAPERPATH},
    {Root::User, u"System\\State\\Shell\\Reminders", u"Active", 0, WM_CHANGE_REMINDERSACTIVE},
    {Root::User, u"System\\State\\Appointments", u"Current", 0, WM_CHANGE_APPOINTMENTS},
    {Root::User, u"System\\State\\Appointments\\HomeScreen", u"Subject", 0, WM_CHANGE_APPOINTMENTS},
    {Root::User, u"ControlPanel\\Owner", u"Name", 0, WM_CHANGE_OWNERINFO},
    {Root::User, u"ControlPanel\\Owner", u"Telephone", 0, WM_CHANGE_OWNERINFO},
    {Root::Machine, u"System\\State\\ActiveSync", u"Synchronizing", 0, WM_CHANGE_ACTIVESYNC},
    {Root::Machine, u"System\\State\\Phone", u"Incoming Caller Name", 0, WM_CHANGE_INCOMINGNAME, Only::CallerId},
    {Root::Machine, u"System\\State\\Phone", u"Incoming Caller PropName", 0, WM_CHANGE_INCOMINGPROPNAME,
     Only::CallerId},
};

HKEY RootKey(Root root)
{
    switch (root) {
    case Root::User: return HKEY_CURRENT_USER;
    case Root::Machine: return HKEY_LOCAL_MACHINE;
    // Asked anew at each registration, because the count's root can change while the service runs.
    case Root::SmsCount: return SmsCountRoot();
    }
    return HKEY_CURRENT_USER;
}

bool Wanted(const Watch& w)
{
    switch (w.only) {
    case Only::Always: return true;
    // A trial read whose value is thrown away; only its success counts. It looks under
    // HKEY_CURRENT_USER whatever w.root says, so this condition suits User rows only.
    case Only::StylusReadable: {
        DWORD status = 0;
        return SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, w.key, w.value, &status));
    }
    case Only::CallerId: return settings.callerId != 0;
    }
    return false;
}

// False when the registration failed.
bool Register(size_t slot)
{
    const Watch& w = kWatches[slot];
    // An unwanted row counts as success: its slot stays null and the walk goes on. With callerId
    // 0, for example, slots 35 and 36 stay empty without stopping anything.
    if (!Wanted(w)) return true;
    // The mask narrows the watch to certain bits. For the Wifi row, mask 2, a change from 1 to 3
    // posts a message and one from 0 to 1 does not. A mask of 0 passes no condition at all, so any
    // change posts.
    NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, w.mask, {}};
    HRESULT result = RegistryNotifyWindow(RootKey(w.root), w.key, w.value, service.serviceWindow, w.message, 0,
                                          w.mask != 0 ? &condition : nullptr, &service.notifications[slot]);
    if (FAILED(result)) return false;
    if (w.batched) RegistryBatchNotification(service.notifications[slot], kBatchIdleMs, kBatchMaxMs);
    return true;
}

void Close(size_t slot)
{
    if (service.notifications[slot] == nullptr) return;
    RegistryCloseNotification(service.notifications[slot]);
    // The null marks the slot as free, so closing it a second time does nothing.
    service.notifications[slot] = nullptr;
}

}  // namespace

void CloseStateNotifications()
{
    // Runs over all 47 slots, the mail storages' included, not just the table's.
    for (size_t slot = 0; slot < kNotificationSlots; ++slot) Close(slot);
}

void RegisterStateNotifications()
{
    // Register overwrites a slot without looking at it, so handles from an earlier registration
    // must be closed first or they would be lost while still posting.
    CloseStateNotifications();
    for (size_t slot = 0; slot < kTableWatches; ++slot) {
        // The mail storages' failures do not stop the chain.
        if (slot == kFirstAfterFlexMail) RegisterFlexMailWatches(kFlexMailFirstSlot);
        // If slot 25 fails, for example, the walk ends before the mail storages and the rows from
        // 26 on. Watches already registered stay active.
        if (!Register(slot)) return;
    }
}

void ReregisterSmsWatch()
{
    Close(kSmsWatch);
    Register(kSmsWatch);
    // Read after the registration: a change before this read is already in the count, and a later
    // one posts its message. In the reverse order a change between the two steps would be missed.
    service.counters.smsUnread = ReadStateDword(SmsCountRoot(), kWatches[kSmsWatch].key, kWatches[kSmsWatch].value);
}
