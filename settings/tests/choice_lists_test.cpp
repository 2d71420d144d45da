// The option values: a stored setting matched to its choice (the case
// rules, the last slot, the shared slots), the password delay's steps, the
// samples that follow the manual clock, and the rules that enable rows by
// the wallpapers, the stylus sensor and the sounds.
#include "settings/choice_lists.h"

#include "platform/locale.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using settingsfixture::SettingsTest;

namespace {

// Writes registry values, loads them into the program and checks what the rows, the stored
// settings and the choice lists hold afterwards. A test sets its values first and then calls Load,
// because the shared state (stored, choiceLists and the rows that RowAt returns) is filled from
// them there. Lambdas given to Read bring a value back from that state, and those given to On
// refresh it. The table-driven suites take one case at a time through GetParam. Two image tests
// draw the expected text themselves and compare it pixel by pixel with the program's picture.
WCHAR* SettingOf(OptionKind kind)
{
    switch (kind) {
    case KindDateFormat: return stored.DateFormat;
    case KindTimeFormat: return stored.TimeFormat;
    case KindTime2Format: return stored.Time2Format;
    case KindAptDateFormat: return stored.AppointmentDateFormat;
    case KindAptTimeFormat: return stored.AppointmentTimeFormat;
    case KindClockFolder: return stored.ClockPath;
    // KindClock2Folder ends here, and so would a kind added to the table without a case of its
    // own, which would then be checked against Clock2Path.
    default: return stored.Clock2Path;
    }
}

// One stored text and the three results of matching it. The setting may come out different from
// value, because a match that ignores case replaces it with the list's spelling.
struct ChoiceCase {
    const char* name;
    // Picks both the setting read back and the list whose last slot is checked, so it must belong
    // to the same setting as name2.
    OptionKind kind;
    const char16_t* value;  // the stored text
    const char16_t* name2;  // its value name
    int index;              // the choice it finds
    std::u16string after;   // the setting after the match
    // The last slot is index 2 in the date and time lists and index 5 in the clock folders. A text
    // that matches no slot is expected there.
    std::u16string lastSlot;
};

// SettingsTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ChoiceMatch : public SettingsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceMatch, FindsItsSlotOrTakesTheLast)
{
    const ChoiceCase& c = GetParam();
    // As the service leaves it: the second clock's format on the list.
    SetText(u"Time2Format", u"H':'mm");
    SetText(c.name2, c.value);
    Load();
    // MatchSetting in place of an index asks for a lookup by the stored text. This runs before the
    // two reads below because the lookup can rewrite both the setting and the last slot.
    EXPECT_EQ(Read<int>([&] { return SelectChoice(c.kind, MatchSetting); }), c.index);
    EXPECT_EQ(Read<std::u16string>([&] { return std::u16string(SettingOf(c.kind)); }), c.after);
    EXPECT_EQ(Read<std::u16string>([&] {
                  const ChoiceLists& l = choiceLists;
                  switch (c.kind) {
                  case KindDateFormat: return std::u16string(l.dateFormats[2]);
                  case KindTimeFormat:
                  // Both clocks' time formats share one list, so a custom text of either shows up
                  // in this slot.
                  case KindTime2Format: return std::u16string(l.timeFormats[2]);
                  case KindAptDateFormat: return std::u16string(l.appointmentDateFormats[2]);
                  case KindAptTimeFormat: return std::u16string(l.appointmentTimeFormats[2]);
                  default: return std::u16string(l.clockFolders[5]);
                  }
              }),
              c.lastSlot);
}

// HH:mm equals no time format, so it lands in slot 2 and is found there. H':'MM for the
// appointment time also gives 2, but by matching the slot's own H':'mm without case, which is why
// the setting comes back respelled.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, ChoiceMatch,
    ::testing::Values(
        ChoiceCase{"TimeInTheList", KindTimeFormat, u"h':'mm tt", u"TimeFormat", 1, u"h':'mm tt", u"h':'mm':'ss tt"},
        ChoiceCase{"TimeNotInTheList", KindTimeFormat, u"HH:mm", u"TimeFormat", 2, u"HH:mm", u"HH:mm"},
        // The date and time lists compare with case.
        ChoiceCase{"TimeCaseCounts", KindTimeFormat, u"h':'MM tt", u"TimeFormat", 2, u"h':'MM tt", u"h':'MM tt"},
        ChoiceCase{"DateOneLetterInOtherCase", KindDateFormat, u"Dddd', 'd MMMM", u"DateFormat", 2, u"Dddd', 'd MMMM",
                   u"Dddd', 'd MMMM"},
        // The others do not, and are rewritten as the list has them.
        ChoiceCase{"ClockFolderWithoutCase", KindClockFolder, u"CLOCKH\\", u"ClockPath", 1, u"clockH\\", u""},
        ChoiceCase{"ClockFolderOfItsOwn", KindClockFolder, u"mine\\", u"ClockPath", 5, u"mine\\", u"mine\\"},
        ChoiceCase{"AppointmentTimeWithoutCase", KindAptTimeFormat, u"H':'MM", u"AppointmentTimeFormat", 2, u"H':'mm",
                   u"H':'mm"},
        ChoiceCase{"EmptyAppointmentDate", KindAptDateFormat, u"", u"AppointmentDateFormat", 0, u"", u"d'/'M"},
        ChoiceCase{"NoSecondClock", KindClock2Folder, u"", u"Clock2Path", 5, u"", u""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

class Choices : public SettingsTest {};

// The second clock shares the time list and the clock folders: its custom
// text takes the slot the first one's had.
TEST_F(Choices, TheSharedLastSlotHoldsTheLaterCustomText)
{
    // Neither text is in the list, so both need slot 2. The second clock is matched later and its
    // hh:mm replaces HH:mm.
    SetText(u"TimeFormat", u"HH:mm");
    SetText(u"Time2Format", u"hh:mm");
    Load();
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.timeFormats[2]); }), u"hh:mm");
    // The first clock's row, stepped onto its own choice, now gets the second's text.
    EXPECT_EQ(Read<int>([] { return SelectTimeFormat(2); }), 2);
    // The index is still 2, yet the first clock has gone from a 24-hour to a 12-hour format.
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.TimeFormat); }), u"hh:mm");
}

