/*
 * Holds the fixed description of the option pages and moves values between the settings and the
 * working table. BuildOptionTable copies labels, kinds and parents from the constant tables into
 * optionTable, then fills in the values: LoadRowValues for rows bound to a byte or a delay,
 * RefreshDerivedRows for those a routine supplies. StoreRowValues later carries the bound values
 * back into the stored settings. Rows are known by position: the index in a constant table is the
 * index in optionTable, and parents, copied labels and the RowLocator entries rely on it. Moving
 * or inserting a row therefore means renumbering these.
 */
#include "settings/option_table.h"

#include "foundation/lang.h"
#include "foundation/log.h"
#include "platform/text.h"
#include "settings/choice_lists.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/sleep_timer.h"

#include <iterator>

// Before BuildOptionTable runs, the pages have a rowCount of 0, so loops over that count do
// nothing; the locators already hold their positions.
OptionTable optionTable;

namespace {

// How a row's value comes from its setting and goes back on Save.
enum class RowBinding : BYTE {
    None,            // headings, links, the wallpaper rows
    Byte,            // a byte copy of the setting
    Hundreds,        // a 32-bit setting in milliseconds, kept as tenths of a second
    Thousands,       // a 32-bit setting in milliseconds, kept as seconds
    PasswordChoice,  // PasswordTime as the index of its delay
    Choice,          // the index of the choice its routine matched; the routine stores the setting
    Derived,         // set by its own refresh (the sounds, the sleep timer)
};

// Row 0 can be a label source, so the mark for "no copy" has to lie outside the row range; 255
// does, since a page holds at most 15 rows.
constexpr BYTE NoCopy = 255;

// parent counts rows from 1, because 0 stands for always enabled, while labelOf counts from 0: the
// third row of a page is 3 as a parent and 2 as a label source. An entry that gives just the first
// three fields, such as a heading, has no setting, no binding and no parent.
struct RowDefinition {
    const WCHAR* key;    // lang.ini key of the label; null: no label of its own
    const WCHAR* label;  // the built-in label
    OptionKind kind;
    SuiteOption setting = SuiteOption::Count;
    RowBinding binding = RowBinding::None;
    BYTE parent = AlwaysEnabled;
    BYTE labelOf = NoCopy;  // the row of the page whose label this one copies
};

// rows points at one of the constant tables below, which live as long as the program, so nothing
// has to be freed.
struct PageDefinition {
    const WCHAR* titleKey;  // null: the title is fixed
    const WCHAR* title;
    const RowDefinition* rows;
    BYTE rowCount;
};

using enum SuiteOption;
using B = RowBinding;

// The default parent 0 equals AlwaysEnabled, so an independent row needs no argument. With the
// byte binding the setting takes the working value in StoreRowValues; until then a switched toggle
// is changed in the table alone.
constexpr RowDefinition Toggle(const WCHAR* key, const WCHAR* label, SuiteOption setting, BYTE parent = 0)
{
    return {key, label, KindToggle, setting, B::Byte, parent};
}
// Copied as a byte like a toggle; the kind picks the step sizes and the upper limit in StepValue.
constexpr RowDefinition Valued(const WCHAR* key, const WCHAR* label, OptionKind kind, SuiteOption setting,
                               BYTE parent = 0)
{
    return {key, label, kind, setting, B::Byte, parent};
}
// The binding keeps LoadRowValues and StoreRowValues away from the row: its byte is a list index,
// and copying that over the setting would put a position where the chosen format or folder
// belongs.
constexpr RowDefinition Choice(const WCHAR* key, const WCHAR* label, OptionKind kind, SuiteOption setting,
                               BYTE parent = 0)
{
    return {key, label, kind, setting, B::Choice, parent};
}

// The PIN row has to stay at index 2: pinRow names it, and the row after it has it as parent 3.
// Parent 5 is likewise the notification lock at index 4; with that at 0, the dismissal and the
// three previews are disabled.
constexpr RowDefinition GeneralRows[] = {
    Toggle(u"s_Autostart=", u"Lock when device wakes up", AutoStart),
    Toggle(u"s_Blankstart=", u"Lock when Screen is Blank", BlankStart),
    Valued(u"s_PasswordLock=", u"Password Lock", KindPin, PasswordLock),
    {u"s_RequirePassword=", u"Require Password", KindPasswordTime, PasswordTime, B::PasswordChoice, 3},
    Toggle(u"s_LockNotification=", u"Lock System Notification", LockNotification),
    Toggle(u"s_AutoDismissNotification=", u"Auto-dismiss Notification", AutoDismissNotification, 5),
    Toggle(u"s_ShowSMSPreview=", u"Show SMS Preview", ShowSMSPreview, 5),
    Toggle(u"s_ShowMMSPreview=", u"Show MMS Preview", ShowMMSPreview, 5),
    Toggle(u"s_ShowEmailPreview=", u"Show Email Preview", ShowEmailPreview, 5),
};

// The second half repeats the first for external power and borrows its labels: index 6 copies the
// label of index 1, and so on to index 9, which copies index 4. The parents do not carry over by
// themselves: the battery blanking row depends on parent 3 (index 2), its external twin on parent
// 8 (index 7).
constexpr RowDefinition PowerRows[] = {
    {u"s_OnBattery=", u"On Battery Power:", KindHeading},
    Toggle(u"s_Idlestart=", u"Lock when Backlight turns off", IdleStart),
    Valued(u"s_OffLCD=", u"Power Off in", KindOffSeconds, OffLCD),
    Toggle(u"s_BlankScreen=", u"but only Blank Screen", BlankScreen, 3),
    Toggle(u"s_BlankOnTalk=", u"Blank Screen on Talk", BlankOnTalk),
    {u"s_OnExternal=", u"On External Power:", KindHeading},
    {nullptr, nullptr, KindToggle, ACIdleStart, B::Byte, 0, 1},
    {nullptr, nullptr, KindOffSeconds, ACOffLCD, B::Byte, 0, 2},
    {nullptr, nullptr, KindToggle, ACBlankScreen, B::Byte, 8, 3},
    {nullptr, nullptr, KindToggle, ACBlankOnTalk, B::Byte, 0, 4},
};

// The five choice rows hold list indexes and the other six plain bytes, so only those six are
// written by StoreRowValues.
constexpr RowDefinition InformationRows[] = {
    Choice(u"s_DateFormat=", u"Date Format", KindDateFormat, DateFormat),
    Choice(u"s_TimeFormat=", u"Time Format", KindTimeFormat, TimeFormat),
    Choice(u"s_ClockPath=", u"Clock Font Folder", KindClockFolder, ClockPath),
    Choice(u"s_Time2Format=", u"Time Format of 2nd Clock", KindTime2Format, Time2Format),
    Choice(u"s_Clock2Path=", u"2nd Clock Font Folder", KindClock2Folder, Clock2Path),
    Toggle(u"s_ShowAlarm=", u"Next Alarm Info", ShowAlarm),
    Toggle(u"s_ShowTask=", u"Task Count", ShowTask),
    Toggle(u"s_ShowMMS=", u"Unread MMS", ShowMMS),
    Valued(u"s_ShowWeather=", u"Today's Weather Forecast from", KindWeatherSource, ShowWeather),
    Toggle(u"s_ShowOwnerInfo=", u"Owner Information", ShowOwnerInfo),
    Toggle(u"s_DigitalBattery=", u"Digital Battery", DigitalBattery),
};

// The first row is the parent of the six others, so a count of 0 disables the rest of the page,
// the time format included.
constexpr RowDefinition AppointmentRows[] = {
    Valued(u"s_ShowAppointment=", u"No. of Appointment", KindAppointmentCount, ShowAppointment),
    Valued(u"s_AppointmentDays=", u"Appointment Next Day(s)", KindAppointmentDays, AppointmentDays, 1),
    Toggle(u"s_ShowAllDay=", u"Show All-Day Appointment", ShowAllDay, 1),
    Toggle(u"s_AppointmentLine=", u"Appointment line", AppointmentLine, 1),
    Valued(u"s_AlignAppointment=", u"Appointment Alignment", KindAlignment, AlignAppointment, 1),
    Choice(u"s_AppointmentDateFormat=", u"Appointment Date Format", KindAptDateFormat, AppointmentDateFormat, 1),
    Choice(u"s_AppointmentTimeFormat=", u"Alarm/Appointment Time Format", KindAptTimeFormat, AppointmentTimeFormat, 1),
};

// The one page here with a chain of two parents: Slide to End and the two key rows depend on row
// 2, which depends on row 1. With Caller ID at 0 they are disabled even if the slide row is not 0.
// IsRowDisabled looks no further than two levels, so a third one would go unnoticed.
constexpr RowDefinition PhoneRows[] = {
    Valued(u"s_CallerID=", u"Caller ID", KindCallerScreen, CallerID),
    Valued(u"s_Slide2Answer=", u"Slide to Answer (ZqA)", KindSlideAnswer, Slide2Answer, 1),
    Toggle(u"s_Slide2End=", u"Slide to End", Slide2End, 2),
    Toggle(u"s_ZqAAnsKey=", u"ZqA Hard Answer Key", ZqAAnsKey, 2),
    Toggle(u"s_ZqAEndKey=", u"ZqA Hard End Key", ZqAEndKey, 2),
    Toggle(u"s_PowerButtonEndCall=", u"Power Button to end an incoming call", PowerButtonEndCall, 1),
    Toggle(u"s_AlwaysHideIncoming=", u"Always Hide the system incoming pop-up", AlwaysHideIncoming, 1),
    Toggle(u"s_SendBusySMS=", u"Ask to send a busy SMS", SendBusySMS, 1),
    Toggle(u"s_CanonicalFormat=", u"Canonical number format", CanonicalFormat, 1),
    Toggle(u"s_VolumeControl=", u"Volume Control", VolumeControl),
    Toggle(u"s_TransparentVC=", u"Volume Control with Transparent BG", TransparentVC, 10),
};

// The file rows have no binding; their refresh routines look after them. gifRow points at index 3,
// and the endless switch must stay right behind it. The random switch has parent 6, the change
// interval at index 5, so an interval of 0 disables it.
constexpr RowDefinition WallpaperRows[] = {
    {u"s_FileDirectoryPortrait=", u"File/Directory (Portrait)", KindWallpaperPortrait},
    {u"s_FileDirectoryLandscape=", u"File/Directory (Landscape)", KindWallpaperLandscape},
    Valued(u"s_ShowBattery=", u"Full-screen Battery", KindBatteryScreen, ShowBattery),
    Valued(u"s_GifSpeed=", u"Override GIF Speed (1-slow; 10-fast)", KindScale, GifSpeed),
    Toggle(u"s_GifEndless=", u"Endless GIF Animation", GifEndless),
    Valued(u"s_WallpaperChangeTime=", u"Change JPG wallpaper every", KindMinutes, WallpaperChangeTime),
    Toggle(u"s_WallpaperRandom=", u"Change JPG wallpaper randomly", WallpaperRandom, 6),
};

constexpr RowDefinition AppearanceRows[] = {
    Toggle(u"s_NoSoftKey=", u"Hide all Soft Keys", NoSoftKey),
    Toggle(u"s_TopmostCurtain=", u"Topmost Curtain", TopmostCurtain),
    Toggle(u"s_TopCurtain=", u"Top Curtain", TopCurtain),
    Toggle(u"s_BottomCurtain=", u"Bottom Curtain", BottomCurtain),
    Valued(u"s_CurtainAlpha=", u"Curtain Opacity (0-clear; 32-opaque)", KindCurtainAlpha, CurtainAlpha),
    Valued(u"s_TextShadow=", u"Text Shadow", KindShadowStyle, TextShadow),
};

// The last row's label is the sleep-timer text of the common texts.
constexpr RowDefinition TunaraRows[] = {
    Toggle(u"s_TunaraControl=", u"Tunara Control buttons", TunaraControl),
    Toggle(u"s_HPstartTunara=", u"When Headphone is connected, start Tunara", HPstartTunara),
    Valued(u"s_HPcloseTunara=", u"When Headphone is disconnected, close:", KindHeadsetClose, HPcloseTunara, 2),
    Toggle(u"s_NoTunara=", u"When unlock, don't call the running Tunara", NoTunara),
    {nullptr, nullptr, KindSleepTimer, Count, B::Derived},
};

// Four locators point into this page: the sounds at 0 and 1, the LED at 3 and the haptic switch at
// 4. The sound rows name no setting, so their values come from RefreshDerivedRows and not from
// LoadRowValues.
constexpr RowDefinition FeedbackRows[] = {
    {u"s_LockSound=", u"Lock Sound", KindLockSound, Count, B::Derived},
    {u"s_UnlockSound=", u"Unlock Sound", KindUnlockSound, Count, B::Derived},
    Valued(u"s_SliderInertia=", u"Inertia of Slider (1-heavy; 10-light)", KindScale, SliderInertia),
    Valued(u"s_VibrationLED=", u"Vibration LED", KindLedIndex, VibrationLED),
    Toggle(u"s_HapticFeedback=", u"Haptic Feedback", HapticFeedback),
    Toggle(u"s_VibrateOnConnect=", u"Vibrate on connect", VibrateOnConnect),
};

// Never listed: the menu opens the theme screen for it.
constexpr RowDefinition ThemeRows[] = {{nullptr, nullptr, KindDonateLink}, {nullptr, nullptr, KindDonateLink}};

// Stylus-out and stylus-in take their parents from the stylus rule.
constexpr RowDefinition OthersRows[] = {
    Toggle(u"s_DpadOn=", u"Directional PAD", DpadOn),
    Toggle(u"s_UnlockOnRotate=", u"Unlock after screen rotated", UnlockOnRotate),
    Valued(u"s_ActionOnAC=", u"Action when connect to external power", KindPowerAction, ActionOnAC),
    Toggle(u"s_StylusOutUnlock=", u"Unlock when Stylus is pulled out", StylusOutUnlock),
    Toggle(u"s_StylusInLock=", u"Lock when Stylus is put back", StylusInLock, 4),
    Toggle(u"s_Unlock2Home=", u"Unlock to Home screen", Unlock2Home),
    Toggle(u"s_IgnoreScreenRotation=", u"Ignore screen rotation", IgnoreScreenRotation),
};

// The delays are 32-bit settings squeezed into a byte by their binding. The wake-up delay moves in
// tenths, so its top value 40 is stored as 4000 ms; the boot delay moves in seconds, so its top
// value 20 is stored as 20000 ms.
constexpr RowDefinition AdvancedRows[] = {
    Toggle(u"s_NoPowerSuspend=", u"Don't Suspend Power", NoPowerSuspend),
    Valued(u"s_DisplayMode=", u"Display Mode", KindDisplayMode, DisplayMode),
    Toggle(u"s_KoreanSMSpatch=", u"SMS Patch for Korean devices", KoreanSMSpatch),
    Toggle(u"s_NoKeyBoardHook=", u"Don't use KeyBoard Hook", NoKeyBoardHook),
    Toggle(u"s_NoManilaLock=", u"Don't lock TouchFLO 3D", NoManilaLock),
    Toggle(u"s_ExceptionEXEFG=", u"Check Exceptional EXEs run in foreground only", ExceptionEXEisFG),
    {u"s_WakeUpDelayMS=", u"On wake up, delay (ms) start of Kelvo", KindDelayTenths, WakeUpDelayMS, B::Hundreds},
    {u"s_BlankOnTalkDelayMS=", u"Delay (ms) Blank Screen on Talk", KindDelayTenths, BlankOnTalkDelayMS, B::Hundreds},
    {u"s_DelayBootUpMS=", u"Boot-up Delay", KindBootSeconds, DelayBootUpMS, B::Thousands},
};

// Drawn and laid out by the About page.
constexpr RowDefinition AboutRows[] = {{nullptr, nullptr, KindWebLink}, {nullptr, nullptr, KindDonateLink}};

// Takes the row count from the array itself, so it cannot drift from the table. The assertion
// stops a table longer than OptionPage::rows from compiling; without it ReadLabels would write
// past the end of that array.
template <size_t N> constexpr PageDefinition Page(const WCHAR* key, const WCHAR* title, const RowDefinition (&rows)[N])
{
    static_assert(N <= RowsPerPage);
    return {key, title, rows, static_cast<BYTE>(N)};
}

// The position is the page number used by the locators, by currentPage and by the menu, which
// counts from 1: Theme is index 9 here and themePageNumber 10. A page moved here needs its
// locators moved too.
constexpr PageDefinition Pages[PageCount] = {
    Page(u"m_General=", u"General", GeneralRows),
    Page(u"m_Power=", u"Power", PowerRows),
    Page(u"m_Information=", u"Information", InformationRows),
    Page(u"m_Appointment=", u"Appointment", AppointmentRows),
    Page(u"m_Phone=", u"Phone", PhoneRows),
    Page(u"m_Wallpaper=", u"Wallpaper", WallpaperRows),
    Page(u"m_Appearance=", u"Appearance", AppearanceRows),
    Page(nullptr, u"Tunara", TunaraRows),
    Page(u"m_Feedback=", u"Feedback", FeedbackRows),
    Page(u"m_Theme=", u"Theme", ThemeRows),
    Page(u"m_Others=", u"Others", OthersRows),
    Page(u"m_Advanced=", u"Advanced", AdvancedRows),
    Page(u"m_About=", u"About", AboutRows),
};

void ReadLabels(FILE* lang, BYTE page)
{
    const PageDefinition& definition = Pages[page];
    OptionPage& target = optionTable.pages[page];
    if (definition.titleKey != nullptr) {
        ReadLangString(lang, definition.titleKey, target.title, definition.title, RowLabelLength);
    } else {
        StringCchCopy(target.title, RowLabelLength, definition.title);
    }
    for (BYTE r = 0; r < definition.rowCount; ++r) {
        const RowDefinition& row = definition.rows[r];
        OptionRow& to = target.rows[r];
        // Starting from defaults leaves no old label, value or pressed mark behind on a rebuild.
        // It also sets the value to 0, so values have to be loaded after the labels.
        to = OptionRow();
        to.kind = row.kind;
        to.parent = row.parent;
        // A row with no key, no row to copy from and another kind than the sleep timer keeps an
        // empty label, as on the Theme and About pages.
        if (row.key != nullptr) {
            ReadLangString(lang, row.key, to.label, row.label, RowLabelLength);
        } else if (row.labelOf != NoCopy) {
            // Copies the text already in the table, so a translated label is reused as it is. The
            // source row must come earlier on the page: index 6 of Power can copy index 1 because
            // this loop has filled it by then.
            StringCchCopy(to.label, RowLabelLength, target.rows[row.labelOf].label);
        } else if (row.kind == KindSleepTimer) {
            StringCchCopy(to.label, RowLabelLength, settingsTexts.sleepTunara);
        }
    }
    target.rowCount = definition.rowCount;
}

// The rows whose value a routine gives: the choices, the files and the
// sleep timer, in page and row order.
void RefreshDerivedRows()
{
    for (BYTE p = 0; p < PageCount; ++p) {
        OptionPage& page = optionTable.pages[p];
        for (BYTE r = 0; r < page.rowCount; ++r) {
            OptionRow& row = page.rows[r];
            // Goes by kind and not by binding, because the wallpaper rows are bound to nothing and
            // still need their refresh.
            switch (row.kind) {
            case KindWallpaperPortrait: RefreshWallpaperRow(); break;
            case KindWallpaperLandscape: RefreshWallpaperLRow(); break;
            case KindLockSound: RefreshLockSoundRow(); break;
            case KindUnlockSound: RefreshUnlockSoundRow(); break;
            case KindSleepTimer: RefreshSleepText(); break;
            default:
                // MatchSetting in place of an index asks for the choice that fits the current
                // setting; a tap passes the stepped index instead.
                if (IsChoiceKind(row.kind)) row.value = static_cast<BYTE>(SelectChoice(row.kind, MatchSetting));
                break;
            }
        }
    }
}

}  // namespace

