// The shared helpers: one-byte registry values, key=value and comma lists,
// trimming, file existence and its log line, the time forms, temperatures
// and the weather icon numbers.
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

namespace {
// Checks the shared helpers, mostly with tables in which a row holds the input and the expected
// result. The registry and logging tests run on a fixture::Device, while the text, time and number
// tests need none. Output buffers and results are often filled with a marker first, so that a
// write past the end or a change on failure shows. The logging tests share the globals mainLog and
// logEnabled: the log must be open before a helper is called, and must be replaced, which closes
// it, before LogText reads the file.
constexpr WCHAR SuiteKey[] = u"Software\\Holvane\\Kelvo";

class RegistryByte : public ::testing::Test {
protected:
    // Stores one value of a single byte and one of four bytes. EXPECT is used because a fatal
    // assertion cannot stand in a constructor.
    RegistryByte()
    {
        device.UseDriver();
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const BYTE one = 7;
        const DWORD four = 1;
        RegSetValueEx(key, u"DebugOn", 0, REG_BINARY, &one, 1);
        RegSetValueEx(key, u"PasswordTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&four), 4);
        RegCloseKey(key);
    }
    fixture::Device device;
};

TEST_F(RegistryByte, ReadsOneByteOfAnyTypeAndNothingLonger)
{
    struct Case {
        const WCHAR* subKey;
        const WCHAR* value;
        int result;
        BYTE byte;  // starts as 0xEE
    };
    // Value names match without regard to case. The four-byte value, the missing value and the
    // missing key each return 0.
    for (Case c :
         {Case{SuiteKey, u"DebugOn", 1, 7}, Case{SuiteKey, u"debugon", 1, 7}, Case{SuiteKey, u"PasswordTime", 0, 0xEE},
          Case{SuiteKey, u"Missing", 0, 0xEE}, Case{u"Software\\Holvane\\Nothing", u"DebugOn", 0, 0xEE}}) {
        // The marker has to survive a failed read, so a caller can put its default in the byte
        // beforehand.
        BYTE byte = 0xEE;
        EXPECT_EQ(ReadRegistryByte(HKEY_CURRENT_USER, c.subKey, c.value, &byte), c.result) << Utf8FromWide(c.value);
        EXPECT_EQ(byte, c.byte) << Utf8FromWide(c.value);
    }
}

TEST_F(RegistryByte, WritesABinaryByteUnderAnExistingKeyOnly)
{
    EXPECT_EQ(WriteRegistryByte(HKEY_CURRENT_USER, SuiteKey, u"ShowAppointment", 1), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The size goes in as the room in data and comes back as the number of bytes stored. Asking
    // the registry directly shows type and length, which ReadRegistryByte would not.
    DWORD type = 0, size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(RegQueryValueEx(key, u"ShowAppointment", nullptr, &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(data[0], 1);

    EXPECT_EQ(WriteRegistryByte(HKEY_CURRENT_USER, u"Software\\Holvane\\Nothing", u"ShowAppointment", 1), 0);
    // A failed write must not leave a new key behind.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Holvane\\Nothing", 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the key was created";
}

struct KeyValueCase {
    const char* name;
    const WCHAR* list;
    const WCHAR* key;
    int number;
    const WCHAR* text;
};

// Found by the test library through the argument's type; without it a failure would print the raw
// bytes of the case.
void PrintTo(const KeyValueCase& c, std::ostream* out) { *out << c.name; }

class KeyValueList : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(KeyValueList, FindsTheValueAfterTheFirstOccurrence)
{
    const KeyValueCase& c = GetParam();
    EXPECT_EQ(GetKeyValueInt(c.list, c.key), c.number);
    // The buffer is 8 longer than the limit, so a write past KeyValueTextLength lands on a marker
    // and not outside the array.
    WCHAR text[KeyValueTextLength + 8];
    std::fill(std::begin(text), std::end(text), u'#');
    GetKeyValueText(c.list, c.key, text);
    EXPECT_EQ(std::u16string(text), std::u16string(c.text));
    EXPECT_EQ(text[KeyValueTextLength], u'#') << "wrote past the 31 characters";
}

// The key is searched for as plain text, with its equals sign, so "temp=" is also found inside
// "xtemp=1" and gives 1. A value ends at the semicolon or after 30 characters: ten digits and the
// letters a to t. The number stops at the first character that is not a digit.
INSTANTIATE_TEST_SUITE_P(Texts, KeyValueList,
                         ::testing::Values(KeyValueCase{"Middle", u"a=1;temp=23;b=4", u"temp=", 23, u"23"},
                                           KeyValueCase{"Missing", u"a=1;temp=23;b=4", u"x=", 0, u""},
                                           KeyValueCase{"Last", u"a=1;b=-4", u"b=", -4, u"-4"},
                                           KeyValueCase{"NoNumber", u"city=Oslo;t=3", u"city=", 0, u"Oslo"},
                                           KeyValueCase{"EmptyValue", u"city=;t=3", u"city=", 0, u""},
                                           KeyValueCase{"FirstPlaceWins", u"xtemp=1;temp=2", u"temp=", 1, u"1"},
                                           KeyValueCase{"CutAt30", u"n=1234567890abcdefghijklmnopqrstuvwxyz;", u"n=",
                                                        1234567890, u"1234567890abcdefghijklmnopqrst"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Texts, CommaListItems)
{
    struct Case {
        const WCHAR* list;
        int n;
        const WCHAR* item;
    };
    // Items count from 1, and two commas in a row enclose an empty item, which keeps its number:
    // item 3 is empty and item 4 is "Thu". Numbers outside the list give an empty text.
    for (Case c : {Case{u"Mon,Tue,,Thu", 1, u"Mon"}, Case{u"Mon,Tue,,Thu", 2, u"Tue"}, Case{u"Mon,Tue,,Thu", 3, u""},
                   Case{u"Mon,Tue,,Thu", 4, u"Thu"}, Case{u"Mon,Tue,,Thu", 5, u""}, Case{u"Mon,Tue,,Thu", 0, u""},
                   Case{u"", 1, u""}, Case{u"only", 1, u"only"}}) {
        WCHAR item[16];
        std::fill(std::begin(item), std::end(item), u'#');
        GetCommaListItem(c.list, c.n, item, 16);
        EXPECT_EQ(std::u16string(item), std::u16string(c.item)) << Utf8FromWide(c.list) << " item " << c.n;
    }
    // An item longer than the buffer is cut to fit it.
    WCHAR small[4] = {u'#', u'#', u'#', u'#'};
    // The size counts the closing zero, so 3 leaves room for two characters.
    GetCommaListItem(u"a,Wednesday,b", 2, small, 3);
    EXPECT_EQ(std::u16string(small), u"We");
    EXPECT_EQ(small[3], u'#');
}

TEST(Texts, TrimWhitespace)
{
    struct Case {
        const WCHAR* text;
        const WCHAR* trimmed;
    };
    // The "%s" row shows that percent signs are treated as ordinary text.
    for (Case c :
         {Case{u"  %s  ", u"%s"}, Case{u"   ", u""}, Case{u"", u""}, Case{u"\t a b\r\n", u"a b"}, Case{u"x", u"x"}}) {
        WCHAR text[32];
        wcscpy(text, c.text);
        // The text is trimmed within its own buffer and moved to the front, so the pointer
        // returned equals the one passed in.
        EXPECT_EQ(TrimWhitespace(text), text);
        EXPECT_EQ(std::u16string(text), std::u16string(c.trimmed)) << Utf8FromWide(c.text);
    }
    EXPECT_EQ(TrimWhitespace(nullptr), nullptr);
}

// The clock is set before the log opens, so that the lines start with a known time, 07:08:09.
LogFile OpenTestLog(fixture::Device& device)
{
    device.Control({"clock", "set", "2024-05-06T07:08:09"});
    device.UseDriver();
    return LogFile(u"helpers.log", LogColumns::TimeOnly);
}

std::u16string LogText(const fixture::Device& device)
{
    // Binary mode keeps the \r\n pairs, which the expected texts contain.
    std::ifstream in(device.root() + "/Windows/helpers.log", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Joins two bytes to one character, low byte first. The casts to unsigned char stop bytes from
    // 0x80 up from being sign-extended into the high half; a single byte left at the end is
    // ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// The helpers that log do so only while logEnabled is set.
class LoggingHelpers : public ::testing::Test {
protected:
    LoggingHelpers() { mainLog = OpenTestLog(device); }
    ~LoggingHelpers() override
    {
        // This body runs before the members are destroyed, so the log closes while its device
        // still exists.
        logEnabled = 0;
        mainLog = LogFile();  // before the device goes
    }
    fixture::Device device;
};

TEST_F(LoggingHelpers, FileExistsForFilesAndFolders)
{
    std::ofstream(device.root() + "/My Documents/x.png") << "x";
    logEnabled = 1;
    // The file was written as x.png: the lookup ignores case, but the log line shows the path as
    // it was asked for.
    EXPECT_EQ(FileExists(u"\\My Documents\\X.PNG"), 1);
    EXPECT_EQ(FileExists(u"\\My Documents"), 1);
    EXPECT_EQ(FileExists(u"\\My Documents\\y.png"), 0);
    // The two calls below must leave no line in the log.
    logEnabled = 0;
    EXPECT_EQ(FileExists(u""), 0);
    EXPECT_EQ(FileExists(u"\\My Documents\\x.png"), 1);
    // Replacing the log closes it and writes the "quit" line, which comes even with logEnabled at
    // 0.
    mainLog = LogFile();
    EXPECT_EQ(LogText(device),
              u"07:08:09 \t\\My Documents\\X.PNG (1)\r\n07:08:09 \t\\My Documents (1)\r\n"
              u"07:08:09 \t\\My Documents\\y.png (0)\r\n07:08:09 \tquit\r\n");
}

TEST_F(LoggingHelpers, CurrentSecondsCountLocalTimeFrom1601)
{
    logEnabled = 1;
    // The log line holds only the low 32 bits: 13359452889 is 3 * 2^32 + 474551001, and the latter
    // is 1C4912D9 in hexadecimal.
    EXPECT_EQ(GetCurrentSeconds(), 13359452889ull);
    mainLog = LogFile();
    EXPECT_EQ(LogText(device), u"07:08:09 \tCurrent Sec 1C4912D9\r\n07:08:09 \tquit\r\n");
}

TEST(Time, FileTimesCopyLowWordFirst)
{
    const FILETIME source{0x89ABCDEFu, 0x01234567u};
    FILETIME copy{};
    CopyFileTime(&source, &copy);
    EXPECT_EQ(copy.dwLowDateTime, source.dwLowDateTime);
    EXPECT_EQ(copy.dwHighDateTime, source.dwHighDateTime);
    // The low half comes first in memory, so the same eight bytes read as one 64-bit number give
    // 0x0123456789ABCDEF.
    ULONGLONG wide = 0;
    CopyFileTime(&source, &wide);
    EXPECT_EQ(wide, 0x0123456789ABCDEFull);
}

TEST(Time, OleDatesAndFileTimes)
{
    // 1900-01-01 12:00.
    const ULONGLONG noon1900 = 94355280000000000ull;
    FILETIME fileTime{};
    // OLE dates count days from 1899-12-30, so 2.5 is noon two days later. In file time that is
    // 109207.5 days of 100 ns units since 1601.
    ASSERT_TRUE(VariantTimeToFileTime(2.5, &fileTime));
    EXPECT_EQ(static_cast<ULONGLONG>(fileTime.dwHighDateTime) << 32 | fileTime.dwLowDateTime, noon1900);
    DATE date = 0;
    ASSERT_TRUE(FileTimeToVariantTime(&fileTime, &date));
    EXPECT_DOUBLE_EQ(date, 2.5);

    // Out of the OLE range: both fail and leave their result alone.
    FILETIME kept{1, 2};
    EXPECT_FALSE(VariantTimeToFileTime(-1e7, &kept));
    EXPECT_EQ(kept.dwLowDateTime, 1u);
    // The top bit alone is some 29,000 years after 1601, far past the year 9999 where OLE dates
    // end.
    const FILETIME tooLate{0, 0x80000000u};
    date = 7;
    EXPECT_FALSE(FileTimeToVariantTime(&tooLate, &date));
    EXPECT_EQ(date, 7);
}

TEST(Numbers, SwapAndTemperatures)
{
    int a = 3, b = -9;
    SwapInts(a, b);
    EXPECT_EQ(a, -9);
    EXPECT_EQ(b, 3);

    struct Case {
        double value;
        int fahrenheit, celsius;  // of the value taken as Celsius, as Fahrenheit
    };
    // Results go to the nearest whole degree, halves away from zero: -17.5 Celsius is 0.5
    // Fahrenheit and gives 1, while -17.5 Fahrenheit is -27.5 Celsius and gives -28.
    for (Case c : {Case{-17.5, 1, -28}, Case{20, 68, -7}, Case{0, 32, -18}, Case{-40, -40, -40}, Case{100, 212, 38},
                   Case{212, 414, 100}, Case{32, 90, 0}}) {
        EXPECT_EQ(CelsiusToFahrenheit(c.value), c.fahrenheit) << c.value;
        EXPECT_EQ(FahrenheitToCelsius(c.value), c.celsius) << c.value;
    }
    // Other programs' data: out of range is held at the limits.
    EXPECT_EQ(CelsiusToFahrenheit(1e300), INT_MAX);
    EXPECT_EQ(FahrenheitToCelsius(-1e300), INT_MIN);
}

TEST(Numbers, WeatherIconCodes)
{
    struct Case {
        int code, icon;
    };
    // Some codes give the icon one below (24 gives 23), several share one (17, 35 and 47 give 3),
    // and 30 and 43 give themselves. 48 and 255, the largest byte, fall back to 0.
    for (Case c : {Case{0, 0},   Case{1, 1},   Case{2, 1},   Case{4, 3},   Case{24, 23}, Case{38, 37}, Case{17, 3},
                   Case{35, 3},  Case{47, 3},  Case{18, 6},  Case{27, 28}, Case{29, 30}, Case{31, 32}, Case{33, 34},
                   Case{39, 12}, Case{40, 12}, Case{41, 16}, Case{42, 16}, Case{44, 30}, Case{45, 11}, Case{46, 14},
                   Case{30, 30}, Case{43, 43}, Case{48, 0},  Case{255, 0}})
        EXPECT_EQ(MapWeatherIconCode(static_cast<BYTE>(c.code)), c.icon) << "code " << c.code;
}
}  // namespace
