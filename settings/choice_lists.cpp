/*
 * Turns a picked index into a stored setting and the text image shown in its row. ReadChoiceLists
 * must fill the lists from the language file first; after that, SelectChoice routes an option kind
 * to its Select function, which finds or clamps the index, writes the setting into stored and
 * renders the image. Passing MatchSetting instead of an index looks up the slot for the value
 * already stored, which is how a loaded setting gets its index and image. The Refresh functions
 * redo the time, date and path texts, and the Apply functions enable or disable rows that depend
 * on a wallpaper type or a sensor.
 */
#include "settings/choice_lists.h"

#include "foundation/helpers.h"
#include "foundation/lang.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/suite_options.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/sleep_timer.h"
#include "settings/title_bar.h"

#include <algorithm>
#include <iterator>

ChoiceLists choiceLists;

// These images are redone by the function that changes or rereads their setting. One added here
// also belongs in the list in ResetRowTextImages.
GfxImage dateSampleImage;
GfxImage timeSampleImage;
GfxImage time2SampleImage;
GfxImage appointmentDateSampleImage;
GfxImage appointmentTimeSampleImage;
GfxImage clockFolderImage;
GfxImage clock2FolderImage;
GfxImage weatherNameImage;
GfxImage displayModeImage;
GfxImage alignmentImage;
GfxImage passwordDelayImage;
GfxImage wallpaperPathImage;
GfxImage wallpaperLPathImage;
GfxImage lockSoundPathImage;
GfxImage unlockSoundPathImage;

