// The suite key's schema, its defaults and the service's load of it.
#include "service/settings_schema.h"
#include "foundation/helpers.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "service/first_start_boxes.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/startup.h"

#include <cstring>
#include <iterator>

ServiceSettings settings;

namespace {

using S = ServiceSettings;

constexpr SettingSchema Flag(const WCHAR* name, BYTE S::*value, BYTE builtIn, Rewrite rewrite = Rewrite::Unreadable)
{
    return {name,    SettingType::Byte, rewrite == Rewrite::FirstRunOnly ? 0u : 1u,
            rewrite, builtIn,           nullptr,
            value,   nullptr,           nullptr};
}

constexpr SettingSchema Number(const WCHAR* name, DWORD S::*value, DWORD builtIn, Rewrite rewrite = Rewrite::Unreadable)
{
    return {name, SettingType::Dword, 4, rewrite, builtIn, nullptr, nullptr, value, nullptr};
}

constexpr SettingSchema Text(const WCHAR* name, WCHAR (S::*value)[kSettingTextLength], const WCHAR* builtIn,
                             DWORD readSize)
{
    return {name, SettingType::Text, readSize, Rewrite::Unreadable, 0, builtIn, nullptr, nullptr, value};
}

}  // namespace

const SettingSchema kSettingsSchema[] = {
    Flag(u"DebugOn", &S::debugOn, 0, Rewrite::Never),
    Number(u"CallerIDKeyDelay", &S::callerIdKeyDelay, 70, Rewrite::Never),
    Flag(u"AutoStart", &S::autoStart, 1),
    Flag(u"BlankStart", &S::blankStart, 1),
    Flag(u"IdleStart", &S::idleStart, 1),
    Flag(u"OffLCD", &S::offLcd, 17),
    Flag(u"BlankScreen", &S::blankScreen, 0),
    Flag(u"ACIdleStart", &S::acIdleStart, 0),
    Flag(u"ACOffLCD", &S::acOffLcd, 0),
    Flag(u"ACBlankScreen", &S::acBlankScreen, 0),
    Flag(u"BlankOnTalk", &S::blankOnTalk, 0),
    Flag(u"ACBlankOnTalk", &S::acBlankOnTalk, 0),
    Number(u"BlankOnTalkDelayMS", &S::blankOnTalkDelayMs, 300),
    Flag(u"CallerID", &S::callerId, 0),
    Flag(u"PowerButtonEndCall", &S::powerButtonEndCall, 1),
    Flag(u"Slide2Answer", &S::slide2Answer, 0),
    Flag(u"Slide2End", &S::slide2End, 0),
    Flag(u"ZqAAnsKey", &S::zqaAnsKey, 0),
    Flag(u"ZqAEndKey", &S::zqaEndKey, 1),
    Flag(u"SendBusySMS", &S::sendBusySms, 0),
    Flag(u"CanonicalFormat", &S::canonicalFormat, 0),
    Flag(u"TextShadow", &S::textShadow, 0),
    Flag(u"CurtainAlpha", &S::curtainAlpha, 15),
    Flag(u"DialedID", &S::dialedId, 0, Rewrite::Never),
    Flag(u"ShowAppointment", &S::showAppointment, 0),
    Flag(u"AppointmentDays", &S::appointmentDays, 7),
    Flag(u"AppointmentLine", &S::appointmentLine, 0),
    Flag(u"AlignAppointment", &S::alignAppointment, 1),
    Flag(u"DpadOn", &S::dpadOn, 0),
    Flag(u"ShowTask", &S::showTask, 1),
    Flag(u"ShowAlarm", &S::showAlarm, 1),
    Flag(u"ShowWeather", &S::showWeather, 0),
    Flag(u"NoPowerSuspend", &S::noPowerSuspend, 0),
    Flag(u"KoreanSMSpatch", &S::koreanSmsPatch, 0, Rewrite::Never),
    Flag(u"DisplayMode", &S::displayMode, 1),
    Flag(u"NoSoftKey", &S::noSoftKey, 0),
    Flag(u"GifSpeed", &S::gifSpeed, 0),
    Flag(u"WallpaperChangeTime", &S::wallpaperChangeTime, 0),
    Flag(u"WallpaperRandom", &S::wallpaperRandom, 0),
    Flag(u"TopmostCurtain", &S::topmostCurtain, 1),
    Flag(u"TopCurtain", &S::topCurtain, 1),
    Flag(u"BottomCurtain", &S::bottomCurtain, 1),
    Flag(u"GifEndless", &S::gifEndless, 0),
    Flag(u"ExceptionEXEisFG", &S::exceptionExeIsFg, 1),
    Number(u"WakeUpDelayMS", &S::wakeUpDelayMs, 500),
    Flag(u"UnlockOnRotate", &S::unlockOnRotate, 0),
    Flag(u"ActionOnAC", &S::actionOnAc, 1),
    Flag(u"StylusOutUnlock", &S::stylusOutUnlock, 1),
    Flag(u"StylusInLock", &S::stylusInLock, 0),
    Flag(u"VolumeControl", &S::volumeControl, 0),
    Flag(u"TransparentVC", &S::transparentVc, 0),
    Flag(u"AlwaysHideIncoming", &S::alwaysHideIncoming, 1),
    Flag(u"NoTunara", &S::noTunara, 0),
    Flag(u"TunaraControl", &S::tunaraControl, 1),
    Flag(u"NoKeyBoardHook", &S::noKeyboardHook, 1),
    Flag(u"ShowMMS", &S::showMms, 0),
    Flag(u"ShowBattery", &S::showBattery, 1),
    Flag(u"HPstartTunara", &S::hpStartTunara, 1),
    Flag(u"HPcloseTunara", &S::hpCloseTunara, 0),
    Flag(u"Unlock2Home", &S::unlock2Home, 0),
    Flag(u"IgnoreScreenRotation", &S::ignoreScreenRotation, 0),
    Flag(u"DigitalBattery", &S::digitalBattery, 0, Rewrite::FirstRunOnly),
    Flag(u"SliderInertia", &S::sliderInertia, 0),
    Flag(u"VibrateOnConnect", &S::vibrateOnConnect, 0),
    Flag(u"PasswordLock", &S::passwordLock, 0),
    Flag(u"HapticFeedback", &S::hapticFeedback, 0),
    Number(u"PasswordTime", &S::passwordTime, 0),
    Flag(u"NoManilaLock", &S::noManilaLock, 0),
    Flag(u"LockNotification", &S::lockNotification, 0),
    Flag(u"ShowEmailPreview", &S::showEmailPreview, 0),
    Flag(u"ShowSMSPreview", &S::showSmsPreview, 0),
    Flag(u"ShowMMSPreview", &S::showMmsPreview, 0),
    Number(u"DelayUnknownCallerMS", &S::delayUnknownCallerMs, 3000),
    Number(u"DelayBootUpMS", &S::delayBootUpMs, 5000),
    Flag(u"AutoDismissNotification", &S::autoDismissNotification, 0),
    Flag(u"ShowAllDay", &S::showAllDay, 1),
    Flag(u"ShowOwnerInfo", &S::showOwnerInfo, 0),
    Flag(u"VibrationLED", &S::vibrationLed, 255),
    Flag(u"DontHideTaskBar", &S::dontHideTaskBar, 0, Rewrite::Never),
    Text(u"TimeFormat", &S::timeFormat, u"H':'mm", 260),
    Text(u"Time2Format", &S::time2Format, u"H':'mm", 260),
    Text(u"DateFormat", &S::dateFormat, u"dddd', 'd MMMM", 260),
    Text(u"AppointmentTimeFormat", &S::appointmentTimeFormat, u"h':'mmt", 260),
    Text(u"AppointmentDateFormat", &S::appointmentDateFormat, u"", 260),
    Text(u"Wallpaper", &S::wallpaper, u"", 520),
    Text(u"WallpaperL", &S::wallpaperL, u"", 520),
    Text(u"LockSound", &S::lockSound, u"", 520),
    Text(u"UnlockSound", &S::unlockSound, u"", 520),
    // Read with 260 bytes first and 520 after: the first read decides.
    Text(u"UnlockRunEXE", &S::unlockRunExe, u"", 260),
    Text(u"ClockPath", &S::clockPath, u"clock\\", 60),
    Text(u"Clock2Path", &S::clock2Path, u"", 60),
};
const size_t kSettingsSchemaCount = sizeof kSettingsSchema / sizeof kSettingsSchema[0];

