// The suite's options as the settings program holds them while it runs:
// one variable per value of the suite key with this program's built-in
// defaults, read through the suite's options table
// (foundation/suite_options.h) with this program's read sizes and
// corrections, put back to fixed values by the Default button and written
// back, in this program's order, by Save. Nothing here is written before
// Save. The option rows (option_table.h) hold the working copies.
#pragma once

#include "foundation/pin.h"
#include "foundation/suite_options.h"
#include "foundation/text.h"
#include "platform/types.h"

inline constexpr size_t FormatLength = 20;      // TimeFormat, Time2Format, AppointmentTimeFormat
inline constexpr size_t LongFormatLength = 50;  // DateFormat, AppointmentDateFormat, the clock folders
inline constexpr size_t PathLength = 130;       // the wallpapers and sounds, read with 260 bytes

// CallerID as last saved, before the first Save.
inline constexpr BYTE NotSavedYet = 99;

struct StoredSettings {
    BYTE DebugOn = 0;
    BYTE AutoStart = 1;
    BYTE BlankStart = 1;
    BYTE IdleStart = 1;
    BYTE ACIdleStart = 0;
    BYTE OffLCD = 17;
    BYTE BlankScreen = 0;
    BYTE ACOffLCD = 0;
    BYTE ACBlankScreen = 0;
    BYTE BlankOnTalk = 0;
    BYTE ACBlankOnTalk = 0;
    BYTE DpadOn = 0;
    BYTE ShowTask = 1;
    BYTE ShowAppointment = 0;
    BYTE AppointmentDays = 7;
    BYTE ShowAllDay = 1;
    BYTE AppointmentLine = 0;
    BYTE AlignAppointment = 1;
    BYTE ShowAlarm = 1;
    BYTE CallerID = 0;
    BYTE NoPowerSuspend = 0;
    BYTE ShowWeather = 0;
    BYTE Slide2Answer = 0;
    BYTE Slide2End = 0;
    BYTE ZqAAnsKey = 0;
    BYTE ZqAEndKey = 0;
    BYTE PowerButtonEndCall = 1;
    BYTE AlwaysHideIncoming = 1;
    BYTE SendBusySMS = 0;
    BYTE CanonicalFormat = 0;
    BYTE DisplayMode = 1;
    BYTE NoSoftKey = 0;
    BYTE KoreanSMSpatch = 0;
    BYTE GifSpeed = 0;
    BYTE WallpaperChangeTime = 0;
    BYTE WallpaperRandom = 0;
    BYTE TopmostCurtain = 1;
    BYTE TopCurtain = 1;
    BYTE BottomCurtain = 1;
    BYTE CurtainAlpha = 15;
    BYTE TextShadow = 0;
    BYTE GifEndless = 0;
    BYTE UnlockOnRotate = 0;
    BYTE ActionOnAC = 1;
    BYTE StylusOutUnlock = 1;
    BYTE StylusInLock = 0;
    BYTE VolumeControl = 0;
    BYTE TransparentVC = 0;
    BYTE NoTunara = 0;
    BYTE TunaraControl = 1;
    BYTE NoKeyBoardHook = 0;
    BYTE NoManilaLock = 0;
    BYTE ShowMMS = 0;
    BYTE ShowOwnerInfo = 0;
    BYTE DigitalBattery = 0;
    BYTE PasswordLock = 0;
    BYTE LockNotification = 0;
    BYTE AutoDismissNotification = 0;
    BYTE ShowSMSPreview = 0;
    BYTE ShowMMSPreview = 0;
    BYTE ShowEmailPreview = 0;
    BYTE ExceptionEXEisFG = 1;
    BYTE ShowBattery = 0;
    BYTE HPstartTunara = 1;
    BYTE HPcloseTunara = 0;
    BYTE Unlock2Home = 0;
    BYTE IgnoreScreenRotation = 0;
    BYTE HapticFeedback = 0;
    BYTE SliderInertia = 0;
    BYTE VibrationLED = 255;  // the last notification LED, set before the load
    BYTE VibrateOnConnect = 0;
    DWORD WakeUpDelayMS = 500;
    DWORD BlankOnTalkDelayMS = 300;
    DWORD DelayBootUpMS = 5000;
    DWORD PasswordTime = 0;

    WCHAR TimeFormat[FormatLength] = u"H':'mm";
    WCHAR Time2Format[FormatLength] = u"";
    WCHAR AppointmentTimeFormat[FormatLength] = u"h':'mmt";
    WCHAR DateFormat[LongFormatLength] = u"dddd', 'd MMMM";
    WCHAR AppointmentDateFormat[LongFormatLength] = u"";
    WCHAR ClockPath[LongFormatLength] = u"clock\\";
    WCHAR Clock2Path[LongFormatLength] = u"";
    WCHAR Wallpaper[PathLength] = u"";
    WCHAR WallpaperL[PathLength] = u"";
    WCHAR LockSound[PathLength] = u"";
    WCHAR UnlockSound[PathLength] = u"";

    FILETIME SleepTimer{};  // when the music sleep timer ends; zero when none

    // "SavedPassword" as loaded (the bytes that fit) or as the keypad made
    // it; a size of 0 holds none. Save writes a record the keypad made.
    BYTE pinRecord[PinRecordLength] = {};
    DWORD pinRecordSize = 0;
    BYTE pinRecordMade = 0;

    BYTE callerIdAtStart = 0;          // CallerID as loaded
    BYTE callerIdSaved = NotSavedYet;  // CallerID as last saved
    TextShadowSettings shadow;         // from TextShadow
};

extern StoredSettings stored;

// Reads every option (the first-start boxes and the built-in values when
// the suite key is missing) and applies the corrections. Starts from the
// built-in defaults, "VibrationLED" the LED the phone reports. "PasswordLock"
// fails closed: on when it reads non-zero, or when it cannot be read while
// "SavedPassword" holds a PIN record; a missing or malformed record never
// turns it off.
void LoadAllSettings();
// NoSoftKey: the D-pad on, slide to answer and to end off.
void ApplyNoSoftKeyRule();
// The Default button: the options and their rows back to the fixed values
// (the PIN, the password delay, the wallpapers, the sounds and the sleep
// timer stay). Nothing is written.
void ResetToDefaults();
// Copies the rows back and writes every option (the PIN switch as 00 with
// "SavedPassword" deleted when it is off, else 01 with the record left as it
// is, or the keypad's new record). False, with nothing written, when the suite key cannot be created;
// false too when the registry refuses a write.
bool SaveSettings();

// The variable of a byte or 32-bit option, for the rows bound to it.
OptionField StoredField(SuiteOption option);
