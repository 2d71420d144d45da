// The lock screen's options, one field per value of the suite key under the
// value's own name, each holding the suite's default until a read succeeds,
// and the few values derived from them when they are read. The options are
// read once at start-up; the PIN values are read again at every unlock
// decision so that a changed PIN counts at once, and the wallpaper values
// whenever the service reports a change.
#pragma once

#include "foundation/pin.h"
#include "platform/types.h"

// Room of the text options, in characters with the terminator: each is read
// with its whole buffer, so a value must leave room for the terminator.
inline constexpr size_t TimeFormatLength = 20;
inline constexpr size_t DateFormatLength = 50;
inline constexpr size_t WallpaperPathLength = 260;
inline constexpr size_t ClockPathLength = 30;
inline constexpr size_t CreditURLLength = 100;

// Each option starts at the suite's default (foundation/suite_options.h).
struct LockSettings {
    LockSettings();

    BYTE DebugOn = 0;  // becomes logEnabled when read
    BYTE OffLCD = 0;   // seconds to the backlight-off check on battery; 0 never
    BYTE BlankScreen = 0;
    BYTE ACOffLCD = 0;
    BYTE ACBlankScreen = 0;
    BYTE DpadOn = 0;
    BYTE ShowTask = 0;         // only decides lastUnreadSlot
    BYTE ShowAppointment = 0;  // appointment lines shown, at most 6
    BYTE AppointmentLine = 0;
    BYTE AlignAppointment = 0;  // text alignment 0..2
    BYTE ShowAlarm = 0;
    BYTE ShowWeather = 0;
    BYTE CallerID = 0;
    BYTE Slide2Answer = 0;
    BYTE Slide2End = 0;
    BYTE ZqAEndKey = 0;
    BYTE ZqAAnsKey = 0;
    BYTE SendBusySMS = 0;
    BYTE DisplayMode = 0;  // the display back end is DisplayMode + 1
    BYTE NoSoftKey = 0;
    BYTE GifSpeed = 0;  // 0..10
    BYTE GifEndless = 0;
    BYTE WallpaperRandom = 0;
    BYTE TopmostCurtain = 0;
    BYTE TopCurtain = 0;
    BYTE BottomCurtain = 0;
    BYTE VolumeControl = 0;
    BYTE TransparentVC = 0;
    BYTE NoTunara = 0;
    BYTE TunaraControl = 0;
    BYTE ShowMMS = 0;
    BYTE ShowBattery = 0;
    BYTE Unlock2Home = 0;
    BYTE IgnoreScreenRotation = 0;
    BYTE NoPowerSuspend = 0;
    BYTE DigitalBattery = 0;
    BYTE SliderInertia = 0;  // 0..10
    BYTE HapticFeedback = 0;
    BYTE LockNotification = 0;
    BYTE AutoDismissNotification = 0;
    DWORD PasswordTime = 0;  // seconds, at most 86400
    BYTE ShowOwnerInfo = 0;
    BYTE CanonicalFormat = 0;
    BYTE TextShadow = 0;
    BYTE CurtainAlpha = 0;

    WCHAR TimeFormat[TimeFormatLength] = {};
    WCHAR Time2Format[TimeFormatLength] = {};
    WCHAR DateFormat[DateFormatLength] = {};
    WCHAR AppointmentTimeFormat[TimeFormatLength] = {};
    WCHAR AppointmentDateFormat[DateFormatLength] = {};  // empty: the system's short date
    WCHAR Wallpaper[WallpaperPathLength] = {};           // a picture, a folder of JPEG pictures, or empty
    WCHAR WallpaperL[WallpaperPathLength] = {};          // the same for landscape layouts
    WCHAR ClockPath[ClockPathLength] = {};               // clock style folder below gfx
    WCHAR Clock2Path[ClockPathLength] = {};              // the second clock's; empty for none
    WCHAR CreditURL[CreditURLLength] = {};               // the web address at the end of the credit line

    // Derived while reading.
    BYTE lastUnreadSlot = 8;      // the tasks slot shows only with ShowTask
    double gifSpeedFactor = 0.0;  // GifSpeed / 10
    // The plain text renderer's hard shadow: only with TextShadow on a
    // double-density screen.
    BYTE shadowFlag = 0;
    BYTE shadowOffset = 0;
    // TimeFormat as read, for the big clock (whose style may replace it) and
    // the small status time, and the first clock's folder.
    WCHAR clockTimeFormat[TimeFormatLength] = {};
    WCHAR statusTimeFormat[TimeFormatLength] = {};
    WCHAR firstClockPath[ClockPathLength] = {};
    COLORREF textColor = 0xFFFFFF;
    COLORREF haloColor = 0;

    // The PIN: the lock switch and the stored record. A record that is
    // missing or of another form keeps the lock on and matches no PIN.
    BYTE PasswordLock = 0;
    BYTE SavedPassword[PinRecordLength] = {};
    BYTE savedPasswordValid = 0;
};

extern LockSettings& lockSettings;