namespace {

constexpr const WCHAR* kDefaultExceptions[] = {u"iexplore.exe", u"VoiceCommander.exe", u"AlarmPopup.exe",
                                               u"SDDialer.exe", u"HTCAlbum.exe",       u"wmplayer.exe"};
constexpr const WCHAR* kPictureExtensions[] = {u".jpg", u".png", u".bmp", u".gif"};

BYTE vibrationLedDefault = 255;

void ResetToDefaults()
{
    settings = ServiceSettings{};
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        const SettingSchema& s = kSettingsSchema[i];
        switch (s.type) {
        case SettingType::Byte: settings.*s.byteValue = static_cast<BYTE>(s.numberDefault); break;
        case SettingType::Dword: settings.*s.dwordValue = s.numberDefault; break;
        case SettingType::Text: StringCchCopy(settings.*s.textValue, kSettingTextLength, s.textDefault); break;
        }
    }
    settings.vibrationLed = vibrationLedDefault;
}

// A flag or a number counts only with exactly its own length.
bool ReadFixed(HKEY key, const WCHAR* name, void* value, DWORD length)
{
    BYTE data[4];
    DWORD size = length;
    if (RegQueryValueEx(key, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS || size != length) return false;
    std::memcpy(value, data, length);
    return true;
}

// Texts are stored without their terminator, though some writers add one.
// Either way a text must leave room for the reader's terminator: one that
// fills the whole read size counts as too long.
LONG ReadText(HKEY key, const WCHAR* name, WCHAR* out, size_t capacity, DWORD readSize)
{
    std::memset(out, 0, capacity * sizeof(WCHAR));
    DWORD size = readSize;
    LONG result = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size);
    if (result != ERROR_SUCCESS) return result;
    size_t length = size / sizeof(WCHAR);
    while (length > 0 && out[length - 1] == 0) --length;
    if (length >= readSize / sizeof(WCHAR)) {
        std::memset(out, 0, capacity * sizeof(WCHAR));
        return ERROR_MORE_DATA;
    }
    return ERROR_SUCCESS;
}

