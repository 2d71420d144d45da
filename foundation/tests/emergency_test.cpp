// The emergency number check against the device's list: whole entries only,
// the "112"/"911" fallback when the list cannot be read, and the log lines
// it writes for a caller that logs.
#include "foundation/emergency.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// A list of 300 four-digit numbers does not fit in the 1024 characters the
// check reads it into.
std::string UnreadableList()
{
    std::string list = "emergency=1000";
    // 300 entries of 4 digits and 299 plus signs make 1499 characters. The entries run from 1000
    // to 1299.
    for (int i = 1; i < 300; ++i) list += "+" + std::to_string(1000 + i);
    return list;
}

// The profile is a comma-separated text in which "emergency=" gives the device its own list, with
// entries split by plus signs. Without it the default list applies. The number may be null, which
// counts as no emergency number.
struct NumberCase {
    const char* name;
    std::string profile;
    const char16_t* number;
    bool emergency;
};
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

// "1120" and "11" are near misses of 112 that a prefix or substring search would accept. An own
// list replaces the default one, so 911 is refused when the list leaves it out. "1000" is the
// first entry of the oversized list, and refusing it shows that no part of such a list is used.
const NumberCase kNumberCases[] = {
    {"DefaultListHas112", "vga", u"112", true},
    {"DefaultListHas911", "vga", u"911", true},
    {"LongerNumberIsNotAnEntry", "vga", u"1120", false},
    {"ShorterNumberIsNotAnEntry", "vga", u"11", false},
    {"EmptyNumber", "vga", u"", false},
    {"NullNumber", "vga", nullptr, false},
    {"OwnListEntry", "vga,emergency=112+999+*31#", u"999", true},
    {"OwnListEntryWithStarAndHash", "vga,emergency=112+999+*31#", u"*31#", true},
    {"OwnListLeavesOut911", "vga,emergency=112+999", u"911", false},
    {"SingleEntryList", "vga,emergency=08", u"08", true},
    {"UnreadableListStillHas112", "vga," + UnreadableList(), u"112", true},
    {"UnreadableListStillHas911", "vga," + UnreadableList(), u"911", true},
    {"UnreadableListHasNothingElse", "vga," + UnreadableList(), u"1000", false},
};

class EmergencyNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(EmergencyNumber, MatchesWholeEntriesOfTheList)
{
    const NumberCase& c = GetParam();
    fixture::Device device(fixture::OnProfile(c.profile));
    device.UseDriver();
    EXPECT_EQ(IsEmergencyNumber(c.number), c.emergency);
}

INSTANTIATE_TEST_SUITE_P(Foundation, EmergencyNumber, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

std::u16string ReadLog(const std::string& path)
{
    // Binary mode keeps the "\r\n" pairs and the zero bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::u16string text;
    // Two bytes make one UTF-16 unit, low byte first: 0x30 0x00 gives u'0'. The casts to unsigned
    // char stop bytes from 0x80 up from being sign-extended into the other half. An odd last byte
    // is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

TEST(EmergencyNumberLog, WritesEachEntryAndTheResult)
{
    fixture::Device device(fixture::OnProfile("vga,emergency=112+999"));
    // The time stamps are part of the expected text, so the clock is set before the log is opened.
    device.Control({"clock", "set", "2024-05-06T07:08:09"});
    device.UseDriver();
    {
        // The inner block ends the life of the log before the file is read. Closing it adds the
        // "quit" line, which neither check writes.
        LogFile log(u"emergency.log", LogColumns::TimeOnly);
        EXPECT_TRUE(IsEmergencyNumber(u"999", &log));
        EXPECT_FALSE(IsEmergencyNumber(u"9999", &log));
    }
    // Each call logs the entries 112 and 999, then its result as 1 or 0. "9999" only begins with
    // an entry, so the second result is 0.
    EXPECT_EQ(ReadLog(device.root() + "/Windows/emergency.log"),
              u"07:08:09 \tEC list 112\r\n07:08:09 \tEC list 999\r\n07:08:09 \tValidate EC 1\r\n"
              u"07:08:09 \tEC list 112\r\n07:08:09 \tEC list 999\r\n07:08:09 \tValidate EC 0\r\n"
              u"07:08:09 \tquit\r\n");
}

}  // namespace
