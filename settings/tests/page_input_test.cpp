// Taps on the option pages: the release as a table of row, stored value,
// what is tapped, how long and whether the row is enabled, against the
// row's value and what opened; the arrows' stepping rules over every arrow
// kind; the bottom bar of a page.
#include "foundation/messages.h"
#include "platform/time.h"
#include "settings/other_programs.h"
#include "settings/tests/page_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using settingsfixture::PageTest;
using settingsfixture::Target;

namespace {

// What the release sets off besides the row's own value; Nothing also demands that no picker opens
// and nothing vibrates.
enum class Opened { Nothing, Picker, SoundCleared, Vibration };

struct ReleaseCase {
    const char* name;
    BYTE page, row;
    // The row's value before the tap. It also decides whether a lock sound is stored: 0 stores an
    // empty text, anything else a path.
    BYTE value;
    Target target;
    // The cases use 50 and 150 ms, one on either side of the 100 ms a row that opens something
    // must be held; switches and arrows answer to both.
    int heldMs;
    bool enabled;
    // The value expected after the release; equal to the one before where the tap must change
    // nothing.
    BYTE after;
    Opened opened;
};

class Release : public PageTest, public ::testing::WithParamInterface<ReleaseCase> {
protected:
    bool VibrationRan()
    {
        // The trace is searched line by line and reaches back to the last "trace clear", so a
        // caller has to clear it before the action it asks about.
        std::istringstream trace(device.Control({"trace"}));
        for (std::string line; std::getline(trace, line);)
            if (line.find("vibration on") != std::string::npos) return true;
        return false;
    }
};

TEST_P(Release, ChangesTheRowAsItsKindSays)
{
    const ReleaseCase& c = GetParam();
    SetText(u"LockSound", c.value != 0 ? u"\\Windows\\lock.wav" : u"");
    SetByte(u"ShowAppointment", 3);
    Open(c.page);
    // Written straight into the table after Open, so the page image was built with the earlier
    // value; the checks below read the table and not the screen.
    SetRowValue(c.page, c.row, c.value);
    // AlwaysDisabled as the parent disables the row by itself, whatever the other rows hold.
    if (!c.enabled) On([&] { optionTable.pages[c.page].rows[c.row].parent = AlwaysDisabled; });
    // Cleared right before the tap, so a vibration while the program started or the page opened is
    // not taken for the tap's.
    device.Control({"trace", "clear"});
    Tap(PointOf(c.row, c.target), c.heldMs);

    EXPECT_EQ(Value(c.page, c.row), c.after);
    // Checked in both directions: a quick tap on the wallpaper row, or one on its disabled row,
    // must leave the browser closed.
    EXPECT_EQ(Read<int>([] { return settingsProgram.browserOpen; }), c.opened == Opened::Picker ? 1 : 0);
    if (c.opened == Opened::SoundCleared) {
        // An empty text may be stored as no bytes at all or as a lone two-byte terminator; both
        // pass, while a path left in place fails on its length.
        const std::vector<BYTE> sound = Stored(u"LockSound");
        EXPECT_TRUE(sound.size() <= 2 && std::count(sound.begin(), sound.end(), 0) == std::ssize(sound))
            << "an empty text";
    }
    // Holds for the cases without vibration too: the LED row's arrow must raise the number from 1
    // to 2 and stay still.
    EXPECT_EQ(VibrationRan(), c.opened == Opened::Vibration);
    // The release lets go of every held arrow and row.
    EXPECT_EQ(Read<int>([&] { return optionTable.pages[c.page].rows[c.row].pressed; }), 0);
}

// Rows at the top of their page at vga: General 0 Autostart; Appointment 1
// AppointmentDays; Wallpaper 0 the portrait path, 2 Full-screen Battery;
// Appearance 4 Curtain Opacity; Information 0 Date Format; Feedback 0 Lock
// Sound, 3 Vibration LED.
INSTANTIATE_TEST_SUITE_P(
    Taps, Release,
    ::testing::Values(ReleaseCase{"SwitchTurnsOff", 0, 0, 1, Target::Switch, 50, true, 0, Opened::Nothing},
                      ReleaseCase{"SwitchTurnsOnHeldLong", 0, 0, 0, Target::Switch, 150, true, 1, Opened::Nothing},
                      ReleaseCase{"SwitchOfADisabledRow", 0, 0, 0, Target::Switch, 50, false, 0, Opened::Nothing},
                      ReleaseCase{"LabelOfASwitchRow", 0, 0, 0, Target::Label, 150, true, 0, Opened::Nothing},
                      ReleaseCase{"LeftArrowSteps", 6, 4, 15, Target::LeftArrow, 50, true, 14, Opened::Nothing},
                      ReleaseCase{"RightArrowSteps", 6, 4, 15, Target::RightArrow, 150, true, 16, Opened::Nothing},
                      ReleaseCase{"RightArrowAtTheTop", 6, 4, 32, Target::RightArrow, 50, true, 32, Opened::Nothing},
                      ReleaseCase{"ArrowOfADisabledRow", 6, 4, 15, Target::RightArrow, 50, false, 15, Opened::Nothing},
                      ReleaseCase{"DaysStepCoarser", 3, 1, 21, Target::RightArrow, 50, true, 30, Opened::Nothing},
                      ReleaseCase{"WordRowSteps", 5, 2, 0, Target::RightArrow, 50, true, 1, Opened::Nothing},
                      ReleaseCase{"ChoiceTakesTheNext", 2, 0, 0, Target::RightArrow, 50, true, 1, Opened::Nothing},
                      ReleaseCase{"ChoiceAtItsLast", 2, 0, 2, Target::RightArrow, 50, true, 2, Opened::Nothing},
                      ReleaseCase{"QuickTapOnTheWallpaperRow", 5, 0, 0, Target::Switch, 50, true, 0, Opened::Nothing},
                      ReleaseCase{"HeldTapAsksForAWallpaper", 5, 0, 0, Target::Switch, 150, true, 0, Opened::Picker},
                      ReleaseCase{"WallpaperRowDisabled", 5, 0, 0, Target::Switch, 150, false, 0, Opened::Nothing},
                      ReleaseCase{"SoundSetIsCleared", 8, 0, 1, Target::Switch, 150, true, 0, Opened::SoundCleared},
                      ReleaseCase{"NoSoundAsksForOne", 8, 0, 0, Target::Switch, 150, true, 0, Opened::Picker},
                      ReleaseCase{"LedArrowOnlyChangesTheNumber", 8, 3, 1, Target::RightArrow, 50, true, 2,
                                  Opened::Nothing}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Taps that need a scrolled list, several steps or a change of screen, which one line of the
// Release table can't express.
class PageTaps : public PageTest {};

TEST_F(PageTaps, HapticFeedbackVibratesOnTheLedTheLedRowShows)
{
    SetText(u"LockSound", u"");
    Open(8);
    // Haptic Feedback lies below the first screen: scrolled to the end.
    On([] { list.scroll.position = list.scroll.lowest; });
    // Sets the LED number in the table only; the tap on row 4 must act on this number and leave it
    // in stored.VibrationLED.
    SetRowValue(8, 3, 1);
    // The first tap turns the switch on and the second off, and both must vibrate; the order
    // relies on the row starting at 0.
    for (BYTE turnedTo : {1, 0}) {
        device.Control({"trace", "clear"});
        // Taken before the pen goes down, so the difference covers the 50 ms of holding and the
        // 150 ms of vibration, 200 in all. The exact match needs a device clock that gains nothing
        // from the calls themselves.
        const DWORD before = Read<DWORD>([] { return GetTickCount(); });
        Tap(PointOf(4, Target::Switch), 50);
        EXPECT_EQ(Value(8, 4), turnedTo);
        EXPECT_EQ(Read<int>([] { return stored.VibrationLED; }), 1);
        EXPECT_EQ(Read<DWORD>([] { return GetTickCount(); }) - before, 50u + 150u) << "150 ms of vibration";
    }
}

TEST_F(PageTaps, ADragIsNoTap)
{
    Open(6);
    // Starts on, so a drag wrongly taken for a tap would show as 0.
    SetRowValue(6, 3, 1);
    // Worked out once, before the drag: PointOf follows the list's position, which the drag may
    // move.
    const POINT at = PointOf(3, Target::Switch);
    On([at] { PenDown(at.x, at.y); });
    // As long as the held tap that does turn a switch in the Release cases, so the movement alone
    // must keep the row from changing.
    device.Advance(150);
    On([at] {
        // The move comes first, then the fling decision and the release, in the order Tap uses.
        DragStep(at.x, at.y - ScaleValue(20));
        DecideFlingOnRelease();
        PenUp(at.x, at.y - ScaleValue(20));
    });
    EXPECT_EQ(Value(6, 3), 1);
}

TEST_F(PageTaps, ThePinRowOpensTheKeypadWhenHeldOver100ms)
{
    Open(0);
    // Too short to open the keypad, so the page is still there for the second, longer tap.
    Tap(PointOf(2, Target::Switch), 50);
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenOptionPage);
    Tap(PointOf(2, Target::Switch), 150);
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenPinKeypad);
}

TEST_F(PageTaps, BackReturnsToTheMenuWhereItWasLeft)
{
    ShowMenu();
    On([] {
        // Halfway down, so that returning to the top of the menu can't pass for returning to the
        // place it was left.
        list.scroll.position = list.scroll.lowest / 2;
        PenDown(200, 300);
    });
    // Read with the pen down and before the release opens a page, as the page then uses the same
    // list position from 0.
    const int menuAt = Read<int>([] { return list.scroll.position; });
    device.Advance(150);
    On([] { PenUp(200, 300); });
    // An assertion that stops the test: the tap on Back below means nothing unless a page has
    // opened.
    ASSERT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenOptionPage);
    EXPECT_EQ(Position(), 0);
    // Back on the bottom bar, in screen pixels and not scaled, so it fits only the fixture's
    // default screen.
    Tap(POINT{45, 584}, 50);
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenMainMenu);
    EXPECT_EQ(Position(), menuAt);
}