// The order matters. ReadLabels resets the rows and gives them their kinds, so both value steps
// must follow it.
void BuildOptionTable()
{
    FILE* lang = OpenLangFile(settingsProgram.programFolder);
    for (BYTE p = 0; p < PageCount; ++p) {
        ReadLabels(lang, p);
        if (logEnabled) LogPrintf(u"%s (%d)", optionTable.pages[p].title, optionTable.pages[p].rowCount);
    }
    CloseLangFile(lang);
    LoadRowValues();
    RefreshDerivedRows();
    ApplyGifRule();
    // Runs after ReadLabels, which has put the parents of the constant table into the stylus rows
    // and would overwrite what the rule sets.
    ApplyStylusRule();
}

// A row is usable when its parent has a value other than 0 and that parent is itself enabled.
// Slide to End has parent 2 and that row parent 1: Caller ID 0 and slide 1 gives disabled, Caller
// ID 1 and slide 1 enabled, Caller ID 1 and slide 0 disabled.
bool IsRowDisabled(BYTE page, BYTE row)
{
    const OptionRow* rows = optionTable.pages[page].rows;
    const BYTE parent = rows[row].parent;
    if (parent == AlwaysEnabled) return false;
    // Numbers above 15 count as disabled too, which keeps the index below inside the page's rows.
    if (parent == AlwaysDisabled || parent > RowsPerPage) return true;
    const OptionRow& controlling = rows[parent - 1];
    if (controlling.parent == AlwaysDisabled || controlling.parent > RowsPerPage) return true;
    // The value of the controlling row counts only if that row has no parent or its own parent is
    // not 0; otherwise the last line disables the row whatever the value is.
    if (controlling.parent == AlwaysEnabled || rows[controlling.parent - 1].value != 0) return controlling.value == 0;
    return true;
}

