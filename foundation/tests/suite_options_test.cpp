// The suite's options table and its reading rules: the table's own
// consistency, each kind of value read as stored, refused by its length,
// kept in its range, and written the way every reader reads it back.
#include "foundation/messages.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The option values double as table indexes, so the loop relies on them running from 0 to Count -
// 1 without gaps. A number's default has to lie inside its own limits, since it would otherwise
// change when read back with its range kept.
TEST(SuiteOptionsTable, EveryDefaultIsReadBackAsItIs)
{
    for (size_t i = 0; i < static_cast<size_t>(SuiteOption::Count); ++i) {
        const SuiteOptionRow& row = SuiteRow(static_cast<SuiteOption>(i));
        SCOPED_TRACE(Utf8FromWide(row.name));
        switch (row.type) {
        case OptionType::Byte:
            EXPECT_LE(row.readSize, 1u);
            EXPECT_LE(row.numberDefault, 0xFFu);
            break;
        case OptionType::Dword: EXPECT_EQ(row.readSize, 4u); break;
        case OptionType::Text:
            // A default as long as the service's read size would be rewritten at every start.
            if (row.readSize != 0) {
                // readSize counts bytes and size() counts characters, hence the halving; strictly
                // less leaves a place for the terminator. A read size of 16 bytes allows a default
                // of at most 7 characters.
                EXPECT_LT(std::u16string(row.textDefault).size(), row.readSize / 2);
            }
            // Continues the for loop, not the switch: a text has no numeric range, so the two
            // checks below are for flags and numbers.
            continue;
        }
        EXPECT_GE(row.numberDefault, row.minimum);
        EXPECT_LE(row.numberDefault, row.maximum);
    }
}

// One stored value: its type and bytes, or nothing.
struct Stored {
    DWORD type;
    std::vector<BYTE> bytes;
};

