/*
 * Moves the suite's options between the registry key, the global stored and the option rows.
 * LoadAllSettings starts from the built-in values, reads each option through its ReadOrder binding
 * and corrects the result; the PIN switch and its record follow, because the switch depends on
 * whether its own read succeeded. ResetToDefaults changes stored and the rows only. SaveSettings
 * takes the rows back into stored before WriteAll writes the key, and the export follows a
 * complete write. Reading, resetting and writing reach a variable through the same bindings, so an
 * option needs an entry in ReadOrder before any other list may name it.
 */
#include "settings/settings_store.h"

#include "foundation/first_start.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/screen_density.h"
#include "foundation/vibration_led.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "settings/choice_lists.h"
#include "settings/locked_phone.h"
#include "settings/option_table.h"
#include "settings/settings_export.h"

#include <iterator>

// Shared by the whole settings program; until LoadAllSettings runs it holds the built-in values of
// StoredSettings.
StoredSettings stored;

namespace {

using S = StoredSettings;
using enum SuiteOption;

// What the settings program does with a value it read, beyond keeping it.
enum class Correction : BYTE {
    None,
    Kept,          // the nearest end of the suite's range
    // With ShowWeather's limit of 7, a 7 stays and an 8 becomes 0.
    ZeroAbove,     // above the limit reads as 0
    // With DisplayMode's limit of 2 and default of 1, a 2 stays and a 3 becomes 1.
    DefaultAbove,  // above the limit reads as the built-in default
};

// Ties an option to its variable and to the correction made after its read.
struct StoredOption {
    SuiteOption option;
    // Takes the settings object as an argument instead of pointing into stored, so ReadCorrected
    // can use the same binding to find the built-in text in a fresh StoredSettings.
    OptionField (*field)(StoredSettings&);
    Correction correction = Correction::None;
    // The highest value still accepted; it matters for ZeroAbove and DefaultAbove alone.
    BYTE limit = 0;
};

// The option and the member are template arguments, so each pair has its own OptionFieldOf
// function, whose address fits the plain function pointer in StoredOption.
template <SuiteOption Option, auto Member>
constexpr StoredOption Bind(Correction correction = Correction::None, BYTE limit = 0)
{
    return {Option, &OptionFieldOf<Option, Member>, correction, limit};
}

constexpr Correction Kept = Correction::Kept;

// In the order they are read; a flag is read with one byte, a number with
// four and a text with its buffer, which must keep room for its terminator.
const StoredOption ReadOrder[] = {
    Bind<DebugOn, &S::DebugOn>(),
    Bind<AutoStart, &S::AutoStart>(),
    Bind<IdleStart, &S::IdleStart>(),
    Bind<ACIdleStart, &S::ACIdleStart>(),
    Bind<OffLCD, &S::OffLCD>(),
    Bind<BlankScreen, &S::BlankScreen>(),
    Bind<ACOffLCD, &S::ACOffLCD>(),
    Bind<ACBlankScreen, &S::ACBlankScreen>(),
    Bind<DpadOn, &S::DpadOn>(),
    Bind<ShowTask, &S::ShowTask>(),
    Bind<ShowAppointment, &S::ShowAppointment>(Kept),
    Bind<AppointmentDays, &S::AppointmentDays>(Kept),
    Bind<ShowAllDay, &S::ShowAllDay>(),
    Bind<AppointmentLine, &S::AppointmentLine>(),
    Bind<AlignAppointment, &S::AlignAppointment>(Kept),
    Bind<ShowAlarm, &S::ShowAlarm>(),
    Bind<CallerID, &S::CallerID>(),
    Bind<BlankOnTalk, &S::BlankOnTalk>(),
    Bind<ACBlankOnTalk, &S::ACBlankOnTalk>(),
    Bind<NoPowerSuspend, &S::NoPowerSuspend>(),
    Bind<ShowWeather, &S::ShowWeather>(Correction::ZeroAbove, 7),
    Bind<Slide2Answer, &S::Slide2Answer>(),
    Bind<Slide2End, &S::Slide2End>(),
    Bind<ZqAAnsKey, &S::ZqAAnsKey>(),
    Bind<ZqAEndKey, &S::ZqAEndKey>(),
    Bind<PowerButtonEndCall, &S::PowerButtonEndCall>(),
    Bind<AlwaysHideIncoming, &S::AlwaysHideIncoming>(),
    Bind<SendBusySMS, &S::SendBusySMS>(),
    Bind<CanonicalFormat, &S::CanonicalFormat>(),
    Bind<DisplayMode, &S::DisplayMode>(Correction::DefaultAbove, 2),
    Bind<NoSoftKey, &S::NoSoftKey>(),
    Bind<KoreanSMSpatch, &S::KoreanSMSpatch>(),
    Bind<GifSpeed, &S::GifSpeed>(Kept),
    Bind<WallpaperChangeTime, &S::WallpaperChangeTime>(),
    Bind<WallpaperRandom, &S::WallpaperRandom>(),
    Bind<TopmostCurtain, &S::TopmostCurtain>(),
    Bind<TopCurtain, &S::TopCurtain>(),
    Bind<BottomCurtain, &S::BottomCurtain>(),
    Bind<CurtainAlpha, &S::CurtainAlpha>(),
    Bind<TextShadow, &S::TextShadow>(),
    Bind<GifEndless, &S::GifEndless>(),
    Bind<UnlockOnRotate, &S::UnlockOnRotate>(),
    Bind<ActionOnAC, &S::ActionOnAC>(),
    Bind<StylusOutUnlock, &S::StylusOutUnlock>(),
    Bind<StylusInLock, &S::StylusInLock>(),
    Bind<VolumeControl, &S::VolumeControl>(),
    Bind<TransparentVC, &S::TransparentVC>(),
    Bind<NoTunara, &S::NoTunara>(),
    Bind<TunaraControl, &S::TunaraControl>(),
    Bind<NoKeyBoardHook, &S::NoKeyBoardHook>(),
    Bind<NoManilaLock, &S::NoManilaLock>(),
    Bind<ShowMMS, &S::ShowMMS>(),
    Bind<ShowOwnerInfo, &S::ShowOwnerInfo>(),
    Bind<DigitalBattery, &S::DigitalBattery>(),
    Bind<BlankStart, &S::BlankStart>(),
    Bind<PasswordLock, &S::PasswordLock>(),
    Bind<LockNotification, &S::LockNotification>(),
    Bind<AutoDismissNotification, &S::AutoDismissNotification>(),
    Bind<ShowSMSPreview, &S::ShowSMSPreview>(),
    Bind<ShowMMSPreview, &S::ShowMMSPreview>(),
    Bind<ShowEmailPreview, &S::ShowEmailPreview>(),
    Bind<ExceptionEXEisFG, &S::ExceptionEXEisFG>(),
    Bind<ShowBattery, &S::ShowBattery>(Kept),
    Bind<HPstartTunara, &S::HPstartTunara>(),
    Bind<HPcloseTunara, &S::HPcloseTunara>(),
    Bind<WakeUpDelayMS, &S::WakeUpDelayMS>(),
    Bind<BlankOnTalkDelayMS, &S::BlankOnTalkDelayMS>(),
    Bind<DelayBootUpMS, &S::DelayBootUpMS>(),
    Bind<Unlock2Home, &S::Unlock2Home>(),
    Bind<IgnoreScreenRotation, &S::IgnoreScreenRotation>(),
    Bind<HapticFeedback, &S::HapticFeedback>(),
    Bind<SliderInertia, &S::SliderInertia>(Kept),
    Bind<VibrationLED, &S::VibrationLED>(),
    Bind<VibrateOnConnect, &S::VibrateOnConnect>(),
    Bind<PasswordTime, &S::PasswordTime>(),
    Bind<TimeFormat, &S::TimeFormat>(),
    Bind<Time2Format, &S::Time2Format>(),
    Bind<DateFormat, &S::DateFormat>(),
    Bind<AppointmentTimeFormat, &S::AppointmentTimeFormat>(),
    Bind<AppointmentDateFormat, &S::AppointmentDateFormat>(),
    Bind<Wallpaper, &S::Wallpaper>(),
    Bind<WallpaperL, &S::WallpaperL>(),
    Bind<LockSound, &S::LockSound>(),
    Bind<UnlockSound, &S::UnlockSound>(),
    Bind<ClockPath, &S::ClockPath>(),
    Bind<Clock2Path, &S::Clock2Path>(),
};

// In the order Save writes them, after "SavedPassword" is dealt with.
constexpr SuiteOption TextWriteOrder[] = {
    TimeFormat, Time2Format, DateFormat, AppointmentTimeFormat, AppointmentDateFormat, ClockPath, Clock2Path};
// PasswordLock is written here, after WritePinRecordRule has dealt with its record. DebugOn, the
// two wallpapers and the two sounds are read but stand in neither write list, so WriteAll does not
// touch their values.
constexpr SuiteOption WriteOrder[] = {
    AutoStart,
    BlankStart,
    PasswordLock,
    LockNotification,
    AutoDismissNotification,
    ShowSMSPreview,
    ShowMMSPreview,
    ShowEmailPreview,
    IdleStart,
    OffLCD,
    BlankScreen,
    ACIdleStart,
    ACOffLCD,
    ACBlankScreen,
    ShowAppointment,
    AppointmentDays,
    ShowAllDay,
    AppointmentLine,
    AlignAppointment,
    DpadOn,
    ShowWeather,
    BlankOnTalk,
    ACBlankOnTalk,
    CallerID,
    NoPowerSuspend,
    Slide2Answer,
    Slide2End,
    ZqAAnsKey,
    ZqAEndKey,
    PowerButtonEndCall,
    AlwaysHideIncoming,
    SendBusySMS,
    CanonicalFormat,
    ShowTask,
    ShowAlarm,
    DisplayMode,
    NoSoftKey,
    GifSpeed,
    GifEndless,
    WallpaperChangeTime,
    WallpaperRandom,
    KoreanSMSpatch,
    TopmostCurtain,
    TopCurtain,
    BottomCurtain,
    TextShadow,
    CurtainAlpha,
    UnlockOnRotate,
    ActionOnAC,
    StylusOutUnlock,
    StylusInLock,
    VolumeControl,
    TransparentVC,
    NoTunara,
    TunaraControl,
    NoKeyBoardHook,
    NoManilaLock,
    ShowMMS,
    ShowOwnerInfo,
    DigitalBattery,
    ExceptionEXEisFG,
    ShowBattery,
    HPstartTunara,
    HPcloseTunara,
    WakeUpDelayMS,
    BlankOnTalkDelayMS,
    DelayBootUpMS,
    Unlock2Home,
    IgnoreScreenRotation,
    HapticFeedback,
    SliderInertia,
    VibrationLED,
    VibrateOnConnect,
    PasswordTime,
};

// The Default button's values (the LED is asked again).
struct DefaultValue {
    SuiteOption option;
    // Wide enough for both number kinds. ResetToDefaults cuts it to a BYTE for a byte option, so
    // such a value must stay within 255; the 5000 of DelayBootUpMS works because that option is a
    // DWORD.
    DWORD value;
};
// Separate from the initial values in StoredSettings, and not always equal to them: ShowBattery
// starts at 0 there and is set to 1 here. A change to one list does not reach the other.
constexpr DefaultValue DefaultValues[] = {
    {AutoStart, 1},
    {BlankStart, 1},
    {LockNotification, 0},
    {AutoDismissNotification, 0},
    {ShowSMSPreview, 0},
    {ShowMMSPreview, 0},
    {ShowEmailPreview, 0},
    {IdleStart, 1},
    {BlankScreen, 0},
    {BlankOnTalk, 0},
    {ACIdleStart, 0},
    {ACOffLCD, 0},
    {ACBlankScreen, 0},
    {ACBlankOnTalk, 0},
    {AppointmentDays, 7},
    {ShowAllDay, 1},
    {AppointmentLine, 0},
    {AlignAppointment, 1},
    {DpadOn, 0},
    {OffLCD, 17},
    {ShowAppointment, 0},
    {CallerID, 0},
    {Slide2Answer, 0},
    {Slide2End, 0},
    {ZqAAnsKey, 0},
    {VolumeControl, 0},
    {ActionOnAC, 1},
    {ZqAEndKey, 1},
    {PowerButtonEndCall, 1},
    {AlwaysHideIncoming, 1},
    {SendBusySMS, 0},
    {CanonicalFormat, 0},
    {NoPowerSuspend, 0},
    {ShowTask, 1},
    {ShowMMS, 0},
    {ShowOwnerInfo, 0},
    {DigitalBattery, 0},
    {ShowAlarm, 1},
    {DisplayMode, 1},
    {ShowWeather, 0},
    {NoSoftKey, 0},
    {GifSpeed, 0},
    {GifEndless, 0},
    {WallpaperChangeTime, 0},
    {WallpaperRandom, 0},
    {KoreanSMSpatch, 0},
    {TopmostCurtain, 1},
    {TopCurtain, 1},
    {BottomCurtain, 1},
    {TextShadow, 0},
    {CurtainAlpha, 15},
    {UnlockOnRotate, 0},
    {TransparentVC, 0},
    {NoTunara, 0},
    {TunaraControl, 1},
    {NoKeyBoardHook, 0},
    {NoManilaLock, 0},
    {ExceptionEXEisFG, 1},
    {ShowBattery, 1},
    {HPstartTunara, 1},
    {HPcloseTunara, 0},
    {WakeUpDelayMS, 500},
    {BlankOnTalkDelayMS, 300},
    {DelayBootUpMS, 5000},
    {StylusOutUnlock, 1},
    {StylusInLock, 0},
    {Unlock2Home, 0},
    {IgnoreScreenRotation, 0},
    {SliderInertia, 0},
    {HapticFeedback, 0},
    {VibrateOnConnect, 0},
};

// The Default button's choices, by the kind of their row.
struct DefaultChoice {
    OptionKind kind;
    // Goes to SelectChoice together with the kind; the rows receive what that call returns, not
    // this index.
    int index;
};
constexpr DefaultChoice DefaultChoices[] = {
    {KindDateFormat, 0},    {KindTimeFormat, 0},    {KindClockFolder, 0}, {KindTime2Format, 0}, {KindClock2Folder, 1},
    {KindAptTimeFormat, 0}, {KindAptDateFormat, 0}, {KindAlignment, 1},   {KindDisplayMode, 1},
};

// Handled by name outside the options table, since reading, keeping and deleting it follow the PIN
// rules below.
constexpr const WCHAR* SavedPasswordValue = u"SavedPassword";
// Read with the options, but WriteAll does not write it back.
constexpr const WCHAR* SleepTimerValue = u"SleepTimer";

// Searches ReadOrder from the start. An option without a binding gets the first entry, DebugOn's,
// so adding one to a write or default list without a binding would use DebugOn's variable for it.
const StoredOption& BindingOf(SuiteOption option)
{
    for (const StoredOption& binding : ReadOrder)
        if (binding.option == option) return binding;
    return ReadOrder[0];
}

// 1 to 4 seconds would dim the screen before anyone could read it.
BYTE BacklightSeconds(BYTE seconds) { return seconds >= 1 && seconds <= 4 ? 5 : seconds; }

// Reads one option into stored and returns whether the read succeeded. ReadSuiteKey uses that
// result for PasswordLock only. Expects stored to hold the built-in values still, because
// DefaultAbove falls back on what was there before the read.
bool ReadCorrected(HKEY key, const StoredOption& binding)
{
    const OptionField field = binding.field(stored);
    // ReadOption applies the range itself here, so the binding's limit plays no part.
    if (binding.correction == Correction::Kept) return ReadOption(key, binding.option, field, OptionRange::Kept);
    if (SuiteRow(binding.option).type == OptionType::Text) {
        if (ReadOption(key, binding.option, field)) return true;
        // Unreadable, or too long to keep its terminator: the built-in text.
        StoredSettings builtIn;
        // Both pointers lead to the same member of two StoredSettings objects, so the arrays have
        // equal length and the copy fits.
        wcscpy(field.textValue, binding.field(builtIn).textValue);
        return false;
    }
    // A DWORD option has no byteValue; the 0 is then only a filler, as the function returns before
    // using it.
    const BYTE before = field.byteValue != nullptr ? *field.byteValue : 0;
    if (!ReadOption(key, binding.option, field)) return false;
    // An option with Correction::None has a limit of 0, so a value such as 5 passes this test, but
    // neither correction below matches and the 5 stays.
    if (field.byteValue == nullptr || *field.byteValue <= binding.limit) return true;
    if (binding.correction == Correction::ZeroAbove) *field.byteValue = 0;
    // Puts back the value from before the read, which is the built-in default because
    // LoadAllSettings has just reset stored.
    if (binding.correction == Correction::DefaultAbove) *field.byteValue = before;
    return true;
}

// The switch fails closed: a value that cannot be read leaves the PIN on
// while a record is there to check it against.
void LoadPinSwitch(HKEY key, bool switchRead)
{
    if (switchRead) {
        // Anything but 0 counts as on: a 7 becomes 1.
        stored.PasswordLock = stored.PasswordLock != 0 ? 1 : 0;
        return;
    }
    // A local buffer, as stored.pinRecord is not filled until LoadPinRecord runs afterwards.
    BYTE record[PinRecordLength] = {};
    DWORD size = sizeof record;
    const bool held = RegQueryValueEx(key, SavedPasswordValue, nullptr, nullptr, record, &size) == ERROR_SUCCESS &&
                      IsPinRecord(record, size);
    // Decides in both directions, so whatever PasswordLock held before the failed read no longer
    // counts.
    stored.PasswordLock = held ? 1 : 0;
}

// The bytes the keypad checks the old PIN against: anything that is not a
// whole record matches no PIN.
void LoadPinRecord(HKEY key)
{
    DWORD size = sizeof stored.pinRecord;
    // When the value is longer than the buffer, the query fails with ERROR_MORE_DATA and leaves
    // the needed length in size. Without the reset to 0, pinRecordSize could exceed the array it
    // describes.
    if (RegQueryValueEx(key, SavedPasswordValue, nullptr, nullptr, stored.pinRecord, &size) != ERROR_SUCCESS) size = 0;
    stored.pinRecordSize = size;
}

// Applies the rules that involve more than one value or the screen, after the single reads are
// done. It also runs when the suite key is missing, because stored.shadow is derived here and
// nowhere else in the load.
void ApplyCorrections()
{
    // The previews depend on the lock notification, so they go off with it whatever the registry
    // holds for them.
    if (stored.LockNotification == 0) {
        stored.ShowEmailPreview = 0;
        stored.ShowSMSPreview = 0;
        stored.ShowMMSPreview = 0;
    }
    // A stored 3 becomes 5, while 0 and values from 5 up stay as they are.
    stored.OffLCD = BacklightSeconds(stored.OffLCD);
    stored.ACOffLCD = BacklightSeconds(stored.ACOffLCD);
    // Becomes 1 only if a shadow is chosen and ScaleValue(1) gives more than 1; on a screen where
    // it gives 1, the style is still set but this stays 0.
    const BYTE shadow = stored.TextShadow != 0 && ScaleValue(1) > 1 ? 1 : 0;
    TextShadowStyle style = TextShadowNone;
    if (stored.TextShadow == 1) style = TextShadowNormal;
    else if (stored.TextShadow != 0) style = TextShadowGlow;
    stored.shadow = {style, shadow, shadow};
}

// Fills stored from an open key, which the caller closes. The loop notes whether PasswordLock
// could be read, since its value alone cannot tell a stored 0 from a failed read.
void ReadSuiteKey(HKEY key)
{
    bool switchRead = false;
    for (const StoredOption& binding : ReadOrder) {
        const bool read = ReadCorrected(key, binding);
        // DebugOn is first in ReadOrder, so logging is already switched on or off when the other
        // options are read.
        if (binding.option == DebugOn) logEnabled = stored.DebugOn;
        if (binding.option == CallerID) stored.callerIdAtStart = stored.CallerID;
        if (binding.option == PasswordLock) switchRead = read;
    }
    ApplyCorrections();
    LoadPinSwitch(key, switchRead);
    LoadPinRecord(key);
    ReadRegistryFixed(key, SleepTimerValue, &stored.SleepTimer, sizeof stored.SleepTimer);
}

// Writes the current value from stored, so the rows must have been copied back before.
LONG Write(HKEY key, SuiteOption option) { return WriteOption(key, option, BindingOf(option).field(stored)); }

// The PIN's record stays unless the PIN is off: turning it off deletes it.
// A record the keypad made goes in before the switch that turns it on.
LONG WritePinRecordRule(HKEY key)
{
    // With the PIN on and no new record from the keypad, the registry keeps its record untouched.
    // A new one is always written at the full PinRecordLength.
    if (stored.PasswordLock != 0) {
        if (stored.pinRecordMade == 0) return ERROR_SUCCESS;
        return RegSetValueEx(key, SavedPasswordValue, 0, REG_BINARY, stored.pinRecord, PinRecordLength);
    }
    // Turning the PIN off when no record exists is not a failure, so a missing value counts as
    // success and the save goes on.
    const LONG result = RegDeleteValue(key, SavedPasswordValue);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

// Stops at the first refused write and returns its error; values written before it stay in the
// registry. The record precedes WriteOrder, so a new PIN whose record cannot be stored never
// reaches the write of PasswordLock.
LONG WriteAll(HKEY key)
{
    for (SuiteOption option : TextWriteOrder)
        if (LONG result = Write(key, option); result != ERROR_SUCCESS) return result;
    if (LONG result = WritePinRecordRule(key); result != ERROR_SUCCESS) return result;
    for (SuiteOption option : WriteOrder)
        if (LONG result = Write(key, option); result != ERROR_SUCCESS) return result;
    return ERROR_SUCCESS;
}

}  // namespace

// Points straight into stored, so a write through the result changes the setting itself.
OptionField StoredField(SuiteOption option) { return BindingOf(option).field(stored); }

void LoadAllSettings()
{
    // Drops everything from an earlier load, a record made by the keypad included, and gives the
    // corrections their built-in values to fall back on.
    stored = StoredSettings();
    // Set before the read, so a VibrationLED value in the registry replaces it.
    stored.VibrationLED = GetLedCount();
    HKEY key = nullptr;
    // Every failure to open the key takes this path, not just a missing key.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        // The service has never run here: the boxes and the built-in values.
        WaitUntilUnlocked();
        ShowFirstStartBoxes();
        ApplyCorrections();
        ApplyNoSoftKeyRule();
        return;
    }
    ReadSuiteKey(key);
    RegCloseKey(key);
    // Comes after all reads, which would otherwise overwrite the three values it forces.
    ApplyNoSoftKeyRule();
}

