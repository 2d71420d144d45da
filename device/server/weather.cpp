// The `weather` command: a day of weather written as each weather program
// leaves it, and all of it removed again.
#include "device/server/weather.h"

#include "device/server/output.h"
#include "device/server/store_helpers.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/timeconv.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dev {

namespace {

namespace fs = std::filesystem;

// Put turns the command's options into one Day and hands it to the writer of the chosen source,
// which stores it as registry values, as a text file or as rows in SQLite databases. Each put adds
// a day beside those already there, so a forecast of several days is built by repeating the
// command; the registry sources have a fixed number of places and refuse a day when these are
// full. The writers stop at the first failure and leave what was written before it. Clear takes
// the data of all sources away, after which the places are free again.
constexpr const char* Usage =
    "usage: weather put SOURCE [--day YYYY-MM-DD] --icon CODE --high H --low L "
    "[--fahrenheit] [--city CODE] | weather clear";

const std::u16string SpbKey = u"HKCU\\Software\\Spb Software House\\Spb Weather\\Settings";
const std::u16string WeatherPanelKey = u"HKCU\\Software\\MarsWare\\WeatherPanel";
const std::u16string WeatherPanelFolder = u"\\Program Files\\WeatherPanel";
const std::u16string PocketWeatherKey = u"HKCU\\Software\\SBSH\\PocketWeather";
const std::u16string HtcHomeKey = u"HKLM\\Software\\HTC\\HTCHome\\Weather";
const std::u16string Manila2DKey = u"HKLM\\Software\\HTC\\Manila2D\\Weather";
const std::u16string ManilaKey = u"HKCU\\Software\\HTC\\Manila";
constexpr const char16_t* CitiesDatabase = u"\\Windows\\2330fc3c_manila";
constexpr const char16_t* ForecastDatabase = u"\\Application Data\\HTC\\databases\\forecast_cache.db";
// The first id the cities table hands out: longer than four characters.
constexpr int64_t FirstCityId = 3100421;
// Days from 1601-01-01 to the OLE date origin, 1899-12-30.
constexpr int64_t OleOriginDay = 109205;
constexpr int64_t DayMs = 86400000;

// Indexed by wDayOfWeek, in which Sunday is 0. PutHtc uses the first three letters,
// PutForecastCache the whole name.
constexpr const char* WeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The temperatures stay text as typed, in the unit that the fahrenheit flag names, so a writer
// that needs no conversion stores them unchanged. The date is derived from localMs once the
// options are read; the two must name the same day.
struct Day {
    SYSTEMTIME date{};
    int64_t localMs = 0;  // its midnight
    std::string icon, high, low, city;
    bool fahrenheit = false;
};

ControlAnswer Fail(uint32_t error, const std::string& message) { return ControlAnswer{error, message}; }

// The whole text has to be consumed: "-3.5" passes and "12C" does not. Empty text needs its own
// test, because strtod stops at once on the terminator and it would pass for a number.
bool IsNumber(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == 0;
}

// As IsNumber, but in base 10 without a fraction: "1.5" stops at the point and fails.
bool IsWhole(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return *end == 0;
}

// A temperature in the other unit, whole, rounded half away from zero.
std::string Converted(const std::string& temperature, bool toCelsius)
{
    const double value = std::strtod(temperature.c_str(), nullptr);
    // 68 Fahrenheit gives 20, and 21 Celsius gives 69.8 and so 70.
    const double other = toCelsius ? (value - 32) / 1.8 : value * 1.8 + 32;
    return std::to_string(std::lround(other));
}

// Returns the registry's error, zero for success, as SetText does. The writers chain such calls
// with ||, which ends at the first one that fails.
uint32_t SetDword(Device& d, const std::u16string& key, const std::u16string& name, uint32_t value)
{
    return RegistrySet(d, key, name, REG_DWORD, DwordBytes(value));
}

uint32_t SetText(Device& d, const std::u16string& key, const std::u16string& name, const std::string& text)
{
    return RegistrySet(d, key, name, REG_SZ, TextBytes(WideFromUtf8(text)));
}

bool HasValue(Device& d, const std::u16string& key, const std::u16string& name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    return RegistryGet(d, key, name, type, data) == 0;
}

// The first of the names that the key does not hold yet; empty when all are taken.
template <class NameOf> std::u16string FirstFreeValue(Device& d, const std::u16string& key, int count, NameOf nameOf)
{
    // The lowest free number wins: with Day0 and Day1 present the result is Day2, and a gap left
    // by a deleted value is filled first.
    for (int i = 0; i < count; ++i)
        if (!HasValue(d, key, nameOf(i))) return nameOf(i);
    return {};
}

std::u16string Wide(const std::string& text) { return WideFromUtf8(text); }

std::string DateText(const SYSTEMTIME& date, const char* format)
{
    return Formatted(format, date.wYear, date.wMonth, date.wDay);
}

// Keeps the days of one city only, as the values Day0 to Day50 under a single key.
ControlAnswer PutSpb(Device& d, const Day& day)
{
    if (!IsWhole(day.city)) return Fail(ERROR_INVALID_PARAMETER, "the city of source 1 is a number");
    const uint32_t city = static_cast<uint32_t>(std::strtoul(day.city.c_str(), nullptr, 10));
    const std::u16string cityKey = SpbKey + u"\\Cities\\0";
    uint32_t shown = 0;
    // Another city's days go with it.
    if (RegistryGetDword(d, cityKey, u"ID", shown) && shown != city) RegistryDeleteKey(d, cityKey);
    // Searched after another city's key is gone, so a change of city starts again at Day0.
    std::u16string name = FirstFreeValue(d, cityKey, 51, [](int i) { return Wide("Day" + std::to_string(i)); });
    if (name.empty()) return Fail(ERROR_WRITE_FAULT, "source 1 keeps 51 days");
    // A Celsius day reads "fd=20240305;fhr=15;thi=12;tlo=4;sc=3;un=513".
    const std::string list =
        Formatted("fd=%s;fhr=15;thi=%s;tlo=%s;sc=%s;un=%d", DateText(day.date, "%04u%02u%02u").c_str(),
                  day.high.c_str(), day.low.c_str(), day.icon.c_str(), day.fahrenheit ? 514 : 513);
    // The settings are written only once a place is found, so a refused day leaves them alone.
    if (SetDword(d, SpbKey, u"Views Options", 0) || SetDword(d, SpbKey, u"Units", day.fahrenheit ? 1 : 0) ||
        SetDword(d, SpbKey + u"\\Clients\\Spb Weather\\0", u"City ID", city) || SetDword(d, cityKey, u"ID", city) ||
        SetText(d, cityKey, name, list))
        return Fail(ERROR_WRITE_FAULT, "cannot write source 1's values");
    return {};
}

// The forecast file in UTF-16LE with a byte-order mark, a record of 17
// lines appended.
ControlAnswer PutWeatherPanel(Device& d, const Day& day)
{
    const std::string host =
        HostPathOf(d.options.root, WeatherPanelFolder + u"\\data\\" + Wide(day.city) + u"-forecast");
    // The city becomes part of a file name, and a separator in it would put the file into another
    // folder. Nothing has been created at this point.
    if (host.empty() || day.city.find_first_of("\\/") != std::string::npos)
        return Fail(ERROR_INVALID_PARAMETER, "the city of source 2 names a file of its own");
    std::error_code ec;
    fs::create_directories(fs::path(host).parent_path(), ec);
    // Has to be asked before the stream is opened, since opening creates the file. Only a new file
    // gets the byte-order mark; a second one would end up in the middle of the text.
    const bool fresh = !fs::exists(host);
    std::ofstream out(host, std::ios::binary | std::ios::app);
    if (!out) return Fail(ERROR_WRITE_FAULT, "cannot write " + host);
    std::u16string record = fresh ? u"\uFEFF" : u"";
    // 2024-03-05 is day 154561 from 1601, and less 109205 it is OLE day 45356.
    const int64_t oleDay = day.localMs / DayMs - OleOriginDay;
    // Line 1 the day, 2 and 3 the temperatures, 6 the icon; the others unread.
    for (int line = 1; line <= 17; ++line) {
        const std::string text = line == 1   ? std::to_string(oleDay)
                                 : line == 2 ? day.high
                                 : line == 3 ? day.low
                                 : line == 6 ? day.icon
                                             : "0";
        record += Wide(text) + u"\r\n";
    }
    // Written low byte first by hand, so the file comes out the same whatever the host's byte
    // order; the mark becomes FF FE. The binary mode leaves the line ends as they are.
    for (char16_t unit : record) {
        const char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        out.write(bytes, 2);
    }
    if (!out) return Fail(ERROR_WRITE_FAULT, "cannot write " + host);
    if (SetText(d, WeatherPanelKey, u"ProgramPath", Utf8FromWide(WeatherPanelFolder)) ||
        SetDword(d, WeatherPanelKey, u"options", 0) ||
        SetDword(d, WeatherPanelKey + u"\\Cities\\" + Wide(day.city), u"order", 0))
        return Fail(ERROR_WRITE_FAULT, "cannot write source 2's values");
    return {};
}

ControlAnswer PutPocketWeather(Device& d, const Day& day)
{
    // Each city has a key of its own, so days of other cities stay, while CityCode1 below names
    // the city put last.
    const std::u16string dataKey = PocketWeatherKey + u"\\" + Wide(day.city);
    // The index starts at 0 and the names at 1: WD001 to WD099.
    std::u16string name = FirstFreeValue(d, dataKey, 99, [](int i) { return Wide(Formatted("WD%03d", i + 1)); });
    if (name.empty()) return Fail(ERROR_WRITE_FAULT, "source 3 keeps 99 days");
    // The data are in Celsius; shown in Fahrenheit, they come back as given.
    auto celsius = [&](const std::string& t) {
        // Two decimals are enough for the way back: 71 Fahrenheit is stored as 21.67, which gives
        // 71.006 and rounds to 71 again.
        return day.fahrenheit ? Formatted("%.2f", (std::strtod(t.c_str(), nullptr) - 32) / 1.8) : t;
    };
    // A day reads "2024/03/05|12|4|0|0|0|0|0|3": the date, high, low, five zeros and the icon.
    const std::string text = DateText(day.date, "%04u/%02u/%02u") + "|" + celsius(day.high) + "|" + celsius(day.low) +
                             "|0|0|0|0|0|" + day.icon;
    if (SetDword(d, PocketWeatherKey, u"TemperatureUnits", day.fahrenheit ? 1 : 0) ||
        SetDword(d, PocketWeatherKey, u"HomeCity", 0) || SetText(d, PocketWeatherKey, u"CityCode1", day.city) ||
        SetText(d, dataKey, name, text))
        return Fail(ERROR_WRITE_FAULT, "cannot write source 3's values");
    return {};
}

// The forecast keys of sources 4 and 6, the data in the unit given.
ControlAnswer PutHtc(Device& d, const Day& day, bool manila2D)
{
    // Source 6 keeps its forecasts one level deeper, under the key "0", while its settings stay
    // beside that key. The city plays no part in either source.
    const std::u16string settings = (manila2D ? Manila2DKey : HtcHomeKey) + u"\\Settings";
    const std::u16string base = manila2D ? Manila2DKey + u"\\0" : HtcHomeKey;
    std::u16string forecast;
    for (int i = 0; i < 5 && forecast.empty(); ++i) {
        const std::u16string key = base + Wide(Formatted("\\Forecast%d", i));
        // DayCode marks a forecast key as taken. It is also the first of the four forecast values
        // written, so a day that fails after it still holds its place.
        if (!HasValue(d, key, u"DayCode")) forecast = key;
    }
    if (forecast.empty()) return Fail(ERROR_WRITE_FAULT, "the forecast keys hold 5 days");
    // Tuesday becomes "Tue".
    const std::string dayCode = std::string(WeekdayNames[day.date.wDayOfWeek % 7]).substr(0, 3);
    // Celsius is 0 whichever unit was given; the temperatures go in unconverted.
    if (SetDword(d, settings, u"Celsius", 0) || (manila2D && SetDword(d, settings, u"CurrentCountryIndex", 0)) ||
        SetText(d, forecast, u"DayCode", dayCode) || SetText(d, forecast, u"Icon", day.icon) ||
        SetText(d, forecast, u"HighTemp", day.high) || SetText(d, forecast, u"LowTemp", day.low))
        return Fail(ERROR_WRITE_FAULT, "cannot write the forecast values");
    return {};
}

// A database of the root, created when missing.
sqlite3* OpenDatabase(Device& d, const char16_t* devicePath, const char* schema, std::string& error)
{
    // On success the caller owns the connection and must close it; on failure it is closed here,
    // null is returned and the error text is set.
    const std::string host = HostPathOf(d.options.root, devicePath);
    std::error_code ec;
    fs::create_directories(fs::path(host).parent_path(), ec);
    sqlite3* db = nullptr;
    char* message = nullptr;
    if (sqlite3_open(host.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is null when the opening itself failed, and the text then comes from the
        // connection. It is copied before the message is freed and the connection closed, as both
        // calls end the life of their text.
        error = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The city's id in the cities table, added when new.
bool CityId(sqlite3* db, const std::string& code, int64_t& id)
{
    {
        Statement find(db, "SELECT id FROM cities WHERE accuweatherCode = ?");
        find.Text(1, code);
        if (find.Row()) {
            id = find.IntAt(0);
            return true;
        }
    }
    Statement count(db, "SELECT COUNT(*) FROM cities");
    if (!count.Row()) return false;
    // The first city gets 3100421 and the second 3100422. Counting rows gives distinct ids as long
    // as rows are only added, which is all that is done here; clearing removes the whole file.
    id = FirstCityId + count.IntAt(0);
    Statement add(db, "INSERT INTO cities(id, accuweatherCode) VALUES(?, ?)");
    add.Int(1, id);
    add.Text(2, code);
    return add.Done();
}

ControlAnswer PutForecastCache(Device& d, const Day& day)
{
    // Refused before either database is opened, so a bad code leaves no files behind.
    if (day.city.find(',') != std::string::npos) return Fail(ERROR_INVALID_PARAMETER, "a city code holds no comma");
    std::string error;
    sqlite3* cities =
        OpenDatabase(d, CitiesDatabase, "CREATE TABLE IF NOT EXISTS cities(id INTEGER, accuweatherCode TEXT)", error);
    if (cities == nullptr) return Fail(ERROR_WRITE_FAULT, "cities: " + error);
    int64_t id = 0;
    // The result is kept so that the connection is closed on success and failure alike.
    const bool known = CityId(cities, day.city, id);
    sqlite3_close(cities);
    if (!known) return Fail(ERROR_WRITE_FAULT, "cannot add the city");

    sqlite3* forecast = OpenDatabase(d, ForecastDatabase,
                                     "CREATE TABLE IF NOT EXISTS forecastPoints(cityId INTEGER, dayOfWeek TEXT, "
                                     "conditionIcon INTEGER, highF INTEGER, lowF INTEGER, highC INTEGER, lowC INTEGER)",
                                     error);
    if (forecast == nullptr) return Fail(ERROR_WRITE_FAULT, "forecast cache: " + error);
    bool added = false;
    {
        // The statement lives in its own block because sqlite3_close refuses a connection that
        // still has prepared statements.
        Statement add(forecast, "INSERT INTO forecastPoints VALUES(?, ?, ?, ?, ?, ?, ?)");
        add.Int(1, id);
        add.Text(2, WeekdayNames[day.date.wDayOfWeek % 7]);
        // Bound as text into an INTEGER column: SQLite stores "12" as the number 12 and keeps text
        // that is no number as text.
        add.Text(3, day.icon);
        // Each row holds both units, the given one as typed and the other rounded to whole
        // degrees: a high of 20 Celsius is stored with highF 68.
        const std::string highF = day.fahrenheit ? day.high : Converted(day.high, false);
        const std::string lowF = day.fahrenheit ? day.low : Converted(day.low, false);
        const std::string highC = day.fahrenheit ? Converted(day.high, true) : day.high;
        const std::string lowC = day.fahrenheit ? Converted(day.low, true) : day.low;
        add.Text(4, highF);
        add.Text(5, lowF);
        add.Text(6, highC);
        add.Text(7, lowC);
        added = add.Done();
    }
    sqlite3_close(forecast);
    if (!added) return Fail(ERROR_WRITE_FAULT, "cannot add the forecast");
    // The list is replaced by this one city; rows of cities put earlier stay in the cache under
    // their own ids.
    if (SetText(d, ManilaKey, u"Weather.CityList", day.city) || SetDword(d, ManilaKey, u"Weather.CurrentCity", 1) ||
        SetDword(d, ManilaKey, u"Weather.Fahrenheit", day.fahrenheit ? 1 : 0))
        return Fail(ERROR_WRITE_FAULT, "cannot write source 7's values");
    return {};
}

// The last form serves source 7. Sources 4 and 6 get it as well, though their writer does not use
// a city.
const char* DefaultCity(int source)
{
    switch (source) {
    case 1: return "1";
    case 2: return "London";
    case 3: return "UKXX0085";
    default: return "EUR|UK|LONDON";
    }
}

ControlAnswer Put(Device& d, const std::vector<std::string>& args)
{
    const std::string& sourceText = args[2];
    // Only a single character counts. "12" becomes 0 and a letter falls outside 1 to 7, so both
    // meet the range check below.
    const int source = sourceText.size() == 1 ? sourceText[0] - '0' : 0;
    if (source == 5)
        return Fail(ERROR_INVALID_PARAMETER,
                    "source 5 is the suite value UserWeather: reg set 'HKCU\\Software\\Holvane\\Kelvo' UserWeather sz "
                    "'P|ICON|HIGH|LOW'");
    if (source < 1 || source > 7) return Fail(ERROR_INVALID_PARAMETER, "the sources are 1 to 7");
    Day day;
    // The integer division drops the time of day and leaves today's local midnight.
    day.localMs = LocalNowMs(d) / DayMs * DayMs;
    day.city = DefaultCity(source);
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--fahrenheit") {
            day.fahrenheit = true;
            continue;
        }
        // Apart from --fahrenheit each option takes the next word as its value, whatever it looks
        // like, so "--low -5" works.
        if (i + 1 >= args.size()) return Fail(ERROR_INVALID_PARAMETER, Usage);
        const std::string& value = args[++i];
        if (option == "--day") {
            int64_t ms = 0;
            // Midnight is added to the day, so localMs is a midnight here as well, which the day
            // count of source 2 builds on.
            if (!ParseLocalMs(value + "T00:00:00", ms)) return Fail(ERROR_INVALID_PARAMETER, "the day is YYYY-MM-DD");
            day.localMs = ms;
        } else if (option == "--icon") {
            day.icon = value;
        } else if (option == "--high") {
            day.high = value;
        } else if (option == "--low") {
            day.low = value;
        } else if (option == "--city") {
            day.city = value;
        } else {
            return Fail(ERROR_INVALID_PARAMETER, Usage);
        }
    }
    // Options left out are caught here too, since their text is still empty and IsNumber turns
    // that down.
    if (day.icon.empty() || !IsNumber(day.high) || !IsNumber(day.low) || day.city.empty())
        return Fail(ERROR_INVALID_PARAMETER, Usage);
    // Comes after the loop because --day may have replaced today; the writers take the date and
    // the weekday from the result.
    if (!SystemTimeFromMilliseconds(day.localMs, &day.date)) return Fail(ERROR_INVALID_PARAMETER, "no such day");
    switch (source) {
    case 1: return PutSpb(d, day);
    case 2: return PutWeatherPanel(d, day);
    case 3: return PutPocketWeather(d, day);
    case 4: return PutHtc(d, day, false);
    case 6: return PutHtc(d, day, true);
    // Only source 7 gets here: 5 and numbers out of range have returned above.
    default: return PutForecastCache(d, day);
    }
}

// Results are ignored, so clearing a device that holds only some of the data, or none, still
// succeeds.
ControlAnswer Clear(Device& d)
{
    // The first three are the parents of the keys the writers use, so whatever else lies below
    // them goes too.
    for (const std::u16string& key :
         {std::u16string(u"HKCU\\Software\\Spb Software House"), std::u16string(u"HKCU\\Software\\MarsWare"),
          std::u16string(u"HKCU\\Software\\SBSH"), HtcHomeKey, Manila2DKey, ManilaKey})
        RegistryDeleteKey(d, key);
    // Source 5 is a single value in a key with other uses, so the key itself stays.
    RegistryDelete(d, u"HKCU\\Software\\Holvane\\Kelvo", u"UserWeather");
    std::error_code ec;
    // The overloads with an error code do not throw when removing fails.
    fs::remove_all(HostPathOf(d.options.root, WeatherPanelFolder), ec);
    for (const char16_t* database : {CitiesDatabase, ForecastDatabase})
        fs::remove(HostPathOf(d.options.root, database), ec);
    return {};
}

}  // namespace

ControlAnswer WeatherCommand(Device& d, const std::vector<std::string>& args, bool)
{
    // Clearing takes no further words: with one more the command gets the usage text, and nothing
    // is removed.
    if (args.size() == 2 && args[1] == "clear") return Clear(d);
    if (args.size() >= 3 && args[1] == "put") return Put(d, args);
    return Fail(ERROR_INVALID_PARAMETER, Usage);
}

}  // namespace dev
