/*
 * Finds today's temperatures and icon in one of seven weather sources and draws them on the lock
 * screen. UpdateWeather picks the loader by the ShowWeather setting. Each loader first clears the
 * shown state, then reads the registry, a file or a database, checks what it finds and gives up at
 * a value it cannot use, which leaves the weather hidden. On success it loads the icon and then
 * calls PlaceWeather, in that order, since the positions depend on the picture's size. DrawWeather
 * uses nothing but the stored pictures, positions and shown flag, so a frame reads no source.
 */
#include "lockscreen/panels/weather.h"

#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/text.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/panels/weather_db.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

WeatherState& weather = lockScreen.weather;
WeatherPictures& weatherPictures = lockScreen.weatherPictures;

namespace {

// Day names, the forecast keys' day codes and the cache's weekdays are
// English whatever the phone's language.
constexpr LCID EnglishLocale = 1033;
constexpr const WCHAR* Degree = u"\u00B0";
// The strip "weather.png" holds this many icons side by side.
constexpr int StripIcons = 31;
// Temperatures beyond these are no temperatures (WeatherPanel's missing
// value, -9999, lies on the edge).
constexpr int LowestNumber = -9999;
constexpr int HighestNumber = 9999;
constexpr int MissingTemperature = -9999;

// ---- reading outside values -------------------------------------------------------

class OpenKey {
public:
    OpenKey(HKEY root, LPCWSTR path)
    {
        // A failed open leaves the handle null, which is what the bool test and the destructor go
        // by.
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
    }
    ~OpenKey()
    {
        if (key != nullptr) RegCloseKey(key);
    }
    // A copy would close the same key a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    explicit operator bool() const { return key != nullptr; }
    HKEY get() const { return key; }

private:
    HKEY key = nullptr;
};

// Missing is kept apart from Bad so that a setting that was never written can fall back to its
// default, while one of the wrong type or size stops the load.
enum class Read { Found, Missing, Bad };

// A REG_DWORD of four bytes.
Read ReadDword(HKEY key, LPCWSTR name, DWORD& value)
{
    DWORD type = 0, data = 0, size = sizeof data;
    // Data longer than four bytes does not fit and comes back as an error, which counts as Bad.
    // The caller's value is written just when Found is returned, so its earlier content serves as
    // the default.
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    if (result == ERROR_FILE_NOT_FOUND) return Read::Missing;
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return Read::Bad;
    value = data;
    return Read::Found;
}

// A setting that may be missing (then it keeps its default) but not wrong.
bool ReadOptionalDword(HKEY key, LPCWSTR name, DWORD& value) { return ReadDword(key, name, value) != Read::Bad; }

bool ReadRequiredDword(HKEY key, LPCWSTR name, DWORD& value) { return ReadDword(key, name, value) == Read::Found; }

// A REG_SZ that fits a buffer of capacity characters, its terminator included.
Read ReadText(HKEY key, LPCWSTR name, LPWSTR text, size_t capacity)
{
    DWORD type = 0, size = 0;
    // This query passes no buffer and tells the type alone; the text is read after the type is
    // known to be REG_SZ, and a failure of that read is Bad, not Missing.
    const LONG probe = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size);
    if (probe == ERROR_FILE_NOT_FOUND) return Read::Missing;
    if (probe != ERROR_SUCCESS || type != REG_SZ) return Read::Bad;
    return ReadRegistryText(key, name, text, capacity) == ERROR_SUCCESS ? Read::Found : Read::Bad;
}

template <size_t N> bool ReadRequiredText(HKEY key, LPCWSTR name, WCHAR (&text)[N])
{
    return ReadText(key, name, text, N) == Read::Found;
}

// The text as plain ASCII with the blanks around it gone; false for any
// other character.
bool AsciiOf(LPCWSTR text, std::string& ascii)
{
    ascii.clear();
    for (const WCHAR* c = text; *c != 0; ++c) {
        if (*c > 0x7E) return false;
        ascii += static_cast<char>(*c);
    }
    const size_t first = ascii.find_first_not_of(" \t\r\n");
    const size_t last = ascii.find_last_not_of(" \t\r\n");
    // A text of nothing but blanks becomes an empty string and still returns true, so the parsers
    // test for empty themselves.
    ascii = first == std::string::npos ? std::string() : ascii.substr(first, last - first + 1);
    return true;
}

