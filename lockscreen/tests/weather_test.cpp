// Today's weather from each of the seven sources, written on the phone the
// way each weather program leaves it: the icon picture, the temperature
// text and where both stand; hostile data (values out of range, a city code
// that would rewrite the SQL, a path in a city name, a database without its
// table, another encoding) shows no weather and leaves the databases as they
// were; and the weather drawn above the bottom bar at both densities.
#include "lockscreen/panels/weather.h"
#include "lockscreen/tests/panel_fixture.h"
#include "platform/text.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using lockfixture::PanelScreen;

namespace {

namespace fs = std::filesystem;

using Commands = std::vector<std::vector<std::string>>;

// A Wednesday.
constexpr const char* Now = "2026-03-04T10:00:00";
constexpr const char* Suite = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* Manila = "HKCU\\Software\\HTC\\Manila";
// This path and the two below it are relative to the device's root and use the host's slashes, as
// Bytes, WriteFile and Sql put the root and a slash before them.
constexpr const char* CitiesDb = "Windows/2330fc3c_manila";
constexpr const char* ForecastDb = "Application Data/HTC/databases/forecast_cache.db";
// The city's name is part of the file name, which is why a city containing a path is among the
// hostile cases.
constexpr const char* ForecastFile = "Program Files/WeatherPanel/data/London-forecast";
constexpr const char* SpbCity = "HKCU\\Software\\Spb Software House\\Spb Weather\\Settings\\Cities\\0";
constexpr const char* PocketKey = "HKCU\\Software\\SBSH\\PocketWeather";
constexpr const char* HomeForecast = "HKLM\\Software\\HTC\\HTCHome\\Weather\\Forecast0";

// Where the icon comes from.
enum class Icon { None, Numbered, Strip, Named };
// The rule for placing icon and text, kept apart from the icon's kind: a user value, for example,
// follows Column or Strip depending on its first letter.
enum class Place { Column, Strip, Htc, ForecastCache };

// A copy of the weather state, its layout and its picture sizes, taken in one go on the lock
// screen's thread. Sizes stay 0 for a picture without pixels.
struct Shown {
    bool shown = false;
    int icon = 0;
    std::u16string text;
    int iconX = 0, textX = 0, iconY = 0, textY = 0, bottomBarY = 0;
    int iconWidth = 0, iconHeight = 0, textWidth = 0;
};

class Weather : public PanelScreen {
protected:
    // The clock is set before any data is written or read, because the sources look up their
    // record by today's date.
    explicit Weather(const std::string& profile = "vga") : PanelScreen(profile) { SetTime(Now); }