namespace {

constexpr COLORREF ChoiceInk = 0x050505;
constexpr COLORREF ChoiceGround = 0xC8C8C8;
constexpr COLORREF ValueInk = 0xFFFFFF;
constexpr COLORREF ValueBoxGround = 0xDC8246;  // (70, 130, 220), the on box
constexpr size_t SampleLength = 2 * MAX_PATH;

// Must stay ascending, because PasswordTimeToIndex searches from the top, and in step with the
// labels in DelaySlots.
constexpr DWORD DelaySeconds[7] = {0, 60, 300, 900, 3600, 14400, 43200};

// The key as it stands in the language file, with its equals sign, and the text passed along as
// the fallback.
struct LangSlot {
    const WCHAR* key;
    const WCHAR* builtIn;
};

constexpr LangSlot DateSlots[3] = {{u"s_DefaultDateFormat1=", u"dddd', 'd MMMM"},
                                   {u"s_DefaultDateFormat2=", u"dddd', 'MMMM d"},
                                   {u"s_DefaultDateFormat3=", u"d MMMM', 'dddd"}};
constexpr LangSlot TimeSlots[3] = {{u"s_DefaultTimeFormat1=", u"H':'mm"},
                                   {u"s_DefaultTimeFormat2=", u"h':'mm tt"},
                                   {u"s_DefaultTimeFormat3=", u"h':'mm':'ss tt"}};
// The empty first picture is a real choice: RenderAptDateSample shows it as the user's short date.
constexpr LangSlot AptDateSlots[3] = {{u"s_DefaultAptDateFormat1=", u""},
                                      {u"s_DefaultAptDateFormat2=", u"ddd', 'd' 'MMM"},
                                      {u"s_DefaultAptDateFormat3=", u"d'/'M"}};
constexpr LangSlot AptTimeSlots[3] = {{u"s_DefaultAptTimeFormat1=", u"h':'mmt"},
                                      {u"s_DefaultAptTimeFormat2=", u"h':'mmtt"},
                                      {u"s_DefaultAptTimeFormat3=", u"H':'mm"}};
// The last folder is empty by default; Match puts a folder found in no slot there.
constexpr LangSlot ClockSlots[6] = {{u"s_DefaultClockPath1=", u"clock\\"},  {u"s_DefaultClockPath2=", u"clockH\\"},
                                    {u"s_DefaultClockPath3=", u"clockA\\"}, {u"s_DefaultClockPath4=", u"clockD\\"},
                                    {u"s_DefaultClockPath5=", u"clockS\\"}, {u"s_DefaultClockPath6=", u""}};
constexpr LangSlot DelaySlots[7] = {
    {u"s_Immediately=", u"Immediately"},       {u"s_After1minute=", u"After 1 minute"},
    {u"s_After5minutes=", u"After 5 minutes"}, {u"s_After15minutes=", u"After 15 minutes"},
    {u"s_After1hour=", u"After 1 hour"},       {u"s_After4hours=", u"After 4 hours"},
    {u"s_After12hours=", u"After 12 hours"}};
constexpr LangSlot AlignmentSlots[3] = {{u"s_Left=", u"Left"}, {u"s_Center=", u"Center"}, {u"s_Right=", u"Right"}};

// The shared Slots parameter makes a list and its key table of different lengths a compile error.
template <size_t Slots, size_t Length>
void ReadSlots(FILE* lang, WCHAR (&slots)[Slots][Length], const LangSlot (&keys)[Slots])
{
    for (size_t i = 0; i < Slots; ++i) ReadLangString(lang, keys[i].key, slots[i], keys[i].builtIn, Length);
}

// A list and the setting it fills, with its rule of comparison.
enum class Case : BYTE { Counts, Ignored };

// A flat view of one two-dimensional list and its setting, so that Match and Choose need not be
// templates. It owns nothing and points straight into choiceLists and stored, so writes go through
// to both.
struct ListOf {
    WCHAR* slots;
    size_t slotLength;
    int count;
    WCHAR* setting;
    size_t settingLength;
    Case compare;
};

template <size_t Slots, size_t Length, size_t SettingLength>
ListOf List(WCHAR (&slots)[Slots][Length], WCHAR (&setting)[SettingLength], Case compare)
{
    return {&slots[0][0], Length, static_cast<int>(Slots), setting, SettingLength, compare};
}

// The setting's slot, or the last slot holding a copy of the setting.
int Match(const ListOf& list)
{
    for (int i = 0; i < list.count; ++i) {
        const WCHAR* slot = list.slots + static_cast<size_t>(i) * list.slotLength;
        // Case must count for date and time pictures, where H is the 24-hour and h the 12-hour
        // clock.
        const int differs = list.compare == Case::Counts ? wcsncmp(list.setting, slot, ChoiceLength)
                                                         : _wcsnicmp(list.setting, slot, ChoiceLength);
        if (differs == 0) return i;
    }
    const int last = list.count - 1;
    // An unknown setting replaces the last choice in the list, so the user's own value stays
    // selectable. The two clocks share the time formats and the clock folders, so a value put
    // there for one is also offered for the other.
    StringCchCopy(list.slots + static_cast<size_t>(last) * list.slotLength, list.slotLength, list.setting);
    return last;
}

int Choose(const ListOf& list, int index)
{
    const int chosen = index == MatchSetting ? Match(list) : std::clamp(index, 0, list.count - 1);
    // After a match that ignores case, the setting takes the slot's spelling: a stored "CLOCKH\"
    // becomes "clockH\".
    StringCchCopy(list.setting, list.settingLength, list.slots + static_cast<size_t>(chosen) * list.slotLength);
    return chosen;
}

// For settings stored as a number. The stored value is clamped as well as the index, so an
// alignment of 9 read from the settings becomes 2, the last of three.
int ChooseNumber(int index, BYTE current, int count)
{
    return std::clamp(index == MatchSetting ? static_cast<int>(current) : index, 0, count - 1);
}

void RenderLine(GfxImage& image, LPCWSTR text)
{
    // Empty text drops the old image, so a cleared path does not go on showing its former text.
    if (text[0] == 0) {
        image.Reset(false);
        return;
    }
    image.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, ChoiceInk, text, DT_SINGLELINE, 0, 0, 0, ChoiceGround,
                     false, 0);
}

// "picture", a new line and the value it gives, centred on the screen.
void RenderSample(GfxImage& image, LPCWSTR picture, LPCWSTR value)
{
    WCHAR text[SampleLength];
    FormatString(text, SampleLength, u"%s\n%s", picture, value);
    image.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, ChoiceInk, text, DT_CENTER, screenWidth,
                     3 * labelFontHeight, 0, ChoiceGround, false, 0);
}

// A value text inside the on box.
void RenderBoxText(GfxImage& image, LPCWSTR text)
{
    image.RenderText(mainDisplay, ScaleValue(13), FW_NORMAL, ValueInk, text, DT_SINGLELINE, 0, 0, 0, ValueBoxGround,
                     stored.shadow.dropShadow != 0, stored.shadow.dropShadowOffset);
}

