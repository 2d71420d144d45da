// The options of the suite key (suite::kSuiteKey): one row per value with
// its type, the default the service writes into a new key, the size the
// service reads it with and the range a reader may keep. The service reads
// and writes the rows; the lock screen and the settings program bind the
// rows they read to fields of their own, in the order they read them, and
// keep the range only where their own reading does. The readers below are
// the suite's reading rules, the same for every program.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

enum class OptionType : BYTE { Byte, Dword, Text };

// In the service's reading order.
enum class SuiteOption : BYTE {
    DebugOn,
    CallerIDKeyDelay,
    AutoStart,
    BlankStart,
    IdleStart,
    OffLCD,
    BlankScreen,
    ACIdleStart,
    ACOffLCD,
    ACBlankScreen,
    BlankOnTalk,
    ACBlankOnTalk,
    BlankOnTalkDelayMS,
    CallerID,
    PowerButtonEndCall,
    Slide2Answer,
    Slide2End,
    ZqAAnsKey,
    ZqAEndKey,
    SendBusySMS,
    CanonicalFormat,
    TextShadow,
    CurtainAlpha,
    DialedID,
    ShowAppointment,
    AppointmentDays,
    AppointmentLine,
    AlignAppointment,
    DpadOn,
    ShowTask,
    ShowAlarm,
    ShowWeather,
    NoPowerSuspend,
    KoreanSMSpatch,
    DisplayMode,
    NoSoftKey,
    GifSpeed,
    WallpaperChangeTime,
    WallpaperRandom,
    TopmostCurtain,
    TopCurtain,
    BottomCurtain,
    GifEndless,
    ExceptionEXEisFG,
    WakeUpDelayMS,
    UnlockOnRotate,
    ActionOnAC,
    StylusOutUnlock,
    StylusInLock,
    VolumeControl,
    TransparentVC,
    AlwaysHideIncoming,
    NoTunara,
    TunaraControl,
    NoKeyBoardHook,
    ShowMMS,
    ShowBattery,
    HPstartTunara,
    HPcloseTunara,
    Unlock2Home,
    IgnoreScreenRotation,
    DigitalBattery,
    SliderInertia,
    VibrateOnConnect,
    PasswordLock,
    HapticFeedback,
    PasswordTime,
    NoManilaLock,
    LockNotification,
    ShowEmailPreview,
    ShowSMSPreview,
    ShowMMSPreview,
    DelayUnknownCallerMS,
    DelayBootUpMS,
    AutoDismissNotification,
    ShowAllDay,
    ShowOwnerInfo,
    VibrationLED,
    DontHideTaskBar,
    TimeFormat,
    Time2Format,
    DateFormat,
    AppointmentTimeFormat,
    AppointmentDateFormat,
    Wallpaper,
    WallpaperL,
    LockSound,
    UnlockSound,
    UnlockRunEXE,
    ClockPath,
    Clock2Path,
    IncomingText,
    CreditURL,
    Count,
};

struct SuiteOptionRow {
    SuiteOption option;
    const WCHAR* name;
    OptionType type;
    DWORD numberDefault;       // flags and numbers
    const WCHAR* textDefault;  // texts
    DWORD readSize;            // bytes the service reads; 0 when it never reads the value
    // The range a reader keeps where it keeps one: a stored value outside it
    // is read as its nearest end.
    DWORD minimum;
    DWORD maximum;
};