    void Run(const Commands& commands)
    {
        for (const auto& command : commands) device.Control(command);
    }
    // The chosen source read as the lock screen reads it when it gets the focus.
    Shown Update(int source)
    {
        Shown s;
        kelvo.Run([&] {
            // Set in memory only. It stays set after the call, so later messages and drawing in
            // the same test use this source.
            lockSettings.ShowWeather = static_cast<BYTE>(source);
            UpdateWeather();
            s.shown = weather.shown != 0;
            s.icon = weather.icon;
            s.text = weather.text;
            s.iconX = weather.iconX;
            s.textX = weather.textX;
            s.iconY = lockLayout.weatherIconY;
            s.textY = lockLayout.weatherTextY;
            s.bottomBarY = lockLayout.bottomBarY;
            // A picture can be absent after an update, and its size is then left at 0 for the
            // tests to notice.
            if (weatherPictures.icon.HasPixels()) {
                s.iconWidth = weatherPictures.icon.width;
                s.iconHeight = weatherPictures.icon.height;
            }
            if (weatherPictures.text.HasPixels()) s.textWidth = weatherPictures.text.width;
        });
        return s;
    }
    bool IconIs(const std::u16string& name)
    {
        bool same = false;
        kelvo.Run([&] { same = IsPicture(weatherPictures.icon, u"weather\\" + name); });
        return same;
    }
    // The icon is icon number of the strip "weather.png".
    bool IconIsStripIcon(int number)
    {
        bool same = false;
        kelvo.Run([&] {
            GfxImage strip, cut;
            // This leaves the lambda only; the result stays false, so a strip that cannot be
            // loaded fails the check.
            if (!LoadGfxImage(strip, u"weather\\weather.png")) return;
            // The strip holds 31 icons of equal width, numbered 0 to 30; icon 12 starts at 12
            // times that width.
            const LONG width = strip.width / 31;
            cut.CopyFrom(strip, width, strip.height, width * number, 0, 0);
            const GfxImage& icon = weatherPictures.icon;
            // The sizes are compared first, because std::equal reads as many pixels from the icon
            // as the cut has.
            same = icon.HasPixels() && icon.width == cut.width && icon.height == cut.height &&
                   std::equal(cut.pixels, cut.pixels + cut.width * cut.height, icon.pixels);
        });
        return same;
    }

public:
    // A missing file reads as an empty string, so comparing before and after also works for
    // sources that have no database. Public, like the two writers below, because the hostile cases
    // call them from outside the class.
    std::string Bytes(const std::string& name) const
    {
        std::ifstream in(device.root() + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = device.root() + "/" + name;
        fs::create_directories(path.parent_path());
        // Truncates, so nothing of a longer earlier file remains after the new bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Sql(const std::string& name, const std::string& sql) const
    {
        const fs::path path = device.root() + "/" + name;
        fs::create_directories(path.parent_path());
        sqlite3* db = nullptr;
        // Opened this way SQLite creates a missing database. The connection is closed again before
        // the lock screen reads the file, so no lock of the test's own is in the way.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is SQLite's memory and must be freed by it; after a success it is null,
        // which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// ---- each source from a small fixture ---------------------------------------------------

struct SourceCase {
    const char* name;
    int source;
    // Run in order, so a registry value after a Put replaces or adds to what the Put wrote.
    Commands commands;
    std::u16string text;
    // The number after the source's own code has been mapped, not the code itself: code 47 of the
    // forecast file gives 3, and 33 gives 34.
    int iconNumber;
    Icon icon;
    std::u16string iconName;  // a numbered or named picture; the strip's icon is iconNumber
    Place place;
};

// Only builds the command; nothing is written until Run passes it to the device. Put(1, {"--icon",
// "12"}) gives weather, put, 1, --icon, 12.
std::vector<std::string> Put(int source, std::vector<std::string> options)
{
    std::vector<std::string> command = {"weather", "put", std::to_string(source)};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

std::vector<std::string> Reg(const std::string& key, const std::string& name, const std::string& type,
                             const std::string& data)
{
    return {"reg", "set", key, name, type, data};
}

// Temperatures are converted only where source and setting differ: 20° and -10° Celsius become 68°
// and 14°, while 70° Fahrenheit becomes 21.1 and shows as 21°. A value of -9999 in the forecast
// file means none and shows as a dash, also when the other value is converted.
const SourceCase kSources[] = {
    {"StripSource",
     1,
     {Put(1, {"--icon", "12", "--high", "21", "--low", "12"})},
     u"21°/12°",
     12,
     Icon::Strip,
     u"",
     Place::Strip},
    // The 15 o'clock entry's sky stands for the day; the extremes over all.
    {"StripSourceTakesTheAfternoonSky",
     1,
     {Put(1, {"--icon", "12", "--high", "21", "--low", "12"}),
      Reg(SpbCity, "Day0", "sz", "fd=20260304;fhr=9;thi=25;tlo=3;sc=4;un=513"),
      Reg(SpbCity, "Day1", "sz", "fd=20260304;fhr=15;thi=21;tlo=12;sc=12;un=513"),
      Reg(SpbCity, "Day2", "sz", "fd=20260305;fhr=15;thi=40;tlo=-9;sc=5;un=513")},
     u"25°/3°",
     12,
     Icon::Strip,
     u"",
     Place::Strip},
    {"StripSourceShownInFahrenheit",
     1,
     {Put(1, {"--icon", "3", "--high", "20", "--low", "-10"}),
      Reg("HKCU\\Software\\Spb Software House\\Spb Weather\\Settings", "Units", "dword", "1")},
     u"68°/14°",
     3,
     Icon::Strip,
     u"",
     Place::Strip},
    {"ForecastFile",
     2,
     {Put(2, {"--icon", "47", "--high", "70", "--low", "50"})},
     u"70°/50°",
     3,
     Icon::Numbered,
     u"3.png",
     Place::Column},
    {"ForecastFileMissingHigh",
     2,
     {Put(2, {"--icon", "33", "--high", "-9999", "--low", "50"})},
     u"-/50°",
     34,
     Icon::Numbered,
     u"34.png",
     Place::Column},
    {"ForecastFileInCelsius",
     2,
     {Put(2, {"--icon", "1", "--high", "70", "--low", "-9999"}),
      Reg("HKCU\\Software\\MarsWare\\WeatherPanel", "options", "dword", "128")},
     u"21°/-",
     1,
     Icon::Numbered,
     u"1.png",
     Place::Column},
    {"ForecastFileFindsTodaysRecord",
     2,
     {Put(2, {"--day", "2026-03-03", "--icon", "5", "--high", "1", "--low", "2"}),
      Put(2, {"--icon", "6", "--high", "3", "--low", "4"})},
     u"3°/4°",
     6,
     Icon::Numbered,
     u"6.png",
     Place::Column},
    // Halves round away from zero: 21.5 gives 22 and -3.5 gives -4.
    {"DayTexts",
     3,
     {Put(3, {"--icon", "33", "--high", "21.5", "--low", "-3.5"})},
     u"22°/-4°",
     34,
     Icon::Numbered,
     u"34.png",
     Place::Column},
    {"DayTextsInFahrenheit",
     3,
     {Put(3, {"--icon", "2", "--high", "70", "--low", "41", "--fahrenheit"})},
     u"70°/41°",
     1,
     Icon::Numbered,
     u"1.png",
     Place::Column},
    {"HomeForecastKeys",
     4,
     {Put(4, {"--icon", "7", "--high", "68", "--low", "50"})},
     u"68°/50°",
     7,
     Icon::Named,
     u"HH_WEATHER_7.png",
     Place::Htc},
    {"HomeForecastKeysInCelsius",
     4,
     {Put(4, {"--icon", "12", "--high", "68", "--low", "50"}),
      Reg("HKLM\\Software\\HTC\\HTCHome\\Weather\\Settings", "Celsius", "dword", "1")},
     u"20°/10°",
     12,
     Icon::Named,
     u"HH_WEATHER_12.png",
     Place::Htc},
    {"CountryForecastKeys",
     6,
     {Put(6, {"--icon", "03", "--high", "5", "--low", "-2"})},
     u"5°/-2°",
     3,
     Icon::Named,
     u"HH_WEATHER_03.png",
     Place::Htc},
    {"UserValuePicked",
     5,
     {Reg(Suite, "UserWeather", "sz", "P|33|20|10")},
     u"20°/10°",
     34,
     Icon::Numbered,
     u"34.png",
     Place::Column},
    {"UserValueStrip",
     5,
     {Reg(Suite, "UserWeather", "sz", "S|12|21|-3")},
     u"21°/-3°",
     12,
     Icon::Strip,
     u"",
     Place::Strip},
    // The custom text stands verbatim, further '|' included.
    {"UserValueCustom",
     5,
     {Reg(Suite, "UserWeather", "sz", "C|5|Sunny | 21°")},
     u"Sunny | 21°",
     5,
     Icon::Numbered,
     u"5.png",
     Place::Column},
    // A one-character icon code names the picture with a leading zero.
    {"ForecastCache",
     7,
     {Put(7, {"--icon", "7", "--high", "21", "--low", "9"})},
     u"21°/9°",
     7,
     Icon::Named,
     u"HH_WEATHER_07.png",
     Place::ForecastCache},
    {"ForecastCacheInFahrenheit",
     7,
     {Put(7, {"--icon", "12", "--high", "70", "--low", "48", "--fahrenheit"})},
     u"70°/48°",
     12,
     Icon::Named,
     u"HH_WEATHER_12.png",
     Place::ForecastCache},
    // No row for today: tomorrow's.
    {"ForecastCacheTakesTomorrow",
     7,
     {Put(7, {"--day", "2026-03-05", "--icon", "2", "--high", "3", "--low", "1"})},
     u"3°/1°",
     2,
     Icon::Named,
     u"HH_WEATHER_02.png",
     Place::ForecastCache},
    // The second city of the list, its id kept whole.
    {"ForecastCacheSecondCity",
     7,
     {Put(7, {"--city", "EUR|UK|LONDON", "--icon", "1", "--high", "8", "--low", "2"}),
      Put(7, {"--city", "EUR|FR|PARIS", "--icon", "30", "--high", "11", "--low", "4"}),
      Reg(Manila, "Weather.CityList", "sz", "EUR|UK|LONDON,EUR|FR|PARIS"),
      Reg(Manila, "Weather.CurrentCity", "dword", "2")},
     u"11°/4°",
     30,
     Icon::Named,
     u"HH_WEATHER_30.png",
     Place::ForecastCache},
};

class WeatherSource : public Weather, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(WeatherSource, ShowsTheIconAndTheTemperaturesInTheirPlaces)
{
    const SourceCase& c = GetParam();
    // Must come before Update, which reads the sources once and keeps the result.
    Run(c.commands);
    const Shown s = Update(c.source);
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.icon, c.iconNumber);
    // Compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf8FromWide(s.text), Utf8FromWide(c.text));
    if (c.icon == Icon::Strip) EXPECT_TRUE(IconIsStripIcon(c.iconNumber));
    else EXPECT_TRUE(IconIs(c.iconName)) << Utf8FromWide(c.iconName);
    // The expected places are computed from these widths, so an absent picture must stop the test
    // here.
    ASSERT_GT(s.iconWidth, 0);
    ASSERT_GT(s.textWidth, 0);

    // The strip source's icon stands one pixel higher.
    int iconX = 0, textX = 0, iconY = s.bottomBarY - s.iconHeight - (c.source == 1 ? 1 : 0);
    switch (c.place) {
    case Place::Column:
        // Icon and text are each centred in a column of 50 units. An icon 30 wide would start at
        // 10; there is no lower limit, so one wider than the column would start left of the
        // screen.
        iconX = (S(50) - s.iconWidth) / 2;
        textX = (S(50) - s.textWidth) / 2;
        break;
    case Place::Strip:
        iconX = S(6);
        // Centred over 44 units but never left of the edge: a text 60 wide would give -8 and is
        // placed at 0.
        textX = std::max(0, (S(44) - s.textWidth) / 2);
        break;
    // The icon stays at the left edge and the text is centred under it, or starts at 0 when it is
    // the wider one.
    case Place::Htc: textX = std::max(0, (s.iconWidth - s.textWidth) / 2); break;
    case Place::ForecastCache:
        // This icon starts one unit outside the screen, its text moves left with it, and it stands
        // two units lower than the others.
        iconX = -S(1);
        textX = std::max(0, (s.iconWidth - s.textWidth) / 2 - S(1));
        iconY += 2 * S(1);
        break;
    }
    EXPECT_EQ(s.iconX, iconX);
    EXPECT_EQ(s.textX, textX);
    EXPECT_EQ(s.iconY, iconY);
    // The text's height does not depend on the source or on the icon's size.
    EXPECT_EQ(s.textY, s.bottomBarY - S(1));
}

INSTANTIATE_TEST_SUITE_P(Sources, WeatherSource, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// The forecast cache's own offset survives a new layout.
TEST_F(Weather, TheForecastCacheIconKeepsItsPlaceAcrossLayouts)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    const Shown before = Update(7);
    int after = 0;
    kelvo.Run([&] {
        // Computes the vertical places anew. The cache's two extra units must be applied here too,
        // or the icon would jump up at the next layout.
        LayoutLockScreen();
        after = lockLayout.weatherIconY;
    });
    EXPECT_EQ(after, before.iconY);
}

TEST_F(Weather, TheForecastCacheRoadIsLogged)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    // Started after the data is written and just before the update, so the counts cover that one
    // update.
    StartLog();
    Update(7);
    const std::vector<std::string> lines = LoggedLines();
    for (const char* line : {"Update Weather 7", "City Code: EUR|UK|LONDON", "id 3100421", "QResult normal",
                             "Forecast: 7, 21, 9", "SQL End"})
        EXPECT_EQ(CountLogged(lines, line), 1) << line;
}

TEST_F(Weather, NoSourceChangesNothing)
{
    // Something must be shown first, as only then can an update that leaves the state alone be
    // told from one that clears it.
    Run({Put(4, {"--icon", "7", "--high", "68", "--low", "50"})});
    ASSERT_TRUE(Update(4).shown);
    // One value on either side of the sources 1 to 7. Turning the weather off is left to the
    // drawing, which looks at the setting itself.
    for (int source : {0, 8}) EXPECT_TRUE(Update(source).shown) << source;
}

TEST_F(Weather, AUserValueChangeIsReadAgain)
{
    Run({Reg(Suite, "UserWeather", "sz", "P|33|20|10")});
    ASSERT_TRUE(Update(5).shown);
    Run({Reg(Suite, "UserWeather", "sz", "W|1|5|4")});
    // Update is not called again: the message alone has to make the lock screen read the value,
    // with source 5 still chosen.
    FromService(suite::WM_CHANGE_USERWEATHER);
    const WeatherState state = Read(weather);
    EXPECT_EQ(state.icon, 1);
    EXPECT_EQ(std::u16string(state.text), u"5°/4°");
}

// ---- hostile data -------------------------------------------------------------------------

struct HostileCase {
    // Each case first gets a good day and then spoils one thing, so the refusal can be traced to
    // that one change.
    const char* name;
    int source;
    Commands commands;                          // after a good day of that source
    std::function<void(const Weather&)> write;  // files straight into the root
};

std::string Utf16(const std::u16string& text)
{
    // The byte order mark of little-endian UTF-16. The same record without it, written as UTF-8,
    // is one of the refused cases.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        // Low byte first: the character 7 (0x37) is written as 37 00.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// A forecast record of today (OLE day 46085) with the lines given.
std::u16string Record(const std::u16string& high, const std::u16string& code)
{
    // The high stands on the second line and the code on the sixth; the other lines are fixed. The
    // short record in the cases below stops after the third line, before any code.
    return u"46085\r\n" + high + u"\r\n5\r\n0\r\n0\r\n" + code +
           u"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
}

// Several numbers sit just past the limit: strip icon 31 where 30 is the last, and forecast code
// 48 where 47 is the last. Values that become part of a file name, such as ../ or 1/2, must be
// refused before a path is built from them.
const HostileCase kHostile[] = {
    {"StripSkyOutOfRange", 1, {Reg(SpbCity, "Day0", "sz", "fd=20260304;fhr=15;thi=2;tlo=1;sc=31;un=513")}, nullptr},
    {"StripTemperatureUnparsable",
     1,
     {Reg(SpbCity, "Day0", "sz", "fd=20260304;fhr=15;thi=warm;tlo=1;sc=3;un=513")},
     nullptr},
    {"StripDayOfTheWrongType", 1, {Reg(SpbCity, "Day0", "dword", "7")}, nullptr},
    {"StripDayTooLong",
     1,
     {Reg(SpbCity, "Day0", "sz", "fd=20260304;fhr=15;thi=2;tlo=1;sc=3;un=513;" + std::string(200, 'x'))},
     nullptr},
    // 300 would go into the mapping as its low byte, 44.
    {"ForecastCodeOutOfRange",
     2,
     {},
     [](const Weather& w) { w.WriteFile(ForecastFile, Utf16(Record(u"70", u"300"))); }},
    {"ForecastCodeAboveTheTable",
     2,
     {},
     [](const Weather& w) { w.WriteFile(ForecastFile, Utf16(Record(u"70", u"48"))); }},
    {"ForecastFileInAnotherEncoding",
     2,
     {},
     [](const Weather& w) { w.WriteFile(ForecastFile, Utf8FromWide(Record(u"70", u"3"))); }},
    {"ForecastLineTooLong",
     2,
     {},
     [](const Weather& w) { w.WriteFile(ForecastFile, Utf16(Record(std::u16string(300, u'7'), u"3"))); }},
    {"ForecastShortRecord", 2, {}, [](const Weather& w) { w.WriteFile(ForecastFile, Utf16(u"46085\r\n70\r\n5\r\n")); }},
    // A city that would name a file in another folder, where one waits.
    {"ForecastCityWithAPath",
     2,
     {{"reg", "delete", "HKCU\\Software\\MarsWare\\WeatherPanel\\Cities\\London"},
      Reg("HKCU\\Software\\MarsWare\\WeatherPanel\\Cities\\sub/London", "order", "dword", "0")},
     [](const Weather& w) {
         // The record itself is good and its file exists, so only the refusal of the city's name
         // can keep the weather from showing.
         w.WriteFile("Program Files/WeatherPanel/data/sub/London-forecast", Utf16(Record(u"70", u"3")));
     }},
    {"DayTextCodeOutOfRange",
     3,
     {Reg(PocketKey + std::string("\\UKXX0085"), "WD001", "sz", "2026/03/04|1|2|0|0|0|0|0|48")},
     nullptr},
    {"DayTextShort", 3, {Reg(PocketKey + std::string("\\UKXX0085"), "WD001", "sz", "2026/03/04|1|2")}, nullptr},
    {"DayTextCityOfTheWrongType", 3, {Reg(PocketKey, "CityCode1", "dword", "5")}, nullptr},
    {"ForecastKeyIconWithAPath", 4, {Reg(HomeForecast, "Icon", "sz", "../")}, nullptr},
    {"ForecastKeyIconOfThreeDigits", 4, {Reg(HomeForecast, "Icon", "sz", "123")}, nullptr},
    {"ForecastKeyTemperatureUnparsable", 4, {Reg(HomeForecast, "LowTemp", "sz", "cold")}, nullptr},
    {"UserStripIconOutOfRange", 5, {Reg(Suite, "UserWeather", "sz", "S|31|1|2")}, nullptr},
    {"UserCodeOutOfRange", 5, {Reg(Suite, "UserWeather", "sz", "P|300|1|2")}, nullptr},
    {"UserValueTooLong", 5, {Reg(Suite, "UserWeather", "sz", "P|3|1|2|" + std::string(130, 'x'))}, nullptr},
    {"UserValueOfAnotherType", 5, {Reg(Suite, "UserWeather", "sz", "X|3|1|2")}, nullptr},
    // A city code that would rewrite the statement, or compare two columns.
    {"CacheCityCodeWithQuotes", 7, {Reg(Manila, "Weather.CityList", "sz", "x\" OR \"1\"=\"1")}, nullptr},
    {"CacheCityCodeNamingAColumn", 7, {Reg(Manila, "Weather.CityList", "sz", "accuweatherCode")}, nullptr},
    {"CacheIconOutOfRange",
     7,
     {},
     [](const Weather& w) { w.Sql(ForecastDb, "UPDATE forecastPoints SET conditionIcon = '1/2'"); }},
    {"CacheWithoutItsTable",
     7,
     {},
     [](const Weather& w) { w.Sql(ForecastDb, "DROP TABLE forecastPoints; CREATE TABLE other(x)"); }},
    {"CacheNotADatabase", 7, {}, [](const Weather& w) { w.WriteFile(ForecastDb, std::string(4096, 'x')); }},
    {"CacheCityMissing", 7, {Reg(Manila, "Weather.CurrentCity", "dword", "3")}, nullptr},
};

// Indexed by the source's number, so the first entry stays empty. Each entry is one command, which
// the test wraps in a list for Run.
const std::vector<std::string> kGoodDay[8] = {
    {},
    Put(1, {"--icon", "12", "--high", "21", "--low", "12"}),
    Put(2, {"--icon", "3", "--high", "70", "--low", "50"}),
    Put(3, {"--icon", "3", "--high", "21", "--low", "12"}),
    Put(4, {"--icon", "7", "--high", "68", "--low", "50"}),
    Reg(Suite, "UserWeather", "sz", "P|33|20|10"),
    Put(6, {"--icon", "7", "--high", "68", "--low", "50"}),
    Put(7, {"--icon", "7", "--high", "21", "--low", "9"}),
};

class HostileWeather : public Weather, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileWeather, ShowsNoWeatherAndChangesNoDatabase)
{
    const HostileCase& c = GetParam();
    Run({kGoodDay[c.source]});
    // Shows that the source worked before it was spoilt; otherwise missing data could pass for a
    // refusal. It also leaves weather on display, which the second update has to take away.
    ASSERT_TRUE(Update(c.source).shown);
    Run(c.commands);
    // Null in the cases that need registry commands only.
    if (c.write) c.write(*this);
    // Read after the hostile data is in place, so the later comparison covers only what the update
    // itself did to the files.
    const std::string cities = Bytes(CitiesDb), forecast = Bytes(ForecastDb);
    EXPECT_FALSE(Update(c.source).shown);
    EXPECT_EQ(Bytes(CitiesDb), cities);
    EXPECT_EQ(Bytes(ForecastDb), forecast);
}

INSTANTIATE_TEST_SUITE_P(Data, HostileWeather, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Weather, AMissingDatabaseIsNotCreated)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    // Only the forecast goes; the cities database stays, so the city is still found and the update
    // gets as far as opening the missing file.
    fs::remove(device.root() + "/" + ForecastDb);
    EXPECT_FALSE(Update(7).shown);
    // SQLite creates a missing file when opened for writing by default, so its absence shows that
    // the wrapper asks for an existing one.
    EXPECT_FALSE(fs::exists(device.root() + "/" + ForecastDb));
}

TEST_F(Weather, AFailedQueryIsLogged)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    // The file stays a valid database, so opening it succeeds and the failure comes from the
    // query.
    Sql(ForecastDb, "DROP TABLE forecastPoints");
    StartLog();
    Update(7);
    EXPECT_EQ(CountLogged(LoggedLines(), "SQL error: no such table: forecastPoints"), 1);
}

// Another program holds the cache: the query fails at once, nothing waits.
TEST_F(Weather, ALockedCacheIsAFailedQuery)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    ASSERT_TRUE(Update(7).shown);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((device.root() + "/" + ForecastDb).c_str(), &holder), SQLITE_OK);
    // Until it ends, this transaction keeps other connections from reading the database.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    StartLog();
    EXPECT_FALSE(Update(7).shown);
    EXPECT_EQ(CountLogged(LoggedLines(), "SQL error: database is locked"), 1);
    // Ends the transaction before the connection is closed, which releases the lock.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

// ---- on the screen ---------------------------------------------------------------------

class WeatherOnScreen : public Weather, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam is static and set before the fixture is built, so the profile can already be handed
    // to the base class here.
    WeatherOnScreen() : Weather(GetParam()) {}
};

