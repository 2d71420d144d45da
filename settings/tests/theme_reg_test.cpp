// theme.reg as outside input: a table of texts and the values taken from
// each.
#include "settings/theme_reg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds texts to ParseThemeReg as UTF-16 bytes, low byte first, and compares the values it hands
// back. Each row of the table holds a text, whether parsing succeeds, and the expected value of
// four settings. In these rows a faulty line costs at most its own setting, except that a
// ClockPath which is not one plain folder name refuses the whole text. Two more tests cover input
// beyond the size limit and input too short to hold a character.
std::vector<BYTE> Utf16(const std::u16string& text, bool byteOrderMark = false)
{
    std::vector<BYTE> bytes;
    if (byteOrderMark) bytes = {0xFF, 0xFE};
    for (const char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

// Only the AsSaved row starts with this. The other rows do without it and still expect their
// values, so the parser must not depend on the version line or the key.
const std::u16string Header =
    u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo]\r\n";

struct RegCase {
    const char* label;
    std::u16string text;
    bool byteOrderMark;
    bool parsed;
    // Empty in these optionals means that the text gave no value, which leaves the setting alone;
    // it is not the same as an empty text.
    std::optional<std::u16string> timeFormat;
    std::optional<std::u16string> clockPath;
    std::optional<std::u16string> wallpaper;
    std::optional<BYTE> curtainAlpha;
};

class ThemeRegText : public ::testing::TestWithParam<RegCase> {};

TEST_P(ThemeRegText, GivesItsValues)
{
    const RegCase& c = GetParam();
    const std::vector<BYTE> bytes = Utf16(c.text, c.byteOrderMark);
    ThemeRegValues values;
    ASSERT_EQ(ParseThemeReg(bytes.data(), bytes.size(), values), c.parsed);
    // After a refusal the values are not looked at, so the table promises nothing about what they
    // hold.
    if (!c.parsed) return;
    EXPECT_EQ(values.texts[ThemeTimeFormat], c.timeFormat);
    EXPECT_EQ(values.texts[ThemeClockPath], c.clockPath);
    EXPECT_EQ(values.texts[ThemeWallpaper], c.wallpaper);
    EXPECT_EQ(values.bytes[ThemeCurtainAlpha], c.curtainAlpha);
}

// The line is 275 characters without its line end: 14 before the text, 260 of text and the closing
// quote. It is passed over as if absent, so the TimeFormat line after it still counts; compare
// FirstLineDecides, where a faulty first line uses up its name.
const std::u16string LongLine = u"\"TimeFormat\"=\"" + std::u16string(260, u'h') + u"\"\r\n";
// 218 characters: 14 for the folder, 200 for the name, 4 for the ending. Its whole line has 232
// and is still read, but the value is cut to 129, which leaves the folder and 115 letters.
const std::u16string LongWallpaper = u"\\My Documents\\" + std::u16string(200, u'w') + u".jpg";

// Bytes are hexadecimal with exactly two digits, so hex:14 gives 20 and hex:1F gives 31, while one
// or three digits give nothing. A text runs to the last quote of its line: in
// NameInsideAnotherValue the inner TimeFormat belongs to the wallpaper, and only the next line
// sets the format.
INSTANTIATE_TEST_SUITE_P(
    Texts, ThemeRegText,
    ::testing::Values(
        RegCase{"AsSaved",
                Header + u"\"TimeFormat\"=\"H':'mm\"\r\n\"ClockPath\"=\"clock\\\"\r\n\"Wallpaper\"=\"\\My "
                         u"Documents\\a.jpg\"\r\n\"CurtainAlpha\"=hex:14\r\n",
                false, true, u"H':'mm", u"clock\\", u"\\My Documents\\a.jpg", 20},
        RegCase{"ByteOrderMark", u"\"CurtainAlpha\"=hex:0a\r\n", true, true, {}, {}, {}, 10},
        RegCase{"UpperHex", u"\"CurtainAlpha\"=hex:1F\r\n", false, true, {}, {}, {}, 31},
        RegCase{"OneHexDigit", u"\"CurtainAlpha\"=hex:1\r\n", false, true, {}, {}, {}, {}},
        RegCase{"ThreeHexDigits", u"\"CurtainAlpha\"=hex:123\r\n", false, true, {}, {}, {}, {}},
        RegCase{"NoHex", u"\"CurtainAlpha\"=dword:00000014\r\n", false, true, {}, {}, {}, {}},
        RegCase{"LeadingSpaces", u"   \"CurtainAlpha\"=hex:05\r\n", false, true, {}, {}, {}, 5},
        RegCase{
            "FirstLineDecides", u"\"CurtainAlpha\"=hex:zz\r\n\"CurtainAlpha\"=hex:05\r\n", false, true, {}, {}, {}, {}},
        RegCase{"NameInsideAnotherValue",
                u"\"Wallpaper\"=\"\\a \"TimeFormat\"=\"bad\"\r\n\"TimeFormat\"=\"hh\"\r\n",
                false,
                true,
                u"hh",
                {},
                u"\\a \"TimeFormat\"=\"bad",
                {}},
        RegCase{"ForeignKeyAndNames",
                u"[HKEY_LOCAL_MACHINE\\Software]\r\n\"DebugOn\"=hex:01\r\n\"TimeFormatX\"=\"x\"\r\n",
                false,
                true,
                {},
                {},
                {},
                {}},
        RegCase{"LongLineIgnoredWhole", LongLine + u"\"TimeFormat\"=\"hh\"\r\n", false, true, u"hh", {}, {}, {}},
        RegCase{"TextCutToItsSetting",
                u"\"TimeFormat\"=\"" + std::u16string(30, u'h') + u"\"\r\n",
                false,
                true,
                std::u16string(19, u'h'),
                {},
                {},
                {}},
        RegCase{"PathCutToItsSetting",
                u"\"Wallpaper\"=\"" + LongWallpaper + u"\"\r\n",
                false,
                true,
                {},
                {},
                LongWallpaper.substr(0, 129),
                {}},
        RegCase{"EmptyTextSkipped", u"\"ClockPath\"=\"\"\r\n", false, true, {}, {}, {}, {}},
        RegCase{"ControlCharacterSkipped", u"\"TimeFormat\"=\"h\tm\"\r\n", false, true, {}, {}, {}, {}},
        RegCase{"NoClosingQuote", u"\"TimeFormat\"=\"hh\r\n", false, true, {}, {}, {}, {}},
        RegCase{"LfOnly", u"\"TimeFormat\"=\"hh\"\n\"CurtainAlpha\"=hex:02", false, true, u"hh", {}, {}, 2},
        RegCase{"RelativeWallpaperSkipped", u"\"Wallpaper\"=\"a.jpg\"\r\n", false, true, {}, {}, {}, {}},
        RegCase{"ClimbingWallpaperSkipped", u"\"Wallpaper\"=\"\\Windows\\..\\x.jpg\"\r\n", false, true, {}, {}, {}, {}},
        RegCase{"ClockFolderClimbs", u"\"ClockPath\"=\"..\\\"\r\n", false, false, {}, {}, {}, {}},
        RegCase{"ClockFolderTwoParts", u"\"ClockPath\"=\"a\\b\\\"\r\n", false, false, {}, {}, {}, {}},
        RegCase{"ClockFolderWithoutBackslash", u"\"ClockPath\"=\"clock\"\r\n", false, false, {}, {}, {}, {}},
        RegCase{"ClockFolderFromTheRoot", u"\"ClockPath\"=\"\\Windows\\\"\r\n", false, false, {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<RegCase>& info) { return info.param.label; });

TEST(ThemeRegFile, ReadsNoMoreThan64KiB)
{
    // The filler stops 10 characters short of the limit. The line end takes 2 and the first 8 of
    // the CurtainAlpha line fill the rest, so the limit falls inside the name and the value is out
    // of reach.
    const std::u16string filler(ThemeRegMaxBytes / 2 - 10, u' ');
    const std::vector<BYTE> bytes = Utf16(filler + u"\r\n\"CurtainAlpha\"=hex:05\r\n");
    ThemeRegValues values;
    // Input that is too long is cut, not refused.
    ASSERT_TRUE(ParseThemeReg(bytes.data(), bytes.size(), values));
    EXPECT_FALSE(values.bytes[ThemeCurtainAlpha].has_value());
}

TEST(ThemeRegFile, TakesAnOddByteCountAndNothing)
{
    // One byte is half a UTF-16 character. It counts as an empty text, as does a null pointer with
    // size 0.
    const BYTE odd[] = {0x22};
    ThemeRegValues values;
    EXPECT_TRUE(ParseThemeReg(odd, 1, values));
    EXPECT_TRUE(ParseThemeReg(nullptr, 0, values));
}

}  // namespace