// A whole number in low..high and nothing else.
bool ParseWhole(LPCWSTR text, int low, int high, int& value)
{
    std::string ascii;
    if (!AsciiOf(text, ascii) || ascii.empty()) return false;
    size_t at = ascii[0] == '-' || ascii[0] == '+' ? 1 : 0;
    // Refuses a lone sign and more than six digits, which keeps strtol far from overflow. " -12 "
    // is trimmed to "-12", has two digits after the sign and gives -12.
    if (at == ascii.size() || ascii.size() - at > 6) return false;
    for (size_t i = at; i < ascii.size(); ++i)
        if (ascii[i] < '0' || ascii[i] > '9') return false;
    const long number = std::strtol(ascii.c_str(), nullptr, 10);
    // The range is checked last, and value stays untouched on every failure.
    if (number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// A decimal number of whole degrees' range and nothing else.
bool ParseDecimal(LPCWSTR text, double& value)
{
    std::string ascii;
    if (!AsciiOf(text, ascii) || ascii.empty()) return false;
    // strtod by itself would also take "inf", "nan", hexadecimal and exponent forms; this filter
    // keeps their letters out.
    for (char c : ascii)
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.') return false;
    char* end = nullptr;
    const double number = std::strtod(ascii.c_str(), &end);
    // The whole text has to be used up: for "1-2" strtod stops after the 1, and the text is
    // refused.
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(number) || std::fabs(number) > HighestNumber)
        return false;
    value = number;
    return true;
}

// One or two digits: the forecast programs' icon codes, which name a file.
bool IsIconCode(LPCWSTR code)
{
    const size_t length = wcslen(code);
    if (length < 1 || length > 2) return false;
    for (size_t i = 0; i < length; ++i)
        if (code[i] < u'0' || code[i] > u'9') return false;
    return true;
}

// A name that can stand as one component of a file name: no separator, no
// drive, no wildcard, not "." or "..".
bool IsPlainName(LPCWSTR name)
{
    if (name[0] == 0 || wcscmp(name, u".") == 0 || wcscmp(name, u"..") == 0) return false;
    // Control characters are refused along with the characters that have a meaning in a path.
    for (const WCHAR* c = name; *c != 0; ++c)
        if (*c < 0x20 || wcschr(u"\\/:*?\"<>|", *c) != nullptr) return false;
    return true;
}

// The fields of a text split at '|'.
std::vector<std::u16string> Fields(LPCWSTR text)
{
    // Starts with one field, so an empty text yields one empty field. Empty fields are kept, which
    // holds the positions fixed: "a||b" gives three fields, the middle one empty.
    std::vector<std::u16string> fields(1);
    for (const WCHAR* c = text; *c != 0; ++c) {
        if (*c == u'|') fields.emplace_back();
        else fields.back() += *c;
    }
    return fields;
}

// ---- today ---------------------------------------------------------------------------

SYSTEMTIME Today()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

template <size_t N> bool FormatToday(const SYSTEMTIME& today, LPCWSTR picture, WCHAR (&text)[N])
{
    // GetDateFormat returns 0 when the text does not fit in the array, so a cut date is never
    // compared.
    return GetDateFormat(EnglishLocale, 0, &today, picture, text, static_cast<int>(N)) != 0;
}

// Days since the OLE date origin.
bool OleDay(const SYSTEMTIME& today, int& day)
{
    SYSTEMTIME midnight = today;
    // Without the time of day the converted date has no fraction, and the whole number names the
    // same day at any hour.
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    FILETIME fileTime{};
    DATE date = 0;
    if (!SystemTimeToFileTime(&midnight, &fileTime) || !FileTimeToVariantTime(&fileTime, &date)) return false;
    day = static_cast<int>(date);
    return true;
}

// Indexed by wDayOfWeek, which counts from Sunday as 0.
constexpr const WCHAR* WeekdayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};

// ---- showing -------------------------------------------------------------------------

enum class Layout { Column, Strip, Htc, ForecastCache };

// Nothing to show; the pictures stay as they are.
void ClearWeather()
{
    weather.icon = 0;
    // This flag alone keeps DrawWeather from drawing the pictures left from an earlier load.
    weather.shown = 0;
}

void LogLine(LPCWSTR format, LPCWSTR text)
{
    if (logEnabled) LogPrintf(format, text);
}

// "<program folder>\gfx\weather\<name>" into the icon; a missing picture
// leaves it empty.
void LoadIcon(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\weather\\%s", program.programFolder, name);
    weatherPictures.icon.Reset(true);
    // A path that was cut short could name a different file, so it is not tried. The icon was
    // emptied before, so no earlier source's picture remains either way.
    if (!truncated) weatherPictures.icon.Load(mainDisplay, path, 0, 0, 0, false);
}

void LoadNumberedIcon(int number)
{
    WCHAR name[32];
    FormatString(name, 32, u"%d.png", number);
    LoadIcon(name);
}

// Icon number of the strip, cut out of "weather.png".
void LoadStripIcon(int number)
{
    GfxImage strip;
    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\gfx\\weather\\weather.png", program.programFolder);
    weatherPictures.icon.Reset(true);
    if (truncated || !strip.Load(mainDisplay, path, 0, 0, 0, false) || !strip.HasPixels()) return;
    // With a strip 1550 wide each icon is 50 wide, and icon 4 is cut from x 200. The number must
    // be within 0..30, which the callers check.
    const LONG width = strip.width / StripIcons;
    if (width > 0) weatherPictures.icon.CopyFrom(strip, width, strip.height, width * number, 0, 0);
}

void LoadHtcIcon(LPCWSTR code, bool leadingZero)
{
    WCHAR name[32];
    // With the leading zero asked for, code "5" names "HH_WEATHER_05.png"; without it,
    // "HH_WEATHER_5.png".
    FormatString(name, 32, leadingZero ? u"HH_WEATHER_0%s.png" : u"HH_WEATHER_%s.png", code);
    LoadIcon(name);
}

