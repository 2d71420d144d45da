// The suite key's schema, its defaults and the service's load of it.
#include "service/settings_schema.h"
#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/text.h"
#include "foundation/first_start.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/startup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Loads the service's settings from the registry into this one global, putting defaults in place
// of what is missing or cannot be read. A schema table ties each option to its field and says when
// its default may be written back; the loops for resetting, reading and writing all run over that
// table. LoadSettings drives everything: defaults first, then the stored values, then the
// exception and launcher keys, and last the corrections for a missing program and for the device.
// Corrections made after reading stay in memory and are not written to the registry.
// SetVibrationLedDefault has to be called before LoadSettings to have an effect on it.
ServiceSettings settings;

namespace {

using S = ServiceSettings;
using enum SuiteOption;
// The default of such an option is never written, neither into a new key nor over an unreadable
// value.
constexpr Rewrite kNever = Rewrite::Never;
constexpr OptionRange kKept = OptionRange::Kept;

// Builds one schema row. The option and the member are template arguments, so each row gets its
// own plain function pointer that finds the field in whatever ServiceSettings it is given. Without
// arguments, a row writes its default into a new key and over a value that cannot be read.
template <SuiteOption Option, auto Member>
constexpr SettingSchema Value(Rewrite rewrite = Rewrite::Unreadable, OptionRange range = OptionRange::AsStored)
{
    return {Option, rewrite, range, &OptionFieldOf<Option, Member>};
}

}  // namespace