namespace suite_options_table {

inline constexpr DWORD kNoMaximum = 0xFFFFFFFF;

constexpr SuiteOptionRow Flag(SuiteOption option, const WCHAR* name, BYTE builtIn, DWORD readSize = 1,
                              DWORD maximum = 0xFF)
{
    return {option, name, OptionType::Byte, builtIn, nullptr, readSize, 0, maximum};
}
constexpr SuiteOptionRow Number(SuiteOption option, const WCHAR* name, DWORD builtIn, DWORD minimum = 0,
                                DWORD maximum = kNoMaximum)
{
    return {option, name, OptionType::Dword, builtIn, nullptr, 4, minimum, maximum};
}
constexpr SuiteOptionRow Text(SuiteOption option, const WCHAR* name, const WCHAR* builtIn, DWORD readSize)
{
    return {option, name, OptionType::Text, 0, builtIn, readSize, 0, 0};
}

using enum SuiteOption;

inline constexpr SuiteOptionRow kRows[] = {
    Flag(DebugOn, u"DebugOn", 0),
    Number(CallerIDKeyDelay, u"CallerIDKeyDelay", 70, 70),
    Flag(AutoStart, u"AutoStart", 1),
    Flag(BlankStart, u"BlankStart", 1),
    Flag(IdleStart, u"IdleStart", 1),
    Flag(OffLCD, u"OffLCD", 17),
    Flag(BlankScreen, u"BlankScreen", 0),
    Flag(ACIdleStart, u"ACIdleStart", 0),
    Flag(ACOffLCD, u"ACOffLCD", 0),
    Flag(ACBlankScreen, u"ACBlankScreen", 0),
    Flag(BlankOnTalk, u"BlankOnTalk", 0),
    Flag(ACBlankOnTalk, u"ACBlankOnTalk", 0),
    Number(BlankOnTalkDelayMS, u"BlankOnTalkDelayMS", 300),
    Flag(CallerID, u"CallerID", 0),
    Flag(PowerButtonEndCall, u"PowerButtonEndCall", 1),
    Flag(Slide2Answer, u"Slide2Answer", 0),
    Flag(Slide2End, u"Slide2End", 0),
    Flag(ZqAAnsKey, u"ZqAAnsKey", 0),
    Flag(ZqAEndKey, u"ZqAEndKey", 1),
    Flag(SendBusySMS, u"SendBusySMS", 0),
    Flag(CanonicalFormat, u"CanonicalFormat", 0),
    Flag(TextShadow, u"TextShadow", 0),
    Flag(CurtainAlpha, u"CurtainAlpha", 15),
    Flag(DialedID, u"DialedID", 0),
    Flag(ShowAppointment, u"ShowAppointment", 0, 1, 6),
    Flag(AppointmentDays, u"AppointmentDays", 7, 1, 100),
    Flag(AppointmentLine, u"AppointmentLine", 0),
    Flag(AlignAppointment, u"AlignAppointment", 1, 1, 2),
    Flag(DpadOn, u"DpadOn", 0),
    Flag(ShowTask, u"ShowTask", 1),
    Flag(ShowAlarm, u"ShowAlarm", 1),
    Flag(ShowWeather, u"ShowWeather", 0),
    Flag(NoPowerSuspend, u"NoPowerSuspend", 0),
    Flag(KoreanSMSpatch, u"KoreanSMSpatch", 0),
    Flag(DisplayMode, u"DisplayMode", 1, 1, 2),
    Flag(NoSoftKey, u"NoSoftKey", 0),
    Flag(GifSpeed, u"GifSpeed", 0, 1, 10),
    Flag(WallpaperChangeTime, u"WallpaperChangeTime", 0),
    Flag(WallpaperRandom, u"WallpaperRandom", 0),
    Flag(TopmostCurtain, u"TopmostCurtain", 1),
    Flag(TopCurtain, u"TopCurtain", 1),
    Flag(BottomCurtain, u"BottomCurtain", 1),
    Flag(GifEndless, u"GifEndless", 0),
    Flag(ExceptionEXEisFG, u"ExceptionEXEisFG", 1),
    Number(WakeUpDelayMS, u"WakeUpDelayMS", 500),
    Flag(UnlockOnRotate, u"UnlockOnRotate", 0),
    Flag(ActionOnAC, u"ActionOnAC", 1),
    Flag(StylusOutUnlock, u"StylusOutUnlock", 1),
    Flag(StylusInLock, u"StylusInLock", 0),
    Flag(VolumeControl, u"VolumeControl", 0),
    Flag(TransparentVC, u"TransparentVC", 0),
    Flag(AlwaysHideIncoming, u"AlwaysHideIncoming", 1),
    Flag(NoTunara, u"NoTunara", 0),
    Flag(TunaraControl, u"TunaraControl", 1),
    Flag(NoKeyBoardHook, u"NoKeyBoardHook", 1),
    Flag(ShowMMS, u"ShowMMS", 0),
    Flag(ShowBattery, u"ShowBattery", 1, 1, 2),
    Flag(HPstartTunara, u"HPstartTunara", 1),
    Flag(HPcloseTunara, u"HPcloseTunara", 0),
    Flag(Unlock2Home, u"Unlock2Home", 0),
    Flag(IgnoreScreenRotation, u"IgnoreScreenRotation", 0),
    // Written with the defaults of a new key, never read by the service.
    Flag(DigitalBattery, u"DigitalBattery", 0, 0),
    Flag(SliderInertia, u"SliderInertia", 0, 1, 10),
    Flag(VibrateOnConnect, u"VibrateOnConnect", 0),
    Flag(PasswordLock, u"PasswordLock", 0),
    Flag(HapticFeedback, u"HapticFeedback", 0),
    Number(PasswordTime, u"PasswordTime", 0, 0, 86400),
    Flag(NoManilaLock, u"NoManilaLock", 0),
    Flag(LockNotification, u"LockNotification", 0),
    Flag(ShowEmailPreview, u"ShowEmailPreview", 0),
    Flag(ShowSMSPreview, u"ShowSMSPreview", 0),
    Flag(ShowMMSPreview, u"ShowMMSPreview", 0),
    Number(DelayUnknownCallerMS, u"DelayUnknownCallerMS", 3000, 3000),
    Number(DelayBootUpMS, u"DelayBootUpMS", 5000),
    Flag(AutoDismissNotification, u"AutoDismissNotification", 0),
    Flag(ShowAllDay, u"ShowAllDay", 1),
    Flag(ShowOwnerInfo, u"ShowOwnerInfo", 0),
    // 255: no vibration LED. The service takes the LED it finds as default.
    Flag(VibrationLED, u"VibrationLED", 255),
    // The service's default follows the stylus sensor.
    Flag(DontHideTaskBar, u"DontHideTaskBar", 0),
    Text(TimeFormat, u"TimeFormat", u"H':'mm", 260),
    Text(Time2Format, u"Time2Format", u"H':'mm", 260),
    Text(DateFormat, u"DateFormat", u"dddd', 'd MMMM", 260),
    Text(AppointmentTimeFormat, u"AppointmentTimeFormat", u"h':'mmt", 260),
    Text(AppointmentDateFormat, u"AppointmentDateFormat", u"", 260),
    Text(Wallpaper, u"Wallpaper", u"", 520),
    Text(WallpaperL, u"WallpaperL", u"", 520),
    Text(LockSound, u"LockSound", u"", 520),
    Text(UnlockSound, u"UnlockSound", u"", 520),
    Text(UnlockRunEXE, u"UnlockRunEXE", u"", 260),
    Text(ClockPath, u"ClockPath", u"clock\\", 60),
    Text(Clock2Path, u"Clock2Path", u"", 60),
    // Written by the service when it finds the phone's incoming dialog.
    Text(IncomingText, u"IncomingText", u"", 520),
    // The web address at the end of the lock screen's credit line.
    Text(CreditURL, u"CreditURL", u"", 0),
};

constexpr bool InOptionOrder()
{
    if (std::size(kRows) != static_cast<size_t>(SuiteOption::Count)) return false;
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (static_cast<size_t>(kRows[i].option) != i) return false;
    return true;
}
static_assert(InOptionOrder(), "one row per option, in the order of SuiteOption");

}  // namespace suite_options_table