// The temperature text and the icon, already loaded, placed by the layout.
void PlaceWeather(int icon, LPCWSTR text, Layout layout)
{
    RenderWeatherText(text);
    const int iconWidth = static_cast<int>(weatherPictures.icon.HasPixels() ? weatherPictures.icon.width : 0);
    const int textWidth = static_cast<int>(weatherPictures.text.HasPixels() ? weatherPictures.text.width : 0);
    weather.iconDrop = 0;
    switch (layout) {
    case Layout::Column:
        // Both pictures are centred in a column 50 units wide: at scale 1, an icon 40 wide starts
        // at x 5.
        weather.iconX = (ScaleValue(50) - iconWidth) / 2;
        weather.textX = (ScaleValue(50) - textWidth) / 2;
        break;
    case Layout::Strip:
        weather.iconX = ScaleValue(6);
        // A text wider than its 44 units starts at the screen's edge instead of left of it.
        weather.textX = std::max(0, (ScaleValue(44) - textWidth) / 2);
        break;
    case Layout::Htc:
        weather.iconX = 0;
        // The text is centred under the icon, which itself stands at the left edge.
        weather.textX = std::max(0, (iconWidth - textWidth) / 2);
        break;
    case Layout::ForecastCache:
        // The cache's icons have a margin of their own.
        weather.iconX = ScaleValue(-1);
        weather.textX = std::max(0, (iconWidth - textWidth) / 2 + weather.iconX);
        // Moves the icon down by twice its shift to the left, two units in all, to make up for the
        // margin in the picture.
        weather.iconDrop = -2 * weather.iconX;
        break;
    }
    // Comes after iconDrop is set, because WeatherIconY adds it, and uses the new icon's height.
    lockLayout.weatherIconY = WeatherIconY(lockLayout.bottomBarY);
    weather.icon = icon;
    // Icon number 0 counts as nothing to show, even with a text and pictures in place.
    weather.shown = icon != 0;
}

// "%d°/%d°", a missing value as "-".
void FormatTemperatures(WCHAR (&text)[WeatherTextLength], int high, int low)
{
    WCHAR first[16], second[16];
    if (high == MissingTemperature) FormatString(first, 16, u"-");
    else FormatString(first, 16, u"%d%s", high, Degree);
    if (low == MissingTemperature) FormatString(second, 16, u"-");
    else FormatString(second, 16, u"%d%s", low, Degree);
    FormatString(text, WeatherTextLength, u"%s/%s", first, second);
}

// ---- source 1: the strip program's day lists ---------------------------------------

constexpr const WCHAR* SpbKey = u"Software\\Spb Software House\\Spb Weather\\Settings\\";
constexpr int SpbCities = 11;
constexpr int SpbDays = 51;
// Unit codes from this number up mark an entry's temperatures as Fahrenheit.
constexpr int SpbFahrenheitUnits = 514;
constexpr int StripHighest = StripIcons - 1;

// A number of a day list; false when the key is missing or no whole number
// follows it.
bool DayNumber(LPCWSTR list, LPCWSTR key, int low, int high, int& value)
{
    WCHAR text[KeyValueTextLength];
    GetKeyValueText(list, key, text);
    return ParseWhole(text, low, high, value);
}

// The key of the city that the client shows, or false.
bool FindSpbCity(DWORD cityId, WCHAR (&path)[MAX_PATH])
{
    for (int i = 0; i < SpbCities; ++i) {
        FormatString(path, MAX_PATH, u"%sCities\\%d", SpbKey, i);
        OpenKey city(HKEY_CURRENT_USER, path);
        DWORD id = 0;
        if (city && ReadRequiredDword(city.get(), u"ID", id) && id == cityId) return true;
    }
    return false;
}

}  // namespace