void WriteText(HKEY key, const WCHAR* name, const WCHAR* text)
{
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(wcslen(text) * sizeof(WCHAR)));
}

void WriteValue(HKEY key, const SettingSchema& s)
{
    switch (s.type) {
    case SettingType::Byte: RegSetValueEx(key, s.name, 0, REG_BINARY, &(settings.*s.byteValue), 1); break;
    case SettingType::Dword:
        RegSetValueEx(key, s.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&(settings.*s.dwordValue)), 4);
        break;
    case SettingType::Text: WriteText(key, s.name, settings.*s.textValue); break;
    }
}

bool ReadValue(HKEY key, const SettingSchema& s)
{
    switch (s.type) {
    case SettingType::Byte: return ReadFixed(key, s.name, &(settings.*s.byteValue), 1);
    case SettingType::Dword: return ReadFixed(key, s.name, &(settings.*s.dwordValue), 4);
    case SettingType::Text:
        if (ReadText(key, s.name, settings.*s.textValue, kSettingTextLength, s.readSize) == ERROR_SUCCESS) return true;
        StringCchCopy(settings.*s.textValue, kSettingTextLength, s.textDefault);
        return false;
    }
    return false;
}

bool StylusStatusReadable()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    DWORD status = 0;
    bool readable = ReadFixed(key, u"StylusOutStatus", &status, 4);
    RegCloseKey(key);
    return readable;
}

bool EndsInPictureExtension(const WCHAR* path)
{
    size_t length = wcslen(path);
    if (length < 4) return false;
    for (const WCHAR* extension : kPictureExtensions)
        if (_wcsicmp(path + length - 4, extension) == 0) return true;
    return false;
}

// The forcings change only the service's variables, never the stored values.
void ApplyForcings()
{
    if (settings.hpStartTunara == 0) settings.hpCloseTunara = 0;
    if (settings.delayUnknownCallerMs < 3000) settings.delayUnknownCallerMs = 3000;
    if (settings.lockNotification == 0) {
        settings.showEmailPreview = 0;
        settings.showSmsPreview = 0;
        settings.showMmsPreview = 0;
    }
    if (settings.volumeControl == 0) settings.noKeyboardHook = 1;
    if (settings.callerId == 0) settings.dialedId = 0;
    if (settings.callerIdKeyDelay < 70) settings.callerIdKeyDelay = 70;
    if (settings.showAppointment > 6) settings.showAppointment = 6;
    if (settings.appointmentDays > 100) settings.appointmentDays = 100;
    // Two single pictures leave nothing to change between.
    if (settings.wallpaperChangeTime != 0 && EndsInPictureExtension(settings.wallpaper) &&
        EndsInPictureExtension(settings.wallpaperL)) {
        settings.wallpaperChangeTime = 0;
    }
}