void FormatTimeNow(LPCWSTR picture, WCHAR (&out)[FormatLength])
{
    out[0] = 0;
    // The null time means the current local time. A picture the system rejects gives an empty
    // text, and the sample then shows the picture alone.
    if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, 0, nullptr, picture, out, static_cast<int>(FormatLength)) == 0) out[0] = 0;
}

void RenderAptTimeSample()
{
    WCHAR now[FormatLength];
    FormatTimeNow(stored.AppointmentTimeFormat, now);
    RenderSample(appointmentTimeSampleImage, stored.AppointmentTimeFormat, now);
}

void RenderAptDateSample()
{
    WCHAR today[MAX_PATH] = {};
    const bool shortDate = stored.AppointmentDateFormat[0] == 0;
    // GetDateFormat accepts DATE_SHORTDATE only with a null picture, so flag, picture and locale
    // switch together.
    if (GetDateFormat(shortDate ? LOCALE_USER_DEFAULT : LOCALE_SYSTEM_DEFAULT, shortDate ? DATE_SHORTDATE : 0, nullptr,
                      shortDate ? nullptr : stored.AppointmentDateFormat, today, MAX_PATH) == 0)
        today[0] = 0;
    RenderSample(appointmentDateSampleImage, stored.AppointmentDateFormat, today);
}

bool IsGifPath(const WCHAR* path)
{
    const size_t length = wcslen(path);
    // The length test comes first, so the pointer never falls before the start of a short path.
    return length >= 4 && _wcsicmp(path + length - 4, u".gif") == 0;
}

// The value again from the suite key; none when it is missing or too long.
void ReadPath(SuiteOption option, WCHAR (&path)[PathLength])
{
    HKEY key = nullptr;
    bool read = false;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        read = ReadOption(key, option, {.textValue = path, .textCapacity = PathLength});
        RegCloseKey(key);
    }
    // This also covers a key that would not open, so an earlier path does not linger in the
    // setting.
    if (!read) path[0] = 0;
}

void RenderPath(GfxImage& image, const WCHAR* path) { RenderLine(image, path); }

}  // namespace

// Loading again also overwrites a custom value that Match left in a last slot; selecting with
// MatchSetting afterwards puts it back.
void ReadChoiceLists(FILE* lang)
{
    ChoiceLists& c = choiceLists;
    ReadSlots(lang, c.dateFormats, DateSlots);
    ReadSlots(lang, c.timeFormats, TimeSlots);
    ReadSlots(lang, c.clockFolders, ClockSlots);
    ReadSlots(lang, c.appointmentDateFormats, AptDateSlots);
    ReadSlots(lang, c.appointmentTimeFormats, AptTimeSlots);
    ReadSlots(lang, c.passwordDelays, DelaySlots);
    ReadSlots(lang, c.alignments, AlignmentSlots);
}

int SelectDateFormat(int index)
{
    const int chosen = Choose(List(choiceLists.dateFormats, stored.DateFormat, Case::Counts), index);
    RefreshDateSample();
    return chosen;
}

int SelectTimeFormat(int index)
{
    const int chosen = Choose(List(choiceLists.timeFormats, stored.TimeFormat, Case::Counts), index);
    // Forgetting the last text forces a redraw. At 9:05 the pictures H':'mm and h':'mm give the
    // same text, and the sample would otherwise keep the old picture.
    choiceLists.lastTime[0] = 0;
    RefreshTimeSamples();
    return chosen;
}

int SelectTime2Format(int index)
{
    const int chosen = Choose(List(choiceLists.timeFormats, stored.Time2Format, Case::Counts), index);
    // The second clock keeps its own last text, so clearing it leaves the first clock's sample
    // alone.
    choiceLists.lastTime2[0] = 0;
    RefreshTimeSamples();
    return chosen;
}

int SelectAptTimeFormat(int index)
{
    const int chosen =
        Choose(List(choiceLists.appointmentTimeFormats, stored.AppointmentTimeFormat, Case::Ignored), index);
    RenderAptTimeSample();
    return chosen;
}

int SelectAptDateFormat(int index)
{
    const int chosen =
        Choose(List(choiceLists.appointmentDateFormats, stored.AppointmentDateFormat, Case::Ignored), index);
    RenderAptDateSample();
    return chosen;
}

int SelectClockFolder(int index)
{
    const int chosen = Choose(List(choiceLists.clockFolders, stored.ClockPath, Case::Ignored), index);
    RenderLine(clockFolderImage, stored.ClockPath);
    return chosen;
}