void LoadSpbWeather()
{
    ClearWeather();
    OpenKey settings(HKEY_CURRENT_USER, SpbKey);
    if (!settings) return;
    DWORD views = 0, units = 0, cityId = 0;
    if (!ReadOptionalDword(settings.get(), u"Views Options", views) ||
        !ReadOptionalDword(settings.get(), u"Units", units))
        return;
    // The shown client's number sits in bits 8 to 11: 0x0300 gives 3. The value 15 is taken as
    // client 0.
    DWORD client = (views >> 8) & 0xF;
    if (client == 15) client = 0;
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%sClients\\Spb Weather\\%u", SpbKey, client);
    {
        // The braces close the client's key before path is used again for the city.
        OpenKey clientKey(HKEY_CURRENT_USER, path);
        if (!clientKey || !ReadRequiredDword(clientKey.get(), u"City ID", cityId)) return;
    }
    if (!FindSpbCity(cityId, path)) return;
    OpenKey city(HKEY_CURRENT_USER, path);
    if (!city) return;

    WCHAR today[16];
    if (!FormatToday(Today(), u"yyyyMMdd", today)) return;
    // The starting temperatures lie on the far sides, so the first entry normally replaces both,
    // and sky -1 means that no entry for today was found.
    int high = -200, low = 200, sky = -1, unit = 0;
    for (int day = 0; day < SpbDays; ++day) {
        WCHAR name[16];
        FormatString(name, 16, u"Day%d", day);
        WCHAR list[130];
        const Read read = ReadText(city.get(), name, list, std::size(list));
        // Gaps in the numbering are allowed, so a missing or empty entry does not end the search,
        // while one of the wrong type or length gives up the whole load.
        if (read == Read::Missing || (read == Read::Found && list[0] == 0)) continue;
        if (read == Read::Bad) return;
        WCHAR date[KeyValueTextLength];
        GetKeyValueText(list, u"fd=", date);
        // Entries of other days are skipped before their numbers are looked at, so a broken one
        // among them does no harm.
        if (_wcsicmp(date, today) != 0) continue;
        int entryHigh = 0, entryLow = 0, hour = 0, entrySky = 0, entryUnit = 0;
        if (!DayNumber(list, u"thi=", LowestNumber, HighestNumber, entryHigh) ||
            !DayNumber(list, u"tlo=", LowestNumber, HighestNumber, entryLow) ||
            !DayNumber(list, u"fhr=", 0, 23, hour) || !DayNumber(list, u"sc=", 0, StripHighest, entrySky) ||
            !DayNumber(list, u"un=", 0, 0xFFFF, entryUnit))
            return;
        // A day may have several entries, and the extremes of all of them count: 12/5 and 18/9
        // give 18/5.
        high = std::max(high, entryHigh);
        low = std::min(low, entryLow);
        // The afternoon's sky stands for the day.
        if (sky < 0 || (hour >= 12 && hour <= 17)) {
            sky = entrySky;
            unit = entryUnit;
        }
    }
    // Nothing for today: the old text is emptied, and the weather stays hidden because
    // ClearWeather has already run.
    if (sky < 0) {
        weatherPictures.text.Reset(true);
        weather.text[0] = 0;
        weather.iconX = ScaleValue(6);
        return;
    }
    const bool showFahrenheit = (units & 0xF) != 0;
    // The unit comes from the entry that supplied the sky and is applied to both temperatures.
    const bool dataFahrenheit = unit >= SpbFahrenheitUnits;
    // Converts just when the data and the setting differ; otherwise the numbers are shown as
    // stored.
    if (showFahrenheit && !dataFahrenheit) {
        high = CelsiusToFahrenheit(high);
        low = CelsiusToFahrenheit(low);
    } else if (!showFahrenheit && dataFahrenheit) {
        high = FahrenheitToCelsius(high);
        low = FahrenheitToCelsius(low);
    }
    WCHAR text[WeatherTextLength];
    FormatString(text, WeatherTextLength, u"%d%s/%d%s", high, Degree, low, Degree);
    LoadStripIcon(sky);
    PlaceWeather(sky, text, Layout::Strip);
}

// ---- source 2: the forecast file -------------------------------------------------------