// An option needs a row here to get its default, to be read and to be written by the loops below.
// DigitalBattery is the one FirstRunOnly row: its default goes into a new key, but a later
// unreadable value is left alone. The incoming-call text has no row and is read separately by
// ReadIncomingText.
const SettingSchema kSettingsSchema[] = {
    Value<DebugOn, &S::debugOn>(kNever),
    Value<CallerIDKeyDelay, &S::callerIdKeyDelay>(kNever, kKept),
    Value<AutoStart, &S::autoStart>(),
    Value<BlankStart, &S::blankStart>(),
    Value<IdleStart, &S::idleStart>(),
    Value<OffLCD, &S::offLcd>(),
    Value<BlankScreen, &S::blankScreen>(),
    Value<ACIdleStart, &S::acIdleStart>(),
    Value<ACOffLCD, &S::acOffLcd>(),
    Value<ACBlankScreen, &S::acBlankScreen>(),
    Value<BlankOnTalk, &S::blankOnTalk>(),
    Value<ACBlankOnTalk, &S::acBlankOnTalk>(),
    Value<BlankOnTalkDelayMS, &S::blankOnTalkDelayMs>(),
    Value<CallerID, &S::callerId>(),
    Value<PowerButtonEndCall, &S::powerButtonEndCall>(),
    Value<Slide2Answer, &S::slide2Answer>(),
    Value<Slide2End, &S::slide2End>(),
    Value<ZqAAnsKey, &S::zqaAnsKey>(),
    Value<ZqAEndKey, &S::zqaEndKey>(),
    Value<SendBusySMS, &S::sendBusySms>(),
    Value<CanonicalFormat, &S::canonicalFormat>(),
    Value<TextShadow, &S::textShadow>(),
    Value<CurtainAlpha, &S::curtainAlpha>(),
    Value<DialedID, &S::dialedId>(kNever),
    Value<ShowAppointment, &S::showAppointment>(Rewrite::Unreadable, kKept),
    Value<AppointmentDays, &S::appointmentDays>(Rewrite::Unreadable, kKept),
    Value<AppointmentLine, &S::appointmentLine>(),
    Value<AlignAppointment, &S::alignAppointment>(),
    Value<DpadOn, &S::dpadOn>(),
    Value<ShowTask, &S::showTask>(),
    Value<ShowAlarm, &S::showAlarm>(),
    Value<ShowWeather, &S::showWeather>(),
    Value<NoPowerSuspend, &S::noPowerSuspend>(),
    Value<KoreanSMSpatch, &S::koreanSmsPatch>(kNever),
    Value<DisplayMode, &S::displayMode>(Rewrite::Unreadable, OptionRange::DefaultOutside),
    Value<NoSoftKey, &S::noSoftKey>(),
    Value<GifSpeed, &S::gifSpeed>(),
    Value<WallpaperChangeTime, &S::wallpaperChangeTime>(),
    Value<WallpaperRandom, &S::wallpaperRandom>(),
    Value<TopmostCurtain, &S::topmostCurtain>(),
    Value<TopCurtain, &S::topCurtain>(),
    Value<BottomCurtain, &S::bottomCurtain>(),
    Value<GifEndless, &S::gifEndless>(),
    Value<ExceptionEXEisFG, &S::exceptionExeIsFg>(),
    Value<WakeUpDelayMS, &S::wakeUpDelayMs>(),
    Value<UnlockOnRotate, &S::unlockOnRotate>(),
    Value<ActionOnAC, &S::actionOnAc>(),
    Value<StylusOutUnlock, &S::stylusOutUnlock>(),
    Value<StylusInLock, &S::stylusInLock>(),
    Value<VolumeControl, &S::volumeControl>(),
    Value<TransparentVC, &S::transparentVc>(),
    Value<AlwaysHideIncoming, &S::alwaysHideIncoming>(),
    Value<NoTunara, &S::noTunara>(),
    Value<TunaraControl, &S::tunaraControl>(),
    Value<NoKeyBoardHook, &S::noKeyboardHook>(),
    Value<ShowMMS, &S::showMms>(),
    Value<ShowBattery, &S::showBattery>(),
    Value<HPstartTunara, &S::hpStartTunara>(),
    Value<HPcloseTunara, &S::hpCloseTunara>(),
    Value<Unlock2Home, &S::unlock2Home>(),
    Value<IgnoreScreenRotation, &S::ignoreScreenRotation>(),
    Value<DigitalBattery, &S::digitalBattery>(Rewrite::FirstRunOnly),
    Value<SliderInertia, &S::sliderInertia>(),
    Value<VibrateOnConnect, &S::vibrateOnConnect>(),
    Value<PasswordLock, &S::passwordLock>(),
    Value<HapticFeedback, &S::hapticFeedback>(),
    Value<PasswordTime, &S::passwordTime>(),
    Value<NoManilaLock, &S::noManilaLock>(),
    Value<LockNotification, &S::lockNotification>(),
    Value<ShowEmailPreview, &S::showEmailPreview>(),
    Value<ShowSMSPreview, &S::showSmsPreview>(),
    Value<ShowMMSPreview, &S::showMmsPreview>(),
    Value<DelayUnknownCallerMS, &S::delayUnknownCallerMs>(Rewrite::Unreadable, kKept),
    Value<DelayBootUpMS, &S::delayBootUpMs>(),
    Value<AutoDismissNotification, &S::autoDismissNotification>(),
    Value<ShowAllDay, &S::showAllDay>(),
    Value<ShowOwnerInfo, &S::showOwnerInfo>(),
    Value<VibrationLED, &S::vibrationLed>(),
    Value<DontHideTaskBar, &S::dontHideTaskBar>(kNever),
    Value<TimeFormat, &S::timeFormat>(),
    Value<Time2Format, &S::time2Format>(),
    Value<DateFormat, &S::dateFormat>(),
    Value<AppointmentTimeFormat, &S::appointmentTimeFormat>(),
    Value<AppointmentDateFormat, &S::appointmentDateFormat>(),
    Value<Wallpaper, &S::wallpaper>(),
    Value<WallpaperL, &S::wallpaperL>(),
    Value<LockSound, &S::lockSound>(),
    Value<UnlockSound, &S::unlockSound>(),
    // Read with 260 bytes first and 520 after: the first read decides.
    Value<UnlockRunEXE, &S::unlockRunExe>(),
    Value<ClockPath, &S::clockPath>(),
    Value<Clock2Path, &S::clock2Path>(),
};
const size_t kSettingsSchemaCount = sizeof kSettingsSchema / sizeof kSettingsSchema[0];

namespace {

// The position is the slot number: a missing ExceptionEXE01 becomes VoiceCommander.exe. Slots
// beyond this list default to an empty name.
constexpr const WCHAR* kDefaultExceptions[] = {u"iexplore.exe", u"VoiceCommander.exe", u"AlarmPopup.exe",
                                               u"SDDialer.exe", u"HTCAlbum.exe",       u"wmplayer.exe"};
// Each entry must be four characters long, because EndsInPictureExtension compares exactly the
// last four.
constexpr const WCHAR* kPictureExtensions[] = {u".jpg", u".png", u".bmp", u".gif"};

// Kept outside settings, because ResetToDefaults clears that whole structure on each load.
BYTE vibrationLedDefault = NoVibrationLed;

void ResetToDefaults()
{
    settings = ServiceSettings{};
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        const SettingSchema& s = kSettingsSchema[i];
        SetOptionDefault(s.option, s.field(settings));
    }
    // Must come after the loop, which would otherwise put the schema's own default over it.
    settings.vibrationLed = vibrationLedDefault;
}