int SelectClock2Folder(int index)
{
    const int chosen = Choose(List(choiceLists.clockFolders, stored.Clock2Path, Case::Ignored), index);
    RenderLine(clock2FolderImage, stored.Clock2Path);
    return chosen;
}

// The setting is in seconds, not an index, so it is converted both ways. Writing it back rounds a
// stored delay down to a listed one: 1000 seconds matches index 3 and is stored as 900.
int SelectPasswordTime(int index)
{
    const int chosen = index == MatchSetting ? PasswordTimeToIndex(stored.PasswordTime)
                                             : std::clamp(index, 0, static_cast<int>(std::size(DelaySeconds)) - 1);
    stored.PasswordTime = PasswordTimeFromIndex(chosen);
    RenderLine(passwordDelayImage, choiceLists.passwordDelays[chosen]);
    return chosen;
}

// Returns the clamped index, which may differ from the one passed in; callers should keep the
// returned one.
int SelectWeatherSource(int index)
{
    const int chosen = ChooseNumber(index, stored.ShowWeather, static_cast<int>(std::size(WeatherSources)));
    stored.ShowWeather = static_cast<BYTE>(chosen);
    RenderLine(weatherNameImage, WeatherSources[chosen]);
    return chosen;
}

int SelectDisplayMode(int index)
{
    const int chosen = ChooseNumber(index, stored.DisplayMode, static_cast<int>(std::size(DisplayModeNames)));
    stored.DisplayMode = static_cast<BYTE>(chosen);
    RenderBoxText(displayModeImage, DisplayModeNames[chosen]);
    return chosen;
}

int SelectAlignment(int index)
{
    const int chosen =
        ChooseNumber(index, stored.AlignAppointment, static_cast<int>(std::size(choiceLists.alignments)));
    stored.AlignAppointment = static_cast<BYTE>(chosen);
    RenderBoxText(alignmentImage, choiceLists.alignments[chosen]);
    return chosen;
}

// Must list the same kinds as SelectChoice, which answers 0 for others, a value that looks like a
// valid first choice.
bool IsChoiceKind(OptionKind kind)
{
    switch (kind) {
    case KindDisplayMode:
    case KindAlignment:
    case KindDateFormat:
    case KindTimeFormat:
    case KindAptTimeFormat:
    case KindAptDateFormat:
    case KindTime2Format:
    case KindWeatherSource:
    case KindClockFolder:
    case KindPasswordTime:
    case KindClock2Folder: return true;
    default: return false;
    }
}

// The index may be MatchSetting for any of these kinds. The call changes stored and the row's
// image but writes nothing to the registry.
int SelectChoice(OptionKind kind, int index)
{
    switch (kind) {
    case KindDisplayMode: return SelectDisplayMode(index);
    case KindAlignment: return SelectAlignment(index);
    case KindDateFormat: return SelectDateFormat(index);
    case KindTimeFormat: return SelectTimeFormat(index);
    case KindAptTimeFormat: return SelectAptTimeFormat(index);
    case KindAptDateFormat: return SelectAptDateFormat(index);
    case KindTime2Format: return SelectTime2Format(index);
    case KindWeatherSource: return SelectWeatherSource(index);
    case KindClockFolder: return SelectClockFolder(index);
    case KindPasswordTime: return SelectPasswordTime(index);
    case KindClock2Folder: return SelectClock2Folder(index);
    default: return 0;
    }
}

// Finds the longest listed delay not above the given one. For 1000 the steps 43200, 14400 and 3600
// are too long and 900 fits, giving 3; anything under 60 gives 0.
int PasswordTimeToIndex(DWORD seconds)
{
    for (int i = static_cast<int>(std::size(DelaySeconds)) - 1; i > 0; --i)
        if (seconds >= DelaySeconds[i]) return i;
    return 0;
}

// An index out of range gives 0 seconds, the same as the first choice.
DWORD PasswordTimeFromIndex(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(DelaySeconds)) ? DelaySeconds[index] : 0;
}

// Rereads the path but leaves the rows that depend on it; ApplyGifRule works from the stored
// paths, so it has to run after this.
void RefreshWallpaperRow()
{
    ReadPath(SuiteOption::Wallpaper, stored.Wallpaper);
    RenderPath(wallpaperPathImage, stored.Wallpaper);
}