TEST_F(Choices, AnIndexStoresItsSlotsText)
{
    Load();
    // A plain index works the other way round from MatchSetting: the slot's text is copied into
    // the setting.
    EXPECT_EQ(Read<int>([] { return SelectClock2Folder(1); }), 1);
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(stored.Clock2Path); }), u"clockH\\");
    EXPECT_EQ(Read<int>([] { return SelectDisplayMode(0); }), 0);
    EXPECT_EQ(Read<int>([] { return stored.DisplayMode; }), 0);
}

struct DelayCase {
    DWORD seconds;
    int index;
};

// PasswordTimeToIndex is called directly and needs no loaded settings, so this suite does without
// the device fixture.
class PasswordSteps : public ::testing::TestWithParam<DelayCase> {};

TEST_P(PasswordSteps, SecondsFallToTheLargestStepNotAbove)
{
    EXPECT_EQ(PasswordTimeToIndex(GetParam().seconds), GetParam().index);
}

// The cases sit on and around the steps: 59 is still step 0 and 60 is step 1, 899 stays at 300 s
// (step 2) and 900 reaches step 3. 4000 falls back to 3600 s, and 100000 stays on the last step,
// 6.
INSTANTIATE_TEST_SUITE_P(Delays, PasswordSteps,
                         ::testing::Values(DelayCase{0, 0}, DelayCase{59, 0}, DelayCase{60, 1}, DelayCase{100, 1},
                                           DelayCase{300, 2}, DelayCase{899, 2}, DelayCase{900, 3}, DelayCase{4000, 4},
                                           DelayCase{14400, 5}, DelayCase{43200, 6}, DelayCase{100000, 6}));

// The name does not clash with the parameterised suite above, which gtest registers as
// Delays/PasswordSteps.
TEST(PasswordSteps, IndexesGiveTheirSecondsAndAnyOtherNone)
{
    const DWORD seconds[] = {0, 60, 300, 900, 3600, 14400, 43200};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(PasswordTimeFromIndex(i), seconds[i]);
    // An index outside 0 to 6 gives 0 seconds, the same result as index 0, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(PasswordTimeFromIndex(7), 0u);
    EXPECT_EQ(PasswordTimeFromIndex(-1), 0u);
}

