/*
 * Writes the English texts of several programs into one language file of key=text lines. The texts
 * sit in constant tables, one per program; WriteLangIni walks them in a fixed order and collects
 * the whole file in memory as little-endian UTF-16 behind a byte order mark. AppendTexts forms the
 * lines and AppendUtf16 converts the characters. Only when everything is assembled is the file
 * opened, so the disk sees a single write.
 */
#include "tools/themegen/lang_ini.h"

#include <cstdio>
#include <system_error>
#include <vector>

namespace {

// One line of the file. Both pointers refer to string literals, which live as long as the program,
// so nothing here is owned or freed.
struct LangText {
    // As the sign is part of the key, AppendTexts adds no separator; an entry without it would run
    // key and text together.
    const char* key;  // with its "="
    const char* text;
};

// kelvo: the lock screen, its views, call screens and overlays.
constexpr LangText kLockScreenTexts[] = {
    {"s_In=", "in"},
    {"s_Day=", "day"},
    {"s_Days=", "days"},
    {"s_Hour=", "hour"},
    {"s_Hours=", "hours"},
    {"s_Minute=", "minute"},
    {"s_Minutes=", "minutes"},
    {"s_Unknown=", "unknown"},
    {"s_NoService=", "No Service"},
    {"s_FlightMode=", "Flight Mode"},
    {"s_Tomorrow=", "Tomorrow"},
    {"s_Yesterday=", "Yesterday"},
    {"s_Cancel=", "Cancel"},
    {"s_EnterPw=", "Enter Password"},
    {"s_WrongPw=", "Wrong Password"},
    {"s_PinWait=", "Try again in %d s"},
    {"s_Emergency=", "Emergency Call"},
    {"s_Busy=", "busy"},
    {"s_Invalid=", "invalid"},
    {"s_Calling=", "calling"},
    {"s_Connected=", "connected"},
    {"s_ZqUText=", "slide to unlock"},
    {"s_ZqVText=", "slide to view"},
    {"s_ZqPOText=", "slide to power off"},
    {"s_MissedCall=", "Missed Call"},
    {"s_LastCall=", "Last Call"},
    {"s_SendSMS=", "Send a busy SMS?"},
    {"s_BusySMSBody=", "I'm busy right now. I'll call you back later."},
    {"s_Send=", "Send"},
    {"s_ZqAText=", "slide to answer"},
    {"s_ZqEAnswer=", "answer"},
    {"s_ZqEEnd=", "ignore"},
    {"s_Ignore=", "Ignore"},
    {"s_HoldCall=", "Hold Call"},
    {"s_EndCall=", "End Call"},
    {"s_Answer=", "Answer"},
    {"s_Vibrate=", "Vibrate"},
    {"s_Silent=", "Silent"},
    {"s_System=", "System"},
    {"s_Ringtone=", "Ringtone"},
    {"s_Volume=", "Volume"},
    {"s_Owner=", "Owner:"},
    {"s_DisplayFailed=", "The display could not be set up (display mode %d)."},
};

// Tarnel2: its cover of a locked phone whose lock screen cannot start.
constexpr LangText kServiceTexts[] = {
    {"s_LockScreenFailed=", "The lock screen could not start."},
};

// KelvoSettings: page titles, row labels, choice lists and screen texts.
constexpr LangText kSettingsTexts[] = {
    {"m_General=", "General"},
    {"m_Power=", "Power"},
    {"m_Information=", "Information"},
    {"m_Appointment=", "Appointment"},
    {"m_Phone=", "Phone"},
    {"m_Wallpaper=", "Wallpaper"},
    {"m_Appearance=", "Appearance"},
    {"m_Feedback=", "Feedback"},
    {"m_Theme=", "Theme"},
    {"m_Others=", "Others"},
    {"m_Advanced=", "Advanced"},
    {"m_About=", "About"},
    {"s_Autostart=", "Lock when device wakes up"},
    {"s_Blankstart=", "Lock when Screen is Blank"},
    {"s_PasswordLock=", "Password Lock"},
    {"s_RequirePassword=", "Require Password"},
    {"s_LockNotification=", "Lock System Notification"},
    {"s_AutoDismissNotification=", "Auto-dismiss Notification"},
    {"s_ShowSMSPreview=", "Show SMS Preview"},
    {"s_ShowMMSPreview=", "Show MMS Preview"},
    {"s_ShowEmailPreview=", "Show Email Preview"},
    {"s_OnBattery=", "On Battery Power:"},
    {"s_Idlestart=", "Lock when Backlight turns off"},
    {"s_OffLCD=", "Power Off in"},
    {"s_BlankScreen=", "but only Blank Screen"},
    {"s_BlankOnTalk=", "Blank Screen on Talk"},
    {"s_OnExternal=", "On External Power:"},
    {"s_DateFormat=", "Date Format"},
    {"s_TimeFormat=", "Time Format"},
    {"s_ClockPath=", "Clock Font Folder"},
    {"s_Time2Format=", "Time Format of 2nd Clock"},
    {"s_Clock2Path=", "2nd Clock Font Folder"},
    {"s_ShowAlarm=", "Next Alarm Info"},
    {"s_ShowTask=", "Task Count"},
    {"s_ShowMMS=", "Unread MMS"},
    {"s_ShowWeather=", "Today's Weather Forecast from"},
    {"s_ShowOwnerInfo=", "Owner Information"},
    {"s_DigitalBattery=", "Digital Battery"},
    {"s_ShowAppointment=", "No. of Appointment"},
    {"s_AppointmentDays=", "Appointment Next Day(s)"},
    {"s_ShowAllDay=", "Show All-Day Appointment"},
    {"s_AppointmentLine=", "Appointment line"},
    {"s_AlignAppointment=", "Appointment Alignment"},
    {"s_AppointmentDateFormat=", "Appointment Date Format"},
    {"s_AppointmentTimeFormat=", "Alarm/Appointment Time Format"},
    {"s_CallerID=", "Caller ID"},
    {"s_Slide2Answer=", "Slide to Answer (ZqA)"},
    {"s_Slide2End=", "Slide to End"},
    {"s_ZqAAnsKey=", "ZqA Hard Answer Key"},
    {"s_ZqAEndKey=", "ZqA Hard End Key"},
    {"s_PowerButtonEndCall=", "Power Button to end an incoming call"},
    {"s_AlwaysHideIncoming=", "Always Hide the system incoming pop-up"},
    {"s_SendBusySMS=", "Ask to send a busy SMS"},
    {"s_CanonicalFormat=", "Canonical number format"},
    {"s_VolumeControl=", "Volume Control"},
    {"s_TransparentVC=", "Volume Control with Transparent BG"},
    {"s_FileDirectoryPortrait=", "File/Directory (Portrait)"},
    {"s_FileDirectoryLandscape=", "File/Directory (Landscape)"},
    {"s_ShowBattery=", "Full-screen Battery"},
    {"s_GifSpeed=", "Override GIF Speed (1-slow; 10-fast)"},
    {"s_GifEndless=", "Endless GIF Animation"},
    {"s_WallpaperChangeTime=", "Change JPG wallpaper every"},
    {"s_WallpaperRandom=", "Change JPG wallpaper randomly"},
    {"s_NoSoftKey=", "Hide all Soft Keys"},
    {"s_TopmostCurtain=", "Topmost Curtain"},
    {"s_TopCurtain=", "Top Curtain"},
    {"s_BottomCurtain=", "Bottom Curtain"},
    {"s_CurtainAlpha=", "Curtain Opacity (0-clear; 32-opaque)"},
    {"s_TextShadow=", "Text Shadow"},
    {"s_TunaraControl=", "Tunara Control buttons"},
    {"s_HPstartTunara=", "When Headphone is connected, start Tunara"},
    {"s_HPcloseTunara=", "When Headphone is disconnected, close:"},
    {"s_NoTunara=", "When unlock, don't call the running Tunara"},
    {"s_SleepTunara=", "Sleep Tunara"},
    {"s_LockSound=", "Lock Sound"},
    {"s_UnlockSound=", "Unlock Sound"},
    {"s_SliderInertia=", "Inertia of Slider (1-heavy; 10-light)"},
    {"s_VibrationLED=", "Vibration LED"},
    {"s_HapticFeedback=", "Haptic Feedback"},
    {"s_VibrateOnConnect=", "Vibrate on connect"},
    {"s_DpadOn=", "Directional PAD"},
    {"s_UnlockOnRotate=", "Unlock after screen rotated"},
    {"s_ActionOnAC=", "Action when connect to external power"},
    {"s_StylusOutUnlock=", "Unlock when Stylus is pulled out"},
    {"s_StylusInLock=", "Lock when Stylus is put back"},
    {"s_Unlock2Home=", "Unlock to Home screen"},
    {"s_IgnoreScreenRotation=", "Ignore screen rotation"},
    {"s_NoPowerSuspend=", "Don't Suspend Power"},
    {"s_DisplayMode=", "Display Mode"},
    {"s_KoreanSMSpatch=", "SMS Patch for Korean devices"},
    {"s_NoKeyBoardHook=", "Don't use KeyBoard Hook"},
    {"s_NoManilaLock=", "Don't lock TouchFLO 3D"},
    {"s_ExceptionEXEFG=", "Check Exceptional EXEs run in foreground only"},
    {"s_WakeUpDelayMS=", "On wake up, delay (ms) start of Kelvo"},
    {"s_BlankOnTalkDelayMS=", "Delay (ms) Blank Screen on Talk"},
    {"s_DelayBootUpMS=", "Boot-up Delay"},
    {"s_Option=", "option"},
    {"s_DefaultDateFormat1=", "dddd', 'd MMMM"},
    {"s_DefaultDateFormat2=", "dddd', 'MMMM d"},
    {"s_DefaultDateFormat3=", "d MMMM', 'dddd"},
    {"s_DefaultTimeFormat1=", "H':'mm"},
    {"s_DefaultTimeFormat2=", "h':'mm tt"},
    {"s_DefaultTimeFormat3=", "h':'mm':'ss tt"},
    {"s_DefaultAptDateFormat1=", ""},
    {"s_DefaultAptDateFormat2=", "ddd', 'd' 'MMM"},
    {"s_DefaultAptDateFormat3=", "d'/'M"},
    {"s_DefaultAptTimeFormat1=", "h':'mmt"},
    {"s_DefaultAptTimeFormat2=", "h':'mmtt"},
    {"s_DefaultAptTimeFormat3=", "H':'mm"},
    {"s_DefaultClockPath1=", "clock\\"},
    {"s_DefaultClockPath2=", "clockH\\"},
    {"s_DefaultClockPath3=", "clockA\\"},
    {"s_DefaultClockPath4=", "clockD\\"},
    {"s_DefaultClockPath5=", "clockS\\"},
    {"s_DefaultClockPath6=", ""},
    {"s_Immediately=", "Immediately"},
    {"s_After1minute=", "After 1 minute"},
    {"s_After5minutes=", "After 5 minutes"},
    {"s_After15minutes=", "After 15 minutes"},
    {"s_After1hour=", "After 1 hour"},
    {"s_After4hours=", "After 4 hours"},
    {"s_After12hours=", "After 12 hours"},
    {"s_Left=", "Left"},
    {"s_Center=", "Center"},
    {"s_Right=", "Right"},
    {"s_On=", "On"},
    {"s_Off=", "Off"},
    {"s_FullScreen=", "Full Screen"},
    {"s_Thumbnail=", "Thumbnail"},
    {"s_Framed=", "Framed"},
    {"s_Unlock=", "Unlock"},
    {"s_Lock=", "Lock"},
    {"s_Normal=", "Normal"},
    {"s_Glow=", "Glow"},
    {"s_Charging=", "Charging"},
    {"s_TunaraBT=", "Tunara & BT"},
    {"s_OnlyLocked=", "Only Locked"},
    {"s_Always=", "Always"},
    {"s_OK=", "OK"},
    {"s_No=", "No"},
    {"s_Yes=", "Yes"},
    {"s_Save=", "Save"},
    {"s_Default=", "Default"},
    {"s_EnterNewPw=", "Enter a new Password"},
    {"s_ReenterPw=", "Re-enter the new Password"},
    {"s_EnterOldPw=", "Enter the Password to turn it off"},
    {"s_EnterWrongPw=", "Wrong Password, please re-enter"},
    {"s_Start=", "Start"},
    {"s_Min=", "min"},
    {"s_Mins=", "mins"},
    {"s_Settings=", "Settings"},
    {"s_Donate=", "Donate"},
    {"s_SaveTheme=", "Save Theme"},
    {"s_LoadTheme=", "Load Theme"},
    {"s_SavingTheme=", "Saving the current theme to..."},
    {"s_LoadingTheme=", "Loading theme..."},
    {"s_InvalidTheme=", "Invalid theme, missed file"},
    {"s_CheckingTheme=", "Checking theme..."},
    {"s_RefusedTheme=", "Invalid theme, refused file"},
};

// KelvoC: menus, dialogs and the grid's notes.
constexpr LangText kBrowserTexts[] = {
    {"s_KelvoWallpaperFolder=", "Set as Kelvo Wallpaper Folder"},
    {"s_KelvoWallpaper=", "Set as Kelvo Wallpaper"},
    {"s_Portrait=", "Portrait"},
    {"s_Landscape=", "Landscape"},
    {"s_Delete=", "Delete"},
    {"s_SortByTime=", "Sort by Time"},
    {"s_SortByName=", "Sort by Name"},
    {"s_Refresh=", "Refresh"},
    {"s_KelvoSound=", "Set as Lock/Unlock Sound"},
    {"s_Play=", "Play"},
    {"s_Stop=", "Stop"},
    {"s_LoadThisTheme=", "Load this Theme"},
    {"s_NoPicture=", "no picture here."},
    {"s_FileCorrupt=", "file corrupted."},
};

// Decodes UTF-8 and appends each character as one or two UTF-16 units, low byte first. It stops at
// the terminating zero and does not write it, so successive calls join into one running text.
void AppendUtf16(std::vector<uint8_t>& out, const char* utf8)
{
    // Where plain char is signed, bytes from 0x80 up would be negative and fail the comparisons
    // below.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        char32_t c = *p++;
        // Lead bytes of longer sequences start at 0xC0. Anything lower is taken as it is, which
        // for ASCII is already the character.
        if (c >= 0xC0) {
            // Number of bytes that follow the lead byte: one from 0xC0, two from 0xE0 and three
            // from 0xF0.
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            // Strips the length marker from the lead byte, leaving masks of 0x1F, 0x0F or 0x07.
            // For the pair C3 A9 this keeps 3.
            c &= 0x3F >> extra;
            // Each following byte adds six bits: 3 << 6 | 0x29 gives 0xE9. The test for the
            // 10xxxxxx pattern also fails on the terminating zero, so a sequence cut short does
            // not read past the end of the string.
            for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) c = (c << 6) | (*p++ & 0x3F);
        }
        // The order of the two bytes must match the byte order mark that WriteLangIni puts first.
        auto unit = [&](char32_t u) {
            out.push_back(static_cast<uint8_t>(u & 0xFF));
            out.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
        };
        // Characters beyond 16 bits become a surrogate pair. U+1F600 minus 0x10000 is 0xF600; its
        // upper ten bits give 0xD83D and its lower ten 0xDE00.
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
}

