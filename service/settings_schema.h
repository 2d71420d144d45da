// The suite's options as the service holds them: its binding of the rows
// of the suite's options table (foundation/suite_options.h) to its
// variables with what it does when a read fails, the load that fills them
// and writes missing defaults, and the sub-keys Exceptions and ZqVEXE. The
// service owns the defaults: it writes all of them when the key is created.
#pragma once

#include "foundation/suite_options.h"
#include "platform/registry.h"
#include "platform/types.h"

// Room for the longest text value (520 bytes).
constexpr size_t kSettingTextLength = 260;
constexpr size_t kExceptionSlots = 20;
constexpr size_t kExceptionNameLength = 50;
constexpr size_t kLauncherSlots = 9;

struct ServiceSettings {
    BYTE debugOn;
    DWORD callerIdKeyDelay;
    BYTE autoStart;
    BYTE blankStart;
    BYTE idleStart;
    BYTE offLcd;
    BYTE blankScreen;
    BYTE acIdleStart;
    BYTE acOffLcd;
    BYTE acBlankScreen;
    BYTE blankOnTalk;
    BYTE acBlankOnTalk;
    DWORD blankOnTalkDelayMs;
    BYTE callerId;
    BYTE powerButtonEndCall;
    BYTE slide2Answer;
    BYTE slide2End;
    BYTE zqaAnsKey;
    BYTE zqaEndKey;
    BYTE sendBusySms;
    BYTE canonicalFormat;
    BYTE textShadow;
    BYTE curtainAlpha;
    BYTE dialedId;
    BYTE showAppointment;
    BYTE appointmentDays;
    BYTE appointmentLine;
    BYTE alignAppointment;
    BYTE dpadOn;
    BYTE showTask;
    BYTE showAlarm;
    BYTE showWeather;
    BYTE noPowerSuspend;
    BYTE koreanSmsPatch;
    BYTE displayMode;
    BYTE noSoftKey;
    BYTE gifSpeed;
    BYTE wallpaperChangeTime;
    BYTE wallpaperRandom;
    BYTE topmostCurtain;
    BYTE topCurtain;
    BYTE bottomCurtain;
    BYTE gifEndless;
    BYTE exceptionExeIsFg;
    DWORD wakeUpDelayMs;
    BYTE unlockOnRotate;
    BYTE actionOnAc;
    BYTE stylusOutUnlock;
    BYTE stylusInLock;
    BYTE volumeControl;
    BYTE transparentVc;
    BYTE alwaysHideIncoming;
    BYTE noTunara;
    BYTE tunaraControl;
    BYTE noKeyboardHook;
    BYTE showMms;
    BYTE showBattery;
    BYTE hpStartTunara;
    BYTE hpCloseTunara;
    BYTE unlock2Home;
    BYTE ignoreScreenRotation;
    BYTE digitalBattery;
    BYTE sliderInertia;
    BYTE vibrateOnConnect;
    BYTE passwordLock;
    BYTE hapticFeedback;
    DWORD passwordTime;
    BYTE noManilaLock;
    BYTE lockNotification;
    BYTE showEmailPreview;
    BYTE showSmsPreview;
    BYTE showMmsPreview;
    DWORD delayUnknownCallerMs;
    DWORD delayBootUpMs;
    BYTE autoDismissNotification;
    BYTE showAllDay;
    BYTE showOwnerInfo;
    BYTE vibrationLed;
    BYTE dontHideTaskBar;

    WCHAR timeFormat[kSettingTextLength];
    WCHAR time2Format[kSettingTextLength];
    WCHAR dateFormat[kSettingTextLength];
    WCHAR appointmentTimeFormat[kSettingTextLength];
    WCHAR appointmentDateFormat[kSettingTextLength];
    WCHAR wallpaper[kSettingTextLength];
    WCHAR wallpaperL[kSettingTextLength];
    WCHAR lockSound[kSettingTextLength];
    WCHAR unlockSound[kSettingTextLength];
    WCHAR unlockRunExe[kSettingTextLength];
    WCHAR clockPath[kSettingTextLength];
    WCHAR clock2Path[kSettingTextLength];

    // Programs that must not be covered by the lock screen; "" = empty slot.
    WCHAR exceptionExe[kExceptionSlots][kExceptionNameLength];
};

extern ServiceSettings settings;

// What the service does when its read of a value fails.
enum class Rewrite : BYTE {
    Never,         // uses the built-in value, writes nothing
    Unreadable,    // writes the default again
    FirstRunOnly,  // written with the defaults of a new key, never read
};

struct SettingSchema {
    SuiteOption option;
    Rewrite rewrite;
    OptionRange range;
    OptionField (*field)(ServiceSettings&);
};

// Every value of the suite key that the service reads or writes, in the
// order of the load. "VibrationLED" and "DontHideTaskBar" get their defaults
// from the device (below); "IncomingText" is read apart (Load).
extern const SettingSchema kSettingsSchema[];
extern const size_t kSettingsSchemaCount;

// The built-in default of "VibrationLED": the vibration LED found at start,
// NoVibrationLed until then. Set before the first load.
inline constexpr BYTE NoVibrationLed = 255;
void SetVibrationLedDefault(BYTE led);

// Fills the service's variables from the suite key (creating it and writing
// every default at the first run, after the two first-start boxes), writes
// the default of each value whose read fails where the schema says so,
// applies the in-memory forcings, reads the Exceptions and ZqVEXE sub-keys,
// builds the program paths, and probes the OS version and the display's
// power escape. Each load starts from the built-in defaults, so that a value
// forced in memory by an earlier load is never written as a default.
void LoadSettings();
// Writes every default into a newly created suite key and flushes it.
void WriteDefaultSettings(HKEY key);