namespace {

constexpr const WCHAR* WeatherPanelKey = u"Software\\MarsWare\\WeatherPanel";
constexpr int WeatherPanelCities = 11;
constexpr int ForecastRecordLines = 17;
// Up to 260 characters, the line end and the terminator.
constexpr int ForecastLineRoom = 262;

enum class Line { Read, End, Bad };

// One line without its end; Bad for a line longer than the record allows.
Line ReadLine(FILE* file, WCHAR (&line)[ForecastLineRoom])
{
    // A read error also ends up as End; the callers treat anything but Read as a failure.
    if (fgetws(line, ForecastLineRoom, file) == nullptr) return Line::End;
    size_t length = wcslen(line);
    const bool ended = length > 0 && line[length - 1] == u'\n';
    // No line end before the end of the file means that the buffer filled up first. Going on would
    // take the rest of the line for the next one and shift the record's line count. The last line
    // of the file may lack its line end.
    if (!ended && !std::feof(file)) return Line::Bad;
    while (length > 0 && (line[length - 1] == u'\n' || line[length - 1] == u'\r')) line[--length] = 0;
    return Line::Read;
}

// The name of the first city of order 0.
bool FindWeatherPanelCity(WCHAR (&city)[MAX_PATH])
{
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\Cities", WeatherPanelKey);
    OpenKey cities(HKEY_CURRENT_USER, path);
    if (!cities) return false;
    for (DWORD i = 0; i < WeatherPanelCities; ++i) {
        // RegEnumKeyEx replaces the size with the length of the name it returned, so it is set
        // again for each key.
        DWORD size = MAX_PATH;
        // Running out of keys also arrives here as an error: no city of order 0 was found.
        if (RegEnumKeyEx(cities.get(), i, city, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        OpenKey entry(cities.get(), city);
        DWORD order = 1;
        // The name is already in city at this point, so returning is enough to hand it over.
        if (entry && ReadRequiredDword(entry.get(), u"order", order) && order == 0) return true;
    }
    return false;
}

// Today's record of the file: its two temperatures and icon code.
bool ReadForecastRecord(FILE* file, int today, int& first, int& second, int& code)
{
    WCHAR line[ForecastLineRoom];
    for (;;) {
        if (ReadLine(file, line) != Line::Read) return false;
        int day = 0;
        if (!ParseWhole(line, 0, 999999, day)) return false;
        if (day != today) {
            // The day line has been read, so 16 more lines lead to the next record.
            for (int skip = 1; skip < ForecastRecordLines; ++skip)
                if (ReadLine(file, line) != Line::Read) return false;
            continue;
        }
        for (int number = 2; number <= 6; ++number) {
            if (ReadLine(file, line) != Line::Read) return false;
            if (number == 2 && !ParseWhole(line, LowestNumber, HighestNumber, first)) return false;
            if (number == 3 && !ParseWhole(line, LowestNumber, HighestNumber, second)) return false;
            if (number == 6 && !ParseWhole(line, 0, 47, code)) return false;
        }
        return true;
    }
}

// The missing value passes through unchanged; once converted it would no longer match
// MissingTemperature, and FormatTemperatures would print it as a number.
int ToCelsius(int fahrenheit)
{
    return fahrenheit == MissingTemperature ? fahrenheit : FahrenheitToCelsius(fahrenheit);
}

}  // namespace

void LoadWeatherPanel()
{
    ClearWeather();
    WCHAR city[MAX_PATH];
    // The city names a file of its own.
    if (!FindWeatherPanelCity(city) || !IsPlainName(city)) return;
    OpenKey settings(HKEY_CURRENT_USER, WeatherPanelKey);
    if (!settings) return;
    WCHAR programPath[130];
    DWORD options = 0, custom = 0;
    if (!ReadRequiredText(settings.get(), u"ProgramPath", programPath) ||
        !ReadOptionalDword(settings.get(), u"options", options) ||
        !ReadOptionalDword(settings.get(), u"customConversions", custom))
        return;
    // The display unit is held in bits 5 to 7 of the options: 0x80 gives 4 and 0x20 gives 1. Unit
    // 1 asks for Celsius just when the custom conversion is 1 too; in the other cases the file's
    // Fahrenheit numbers are shown as they are.
    const DWORD unit = (options >> 5) & 7;
    const bool toCelsius = unit == 4 || (unit == 1 && custom == 1);

    WCHAR path[MAX_PATH];
    bool truncated = false;
    FormatStringChecked(path, MAX_PATH, &truncated, u"%s\\data\\%s-forecast", programPath, city);
    int today = 0;
    if (truncated || !OleDay(Today(), today)) return;
    FILE* file = _wfopen(path, u"r");
    if (file == nullptr) return;
    int first = 0, second = 0, code = 0;
    const bool found = ReadForecastRecord(file, today, first, second, code);
    // Closed before the result is looked at, so the file does not stay open when no record was
    // found.
    std::fclose(file);
    if (!found) return;
    if (toCelsius) {
        first = ToCelsius(first);
        second = ToCelsius(second);
    }
    WCHAR text[WeatherTextLength];
    FormatTemperatures(text, first, second);
    // The parser has limited the code to 0..47, so the cast to a byte loses nothing.
    const int icon = MapWeatherIconCode(static_cast<BYTE>(code));
    LoadNumberedIcon(icon);
    PlaceWeather(icon, text, Layout::Column);
}

// ---- source 3: the day texts ----------------------------------------------------------

namespace {

constexpr const WCHAR* PocketWeatherKey = u"Software\\SBSH\\PocketWeather";
// The icon code is the ninth field, index 8, so a shorter text cannot be used.
constexpr size_t PocketWeatherFields = 9;

// The first day text that holds today, first among WD001..WD099, then
// WD1..WD100; Bad for one of the wrong type or size.
Read FindPocketWeatherDay(HKEY data, LPCWSTR today, WCHAR (&text)[WeatherTextLength])
{
    WCHAR name[16];
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 1; n <= (pass == 0 ? 99 : 100); ++n) {
            if (pass == 0) FormatString(name, 16, n < 10 ? u"WD00%d" : u"WD0%d", n);
            else FormatString(name, 16, u"WD%d", n);
            const Read read = ReadText(data, name, text, WeatherTextLength);
            if (read == Read::Bad) return Read::Bad;
            if (read == Read::Found && wcsstr(text, today) != nullptr) return Read::Found;
        }
    }
    return Read::Missing;
}

// Shown in Celsius, a temperature rounds half away from zero.
int ShownTemperature(double celsius, bool fahrenheit)
{
    // The stored values are Celsius, so Fahrenheit is the case that needs converting. In Celsius,
    // 21.5 shows as 22 and -2.5 as -3.
    return fahrenheit ? CelsiusToFahrenheit(celsius) : static_cast<int>(std::lround(celsius));
}

}  // namespace

void LoadPocketWeather()
{
    ClearWeather();
    OpenKey settings(HKEY_CURRENT_USER, PocketWeatherKey);
    if (!settings) return;
    DWORD fahrenheit = 0, home = 0;
    if (!ReadOptionalDword(settings.get(), u"TemperatureUnits", fahrenheit) ||
        !ReadOptionalDword(settings.get(), u"HomeCity", home))
        return;
    WCHAR name[32];
    // The home city counts from 0 but the value names count from 1, so a missing HomeCity leads to
    // "CityCode1".
    FormatString(name, 32, u"CityCode%u", home + 1);
    WCHAR cityCode[15];
    if (!ReadRequiredText(settings.get(), name, cityCode) || cityCode[0] == 0) return;
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\%s", PocketWeatherKey, cityCode);
    OpenKey data(HKEY_CURRENT_USER, path);
    WCHAR today[16];
    // The date is formatted with the '|' that follows it in the day text, so a match ends where a
    // field ends.
    if (!data || !FormatToday(Today(), u"yyyy/MM/dd|", today)) return;
    WCHAR day[WeatherTextLength];
    if (FindPocketWeatherDay(data.get(), today, day) != Read::Found) return;

    const std::vector<std::u16string> fields = Fields(day);
    double first = 0, second = 0;
    int code = 0;
    // The number of fields is tested first, which makes the indexes after it valid: 1 and 2 are
    // the temperatures and 8 is the icon code.
    if (fields.size() < PocketWeatherFields || !ParseDecimal(fields[1].c_str(), first) ||
        !ParseDecimal(fields[2].c_str(), second) || !ParseWhole(fields[8].c_str(), 0, 47, code))
        return;
    WCHAR text[WeatherTextLength];
    FormatTemperatures(text, ShownTemperature(first, fahrenheit != 0), ShownTemperature(second, fahrenheit != 0));
    const int icon = MapWeatherIconCode(static_cast<BYTE>(code));
    LoadNumberedIcon(icon);
    PlaceWeather(icon, text, Layout::Column);
}