void RefreshWallpaperLRow()
{
    ReadPath(SuiteOption::WallpaperL, stored.WallpaperL);
    RenderPath(wallpaperLPathImage, stored.WallpaperL);
}

void RefreshLockSoundRow()
{
    ReadPath(SuiteOption::LockSound, stored.LockSound);
    RenderPath(lockSoundPathImage, stored.LockSound);
    // The row's value follows from the path: on when there is a sound, off when it is empty. The
    // row locator must be set before this call.
    RowAt(optionTable.lockSoundRow).value = stored.LockSound[0] != 0 ? 1 : 0;
}

void RefreshUnlockSoundRow()
{
    ReadPath(SuiteOption::UnlockSound, stored.UnlockSound);
    RenderPath(unlockSoundPathImage, stored.UnlockSound);
    RowAt(optionTable.unlockSoundRow).value = stored.UnlockSound[0] != 0 ? 1 : 0;
}

// One GIF among the two wallpapers is enough to enable the rows. Run it after both paths are
// loaded and again when either changes.
void ApplyGifRule()
{
    const BYTE parent = IsGifPath(stored.Wallpaper) || IsGifPath(stored.WallpaperL) ? AlwaysEnabled : AlwaysDisabled;
    const RowLocator speed = optionTable.gifRow;
    RowAt(speed).parent = parent;
    // The rule also covers the row directly after the located one, so the two must stay neighbours
    // in the table.
    RowAt({speed.page, static_cast<BYTE>(speed.row + 1)}).parent = parent;
}

// The test is whether the registry value can be read; its content, the stylus being in or out, is
// ignored.
bool HasStylusSensor()
{
    DWORD status = 0;
    return SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus", &status));
}

void ApplyStylusRule()
{
    // Fixed positions in the option table: moving a row on this page, or the page itself, means
    // changing these numbers.
    constexpr BYTE OthersPage = 10, StylusOut = 3, StylusIn = 4;
    OptionRow* rows = optionTable.pages[OthersPage].rows;
    const bool sensor = HasStylusSensor();
    rows[StylusOut].parent = sensor ? AlwaysEnabled : AlwaysDisabled;
    // A parent is given as the row's index plus one, here 4 for row 3, so the second row depends
    // on the first when the sensor exists.
    rows[StylusIn].parent = sensor ? StylusOut + 1 : AlwaysDisabled;
}

// Cheap enough to call repeatedly, since images are redone when a formatted time has changed: a
// picture without seconds costs one rendering a minute.
void RefreshTimeSamples()
{
    WCHAR now[FormatLength];
    FormatTimeNow(stored.TimeFormat, now);
    if (_wcsnicmp(now, choiceLists.lastTime, wcslen(now)) != 0) {
        StringCchCopy(choiceLists.lastTime, FormatLength, now);
        // The title clock, the appointment time sample and the sleep text have no check of their
        // own; they follow the first clock's change.
        RenderTitleClock(now);
        RenderSample(timeSampleImage, stored.TimeFormat, now);
        RenderAptTimeSample();
        RefreshSleepText();
    }
    // The buffer is reused, which is fine because the first clock's text has already been copied
    // and rendered.
    FormatTimeNow(stored.Time2Format, now);
    if (_wcsnicmp(now, choiceLists.lastTime2, wcslen(now)) != 0) {
        StringCchCopy(choiceLists.lastTime2, FormatLength, now);
        RenderSample(time2SampleImage, stored.Time2Format, now);
        RefreshSleepText();
    }
}

// Keeps no last text, unlike the times, so each call renders the sample again.
void RefreshDateSample()
{
    WCHAR today[MAX_PATH] = {};
    if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, 0, nullptr, stored.DateFormat, today, MAX_PATH) == 0) today[0] = 0;
    RenderSample(dateSampleImage, stored.DateFormat, today);
}

void ResetRowTextImages()
{
    GfxImage* images[] = {&dateSampleImage,
                          &timeSampleImage,
                          &time2SampleImage,
                          &appointmentDateSampleImage,
                          &appointmentTimeSampleImage,
                          &clockFolderImage,
                          &clock2FolderImage,
                          &weatherNameImage,
                          &displayModeImage,
                          &alignmentImage,
                          &passwordDelayImage,
                          &wallpaperPathImage,
                          &wallpaperLPathImage,
                          &lockSoundPathImage,
                          &unlockSoundPathImage};
    for (GfxImage* image : images) image->Reset(true);
}
