// The `weather` command: a day written in each weather program's own form
// (registry values, a UTF-16 forecast file, two SQLite databases in the
// root), everything removed by `weather clear`, and what it refuses.
#include "device/tests/control_answers.h"
#include "platform/tests/device_fixture.h"
#include "platform/testing.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using devicecmd::Refusal;
using devicecmd::Value;

namespace fs = std::filesystem;

// A Wednesday.
constexpr const char* kNow = "2026-03-04T10:00:00";

// The rows of a root database, cells joined by ','.
std::vector<std::string> Rows(const std::string& path, const char* sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Read-only without the create flag, so that looking for a database never makes one. SQLite
    // may hand back a handle even when this fails, which is why it is closed in that case too.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // Numbers come back as text, a NULL cell as a null pointer, shown here as nothing
            // between the commas. The text lasts only until the next step, so it is copied at
            // once.
            const unsigned char* text = sqlite3_column_text(s, c);
            row += (c ? "," : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    // The statement goes first; sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

class WeatherCommand : public ::testing::Test {
protected:
    // With the clock set, a put without --day is for 2026-03-04, the date the expected values
    // name.
    WeatherCommand() { device.Control({"clock", "set", kNow}); }
    void Put(int source, std::vector<std::string> options)
    {
        std::vector<std::string> command = {"weather", "put", std::to_string(source)};
        command.insert(command.end(), options.begin(), options.end());
        device.Control(command);
    }
    std::string Root(const std::string& name) const { return device.root() + "/" + name; }
    fixture::Device device;
};

struct Written {
    const char* name;
    int source;
    std::vector<std::string> options;
    const char* key;
    const char* value;
    const char* shows;  // as `reg get` prints it
};

// Each row runs on a fresh device, so the rows don't build on one another. The values show what is
// kept and what is converted: for source 3, 21.5 stays as typed, while 50 and 32 Fahrenheit are
// stored as 10.00 and 0.00; source 1 keeps 70 and 50 and marks the unit instead. Source 6 keeps
// the leading zero of icon 07. A forecast for the next day, put alone, lands in Forecast0 as Thu.
const Written kWritten[] = {
    {"StripDayList",
     1,
     {"--icon", "12", "--high", "21", "--low", "12"},
     "HKCU\\Software\\Spb Software House\\Spb Weather\\Settings\\Cities\\0",
     "Day0",
     "REG_SZ fd=20260304;fhr=15;thi=21;tlo=12;sc=12;un=513"},
    {"StripDayListInFahrenheit",
     1,
     {"--icon", "2", "--high", "70", "--low", "50", "--fahrenheit"},
     "HKCU\\Software\\Spb Software House\\Spb Weather\\Settings\\Cities\\0",
     "Day0",
     "REG_SZ fd=20260304;fhr=15;thi=70;tlo=50;sc=2;un=514"},
    {"StripUnits",
     1,
     {"--icon", "2", "--high", "70", "--low", "50", "--fahrenheit"},
     "HKCU\\Software\\Spb Software House\\Spb Weather\\Settings",
     "Units",
     "REG_DWORD 1"},
    {"StripClientCity",
     1,
     {"--icon", "2", "--high", "7", "--low", "5", "--city", "42"},
     "HKCU\\Software\\Spb Software House\\Spb Weather\\Settings\\Clients\\Spb Weather\\0",
     "City ID",
     "REG_DWORD 42"},
    {"FileCity",
     2,
     {"--icon", "3", "--high", "70", "--low", "50"},
     "HKCU\\Software\\MarsWare\\WeatherPanel\\Cities\\London",
     "order",
     "REG_DWORD 0"},
    {"FileProgramPath",
     2,
     {"--icon", "3", "--high", "70", "--low", "50"},
     "HKCU\\Software\\MarsWare\\WeatherPanel",
     "ProgramPath",
     "REG_SZ \\Program Files\\WeatherPanel"},
    {"DayText",
     3,
     {"--icon", "33", "--high", "21.5", "--low", "-3.5"},
     "HKCU\\Software\\SBSH\\PocketWeather\\UKXX0085",
     "WD001",
     "REG_SZ 2026/03/04|21.5|-3.5|0|0|0|0|0|33"},
    {"DayTextInCelsiusForFahrenheit",
     3,
     {"--icon", "1", "--high", "50", "--low", "32", "--fahrenheit"},
     "HKCU\\Software\\SBSH\\PocketWeather\\UKXX0085",
     "WD001",
     "REG_SZ 2026/03/04|10.00|0.00|0|0|0|0|0|1"},
    {"DayTextCity",
     3,
     {"--icon", "1", "--high", "5", "--low", "3"},
     "HKCU\\Software\\SBSH\\PocketWeather",
     "CityCode1",
     "REG_SZ UKXX0085"},
    {"HomeDayCode",
     4,
     {"--icon", "7", "--high", "68", "--low", "50"},
     "HKLM\\Software\\HTC\\HTCHome\\Weather\\Forecast0",
     "DayCode",
     "REG_SZ Wed"},
    {"HomeTomorrowSecond",
     4,
     {"--day", "2026-03-05", "--icon", "7", "--high", "68", "--low", "50"},
     "HKLM\\Software\\HTC\\HTCHome\\Weather\\Forecast0",
     "DayCode",
     "REG_SZ Thu"},
    {"CountryIcon",
     6,
     {"--icon", "07", "--high", "68", "--low", "50"},
     "HKLM\\Software\\HTC\\Manila2D\\Weather\\0\\Forecast0",
     "Icon",
     "REG_SZ 07"},
    {"CacheCityList",
     7,
     {"--icon", "7", "--high", "21", "--low", "9"},
     "HKCU\\Software\\HTC\\Manila",
     "Weather.CityList",
     "REG_SZ EUR|UK|LONDON"},
    {"CacheUnit",
     7,
     {"--icon", "7", "--high", "70", "--low", "50", "--fahrenheit"},
     "HKCU\\Software\\HTC\\Manila",
     "Weather.Fahrenheit",
     "REG_DWORD 1"},
};

// WeatherCommand is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class WeatherWritten : public WeatherCommand, public ::testing::WithParamInterface<Written> {};

TEST_P(WeatherWritten, InTheSourcesOwnForm)
{
    const Written& w = GetParam();
    Put(w.source, w.options);
    EXPECT_EQ(Value(device, w.key, w.value), w.shows);
}

INSTANTIATE_TEST_SUITE_P(Sources, WeatherWritten, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeatherCommand, AppendsForecastRecordsInUtf16)
{
    Put(2, {"--day", "2026-03-03", "--icon", "5", "--high", "1", "--low", "2"});
    Put(2, {"--icon", "33", "--high", "70", "--low", "-9999"});
    std::ifstream in(Root("Program Files/WeatherPanel/data/London-forecast"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
    std::string text;
    // Skips the byte order mark and keeps the low byte of each little-endian unit, enough for the
    // ASCII expected here. Testing i + 1 keeps an odd last byte out.
    for (size_t i = 2; i + 1 < file.size(); i += 2) text += file[i];
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // Cuts the character that stands before each newline. On an empty line size() - 1 wraps to the
    // largest value and substr gives the empty line back.
    for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(0, line.size() - 1));
    ASSERT_EQ(lines.size(), 34u);
    const std::vector<std::string> today(lines.begin() + 17, lines.begin() + 23);
    EXPECT_EQ(lines[0], "46084");
    // The day number is one more than the first record's 46084, and -9999 is passed through as the
    // low without being refused or changed.
    EXPECT_EQ(today, (std::vector<std::string>{"46085", "70", "-9999", "0", "0", "33"}));
}

TEST_F(WeatherCommand, FillsTheForecastCacheWithWholeIds)
{
    Put(7, {"--icon", "7", "--high", "21", "--low", "9"});
    Put(7, {"--city", "EUR|FR|PARIS", "--day", "2026-03-05", "--icon", "30", "--high", "70", "--low", "50",
            "--fahrenheit"});
    EXPECT_EQ(Rows(Root("Windows/2330fc3c_manila"), "SELECT id, accuweatherCode FROM cities ORDER BY id"),
              (std::vector<std::string>{"3100421,EUR|UK|LONDON", "3100422,EUR|FR|PARIS"}));
    // Both scales are filled in whole degrees whichever was typed: 21 C is 69.8 F and is stored as
    // 70, 9 C is 48.2 F and stored as 48, and 70 F is 21.1 C and stored as 21.
    EXPECT_EQ(Rows(Root("Application Data/HTC/databases/forecast_cache.db"),
                   "SELECT cityId, dayOfWeek, conditionIcon, highF, lowF, highC, lowC FROM forecastPoints"),
              (std::vector<std::string>{"3100421,Wednesday,7,70,48,21,9", "3100422,Thursday,30,70,50,21,10"}));
}

TEST_F(WeatherCommand, ClearRemovesEverySource)
{
    // Source 5 is left out because put refuses it.
    for (int source : {1, 2, 3, 4, 6, 7}) Put(source, {"--icon", "7", "--high", "21", "--low", "9"});
    // None of the puts above is expected to write UserWeather, so it is set by hand to see that
    // clear takes it along.
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "UserWeather", "sz", "P|1|2|3"});
    device.Control({"weather", "clear"});
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"HKCU\\Software\\Spb Software House\\Spb Weather\\Settings", "Units"},
             {"HKCU\\Software\\MarsWare\\WeatherPanel", "ProgramPath"},
             {"HKCU\\Software\\SBSH\\PocketWeather", "CityCode1"},
             {"HKLM\\Software\\HTC\\HTCHome\\Weather\\Forecast0", "DayCode"},
             {"HKLM\\Software\\HTC\\Manila2D\\Weather\\0\\Forecast0", "DayCode"},
             {"HKCU\\Software\\HTC\\Manila", "Weather.CityList"},
             {"HKCU\\Software\\Holvane\\Kelvo", "UserWeather"}})
        EXPECT_EQ(Value(device, key, value), "absent") << key;
    // What lies outside the registry: source 2's folder and source 7's two databases must be gone,
    // not just emptied.
    for (const char* file :
         {"Program Files/WeatherPanel", "Windows/2330fc3c_manila", "Application Data/HTC/databases/forecast_cache.db"})
        EXPECT_FALSE(fs::exists(Root(file))) << file;
}