// ---- sources 4 and 6: the forecast keys ------------------------------------------------

namespace {

constexpr int HtcForecasts = 5;

// Serves two sources that differ in their registry paths and in the country index, which just one
// of them has.
void LoadHtcWeather(bool manila2D)
{
    ClearWeather();
    DWORD celsius = 0, country = 0;
    {
        OpenKey settings(HKEY_LOCAL_MACHINE, manila2D ? u"Software\\HTC\\Manila2D\\Weather\\Settings"
                                                      : u"Software\\HTC\\HTCHome\\Weather\\Settings");
        // Without a settings key the defaults stand: Fahrenheit and country 0. A value of the
        // wrong type or size still ends the load.
        if (settings && (!ReadOptionalDword(settings.get(), u"Celsius", celsius) ||
                         (manila2D && !ReadOptionalDword(settings.get(), u"CurrentCountryIndex", country))))
            return;
    }
    WCHAR today[16];
    // The short English day name, such as "Mon", which the forecasts carry as their day code.
    if (!FormatToday(Today(), u"ddd", today)) return;
    LogLine(u"HTC %s", today);
    for (int i = 0; i < HtcForecasts; ++i) {
        WCHAR path[MAX_PATH];
        if (manila2D) FormatString(path, MAX_PATH, u"Software\\HTC\\Manila2D\\Weather\\%u\\Forecast%d", country, i);
        else FormatString(path, MAX_PATH, u"Software\\HTC\\HTCHome\\Weather\\Forecast%d", i);
        OpenKey forecast(HKEY_LOCAL_MACHINE, path);
        // The forecasts are numbered without gaps as far as this search goes: the first key that
        // does not open ends it.
        if (!forecast) return;
        WCHAR dayCode[5];
        const Read read = ReadText(forecast.get(), u"DayCode", dayCode, std::size(dayCode));
        if (read == Read::Bad) return;
        // A forecast without a day code is treated like one for another day.
        if (read == Read::Missing || _wcsicmp(dayCode, today) != 0) continue;

        WCHAR iconCode[3], highText[16], lowText[16];
        int high = 0, low = 0;
        // The icon code is checked before it becomes part of a file name. Any unusable field of
        // today's forecast ends the load, with no later forecast tried.
        if (!ReadRequiredText(forecast.get(), u"Icon", iconCode) || !IsIconCode(iconCode) ||
            !ReadRequiredText(forecast.get(), u"HighTemp", highText) ||
            !ReadRequiredText(forecast.get(), u"LowTemp", lowText) ||
            !ParseWhole(highText, LowestNumber, HighestNumber, high) ||
            !ParseWhole(lowText, LowestNumber, HighestNumber, low))
            return;
        // The stored temperatures are Fahrenheit, and the setting 1 asks for Celsius.
        if (celsius == 1) {
            high = FahrenheitToCelsius(high);
            low = FahrenheitToCelsius(low);
        }
        WCHAR text[WeatherTextLength];
        FormatString(text, WeatherTextLength, u"%d%s/%d%s", high, Degree, low, Degree);
        LoadHtcIcon(iconCode, false);
        PlaceWeather(static_cast<int>(wcstol(iconCode, nullptr, 10)), text, Layout::Htc);
        return;
    }
}

}  // namespace

void LoadHtcHomeWeather() { LoadHtcWeather(false); }
void LoadManila2DWeather() { LoadHtcWeather(true); }

// ---- source 5: the suite's own value -------------------------------------------------

void LoadUserWeather()
{
    // The value is a text split at '|' whose first letter tells how to read the rest: C is
    // followed by an icon number and free text, while S, P and W are followed by an icon number, a
    // high and a low.
    ClearWeather();
    OpenKey suiteKey(HKEY_CURRENT_USER, suite::kSuiteKey);
    WCHAR value[130];
    if (!suiteKey || !ReadRequiredText(suiteKey.get(), u"UserWeather", value)) return;
    const std::vector<std::u16string> fields = Fields(value);
    if (fields.size() < 2 || fields[0].empty()) return;
    const WCHAR type = fields[0][0];
    int number = 0;
    if (type == u'C') {
        // A custom icon's number is used directly as the picture's name and is not mapped, hence
        // the wide range.
        if (!ParseWhole(fields[1].c_str(), 0, HighestNumber, number)) return;
        // The custom text is the rest of the value, further '|' included.
        const WCHAR* rest = wcschr(wcschr(value, u'|') + 1, u'|');
        // With no second '|' there is no text to show. For "C|3|Rain|wind" the icon is "3.png" and
        // the text is "Rain|wind".
        if (rest == nullptr) return;
        LoadNumberedIcon(number);
        PlaceWeather(number, rest + 1, Layout::Column);
        return;
    }
    if (type != u'S' && type != u'P' && type != u'W') return;
    int high = 0, low = 0;
    // S picks an icon from the strip, 0..30; P and W give a code in 0..47 that is mapped to a
    // picture below.
    const int highest = type == u'S' ? StripHighest : 47;
    if (fields.size() < 4 || !ParseWhole(fields[1].c_str(), 0, highest, number) ||
        !ParseWhole(fields[2].c_str(), LowestNumber, HighestNumber, high) ||
        !ParseWhole(fields[3].c_str(), LowestNumber, HighestNumber, low))
        return;
    WCHAR text[WeatherTextLength];
    // The temperatures are shown as given, with no unit conversion.
    FormatString(text, WeatherTextLength, u"%d%s/%d%s", high, Degree, low, Degree);
    if (type == u'S') {
        LoadStripIcon(number);
        PlaceWeather(number, text, Layout::Strip);
        return;
    }
    const int icon = MapWeatherIconCode(static_cast<BYTE>(number));
    LoadNumberedIcon(icon);
    PlaceWeather(icon, text, Layout::Column);
}