// Lays the text out low byte first, so 'A' becomes 41 00. A text of 7 characters takes 14 bytes,
// or 16 with its terminator, and the cases store both forms.
std::vector<BYTE> Utf16(const std::u16string& text, bool terminated)
{
    std::vector<BYTE> bytes;
    for (char16_t c : text) bytes.insert(bytes.end(), {BYTE(c), BYTE(c >> 8)});
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

struct ReadCase {
    const char* name;
    SuiteOption option;
    std::vector<Stored> stored;  // none: the value is missing
    OptionRange range;
    // The expected return value of ReadOption; when false, the field must still hold what it
    // started with.
    bool read;
    DWORD number;         // what the field holds after the read (it starts at 0xEE)
    std::u16string text;  // the same for a text field of 8 characters (it starts as "old")
};

// Together with a terminator this fills a field of 8 exactly; Eight is one character too long for
// it, whether stored with a terminator or not.
const std::u16string Seven = u"clock7\\";
const std::u16string Eight = u"clockAB\\";

// Under Kept, 9 drops to the limit 6, 1000 rises to the floor 3000, and FF FF FF FF, read as
// 4294967295 rather than -1, drops to 86400. DefaultOutside turns 7 into the default 1 but leaves
// 2. The bytes E8 03 00 00 are 3 * 256 + 232 = 1000. Text cases put 0 in number, since the test
// looks just at the field of the option's type.
const ReadCase kReads[] = {
    {"FlagOfOneByte", SuiteOption::OffLCD, {{REG_BINARY, {5}}}, OptionRange::AsStored, true, 5, u""},
    {"FlagOfAnyType", SuiteOption::OffLCD, {{REG_DWORD, {5}}}, OptionRange::AsStored, true, 5, u""},
    {"FlagStoredWider", SuiteOption::OffLCD, {{REG_DWORD, {5, 0, 0, 0}}}, OptionRange::AsStored, false, 0xEE, u""},
    {"FlagOfNoByte", SuiteOption::OffLCD, {{REG_BINARY, {}}}, OptionRange::AsStored, false, 0xEE, u""},
    {"FlagMissing", SuiteOption::OffLCD, {}, OptionRange::AsStored, false, 0xEE, u""},
    {"FlagAboveItsRange", SuiteOption::ShowAppointment, {{REG_BINARY, {9}}}, OptionRange::Kept, true, 6, u""},
    {"FlagAboveItsRangeAsStored",
     SuiteOption::ShowAppointment,
     {{REG_BINARY, {9}}},
     OptionRange::AsStored,
     true,
     9,
     u""},
    {"NumberOfFourBytes",
     SuiteOption::WakeUpDelayMS,
     {{REG_DWORD, {0xE8, 3, 0, 0}}},
     OptionRange::AsStored,
     true,
     1000,
     u""},
    {"NumberOfTwoBytes",
     SuiteOption::WakeUpDelayMS,
     {{REG_BINARY, {0xE8, 3}}},
     OptionRange::AsStored,
     false,
     0xEE,
     u""},
    {"NumberBelowItsFloor",
     SuiteOption::DelayUnknownCallerMS,
     {{REG_DWORD, {0xE8, 3, 0, 0}}},
     OptionRange::Kept,
     true,
     3000,
     u""},
    {"NumberAboveItsRangeIsUnsigned",
     SuiteOption::PasswordTime,
     {{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}},
     OptionRange::Kept,
     true,
     86400,
     u""},
    {"ChoiceNamingNothingReadsAsTheDefault",
     SuiteOption::DisplayMode,
     {{REG_BINARY, {7}}},
     OptionRange::DefaultOutside,
     true,
     1,
     u""},
    {"ChoiceInItsRangeStays", SuiteOption::DisplayMode, {{REG_BINARY, {2}}}, OptionRange::DefaultOutside, true, 2, u""},
    {"TextThatLeavesRoom",
     SuiteOption::ClockPath,
     {{REG_SZ, Utf16(Seven, false)}},
     OptionRange::AsStored,
     true,
     0,
     Seven},
    {"TextWithItsTerminator",
     SuiteOption::ClockPath,
     {{REG_SZ, Utf16(Seven, true)}},
     OptionRange::AsStored,
     true,
     0,
     Seven},
    {"TextThatFillsTheField",
     SuiteOption::ClockPath,
     {{REG_SZ, Utf16(Eight, false)}},
     OptionRange::AsStored,
     false,
     0,
     u"old"},
    {"TextThatFillsTheFieldWithItsTerminator",
     SuiteOption::ClockPath,
     {{REG_SZ, Utf16(Eight, true)}},
     OptionRange::AsStored,
     false,
     0,
     u"old"},
    {"EmptyText", SuiteOption::ClockPath, {{REG_SZ, {}}}, OptionRange::AsStored, true, 0, u""},
    {"TextMissing", SuiteOption::ClockPath, {}, OptionRange::AsStored, false, 0, u"old"},
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class Options : public ::testing::Test {
protected:
    // The key is opened here and closed in the destructor body, which runs before the member
    // device is destroyed, so the key does not outlive the device.
    Options()
    {
        device.UseDriver();
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    }
    ~Options() override { RegCloseKey(key); }

    fixture::Device device;
    HKEY key = nullptr;
};

class ReadOptions : public Options, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadOptions, TakeOnlyWhatFits)
{
    const ReadCase& c = GetParam();
    const SuiteOptionRow& row = SuiteRow(c.option);
    for (const Stored& s : c.stored)
        RegSetValueEx(key, row.name, 0, s.type, s.bytes.data(), static_cast<DWORD>(s.bytes.size()));
    // No case expects 0xEE from a successful read, so finding it afterwards shows that the field
    // was not touched.
    BYTE byte = 0xEE;
    DWORD number = 0xEE;
    WCHAR text[8] = u"old";
    const OptionField field{.byteValue = &byte, .dwordValue = &number, .textValue = text, .textCapacity = 8};
    EXPECT_EQ(ReadOption(key, c.option, field, c.range), c.read);
    switch (row.type) {
    case OptionType::Byte: EXPECT_EQ(byte, c.number); break;
    case OptionType::Dword: EXPECT_EQ(number, c.number); break;
    // Building the string stops at the terminator, so a text stored without one must have been
    // given one by the read. The empty case must turn "old" into an empty text.
    case OptionType::Text: EXPECT_EQ(std::u16string(text), c.text); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadOptions, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Written as the service writes a new key: a text without its terminator,
// a flag of one byte; both read back as they were.
TEST_F(Options, WrittenValuesReadBack)
{
    BYTE flag = 9;
    WCHAR path[8] = u"clock\\";
    EXPECT_EQ(WriteOption(key, SuiteOption::GifSpeed, {.byteValue = &flag}), ERROR_SUCCESS);
    EXPECT_EQ(WriteOption(key, SuiteOption::ClockPath, {.textValue = path, .textCapacity = 8}), ERROR_SUCCESS);
    DWORD type = 0, size = 64;
    BYTE data[64] = {};
    ASSERT_EQ(RegQueryValueEx(key, u"ClockPath", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Six characters of two bytes; a stored terminator would make it 14.
    EXPECT_EQ(size, 12u);
    // The query takes the buffer size in and hands the data size back through the same variable,
    // which now holds 12, so it is reset before the second query.
    size = 64;
    ASSERT_EQ(RegQueryValueEx(key, u"GifSpeed", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 1u);

    BYTE readFlag = 0;
    WCHAR readPath[8] = {};
    EXPECT_TRUE(ReadOption(key, SuiteOption::GifSpeed, {.byteValue = &readFlag}));
    EXPECT_TRUE(ReadOption(key, SuiteOption::ClockPath, {.textValue = readPath, .textCapacity = 8}));
    EXPECT_EQ(readFlag, 9);
    EXPECT_EQ(std::u16string(readPath), u"clock\\");
}

// The field takes 5 characters and the terminator, so the longer default is cut after "dddd'". The
// old text has the same length, which shows that all of it is replaced.
TEST(SuiteOptionsDefaults, ATextDefaultIsCutToItsField)
{
    WCHAR format[6] = u"xxxxx";
    SetOptionDefault(SuiteOption::DateFormat, {.textValue = format, .textCapacity = 6});
    EXPECT_EQ(std::u16string(format), u"dddd'");
    BYTE flag = 0;
    SetOptionDefault(SuiteOption::OffLCD, {.byteValue = &flag});
    EXPECT_EQ(flag, 17);
}

}  // namespace