TEST_F(WeatherCommand, RefusesWhatNoSourceTakes)
{
    // After the bare command, each row has one thing wrong: a source that put doesn't take, no
    // icon, a word for a number, February 30, an unknown option, or a city its source can't use.
    // Source 1 takes a number such as 42 but not a name; source 2's city becomes a registry key
    // and part of a file name, which a backslash would split.
    const std::vector<std::vector<std::string>> refused = {
        {"weather"},
        {"weather", "put", "5", "--icon", "1", "--high", "2", "--low", "3"},
        {"weather", "put", "8", "--icon", "1", "--high", "2", "--low", "3"},
        {"weather", "put", "4", "--high", "2", "--low", "3"},
        {"weather", "put", "4", "--icon", "1", "--high", "warm", "--low", "3"},
        {"weather", "put", "4", "--icon", "1", "--high", "2", "--low", "3", "--day", "2026-02-30"},
        {"weather", "put", "4", "--icon", "1", "--high", "2", "--low", "3", "--wind", "5"},
        {"weather", "put", "1", "--icon", "1", "--high", "2", "--low", "3", "--city", "London"},
        {"weather", "put", "2", "--icon", "1", "--high", "2", "--low", "3", "--city", "a\\b"},
        {"weather", "put", "7", "--icon", "1", "--high", "2", "--low", "3", "--city", "a,b"},
    };
    for (const auto& command : refused) EXPECT_NE(Refusal(device, command), "") << command.size();
    // Row 1 is source 5, whose refusal has to point to UserWeather; a row added above it would
    // change the index.
    EXPECT_NE(Refusal(device, refused[1]).find("UserWeather"), std::string::npos);
}

}  // namespace