// The binding decides which pointer of the stored field is read, so it has to match the width of
// the setting. Rows with another binding keep the value they have.
void LoadRowValues()
{
    for (BYTE p = 0; p < PageCount; ++p) {
        const PageDefinition& definition = Pages[p];
        for (BYTE r = 0; r < definition.rowCount; ++r) {
            const RowDefinition& row = definition.rows[r];
            OptionRow& to = optionTable.pages[p].rows[r];
            switch (row.binding) {
            case B::Byte: to.value = *StoredField(row.setting).byteValue; break;
            // The division drops the rest: 1550 ms becomes 15, and storing that gives 1500 ms.
            case B::Hundreds: to.value = static_cast<BYTE>(*StoredField(row.setting).dwordValue / 100); break;
            case B::Thousands: to.value = static_cast<BYTE>(*StoredField(row.setting).dwordValue / 1000); break;
            default: break;
            }
        }
    }
}

// The reverse of LoadRowValues, plus the password delay, which is turned from its index back into
// a time. Choice, derived and unbound rows are skipped. It fills the stored settings in memory;
// writing them out is left to the caller.
void StoreRowValues()
{
    for (BYTE p = 0; p < PageCount; ++p) {
        const PageDefinition& definition = Pages[p];
        for (BYTE r = 0; r < definition.rowCount; ++r) {
            const RowDefinition& row = definition.rows[r];
            const BYTE value = optionTable.pages[p].rows[r].value;
            switch (row.binding) {
            case B::Byte: *StoredField(row.setting).byteValue = value; break;
            case B::Hundreds: *StoredField(row.setting).dwordValue = value * 100u; break;
            case B::Thousands: *StoredField(row.setting).dwordValue = value * 1000u; break;
            case B::PasswordChoice: stored.PasswordTime = PasswordTimeFromIndex(value); break;
            default: break;
            }
        }
    }
}

// Searches all pages, so one call can change several rows: KindScale reaches both the GIF speed
// and the slider inertia. For a choice row just the index changes, and StoreRowValues does not
// pass that on to the setting.
void SetRowsOfKind(OptionKind kind, BYTE value)
{
    for (OptionPage& page : optionTable.pages)
        for (BYTE r = 0; r < page.rowCount; ++r)
            if (page.rows[r].kind == kind) page.rows[r].value = value;
}