// Works on stored alone and in one direction: with NoSoftKey at 0 it returns at once and does not
// bring back earlier values of the three options.
void ApplyNoSoftKeyRule()
{
    if (stored.NoSoftKey == 0) return;
    stored.DpadOn = 1;
    stored.Slide2Answer = 0;
    stored.Slide2End = 0;
}

// Sets stored first, then loads the rows from it, and last sets the choice rows by kind. Options
// missing from DefaultValues, such as PasswordLock and PasswordTime, keep their value.
void ResetToDefaults()
{
    for (const DefaultValue& value : DefaultValues) {
        const OptionField field = StoredField(value.option);
        // An OptionField has a pointer for its own kind of value and null for the others, so one
        // of these two lines applies to each number option.
        if (field.byteValue != nullptr) *field.byteValue = static_cast<BYTE>(value.value);
        if (field.dwordValue != nullptr) *field.dwordValue = value.value;
    }
    stored.VibrationLED = GetLedCount();
    LoadRowValues();
    for (const DefaultChoice& choice : DefaultChoices)
        SetRowsOfKind(choice.kind, static_cast<BYTE>(SelectChoice(choice.kind, choice.index)));
    // PasswordTime was not reset, so its row is matched to the setting that was kept.
    SetRowsOfKind(KindPasswordTime, static_cast<BYTE>(SelectPasswordTime(MatchSetting)));
}

// Needs the rows to be loaded, as their values replace those in stored before anything is written.
bool SaveSettings()
{
    StoreRowValues();
    stored.callerIdSaved = stored.CallerID;
    HKEY key = nullptr;
    // Opens the key if it exists and creates it otherwise, so the first Save also works on a
    // device without one.
    LONG result =
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        if (logEnabled) LogPrintf(u"Save: suite key %d", static_cast<int>(result));
        return false;
    }
    result = WriteAll(key);
    // The export describes a complete save, so it is skipped after a failed write. Its own result
    // is ignored: a file that cannot be created does not make the save fail.
    if (result == ERROR_SUCCESS) WriteSettingsExport(key);
    else if (logEnabled) LogPrintf(u"Save: write %d", static_cast<int>(result));
    // Runs after a failed write too, as the values written before the failure are already in the
    // key.
    RegFlushKey(key);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