// ---- source 7: the forecast cache database ---------------------------------------------

namespace {

constexpr const WCHAR* CitiesDatabase = u"\\Windows\\2330fc3c_manila";
constexpr const WCHAR* ForecastDatabase = u"\\Application Data\\HTC\\databases\\forecast_cache.db";
constexpr const WCHAR* CityIdQuery = u"SELECT id FROM cities WHERE accuweatherCode = ?";
constexpr const WCHAR* ForecastQueryF =
    u"SELECT conditionIcon, highF, lowF FROM forecastPoints WHERE cityId = ? AND dayOfWeek = ?";
constexpr const WCHAR* ForecastQueryC =
    u"SELECT conditionIcon, highC, lowC FROM forecastPoints WHERE cityId = ? AND dayOfWeek = ?";
constexpr size_t IconTextLength = 4;         // 3 characters
constexpr size_t TemperatureTextLength = 8;  // 7 characters

template <size_t N> void CopyCut(WCHAR (&target)[N], LPCWSTR source)
{
    // wcsncpy writes no terminator when the source fills the room, so the last place is set by
    // hand.
    wcsncpy(target, source, N - 1);
    target[N - 1] = 0;
}

void LogSqlError(WeatherDb& db) { LogLine(u"SQL error: %s", db.ErrorText()); }

// The city's id, whole; false when there is none.
bool FindCityId(LPCWSTR cityCode, WCHAR (&id)[WeatherDb::CellTextLength])
{
    // Emptied first, so that an id is never left over when the query finds nothing.
    id[0] = 0;
    if (!FileExists(CitiesDatabase)) return false;
    WeatherDb db;
    if (!db.Open(CitiesDatabase)) {
        LogSqlError(db);
        return false;
    }
    db.Query(CityIdQuery, {cityCode});
    // The first argument of Cell is the column, and row 1 is the first row of results. The text is
    // copied out before the database is closed.
    if (db.RowCount() > 0 && db.ColumnCount() > 0) CopyCut(id, db.Cell(0, 1));
    else if (db.ErrorText()[0] != 0) LogSqlError(db);
    db.Close();
    LogLine(u"id %s", id);
    return id[0] != 0;
}

bool HasRow(const WeatherDb& db) { return db.RowCount() > 0 && db.ColumnCount() > 0; }

}  // namespace