TEST_P(WeatherOnScreen, TheIconStandsOnTheBottomBarWithTheTextBelowIt)
{
    Run({Put(4, {"--icon", "7", "--high", "68", "--low", "50"})});
    const Shown s = Update(4);
    ASSERT_TRUE(s.shown);
    // The profile is part of the picture's name, so the two densities do not share one.
    const shot::Image frame = Frame([] { DrawWeather(32); }, std::string("weather-") + GetParam());
    // More lit pixels than one row of the icon could hold, so a mere line would not pass.
    EXPECT_GT(Lit(frame, s.iconX, s.iconY, s.iconX + s.iconWidth, s.iconY + s.iconHeight), s.iconWidth);
    EXPECT_GT(Lit(frame, s.textX, s.textY, s.textX + s.textWidth, s.bottomBarY + S(14)), S(10));
    // Nothing right of the weather, nor above it.
    const int right = std::max(s.iconX + s.iconWidth, s.textX + s.textWidth);
    // The limit is the farther right edge of icon and text, since either can be the wider one.
    EXPECT_EQ(Lit(frame, right, 0, width_, height_), 0);
    EXPECT_EQ(Lit(frame, 0, 0, width_, s.iconY), 0);

    // With the source off nothing is drawn.
    kelvo.Run([] { lockSettings.ShowWeather = 0; });
    EXPECT_EQ(Lit(Frame([] { DrawWeather(32); }), 0, 0, width_, height_), 0);
}

TEST_P(WeatherOnScreen, TheWholeLockFrameShowsIt)
{
    Run({Put(7, {"--icon", "7", "--high", "21", "--low", "9"})});
    const Shown s = Update(7);
    ASSERT_TRUE(s.shown);
    const shot::Image frame = Frame([] { DrawLockFrame(32); }, std::string("weather-frame-") + GetParam());
    // Only the icon's area above the bottom bar is counted, and from column 0, because this
    // source's icon starts left of the screen. Unlike the test above, this one does not expect the
    // rest of the frame to be dark.
    EXPECT_GT(Lit(frame, 0, s.iconY, s.iconWidth, s.bottomBarY), s.iconWidth);
}

INSTANTIATE_TEST_SUITE_P(Densities, WeatherOnScreen, ::testing::Values("qvga", "vga"));

}  // namespace