TEST_F(PageTaps, TheBarAsksAndYesOnDefaultResetsThePage)
{
    Open(6);
    // The opposite of the row's default, so the reset shows as a change from 0 to 1.
    SetRowValue(6, 3, 0);
    Tap(POINT{305, 584}, 50);
    // The first tap only asks; the reset waits for the tap on Yes that follows.
    EXPECT_EQ(Read<int>([] { return touch.confirmMode; }), ConfirmDefault);
    Tap(POINT{130, 570}, 50);
    EXPECT_EQ(Read<int>([] { return touch.confirmMode; }), ConfirmNone);
    EXPECT_EQ(Value(6, 3), 1);
}

struct StepCase {
    const char* name;
    OptionKind kind;
    BYTE from;
    bool increase;
    BYTE to;
};

// StepValue gets all it needs as arguments, so these cases run without the device or an open page.
class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, FollowsTheKindsRule)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(StepValue(c.kind, c.from, c.increase), c.to);
}

// Seconds jump between off and 5, go one by one up to 20 and by five above it. Minutes go from 5
// to 10 but by ten from 20 on, so 25 leads to 35. Days move by weeks up to 21 and then to 30, and
// 30 leads back to 21. At either end the value stays put instead of wrapping round. Display mode 2
// is the odd one: both arrows lead from it to 1, which is also the top.
INSTANTIATE_TEST_SUITE_P(
    Rules, Stepping,
    ::testing::Values(
        StepCase{"SecondsFromOff", KindOffSeconds, 0, true, 5}, StepCase{"SecondsToOff", KindOffSeconds, 5, false, 0},
        StepCase{"SecondsOneByOne", KindOffSeconds, 17, true, 18},
        StepCase{"SecondsByFiveAbove20", KindOffSeconds, 20, true, 25},
        StepCase{"SecondsBackTo20", KindOffSeconds, 25, false, 20},
        StepCase{"SecondsAtTheTop", KindOffSeconds, 60, true, 60}, StepCase{"MinutesFrom5", KindMinutes, 5, true, 10},
        StepCase{"MinutesFrom20", KindMinutes, 20, true, 30}, StepCase{"MinutesFrom25", KindMinutes, 25, true, 35},
        StepCase{"MinutesBackTo20", KindMinutes, 30, false, 20}, StepCase{"MinutesAtTheTop", KindMinutes, 60, true, 60},
        StepCase{"MinutesAtZero", KindMinutes, 0, false, 0}, StepCase{"DaysFrom7", KindAppointmentDays, 7, true, 14},
        StepCase{"DaysFrom21", KindAppointmentDays, 21, true, 30},
        StepCase{"DaysBackTo21", KindAppointmentDays, 30, false, 21},
        StepCase{"DaysBackTo7", KindAppointmentDays, 14, false, 7},
        StepCase{"DaysAtTheTop", KindAppointmentDays, 100, true, 100},
        StepCase{"DaysAtZero", KindAppointmentDays, 0, false, 0},
        StepCase{"CurtainAtTheTop", KindCurtainAlpha, 32, true, 32},
        StepCase{"CurtainAtZero", KindCurtainAlpha, 0, false, 0},
        StepCase{"CallerScreenAtTheTop", KindCallerScreen, 3, true, 3},
        StepCase{"SlideAnswerAtTheTop", KindSlideAnswer, 2, true, 2},
        StepCase{"BatteryScreenAtTheTop", KindBatteryScreen, 2, true, 2},
        StepCase{"DelayAtTheTop", KindDelayTenths, 40, true, 40},
        StepCase{"PowerActionAtTheTop", KindPowerAction, 2, true, 2},
        StepCase{"HeadsetCloseAtTheTop", KindHeadsetClose, 2, true, 2},
        StepCase{"BootSecondsAtTheTop", KindBootSeconds, 20, true, 20},
        StepCase{"ScaleAtTheTop", KindScale, 10, true, 10},
        StepCase{"AppointmentsAtTheTop", KindAppointmentCount, 6, true, 6},
        StepCase{"LedAtTheTop", KindLedIndex, 100, true, 100}, StepCase{"ShadowDown", KindShadowStyle, 1, false, 0},
        StepCase{"ShadowAtTheTop", KindShadowStyle, 2, true, 2},
        StepCase{"DisplayModeGdiUp", KindDisplayMode, 2, true, 1},
        StepCase{"DisplayModeGdiDown", KindDisplayMode, 2, false, 1},
        StepCase{"DisplayModeAtTheTop", KindDisplayMode, 1, true, 1},
        StepCase{"AlignmentAtTheTop", KindAlignment, 2, true, 2},
        StepCase{"DateFormatAtTheTop", KindDateFormat, 2, true, 2},
        StepCase{"TimeFormatAtTheTop", KindTimeFormat, 2, true, 2},
        StepCase{"AptTimeAtTheTop", KindAptTimeFormat, 2, true, 2},
        StepCase{"AptDateAtTheTop", KindAptDateFormat, 2, true, 2},
        StepCase{"Time2AtTheTop", KindTime2Format, 2, true, 2},
        StepCase{"WeatherAtTheTop", KindWeatherSource, 7, true, 7},
        StepCase{"ClockFolderAtTheTop", KindClockFolder, 5, true, 5},
        StepCase{"PasswordTimeAtTheTop", KindPasswordTime, 6, true, 6},
        StepCase{"Clock2FolderAtTheTop", KindClock2Folder, 5, true, 5},
        StepCase{"ClockFolderDown", KindClock2Folder, 1, false, 0}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