// Taking the table by reference lets the compiler deduce its length, so entries can be added or
// removed without a count to maintain.
template <size_t N> void AppendTexts(std::vector<uint8_t>& out, const LangText (&texts)[N])
{
    // Lines come out in table order, and nothing here checks for a key that occurs twice. The
    // entry for s_In becomes "s_In=in" plus the line end, 9 units or 18 bytes.
    for (const LangText& entry : texts) {
        AppendUtf16(out, entry.key);
        // Texts are copied as they stand: a %d stays a placeholder, and an empty text leaves a
        // line with only its key.
        AppendUtf16(out, entry.text);
        // The line end is spelled out because the file is opened in binary mode, where the C
        // library does not translate it.
        AppendUtf16(out, "\r\n");
    }
}

}  // namespace

// Returns true only if every byte was written and the file closed without an error. On failure it
// puts a message into `error`, which must not be null; on success `error` is left alone.
bool WriteLangIni(const std::filesystem::path& path, std::string* error)
{
    // The byte order mark FF FE marks the text as little-endian UTF-16. It must be the first thing
    // in the buffer.
    std::vector<uint8_t> out = {0xFF, 0xFE};
    // Lines that hold no key are never matched, so these headings are safe.
    AppendUtf16(out, "; Kelvo texts, English\r\n; lock screen\r\n");
    // A new table has to be added to this sequence as well; declaring it above does not put it
    // into the file.
    AppendTexts(out, kLockScreenTexts);
    // Headings bypass AppendTexts, so they carry their own line end. Without it the first key of
    // the next table would end up on the heading's line.
    AppendUtf16(out, "; service\r\n");
    AppendTexts(out, kServiceTexts);
    AppendUtf16(out, "; settings\r\n");
    AppendTexts(out, kSettingsTexts);
    AppendUtf16(out, "; content browser\r\n");
    AppendTexts(out, kBrowserTexts);
    // Passing an error code selects the overload that reports failure here instead of throwing.
    // The code is not examined: if the folder is still missing afterwards, the open below fails
    // and reports it.
    std::error_code failure;
    std::filesystem::create_directories(path.parent_path(), failure);
    // Truncates an existing file, so a second run replaces the texts instead of adding to them.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path.string();
        return false;
    }
    // Compares the count with the full size, since fwrite may stop part way, for example on a full
    // disk.
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing is a statement of its own, so it happens even after a short write. Its result counts
    // too, because buffered bytes may reach the disk only now and fail there.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) *error = "cannot write " + path.string();
    return written && closed;
}