constexpr const SuiteOptionRow& SuiteRow(SuiteOption option)
{
    return suite_options_table::kRows[static_cast<size_t>(option)];
}

// Where a program keeps one value: a byte, a 32-bit number, or a text buffer
// of textCapacity characters with the terminator (also how much of the text
// the program reads).
struct OptionField {
    BYTE* byteValue = nullptr;
    DWORD* dwordValue = nullptr;
    WCHAR* textValue = nullptr;
    size_t textCapacity = 0;
};

// The program's field of Member in owner, checked against the row's type:
// &OptionFieldOf<SuiteOption::OffLCD, &LockSettings::OffLCD> binds a row
// to a member of a program's settings.
template <typename> struct MemberPointer;
template <typename Owner, typename Value> struct MemberPointer<Value Owner::*> {
    using OwnerType = Owner;
    using ValueType = Value;
};

template <SuiteOption Option, auto Member>
OptionField OptionFieldOf(typename MemberPointer<decltype(Member)>::OwnerType& owner)
{
    using Value = typename MemberPointer<decltype(Member)>::ValueType;
    constexpr OptionType type = SuiteRow(Option).type;
    if constexpr (std::is_same_v<Value, BYTE>) {
        static_assert(type == OptionType::Byte, "a one-byte field for a flag");
        return {.byteValue = &(owner.*Member)};
    } else if constexpr (std::is_same_v<Value, DWORD>) {
        static_assert(type == OptionType::Dword, "a 32-bit field for a number");
        return {.dwordValue = &(owner.*Member)};
    } else {
        static_assert(type == OptionType::Text && std::is_same_v<std::remove_extent_t<Value>, WCHAR>,
                      "a text buffer for a text");
        return {.textValue = owner.*Member, .textCapacity = std::extent_v<Value>};
    }
}

// Whether a number read keeps the row's range: as stored, a value outside it
// read as its nearest end, or read as the row's default (a choice that names
// nothing the readers know).
enum class OptionRange : BYTE { AsStored, Kept, DefaultOutside };

// The row's default into the field (a text cut to the field).
void SetOptionDefault(SuiteOption option, const OptionField& field);
// Reads the value into the field. A flag or a number counts only stored with
// exactly its own length (1 or 4 bytes, of any type); a text only when it
// leaves room for the terminator in textCapacity characters, with or without
// a stored terminator. False, the field as it was, when the read fails.
bool ReadOption(HKEY key, SuiteOption option, const OptionField& field, OptionRange range = OptionRange::AsStored);
// Writes the field with the row's type: REG_BINARY of one byte, REG_DWORD,
// or REG_SZ without its terminator.
LONG WriteOption(HKEY key, SuiteOption option, const OptionField& field);