void ReadSuiteValues(HKEY key)
{
    settings.dontHideTaskBar = StylusStatusReadable() ? 0 : 1;
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        const SettingSchema& s = kSettingsSchema[i];
        if (s.readSize == 0) continue;
        if (!ReadValue(key, s) && s.rewrite == Rewrite::Unreadable) WriteValue(key, s);
    }
    DebugLog(u"DontHideTaskBar %d", settings.dontHideTaskBar);
    ApplyForcings();
}

// The phone's notification name, which titles its incoming-call dialog.
void PhoneNotificationName(WCHAR (&name)[MAX_PATH])
{
    name[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        if (ReadText(key, u"Default", name, MAX_PATH, 260) != ERROR_SUCCESS) name[0] = 0;
        RegCloseKey(key);
    }
    if (name[0] == 0) StringCchCopy(name, MAX_PATH, u"Nothing");
}

void ReadIncomingText(HKEY key)
{
    if (ReadText(key, u"IncomingText", service.incomingText, MAX_PATH, 520) != ERROR_SUCCESS ||
        service.incomingText[0] == 0) {
        PhoneNotificationName(service.incomingText);
    }
}

void ExceptionName(size_t index, WCHAR (&name)[32])
{
    FormatString(name, 32, index < 10 ? u"ExceptionEXE0%d" : u"ExceptionEXE%d", static_cast<int>(index));
}

// A missing name gets its default; a name too long for its slot stays in
// the registry and leaves the slot empty.
void ReadExceptions()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kExceptionsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < kExceptionSlots; ++i) {
        WCHAR name[32];
        ExceptionName(i, name);
        WCHAR* slot = settings.exceptionExe[i];
        LONG result = ReadText(key, name, slot, kExceptionNameLength, kExceptionNameLength * sizeof(WCHAR));
        if (result == ERROR_SUCCESS) continue;
        std::memset(slot, 0, kExceptionNameLength * sizeof(WCHAR));
        if (result == ERROR_MORE_DATA) continue;
        const WCHAR* builtIn = i < std::size(kDefaultExceptions) ? kDefaultExceptions[i] : u"";
        WriteText(key, name, builtIn);
        StringCchCopy(slot, kExceptionNameLength, builtIn);
    }
    RegCloseKey(key);
}

// The launcher programs only have to exist; their data, however long, is
// not looked at.
void CheckLaunchers()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kLaunchersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < kLauncherSlots; ++i) {
        for (const WCHAR* format : {u"%dFile", u"%dParameters"}) {
            WCHAR name[32];
            FormatString(name, 32, format, static_cast<int>(i));
            LONG result = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr);
            if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) WriteText(key, name, u"");
        }
    }
    RegCloseKey(key);
}

void ReadDeviceFacts()
{
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    service.osMajorVersion = GetVersionEx(&version) ? version.dwMajorVersion : 0;
    if (service.osMajorVersion < 5) {
        settings.idleStart = 0;
        settings.acIdleStart = 0;
    }
    HDC screen = GetDC(nullptr);
    DWORD escape = SETPOWERMANAGEMENT;
    service.displayPowerSupported =
        ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
    ReleaseDC(nullptr, screen);
}

}  // namespace

void SetVibrationLedDefault(BYTE led) { vibrationLedDefault = led; }

void WriteDefaultSettings(HKEY key)
{
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        const SettingSchema& s = kSettingsSchema[i];
        if (s.rewrite != Rewrite::Never) WriteValue(key, s);
    }
    RegFlushKey(key);
}

void LoadSettings()
{
    ResetToDefaults();
    service.incomingText[0] = 0;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) ==
        ERROR_SUCCESS) {
        if (disposition == REG_CREATED_NEW_KEY) {
            ShowFirstStartBoxes();
            WriteDefaultSettings(key);
        } else {
            ReadSuiteValues(key);
            ReadIncomingText(key);
            RegFlushKey(key);
        }
        RegCloseKey(key);
    }
    logEnabled = settings.debugOn;
    ReadExceptions();
    CheckLaunchers();
    BuildProgramPaths();
    if (!FileExists(service.tunaraPath)) {
        settings.hpStartTunara = 0;
        settings.hpCloseTunara = 0;
    }
    DebugLog(u"%s path: %s s=%d c=%d", u"Tunara", service.tunaraPath, settings.hpStartTunara, settings.hpCloseTunara);
    ReadDeviceFacts();
}
