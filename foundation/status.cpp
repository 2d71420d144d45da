// The status readers. Every value is read into a 4-byte value cleared first,
// so a missing or unreadable value counts as 0.
#include "foundation/status.h"

#include "platform/connmgr.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

BYTE statusIcons[StatusIconCount] = {};
BYTE networkType = 0;

namespace {

constexpr DWORD kIncomingCall = 0x10000;
constexpr DWORD kCallTalking = 0x20000000;
constexpr size_t kDetailedStatusBytes = 96;

// One value of an opened key; 0 when it cannot be read as 4 bytes.
DWORD ReadValue(HKEY key, LPCWSTR name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The size check turns away values shorter than 4 bytes, which would fill only part of the
    // number; longer ones already fail the query. The stored type is not looked at.
    if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != sizeof value)
        return 0;
    return value;
}

// Opens the key with full access, reads the value and closes it.
DWORD ReadKeyValue(HKEY root, LPCWSTR subKey, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    const DWORD value = ReadValue(key, name);
    RegCloseKey(key);
    return value;
}

// Queried afresh on each call, with nothing cached. A failed read gives 0, so IsIncomingCall and
// IsCallTalking both answer no.
DWORD PhoneStatus()
{
    DWORD status = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status))) return 0;
    return status;
}

}  // namespace

BYTE MapCellularSystem(DWORD flags)
{
    // Goes from the highest bit down, so the highest of several set bits wins: 0x12 has 0x10 and
    // 0x02 set and gives 5, not 2. With 0x80 alone no level matches and the result is 0.
    for (BYTE level = 7; level > 0; --level)
        if (flags & (1u << (level - 1))) return level;
    return 0;
}

int IsDataConnectionBusy()
{
    // A plain byte array has no alignment of its own, and the status record is read through a
    // pointer into it, hence the alignas.
    alignas(CONNMGR_CONNECTION_DETAILED_STATUS) BYTE buffer[kDetailedStatusBytes] = {};
    auto* first = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buffer);
    DWORD size = sizeof buffer;
    // A query that fails counts as not busy.
    if (FAILED(ConnMgrQueryDetailedStatus(first, &size))) return 0;
    switch (first->dwConnectionStatus) {
    case CONNMGR_STATUS_CONNECTED:
    case CONNMGR_STATUS_WAITINGFORPATH:
    case CONNMGR_STATUS_WAITINGFORRESOURCE:
    case CONNMGR_STATUS_WAITINGFORNETWORK:
    case CONNMGR_STATUS_WAITINGDISCONNECTION:
    case CONNMGR_STATUS_WAITINGCONNECTIONABORT: return 1;
    default: return 0;
    }
}

int IsIncomingCall() { return (PhoneStatus() & kIncomingCall) ? 1 : 0; }

int IsCallTalking() { return (PhoneStatus() & kCallTalking) ? 1 : 0; }

void UpdateProfileIcon()
{
    // Its own cleared value: a missing mode reads as ring, and the read never
    // writes past the profile's slot.
    const DWORD mode = ReadKeyValue(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode");
    // Modes other than 0 and 1 show as silent, so only an explicit 1 gives vibrate.
    statusIcons[IconSoundProfile] = mode == 0 ? GlyphRing : mode == 1 ? GlyphVibrate : GlyphSilent;
}

void UpdateStatusIcons(HeadsetRule rule)
{
    UpdateProfileIcon();

    HKEY hardware = nullptr;
    // These stay 0 when the hardware key cannot be opened, which clears the Bluetooth and Wi-Fi
    // icons instead of leaving old glyphs standing.
    DWORD bluetooth = 0, wifi = 0, headset = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, KEY_ALL_ACCESS, &hardware) == ERROR_SUCCESS) {
        bluetooth = ReadValue(hardware, u"Bluetooth");
        wifi = ReadValue(hardware, u"Wifi");
        headset = ReadValue(hardware, u"Headset");
        RegCloseKey(hardware);
    }
    statusIcons[IconBluetooth] = (bluetooth & 0x01) ? GlyphBluetooth : 0;
    statusIcons[IconWifi] = (wifi & 0x02) ? GlyphWifi : 0;

    HKEY widcomm = nullptr;
    // The headset icon takes the first source that applies. When this key opens, its mask alone
    // decides, and a mask of 0 clears the icon even if the Bluetooth bits or the wired headset
    // value are set.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WIDCOMM\\BTConfig\\Platform\\PowerMode", 0, KEY_ALL_ACCESS,
                     &widcomm) == ERROR_SUCCESS) {
        statusIcons[IconHeadset] = ReadValue(widcomm, u"ActiveProfileMask") ? GlyphHeadset : 0;
        RegCloseKey(widcomm);
    } else if (rule == HeadsetRule::Browser && (bluetooth & 0x04)) {
        statusIcons[IconHeadset] = GlyphHeadset;
    } else if (rule == HeadsetRule::LockScreen && (bluetooth & 0x14)) {
        // Bit 0x04 wins when both audio bits are set: 0x14 shows the stereo glyph, 0x10 alone the
        // hands-free one. Under the Browser rule 0x10 alone falls through to the wired headset
        // value.
        statusIcons[IconHeadset] = (bluetooth & 0x04) ? GlyphBluetoothStereo : GlyphBluetoothHandsFree;
    } else {
        statusIcons[IconHeadset] = headset ? GlyphHeadset : 0;
    }

    statusIcons[IconData] = ReadKeyValue(HKEY_LOCAL_MACHINE, u"System\\State\\Connections", u"Count") ? GlyphData : 0;
    networkType =
        MapCellularSystem(ReadKeyValue(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Cellular System Connected"));
}

int IsSmartphone()
{
    WCHAR type[32] = {};  // 64 bytes
    if (!SystemParametersInfo(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return 0;
    // Ends the text inside the buffer whatever the call wrote, so the comparison below cannot run
    // past it.
    type[31] = 0;
    return _wcsicmp(type, u"Smartphone") == 0 ? 1 : 0;
}

BYTE SignalBars(DWORD raw)
{
    // Capped before the addition, so a huge raw value cannot wrap round and the result stays at 5
    // or below.
    if (raw > 100) raw = 100;
    // The 5 moves each step down: 14 gives 0 bars, 15 gives 1, 35 gives 2, and 95 is enough for
    // all 5.
    return static_cast<BYTE>((raw + 5) / 20);
}

bool IsOperatorLogoName(const WCHAR* name)
{
    if (name == nullptr || name[0] == 0 || name[0] == u'.') return false;
    for (const WCHAR* c = name; *c != 0; ++c) {
        if (*c == u'\\' || *c == u'/' || *c == u':' || *c < 0x20) return false;
        // c[1] is at worst the terminator, because c[0] is not 0 here. A single dot inside the
        // name passes, as in "a.b", while "a..b" is refused.
        if (c[0] == u'.' && c[1] == u'.') return false;
    }
    return true;
}
