// The option table: the parent rule over both levels, and the labels and
// titles with and without lang.ini (the Power page's copied labels, the
// fixed title of the Tunara page, the sleep row's label).
#include "settings/option_table.h"

#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <string>

using settingsfixture::SettingsTest;
using settingsfixture::Theme;

namespace {

// Rows of one page: each row's parent and value.
struct ParentCase {
    // Ends the generated test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // A parent of 0 means none and 255 always disabled; other numbers count rows from 1, so parent
    // 2 is rows[1].
    std::vector<std::pair<BYTE, BYTE>> rows;  // parent, value
    // Counted from 0, unlike the parents, and must be below rows.size().
    BYTE row;                                 // the row asked about
    bool disabled;
};

class ParentRule : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ParentRule, DisablesByTheRowsParentAndThatParentsParent)
{
    // The table is a global the cases share: without the reset, rows written by a longer case
    // would stay behind in a shorter one.
    optionTable = OptionTable();
    OptionPage& page = optionTable.pages[4];
    page.rowCount = static_cast<BYTE>(GetParam().rows.size());
    for (size_t i = 0; i < GetParam().rows.size(); ++i) {
        page.rows[i].parent = GetParam().rows[i].first;
        page.rows[i].value = GetParam().rows[i].second;
    }
    // OnlyTwoLevels, for example: row 3 has parent 3, rows[2], which is on, and that one's parent
    // 2, rows[1], is on too; rows[0] is off but a level too far, so row 3 stays enabled.
    EXPECT_EQ(IsRowDisabled(4, GetParam().row), GetParam().disabled);
}

// Row numbers in parents count from 1.
INSTANTIATE_TEST_SUITE_P(BothLevels, ParentRule,
                         ::testing::Values(ParentCase{"NoParent", {{0, 0}}, 0, false},
                                           ParentCase{"AlwaysDisabled", {{255, 1}}, 0, true},
                                           ParentCase{"ParentOn", {{0, 1}, {1, 0}}, 1, false},
                                           ParentCase{"ParentOff", {{0, 0}, {1, 1}}, 1, true},
                                           // Slide to End under Slide to Answer under Caller ID.
                                           ParentCase{"GrandparentOffParentOn", {{0, 0}, {1, 2}, {2, 1}}, 2, true},
                                           ParentCase{"GrandparentOnParentOn", {{0, 3}, {1, 2}, {2, 1}}, 2, false},
                                           ParentCase{"GrandparentOnParentOff", {{0, 3}, {1, 0}, {2, 1}}, 2, true},
                                           ParentCase{"ParentAlwaysDisabled", {{255, 1}, {1, 1}}, 1, true},
                                           // A third level is not looked at.
                                           ParentCase{"OnlyTwoLevels", {{0, 0}, {1, 1}, {2, 1}, {3, 1}}, 3, false}),
                         [](const ::testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.name); });

class Labels : public SettingsTest {
protected:
    explicit Labels(const Theme& theme = Theme()) : SettingsTest(theme) {}
    std::u16string Label(BYTE page, BYTE row)
    {
        // Copied inside the read, so the test holds its own text and no pointer into the table.
        return Read<std::u16string>([&] { return std::u16string(optionTable.pages[page].rows[row].label); });
    }
    std::u16string Title(BYTE page)
    {
        return Read<std::u16string>([&] { return std::u16string(optionTable.pages[page].title); });
    }
    // Replaces the whole lang.ini, so a key left out of the text is absent from the file. Call it
    // before Load, as the tests do.
    void WriteLang(const std::u16string& text)
    {
        const std::string path = device.root() + "/Program Files/Kelvo/lang.ini";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // FF FE marks the file as little-endian UTF-16, which the loop below keeps to.
        out.write("\xFF\xFE", 2);
        for (char16_t c : text) {
            // Low byte first whatever the host's byte order: u'A', 0x0041, becomes 41 00.
            const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            out.write(bytes, 2);
        }
    }
};

class WithoutLangFile : public Labels {
protected:
    WithoutLangFile() : Labels(Theme{.langFile = false}) {}
};

TEST_F(WithoutLangFile, EveryLabelAndTitleIsItsBuiltInText)
{
    Load();
    EXPECT_EQ(Title(0), u"General");
    EXPECT_EQ(Title(7), u"Tunara");
    EXPECT_EQ(Title(12), u"About");
    EXPECT_EQ(Label(0, 0), u"Lock when device wakes up");
    EXPECT_EQ(Label(11, 6), u"On wake up, delay (ms) start of Kelvo");
    EXPECT_EQ(Label(7, 4), u"Sleep Tunara");
    EXPECT_EQ(Label(1, 6), u"Lock when Backlight turns off");
    EXPECT_EQ(Read<int>([] { return optionTable.pages[2].rowCount; }), 11);
}

TEST_F(Labels, LangIniTextsAndThePowerPagesCopies)
{
    WriteLang(
        u"m_General=Allgemein\r\nm_Tunara=Player\r\ns_Idlestart=Sperren bei Licht aus\r\n"
        u"s_OffLCD=Aus nach\r\ns_SleepTunara=Schlaf\r\n");
    Load();
    EXPECT_EQ(Title(0), u"Allgemein");
    // The Tunara page's title is fixed.
    EXPECT_EQ(Title(7), u"Tunara");
    // One key, s_Idlestart, fills rows 1 and 6; without the file row 6 reads "Lock when Backlight
    // turns off".
    EXPECT_EQ(Label(1, 1), u"Sperren bei Licht aus");
    EXPECT_EQ(Label(1, 6), u"Sperren bei Licht aus");
    EXPECT_EQ(Label(1, 7), u"Aus nach");
    // The text written above has nothing for this row, so its built-in words stay beside the
    // translated ones.
    EXPECT_EQ(Label(1, 8), u"but only Blank Screen");
    EXPECT_EQ(Label(7, 4), u"Schlaf");
}

TEST_F(Labels, ALabelIsCutToFortyNineCharacters)
{
    // Sixty characters, so a label cut to 49 can be told from both the whole text and the built-in
    // one.
    WriteLang(u"s_NoSoftKey=" + std::u16string(60, u'x') + u"\r\n");
    Load();
    EXPECT_EQ(Label(6, 0), std::u16string(49, u'x'));
}

}  // namespace
