#include "lockscreen/core/settings.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/startup.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstring>

namespace {

constexpr DWORD MaxPasswordTime = 86400;
constexpr UINT VibrateMs = 150;

// ShowTask is not kept: it only decides the last unread slot.
BYTE showTask = 1;
DWORD passwordTime = 0;

// The options in the order they are read. One-byte options are read with a
// data size of 1 and no type check, so a value stored wider fails to read.
struct OptionValue {
    const WCHAR* name;
    void* field;
    DWORD size;
};

const OptionValue OptionValues[] = {
    {u"DebugOn", &logEnabled, 1},
    {u"OffLCD", &lockSettings.OffLCD, 1},
    {u"BlankScreen", &lockSettings.BlankScreen, 1},
    {u"ACOffLCD", &lockSettings.ACOffLCD, 1},
    {u"ACBlankScreen", &lockSettings.ACBlankScreen, 1},
    {u"DpadOn", &lockSettings.DpadOn, 1},
    {u"ShowTask", &showTask, 1},
    {u"ShowAppointment", &lockSettings.ShowAppointment, 1},
    {u"AppointmentLine", &lockSettings.AppointmentLine, 1},
    {u"AlignAppointment", &lockSettings.AlignAppointment, 1},
    {u"ShowAlarm", &lockSettings.ShowAlarm, 1},
    {u"ShowWeather", &lockSettings.ShowWeather, 1},
    {u"CallerID", &lockSettings.CallerID, 1},
    {u"Slide2Answer", &lockSettings.Slide2Answer, 1},
    {u"Slide2End", &lockSettings.Slide2End, 1},
    {u"ZqAEndKey", &lockSettings.ZqAEndKey, 1},
    {u"ZqAAnsKey", &lockSettings.ZqAAnsKey, 1},
    {u"SendBusySMS", &lockSettings.SendBusySMS, 1},
    {u"DisplayMode", &lockSettings.DisplayMode, 1},
    {u"NoSoftKey", &lockSettings.NoSoftKey, 1},
    {u"GifSpeed", &lockSettings.GifSpeed, 1},
    {u"GifEndless", &lockSettings.GifEndless, 1},
    {u"WallpaperRandom", &lockSettings.WallpaperRandom, 1},
    {u"TopmostCurtain", &lockSettings.TopmostCurtain, 1},
    {u"TopCurtain", &lockSettings.TopCurtain, 1},
    {u"BottomCurtain", &lockSettings.BottomCurtain, 1},
    {u"VolumeControl", &lockSettings.VolumeControl, 1},
    {u"TransparentVC", &lockSettings.TransparentVC, 1},
    {u"NoTunara", &lockSettings.NoTunara, 1},
    {u"TunaraControl", &lockSettings.TunaraControl, 1},
    {u"ShowMMS", &lockSettings.ShowMMS, 1},
    {u"ShowBattery", &lockSettings.ShowBattery, 1},
    {u"Unlock2Home", &lockSettings.Unlock2Home, 1},
    {u"IgnoreScreenRotation", &lockSettings.IgnoreScreenRotation, 1},
    {u"NoPowerSuspend", &lockSettings.NoPowerSuspend, 1},
    {u"DigitalBattery", &lockSettings.DigitalBattery, 1},
    {u"SliderInertia", &lockSettings.SliderInertia, 1},
    {u"HapticFeedback", &lockSettings.HapticFeedback, 1},
    {u"LockNotification", &lockSettings.LockNotification, 1},
    {u"AutoDismissNotification", &lockSettings.AutoDismissNotification, 1},
    {u"PasswordTime", &passwordTime, 4},
    {u"ShowOwnerInfo", &lockSettings.ShowOwnerInfo, 1},
    {u"CanonicalFormat", &lockSettings.CanonicalFormat, 1},
    {u"TextShadow", &lockSettings.TextShadow, 1},
    {u"CurtainAlpha", &lockSettings.CurtainAlpha, 1},
};

struct TextOption {
    const WCHAR* name;
    WCHAR* buffer;
    size_t capacity;
    bool trimmed;
};

const TextOption TextOptions[] = {
    {u"TimeFormat", lockSettings.TimeFormat, TimeFormatLength, true},
    {u"Time2Format", lockSettings.Time2Format, TimeFormatLength, true},
    {u"DateFormat", lockSettings.DateFormat, DateFormatLength, false},
    {u"AppointmentTimeFormat", lockSettings.AppointmentTimeFormat, TimeFormatLength, true},
    {u"AppointmentDateFormat", lockSettings.AppointmentDateFormat, DateFormatLength, true},
    {u"Wallpaper", lockSettings.Wallpaper, WallpaperPathLength, false},
    {u"WallpaperL", lockSettings.WallpaperL, WallpaperPathLength, false},
    {u"ClockPath", lockSettings.ClockPath, ClockPathLength, false},
    {u"Clock2Path", lockSettings.Clock2Path, ClockPathLength, false},
    {u"CreditURL", lockSettings.CreditURL, CreditURLLength, false},
};

BYTE AtMost(BYTE value, BYTE limit) { return value > limit ? limit : value; }

// 1 to 4 seconds would dim the screen before anyone could read it.
BYTE BacklightSeconds(BYTE seconds) { return seconds >= 1 && seconds <= 4 ? 5 : seconds; }

void CorrectOptions()
{
    lockSettings.lastUnreadSlot = showTask ? 8 : 7;
    lockSettings.ShowAppointment = AtMost(lockSettings.ShowAppointment, 6);
    lockSettings.GifSpeed = AtMost(lockSettings.GifSpeed, 10);
    lockSettings.gifSpeedFactor = lockSettings.GifSpeed / 10.0;
    if (lockSettings.NoSoftKey) {
        lockSettings.DpadOn = 1;
        lockSettings.Slide2Answer = 0;
    }
    if (IsSmartphone()) lockSettings.DpadOn = 1;
    lockSettings.OffLCD = BacklightSeconds(lockSettings.OffLCD);
    lockSettings.ACOffLCD = BacklightSeconds(lockSettings.ACOffLCD);
    lockSettings.AlignAppointment = AtMost(lockSettings.AlignAppointment, 2);
    lockSettings.SliderInertia = AtMost(lockSettings.SliderInertia, 10);
    if (!lockSettings.LockNotification) lockSettings.AutoDismissNotification = 0;
    lockSettings.PasswordTime = passwordTime > MaxPasswordTime ? MaxPasswordTime : passwordTime;
    if (logEnabled) LogPrintf(u"PasswordTime %d", static_cast<int>(lockSettings.PasswordTime));
    const BYTE shadow = lockSettings.TextShadow && ScaleValue(1) > 1 ? 1 : 0;
    lockSettings.shadowFlag = shadow;
    lockSettings.shadowOffset = shadow;
}

void ReadTextOptions(HKEY key)
{
    for (const TextOption& option : TextOptions) {
        WCHAR text[WallpaperPathLength] = {};
        // An empty value keeps the built-in text, as a value that cannot be read does.
        if (ReadRegistryText(key, option.name, text, option.capacity) != ERROR_SUCCESS || text[0] == 0) continue;
        if (option.trimmed) TrimWhitespace(text);
        std::memcpy(option.buffer, text, option.capacity * sizeof(WCHAR));
    }
    if (lockSettings.AppointmentTimeFormat[0] == 0) wcscpy(lockSettings.AppointmentTimeFormat, u"h':'mmt");
    wcscpy(lockSettings.clockTimeFormat, lockSettings.TimeFormat);
    wcscpy(lockSettings.statusTimeFormat, lockSettings.TimeFormat);
    wcscpy(lockSettings.firstClockPath, lockSettings.ClockPath);
}

void PlayNamedSound(LPCWSTR valueName)
{
    if (IsMusicPanelActive()) return;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    WCHAR path[MAX_PATH] = {};
    LONG result = ReadRegistryText(key, valueName, path, MAX_PATH);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || !FileExists(path)) return;
    if (statusIcons[0] == GlyphVibrate) PostToTarnel(suite::WM_Vibrate, VibrateMs, 0);
    else PlaySoundFile(path);
}

}  // namespace

