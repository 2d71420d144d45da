/*
 * Fills lockSettings from the registry through tables that bind each option to its field. The
 * constructor puts the built-in values in first, so an option that cannot be read still has a
 * usable one. LoadLockSettings then reads numbers, corrects combinations that do not go together,
 * and reads the texts. The PIN values stay out of that pass and come from LoadPasswordLock, which
 * the unlock code calls again for each decision. The lock and unlock sounds are likewise looked up
 * at the moment they play.
 */
#include "lockscreen/core/settings.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "foundation/suite_options.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/startup.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstring>

LockSettings& lockSettings = lockScreen.settings;

namespace {

constexpr UINT VibrateMs = 150;

using S = LockSettings;
using enum SuiteOption;
constexpr OptionRange Kept = OptionRange::Kept;

enum class Trim : BYTE { None, BothEnds };

// A row of the suite's table bound to its field. A flag is read with one
// byte and a number with four; a text with the whole of its buffer.
struct LockOption {
    SuiteOption option;
    // A function rather than a stored address, so the same row serves the global settings and an
    // object still under construction.
    OptionField (*field)(LockSettings&);
    OptionRange range = OptionRange::AsStored;
    Trim trim = Trim::None;
};

template <SuiteOption Option, auto Member>
constexpr LockOption Read(OptionRange range = OptionRange::AsStored, Trim trim = Trim::None)
{
    // Option and member are template arguments, so each row gets its own accessor and the pairing
    // is fixed at compile time.
    return {Option, &OptionFieldOf<Option, Member>, range, trim};
}

// The flags and numbers in the order they are read.
const LockOption NumberOptions[] = {
    Read<DebugOn, &S::DebugOn>(),
    Read<OffLCD, &S::OffLCD>(),
    Read<BlankScreen, &S::BlankScreen>(),
    Read<ACOffLCD, &S::ACOffLCD>(),
    Read<ACBlankScreen, &S::ACBlankScreen>(),
    Read<DpadOn, &S::DpadOn>(),
    Read<ShowTask, &S::ShowTask>(),
    Read<ShowAppointment, &S::ShowAppointment>(Kept),
    Read<AppointmentLine, &S::AppointmentLine>(),
    Read<AlignAppointment, &S::AlignAppointment>(Kept),
    Read<ShowAlarm, &S::ShowAlarm>(),
    Read<ShowWeather, &S::ShowWeather>(),
    Read<CallerID, &S::CallerID>(),
    Read<Slide2Answer, &S::Slide2Answer>(),
    Read<Slide2End, &S::Slide2End>(),
    Read<ZqAEndKey, &S::ZqAEndKey>(),
    Read<ZqAAnsKey, &S::ZqAAnsKey>(),
    Read<SendBusySMS, &S::SendBusySMS>(),
    Read<DisplayMode, &S::DisplayMode>(OptionRange::DefaultOutside),
    Read<NoSoftKey, &S::NoSoftKey>(),
    Read<GifSpeed, &S::GifSpeed>(Kept),
    Read<GifEndless, &S::GifEndless>(),
    Read<WallpaperRandom, &S::WallpaperRandom>(),
    Read<TopmostCurtain, &S::TopmostCurtain>(),
    Read<TopCurtain, &S::TopCurtain>(),
    Read<BottomCurtain, &S::BottomCurtain>(),
    Read<VolumeControl, &S::VolumeControl>(),
    Read<TransparentVC, &S::TransparentVC>(),
    Read<NoTunara, &S::NoTunara>(),
    Read<TunaraControl, &S::TunaraControl>(),
    Read<ShowMMS, &S::ShowMMS>(),
    Read<ShowBattery, &S::ShowBattery>(),
    Read<Unlock2Home, &S::Unlock2Home>(),
    Read<IgnoreScreenRotation, &S::IgnoreScreenRotation>(),
    Read<NoPowerSuspend, &S::NoPowerSuspend>(),
    Read<DigitalBattery, &S::DigitalBattery>(),
    Read<SliderInertia, &S::SliderInertia>(Kept),
    Read<HapticFeedback, &S::HapticFeedback>(),
    Read<LockNotification, &S::LockNotification>(),
    Read<AutoDismissNotification, &S::AutoDismissNotification>(),
    Read<PasswordTime, &S::PasswordTime>(Kept),
    Read<ShowOwnerInfo, &S::ShowOwnerInfo>(),
    Read<CanonicalFormat, &S::CanonicalFormat>(),
    Read<TextShadow, &S::TextShadow>(),
    Read<CurtainAlpha, &S::CurtainAlpha>(),
};

// The texts in the order they are read.
const LockOption TextOptions[] = {
    Read<TimeFormat, &S::TimeFormat>(OptionRange::AsStored, Trim::BothEnds),
    Read<Time2Format, &S::Time2Format>(OptionRange::AsStored, Trim::BothEnds),
    Read<DateFormat, &S::DateFormat>(),
    Read<AppointmentTimeFormat, &S::AppointmentTimeFormat>(OptionRange::AsStored, Trim::BothEnds),
    Read<AppointmentDateFormat, &S::AppointmentDateFormat>(OptionRange::AsStored, Trim::BothEnds),
    Read<Wallpaper, &S::Wallpaper>(),
    Read<WallpaperL, &S::WallpaperL>(),
    Read<ClockPath, &S::ClockPath>(),
    Read<Clock2Path, &S::Clock2Path>(),
    Read<CreditURL, &S::CreditURL>(),
};

// The PIN values, read again at every unlock decision.
const LockOption PinSwitch = Read<PasswordLock, &S::PasswordLock>();

// 1 to 4 seconds would dim the screen before anyone could read it.
BYTE BacklightSeconds(BYTE seconds) { return seconds >= 1 && seconds <= 4 ? 5 : seconds; }

void CorrectOptions()
{
    // The tasks slot is number 8 and comes last, so without ShowTask the row ends at 7.
    lockSettings.lastUnreadSlot = lockSettings.ShowTask ? 8 : 7;
    // Stored in tenths: a GifSpeed of 15 gives a factor of 1.5.
    lockSettings.gifSpeedFactor = lockSettings.GifSpeed / 10.0;
    // Without soft keys there is no built-in slider to drag, so the D-pad is switched on and calls
    // are not answered by sliding.
    if (lockSettings.NoSoftKey) {
        lockSettings.DpadOn = 1;
        lockSettings.Slide2Answer = 0;
    }
    if (IsSmartphone()) lockSettings.DpadOn = 1;
    // A stored 3 becomes 5, while 0 and values from 5 up stay as they are.
    lockSettings.OffLCD = BacklightSeconds(lockSettings.OffLCD);
    lockSettings.ACOffLCD = BacklightSeconds(lockSettings.ACOffLCD);
    // Notify2Normal and Msg2Normal look at AutoDismissNotification alone, so it has to be cleared
    // here for them to leave the system's notifications in place.
    if (!lockSettings.LockNotification) lockSettings.AutoDismissNotification = 0;
    if (logEnabled) LogPrintf(u"PasswordTime %d", static_cast<int>(lockSettings.PasswordTime));
    // The shadow needs a screen where one unit scales to more than one pixel; elsewhere TextShadow
    // has no effect. Flag and offset are both 0 or 1.
    const BYTE shadow = lockSettings.TextShadow && ScaleValue(1) > 1 ? 1 : 0;
    lockSettings.shadowFlag = shadow;
    lockSettings.shadowOffset = shadow;
}

// The texts the clock and the status time start from.
void DeriveTexts(LockSettings& settings)
{
    // Copies, so the clock and the status time can change their format later without losing the
    // option itself.
    wcscpy(settings.clockTimeFormat, settings.TimeFormat);
    wcscpy(settings.statusTimeFormat, settings.TimeFormat);
    wcscpy(settings.firstClockPath, settings.ClockPath);
}

void ReadTextOptions(HKEY key)
{
    for (const LockOption& option : TextOptions) {
        const OptionField field = option.field(lockSettings);
        // Read into a scratch text first, so a failed or empty read never touches the field's
        // built-in value.
        WCHAR text[RegistryTextCapacity] = {};
        const OptionField read{.textValue = text, .textCapacity = field.textCapacity};
        // An empty value keeps the built-in text, as a value that cannot be read does.
        if (!ReadOption(key, option.option, read) || text[0] == 0) continue;
        if (option.trim == Trim::BothEnds) TrimWhitespace(text);
        // Copies the field's whole capacity, terminator and trailing zeros included, so nothing of
        // a longer earlier text remains.
        std::memcpy(field.textValue, text, field.textCapacity * sizeof(WCHAR));
    }
    // A value made only of blanks passes the empty test above and is then trimmed to nothing; the
    // appointment time falls back to its built-in format in that case.
    if (lockSettings.AppointmentTimeFormat[0] == 0)
        SetOptionDefault(AppointmentTimeFormat,
                         OptionFieldOf<AppointmentTimeFormat, &S::AppointmentTimeFormat>(lockSettings));
    // Has to come last, since the derived texts copy what was just read.
    DeriveTexts(lockSettings);
}

void PlayNamedSound(SuiteOption sound)
{
    if (IsMusicPanelActive()) return;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    WCHAR path[MAX_PATH] = {};
    const bool read = ReadOption(key, sound, {.textValue = path, .textCapacity = MAX_PATH});
    RegCloseKey(key);
    // Tested before the profile is looked at, so a missing file means no vibration either.
    if (!read || !FileExists(path)) return;
    if (statusIcons[IconSoundProfile] == GlyphVibrate) PostToTarnel(suite::WM_Vibrate, VibrateMs, 0);
    else PlaySoundFile(path);
}

}  // namespace