// Texts are stored without their terminator.
void WriteText(HKEY key, const WCHAR* name, const WCHAR* text)
{
    // The length is in bytes, so a name of 12 characters is stored as 24 bytes, and an empty text
    // as a value with no data.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(wcslen(text) * sizeof(WCHAR)));
}

void WriteValue(HKEY key, const SettingSchema& s) { WriteOption(key, s.option, s.field(settings)); }

// A text is read with the service's own read size.
bool ReadValue(HKEY key, const SettingSchema& s)
{
    OptionField field = s.field(settings);
    const SuiteOptionRow& row = SuiteRow(s.option);
    // readSize counts bytes and textCapacity characters: a read size of 260 allows 130 characters.
    // The smaller limit wins, so the read cannot run past the field. Only this local copy is
    // narrowed.
    if (row.type == OptionType::Text) field.textCapacity = std::min<size_t>(field.textCapacity, row.readSize / 2);
    return ReadOption(key, s.option, field, s.range);
}

// Tells whether the value can be read as a DWORD; the value itself is not used. A key that cannot
// be opened with full access counts as unreadable.
bool StylusStatusReadable()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    DWORD status = 0;
    bool readable = ReadRegistryFixed(key, u"StylusOutStatus", &status, 4);
    RegCloseKey(key);
    return readable;
}

bool EndsInPictureExtension(const WCHAR* path)
{
    size_t length = wcslen(path);
    // Keeps path + length - 4 from pointing before the text. For "a.jpg" the length is 5 and the
    // comparison starts at index 1, at ".jpg"; case is ignored.
    if (length < 4) return false;
    for (const WCHAR* extension : kPictureExtensions)
        if (_wcsicmp(path + length - 4, extension) == 0) return true;
    return false;
}

// The forcings change only the service's variables, never the stored values.
void ApplyForcings()
{
    // Without the start option the close option has no effect, whatever is stored for it.
    if (settings.hpStartTunara == 0) settings.hpCloseTunara = 0;
    if (settings.lockNotification == 0) {
        settings.showEmailPreview = 0;
        settings.showSmsPreview = 0;
        settings.showMmsPreview = 0;
    }
    if (settings.volumeControl == 0) settings.noKeyboardHook = 1;
    if (settings.callerId == 0) settings.dialedId = 0;
    // Two single pictures leave nothing to change between.
    if (settings.wallpaperChangeTime != 0 && EndsInPictureExtension(settings.wallpaper) &&
        EndsInPictureExtension(settings.wallpaperL)) {
        settings.wallpaperChangeTime = 0;
    }
}

// The PIN switch fails closed: while a PIN is set, a switch that cannot be
// read counts as on and stays as it is stored; only an explicit 00 turns it
// off. Without a PIN an unreadable switch gets its default as any value does.
void ReadPinSwitchValue(HKEY key, const SettingSchema& s)
{
    const bool readable = ReadValue(key, s);
    // This answer replaces whatever ReadValue put into the field; the result of ReadValue only
    // helps decide whether to write back.
    settings.passwordLock = ReadPinSwitch(key) ? 1 : 0;
    // Writes the field as the line above has just set it, so the two lines must keep this order.
    if (!readable && !HasPinValue(key)) WriteValue(key, s);
}

void ReadSuiteValues(HKEY key)
{
    // Set before the loop, so a stored value that the loop reads takes precedence over this
    // device-dependent default.
    settings.dontHideTaskBar = StylusStatusReadable() ? 0 : 1;
    for (size_t i = 0; i < kSettingsSchemaCount; ++i) {
        const SettingSchema& s = kSettingsSchema[i];
        // An option with read size 0 is neither read nor written back here; it keeps its default,
        // which a new key still receives from WriteDefaultSettings.
        if (SuiteRow(s.option).readSize == 0) continue;
        // The general rule below would write over an unreadable switch even while a PIN is set, so
        // this option takes its own path.
        if (s.option == SuiteOption::PasswordLock) {
            ReadPinSwitchValue(key, s);
        } else if (!ReadValue(key, s) && s.rewrite == Rewrite::Unreadable) {
            WriteValue(key, s);
        }
    }
    DebugLog(u"DontHideTaskBar %d", settings.dontHideTaskBar);
    // Has to follow the loop: the conditions need all values loaded, and a forced value must not
    // be in a field that WriteValue may still store.
    ApplyForcings();
}