LONG ReadRegistryText(HKEY key, LPCWSTR name, LPWSTR buffer, size_t capacity)
{
    if (capacity == 0) return ERROR_INVALID_PARAMETER;
    WCHAR text[WallpaperPathLength * 2] = {};
    if (capacity > sizeof text / sizeof text[0]) return ERROR_INVALID_PARAMETER;
    DWORD size = static_cast<DWORD>(capacity * sizeof(WCHAR));
    LONG result = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    if (result != ERROR_SUCCESS) return result;
    // Stored texts may carry their terminator or not; either way the text
    // must leave room for one.
    size_t length = size / sizeof(WCHAR);
    while (length > 0 && text[length - 1] == 0) --length;
    if (length >= capacity) return ERROR_MORE_DATA;
    std::memcpy(buffer, text, length * sizeof(WCHAR));
    buffer[length] = 0;
    return ERROR_SUCCESS;
}

void LoadLockSettings()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    showTask = 1;
    passwordTime = static_cast<DWORD>(lockSettings.PasswordTime);
    for (const OptionValue& option : OptionValues) {
        DWORD size = option.size;
        RegQueryValueEx(key, option.name, nullptr, nullptr, static_cast<BYTE*>(option.field), &size);
    }
    CorrectOptions();
    ReadTextOptions(key);
    lockSettings.textColor = 0xFFFFFF;
    lockSettings.haloColor = 0;
    RegCloseKey(key);
}

LONG LoadPasswordLock()
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    BYTE passwordLock = lockSettings.PasswordLock;
    DWORD size = 1;
    if (RegQueryValueEx(key, u"PasswordLock", nullptr, nullptr, &passwordLock, &size) == ERROR_SUCCESS)
        lockSettings.PasswordLock = passwordLock;
    // Read into a scratch buffer: a value too long for the record fails the
    // read and leaves the buffer as it was, which must not count as a record.
    BYTE record[PinRecordLength] = {};
    size = sizeof record;
    result = RegQueryValueEx(key, u"SavedPassword", nullptr, nullptr, record, &size);
    RegCloseKey(key);
    bool wellFormed = result == ERROR_SUCCESS && IsPinRecord(record, size);
    for (DWORD i = 0; i < PinRecordLength; ++i) lockSettings.SavedPassword[i] = wellFormed ? record[i] : 0;
    lockSettings.savedPasswordValid = wellFormed ? 1 : 0;
    if (lockSettings.PasswordLock && !wellFormed && logEnabled) LogPrintf(u"SavedPassword unusable: no PIN matches");
    return result;
}

void PlayLockSound() { PlayNamedSound(u"LockSound"); }
void PlayUnlockSound() { PlayNamedSound(u"UnlockSound"); }

void PlaySoundFile(LPCWSTR path)
{
    if (soundFunctions.SndOpen == nullptr) return;
    HANDLE sound = nullptr;
    if (soundFunctions.SndOpen(path, &sound) != S_OK) return;
    soundFunctions.SndPlayAsync(sound, 0);
    soundFunctions.SndClose(sound);
}