LockSettings::LockSettings()
{
    for (const LockOption& option : NumberOptions) SetOptionDefault(option.option, option.field(*this));
    for (const LockOption& option : TextOptions) SetOptionDefault(option.option, option.field(*this));
    SetOptionDefault(PinSwitch.option, PinSwitch.field(*this));
    // Also needed here: when the suite key cannot be opened, these copies of the built-in texts
    // are the ones used.
    DeriveTexts(*this);
}

void LoadLockSettings()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    for (const LockOption& option : NumberOptions)
        ReadOption(key, option.option, option.field(lockSettings), option.range);
    // Set before CorrectOptions, whose log line depends on it.
    logEnabled = lockSettings.DebugOn;
    CorrectOptions();
    // The column shows every appointment entry until a tap folds it.
    infoColumn.appointmentLinesShown = lockSettings.ShowAppointment;
    ReadTextOptions(key);
    lockSettings.textColor = 0xFFFFFF;
    lockSettings.haloColor = 0;
    RegCloseKey(key);
}

LONG LoadPasswordLock()
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key);
    // When the key cannot be opened, the PIN fields keep the values of the last successful read.
    if (result != ERROR_SUCCESS) return result;
    // Fails closed: while a PIN is set only an explicit 00 turns it off.
    lockSettings.PasswordLock = ReadPinSwitch(key) ? 1 : 0;
    // Read into a scratch buffer: a value too long for the record fails the
    // read and leaves the buffer as it was, which must not count as a record.
    BYTE record[PinRecordLength] = {};
    // Goes in as the buffer's size and comes back as the number of bytes stored, which IsPinRecord
    // checks along with the content.
    DWORD size = sizeof record;
    result = RegQueryValueEx(key, kSavedPasswordValue, nullptr, nullptr, record, &size);
    RegCloseKey(key);
    bool wellFormed = result == ERROR_SUCCESS && IsPinRecord(record, size);
    for (DWORD i = 0; i < PinRecordLength; ++i) lockSettings.SavedPassword[i] = wellFormed ? record[i] : 0;
    // Callers must go by this flag and not by the result alone: a record that was read without
    // error but is malformed still returns ERROR_SUCCESS.
    lockSettings.savedPasswordValid = wellFormed ? 1 : 0;
    if (lockSettings.PasswordLock && !wellFormed && logEnabled) LogPrintf(u"SavedPassword unusable: no PIN matches");
    return result;
}

void PlayLockSound() { PlayNamedSound(LockSound); }
void PlayUnlockSound() { PlayNamedSound(UnlockSound); }

void PlaySoundFile(LPCWSTR path)
{
    if (soundFunctions.SndOpen == nullptr) return;
    HANDLE sound = nullptr;
    if (soundFunctions.SndOpen(path, &sound) != S_OK) return;
    soundFunctions.SndPlayAsync(sound, 0);
    soundFunctions.SndClose(sound);
}