TEST_F(Choices, AStoredDelayBecomesItsStep)
{
    // The bytes are stored low byte first: 0x0FA0 is 4000.
    SetValue(u"PasswordTime", REG_DWORD, {0xA0, 0x0F, 0, 0});  // 4000 s
    Load();
    EXPECT_EQ(Read<int>([] { return RowAt({0, 3}).value; }), 4);
    // Loading rounds the setting itself and not just the row: 4000 becomes step 4, and the stored
    // delay becomes that step's 3600 seconds.
    EXPECT_EQ(Read<DWORD>([] { return stored.PasswordTime; }), 3600u);
}

// The Require Password row's second line: the delay of its step, in the
// choice texts' dark ink on their grey ground (a white word there would
// vanish on the white page).
struct DelayTextCase {
    DWORD seconds;
    const char16_t* text;
};
// gtest calls this to name the case in a failure message; without it the struct would be printed
// as raw bytes.
void PrintTo(const DelayTextCase& c, std::ostream* out) { *out << c.seconds << " s"; }

class DelayTexts : public SettingsTest, public ::testing::WithParamInterface<DelayTextCase> {};

TEST_P(DelayTexts, TheRowShowsTheDelayOfItsStep)
{
    const DWORD seconds = GetParam().seconds;
    // Splits the delay into little-endian bytes with the top one fixed at 0, which is enough below
    // 2^24. The largest case, 43200, is 0xA8C0 and needs two bytes.
    SetValue(u"PasswordTime", REG_DWORD,
             {static_cast<BYTE>(seconds), static_cast<BYTE>(seconds >> 8), static_cast<BYTE>(seconds >> 16), 0});
    Load();
    const char16_t* text = GetParam().text;
    EXPECT_TRUE(Read<bool>([text] {
        GfxImage expected;
        // A failed rendering makes the lambda return false, so the test cannot pass by comparing
        // two empty pictures.
        if (expected.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, RGB(5, 5, 5), text, DT_SINGLELINE, 0, 0, 0,
                                RGB(200, 200, 200), false, 0) != 1)
            return false;
        const GfxImage& shown = passwordDelayImage;
        // The sizes are compared first because std::equal reads as many pixels from shown as
        // expected has.
        return shown.width == expected.width && shown.height == expected.height &&
               std::equal(expected.pixels, expected.pixels + expected.width * expected.height, shown.pixels);
    }));
}

// 4000 is not a step and shows the text of 3600, the step it falls to.
INSTANTIATE_TEST_SUITE_P(Delays, DelayTexts,
                         ::testing::Values(DelayTextCase{0, u"Immediately"}, DelayTextCase{60, u"After 1 minute"},
                                           DelayTextCase{300, u"After 5 minutes"},
                                           DelayTextCase{900, u"After 15 minutes"},
                                           DelayTextCase{3600, u"After 1 hour"}, DelayTextCase{4000, u"After 1 hour"},
                                           DelayTextCase{14400, u"After 4 hours"},
                                           DelayTextCase{43200, u"After 12 hours"}),
                         [](const auto& info) { return std::to_string(info.param.seconds) + "s"; });

// The manual clock starts at 09:00.
TEST_F(Choices, TheTimeSamplesFollowTheClock)
{
    // The second clock's format shows seconds and the first one's does not, so one refresh can
    // change one sample and leave the other.
    SetText(u"Time2Format", u"h':'mm':'ss tt");
    Load();
    On([] { RefreshTimeSamples(); });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.lastTime); }), u"9:00");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.lastTime2); }), u"9:00:00 AM");
    EXPECT_GT(Read<LONG>([] { return timeSampleImage.height; }), 0);
    // One second later the first sample's text is still 9:00, while the second moves on to
    // 9:00:01.
    device.Advance(1000);
    On([] { RefreshTimeSamples(); });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.lastTime); }), u"9:00");
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.lastTime2); }), u"9:00:01 AM");
    // Now 61 seconds past 9:00:00, so the minute has changed as well.
    device.Advance(60000);
    On([] { RefreshTimeSamples(); });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(choiceLists.lastTime); }), u"9:01");
}