void LoadManila3DWeather()
{
    ClearWeather();
    WCHAR cityList[WeatherTextLength];
    DWORD current = 0, fahrenheit = 0;
    {
        OpenKey manila(HKEY_CURRENT_USER, u"Software\\HTC\\Manila");
        if (!manila || !ReadRequiredText(manila.get(), u"Weather.CityList", cityList) ||
            !ReadRequiredDword(manila.get(), u"Weather.CurrentCity", current))
            return;
        DWORD celsius = 1;
        // The Fahrenheit value decides when it is present. Without it, a Celsius value of 0 means
        // Fahrenheit, and with both missing the temperatures are shown in Celsius.
        const Read read = ReadDword(manila.get(), u"Weather.Fahrenheit", fahrenheit);
        if (read == Read::Bad) return;
        if (read == Read::Missing) {
            if (!ReadOptionalDword(manila.get(), u"Weather.Celsius", celsius)) return;
            fahrenheit = celsius == 0;
        }
    }
    WCHAR cityCode[WeatherTextLength];
    // An index beyond the longest possible list is replaced by 0 before it is turned into an int.
    GetCommaListItem(cityList, current <= WeatherTextLength ? static_cast<int>(current) : 0, cityCode,
                     WeatherTextLength);
    if (cityCode[0] == 0) return;
    LogLine(u"City Code: %s", cityCode);
    WCHAR id[WeatherDb::CellTextLength];
    // The forecast table knows a city by its id and not by its code, so the code is looked up in
    // the other database first.
    if (!FindCityId(cityCode, id) || !FileExists(ForecastDatabase)) return;

    WeatherDb db;
    if (!db.Open(ForecastDatabase)) {
        LogSqlError(db);
        return;
    }
    // In SQLite's normal locking mode a connection drops its file lock after each transaction,
    // which lets another program go on using the cache.
    db.Query(u"PRAGMA locking_mode = NORMAL;");
    if (logEnabled) LogPrintf(u"QResult %d %d", db.RowCount(), db.ColumnCount());
    db.Query(u"PRAGMA locking_mode;");
    if (logEnabled && HasRow(db)) LogPrintf(u"QResult %s", db.Cell(0, 1));

    const SYSTEMTIME today = Today();
    const WCHAR* query = fahrenheit != 0 ? ForecastQueryF : ForecastQueryC;
    // The city and the day are passed as parameters, so their text is never read as part of the
    // SQL. The query itself picks the columns of the wanted unit, and no conversion follows.
    db.Query(query, {id, WeekdayNames[today.wDayOfWeek % 7]});
    // The second attempt is made just when the first one ran without an error and found no row;
    // after an error the message is kept for the log below. On Saturday, 6 + 1 wraps to Sunday's
    // 0.
    if (!HasRow(db) && db.ErrorText()[0] == 0) {
        // Past midnight the cache may not have today yet: tomorrow's row.
        db.Query(query, {id, WeekdayNames[(today.wDayOfWeek + 1) % 7]});
        if (logEnabled) LogPrintf(u"2nd QResult %d %d", db.RowCount(), db.ColumnCount());
    }
    WCHAR icon[IconTextLength] = {}, high[TemperatureTextLength] = {}, low[TemperatureTextLength] = {};
    const bool found = HasRow(db) && db.ColumnCount() >= 3;
    if (found) {
        // The cells are copied before Close and in the order of the query's columns: icon, high,
        // low.
        CopyCut(icon, db.Cell(0, 1));
        CopyCut(high, db.Cell(1, 1));
        CopyCut(low, db.Cell(2, 1));
        if (logEnabled) LogPrintf(u"Forecast: %s, %s, %s", icon, high, low);
    } else if (db.ErrorText()[0] != 0) {
        LogSqlError(db);
    }
    db.Close();
    if (logEnabled) LogPrintf(u"SQL End");
    // The icon text names a file.
    if (!found || !IsIconCode(icon)) return;
    WCHAR text[WeatherTextLength];
    // The temperatures stay text from the database to the screen; they are cut to 7 characters but
    // not parsed.
    FormatString(text, WeatherTextLength, u"%s%s/%s%s", high, Degree, low, Degree);
    // A one-digit code gets a zero in front, so "5" and "12" name "HH_WEATHER_05.png" and
    // "HH_WEATHER_12.png".
    LoadHtcIcon(icon, wcslen(icon) == 1);
    PlaceWeather(static_cast<int>(wcstol(icon, nullptr, 10)), text, Layout::ForecastCache);
}

// ---- the chosen source -----------------------------------------------------------------

void UpdateWeather()
{
    if (logEnabled) LogPrintf(u"Update Weather %d", lockSettings.ShowWeather);
    // A setting outside 1..7 loads nothing and leaves the earlier state as it was; for 0,
    // DrawWeather itself draws nothing.
    switch (lockSettings.ShowWeather) {
    case 1: LoadSpbWeather(); break;
    case 2: LoadWeatherPanel(); break;
    case 3: LoadPocketWeather(); break;
    case 4: LoadHtcHomeWeather(); break;
    case 5: LoadUserWeather(); break;
    case 6: LoadManila2DWeather(); break;
    case 7: LoadManila3DWeather(); break;
    default: break;
    }
}

// Keeps a copy of the text in the state, cut to fit, and renders the picture from the full text.
// An empty text empties the picture, which PlaceWeather then counts as 0 wide.
void RenderWeatherText(LPCWSTR text)
{
    wcsncpy(weather.text, text, WeatherTextLength - 1);
    weather.text[WeatherTextLength - 1] = 0;
    if (text[0] == 0) {
        weatherPictures.text.Reset(true);
        return;
    }
    // The setting is both switch and style: 0 renders plain text, and another value selects the
    // kind of shadow.
    if (lockSettings.TextShadow)
        RenderShadowText(weatherPictures.text, mainDisplay, static_cast<TextShadowStyle>(lockSettings.TextShadow),
                         countTextHeight, FW_SEMIBOLD, lockSettings.textColor, text, DT_SINGLELINE, 0, 0, 0, 0);
    else
        weatherPictures.text.RenderText(mainDisplay, countTextHeight, FW_SEMIBOLD, lockSettings.textColor, text,
                                        DT_SINGLELINE, 0, 0, 0, 0, false, 0);
}

// Stands the icon on the bottom bar, one pixel higher for source 1 and lowered by iconDrop. With
// the bar at 400 and an icon 48 high, source 1 gives 351, and source 7 with a drop of 2 gives 354.
// Without an icon the height counts as 0.
int WeatherIconY(int bottomBarY)
{
    const int iconHeight = weatherPictures.icon.HasPixels() ? static_cast<int>(weatherPictures.icon.height) : 0;
    return bottomBarY - iconHeight - (lockSettings.ShowWeather == 1 ? 1 : 0) + weather.iconDrop;
}

void DrawWeather(int alpha)
{
    // The setting is tested along with the flag, so turning the weather off hides it without a new
    // load.
    if (lockSettings.ShowWeather == 0 || !weather.shown) return;
    weatherPictures.icon.DrawWhole(mainDisplay, weather.iconX, lockLayout.weatherIconY, DrawColorKey, alpha);
    weatherPictures.text.DrawWhole(mainDisplay, weather.textX, lockLayout.weatherTextY, DrawColorKey, alpha);
}