// The phone's notification name, which titles its incoming-call dialog.
void PhoneNotificationName(WCHAR (&name)[MAX_PATH])
{
    name[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        // A failed read may leave part of a text behind, so the name is emptied again to reach the
        // fallback below.
        if (ReadRegistryText(key, u"Default", name, 130) != ERROR_SUCCESS) name[0] = 0;
        RegCloseKey(key);
    }
    // The result is therefore never empty: "Nothing" stands in when the key cannot be opened, the
    // value cannot be read or its text is empty.
    if (name[0] == 0) StringCchCopy(name, MAX_PATH, u"Nothing");
}

void ReadIncomingText(HKEY key)
{
    const SuiteOptionRow& row = SuiteRow(SuiteOption::IncomingText);
    // A stored text wins unless it is empty. The fallback goes only into service.incomingText, not
    // into the suite key, so the phone's name is looked up again at each load.
    if (ReadRegistryText(key, row.name, service.incomingText, row.readSize / 2) != ERROR_SUCCESS ||
        service.incomingText[0] == 0) {
        PhoneNotificationName(service.incomingText);
    }
}

void ExceptionName(size_t index, WCHAR (&name)[32])
{
    // Pads to two digits: index 3 gives ExceptionEXE03 and index 12 gives ExceptionEXE12.
    FormatString(name, 32, index < 10 ? u"ExceptionEXE0%d" : u"ExceptionEXE%d", static_cast<int>(index));
}

// A missing name gets its default; a name too long for its slot stays in
// the registry and leaves the slot empty.
void ReadExceptions()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kExceptionsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < kExceptionSlots; ++i) {
        WCHAR name[32];
        ExceptionName(i, name);
        WCHAR* slot = settings.exceptionExe[i];
        LONG result = ReadRegistryText(key, name, slot, kExceptionNameLength);
        // A name that was read is kept as it stands; the built-in one does not replace it.
        if (result == ERROR_SUCCESS) continue;
        std::memset(slot, 0, kExceptionNameLength * sizeof(WCHAR));
        // Must come before the write below, which would destroy the long name in the registry. Any
        // other failure is treated as a missing name.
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
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kLaunchersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < kLauncherSlots; ++i) {
        for (const WCHAR* format : {u"%dFile", u"%dParameters"}) {
            WCHAR name[32];
            FormatString(name, 32, format, static_cast<int>(i));
            // No buffer is passed, so the call only tells whether the value exists. A missing one,
            // such as "0File", is created with an empty text.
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
    // The size field must be filled in before this call. If the call fails the version counts as
    // 0, so the idle starts below are switched off as on a system older than 5.
    service.osMajorVersion = GetVersionEx(&version) ? version.dwMajorVersion : 0;
    if (service.osMajorVersion < 5) {
        settings.idleStart = 0;
        settings.acIdleStart = 0;
    }
    HDC screen = GetDC(nullptr);
    DWORD escape = SETPOWERMANAGEMENT;
    // Only asks the display driver whether it knows SETPOWERMANAGEMENT, without changing the
    // display's power; a result above 0 means yes.
    service.displayPowerSupported =
        ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr) > 0;
    ReleaseDC(nullptr, screen);
}

}  // namespace

// Changes only the stored default. The current setting follows at the next LoadSettings, which
// also writes it when the key is new or the value unreadable.
void SetVibrationLedDefault(BYTE led) { vibrationLedDefault = led; }

// Writes what the settings hold at the moment, so they are the defaults only if ResetToDefaults
// ran before and nothing has changed them since.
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
    // Comes first so that every field has a value even when the suite key cannot be opened; the
    // later steps run in that case too.
    ResetToDefaults();
    service.incomingText[0] = 0;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       &disposition) == ERROR_SUCCESS) {
        // A new key has nothing to read: the fields already hold the defaults, and those are
        // written out.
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
    // Must run before the check below, which needs service.tunaraPath.
    BuildProgramPaths();
    if (!FileExists(service.tunaraPath)) {
        // Without the program both options are off for this run only. The registry was written
        // earlier, so the stored choice returns once the file exists.
        settings.hpStartTunara = 0;
        settings.hpCloseTunara = 0;
    }
    DebugLog(u"%s path: %s s=%d c=%d", u"Tunara", service.tunaraPath, settings.hpStartTunara, settings.hpCloseTunara);
    // Stays behind the reading of the settings, because it may clear idleStart and acIdleStart,
    // which the stored values would otherwise set again.
    ReadDeviceFacts();
}