// An empty appointment date format shows the user's short date.
TEST_F(Choices, AnEmptyAppointmentDateShowsTheShortDate)
{
    Load();
    const bool same = Read<bool>([] {
        WCHAR today[MAX_PATH] = {}, text[MAX_PATH];
        // With no date and no format given, GetDateFormat writes the current date in the user
        // locale's short form.
        GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, today, MAX_PATH);
        FormatString(text, MAX_PATH, u"%s\n%s", u"", today);
        GfxImage expected;
        // The colours equal RGB(5, 5, 5) and RGB(200, 200, 200); with three equal channels the
        // byte order makes no difference.
        expected.RenderText(mainDisplay, labelFontHeight, FW_NORMAL, 0x050505, text, DT_CENTER, screenWidth,
                            3 * labelFontHeight, 0, 0xC8C8C8, false, 0);
        const GfxImage& sample = appointmentDateSampleImage;
        return sample.width == expected.width && sample.height == expected.height &&
               std::equal(sample.pixels, sample.pixels + sample.width * sample.height, expected.pixels);
    });
    EXPECT_TRUE(same);
}

struct GifCase {
    const char* name;
    const char16_t* portrait;
    const char16_t* landscape;
    bool enabled;
};

class GifRule : public SettingsTest, public ::testing::WithParamInterface<GifCase> {};

TEST_P(GifRule, TheGifRowsFollowTheWallpapers)
{
    SetText(u"Wallpaper", GetParam().portrait);
    SetText(u"WallpaperL", GetParam().landscape);
    Load();
    // parent can hold one of these two constants in place of a row number, which fixes the row's
    // state whatever the other rows hold.
    const BYTE expected = GetParam().enabled ? AlwaysEnabled : AlwaysDisabled;
    EXPECT_EQ(Read<int>([] { return RowAt({5, 3}).parent; }), expected);
    EXPECT_EQ(Read<int>([] { return RowAt({5, 4}).parent; }), expected);
}

INSTANTIATE_TEST_SUITE_P(Wallpapers, GifRule,
                         ::testing::Values(GifCase{"PortraitGif", u"\\My Documents\\a.GIF", u"", true},
                                           GifCase{"LandscapeGif", u"\\b.jpg", u"\\c.gif", true},
                                           GifCase{"JpegAndPng", u"\\b.jpg", u"\\c.png", false},
                                           GifCase{"ExactlyTheExtension", u".gif", u"", true},
                                           GifCase{"TooShort", u"gif", u"", false},
                                           GifCase{"Folder", u"\\My Pictures\\", u"", false}),
                         [](const ::testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

TEST_F(Choices, TheStylusRowsNeedTheSensor)
{
    Load();
    EXPECT_EQ(Read<int>([] { return RowAt({10, 3}).parent; }), AlwaysEnabled);
    EXPECT_EQ(Read<int>([] { return RowAt({10, 4}).parent; }), 4);
    // The presence of this registry value is what tells the program there is a sensor. It is
    // looked up while loading, hence the second Load.
    device.Control({"reg", "delete", "HKCU\\ControlPanel\\Keybd", "StylusOutStatus"});
    Load();
    EXPECT_EQ(Read<int>([] { return RowAt({10, 3}).parent; }), AlwaysDisabled);
    EXPECT_EQ(Read<int>([] { return RowAt({10, 4}).parent; }), AlwaysDisabled);
}

TEST_F(Choices, ASoundRowSaysWhetherASoundIsSet)
{
    SetText(u"LockSound", u"\\Program Files\\Kelvo\\Lock.wav");
    Load();
    EXPECT_EQ(Read<int>([] { return RowAt({8, 0}).value; }), 1);
    EXPECT_EQ(Read<int>([] { return RowAt({8, 1}).value; }), 0);
    SetText(u"LockSound", u"");
    // The registry has changed but nothing is loaded again: this call alone brings the new value
    // to the row.
    On([] { RefreshLockSoundRow(); });
    EXPECT_EQ(Read<int>([] { return RowAt({8, 0}).value; }), 0);
}

}  // namespace
