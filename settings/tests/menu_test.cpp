// The main menu on the screen at both densities: the title bar's glyphs,
// battery and operator, the entries in their frames, the bottom bar, the
// half-dimmed frame under the confirmation; the start-up slide's steps; and
// how presses become taps, drifts, bar buttons and answers.
#include "foundation/status.h"
#include "platform/time.h"
#include "settings/bottom_bar.h"
#include "settings/frame.h"
#include "settings/kinetic_scroll.h"
#include "settings/taskbar.h"
#include "settings/tests/settings_fixture.h"
#include "settings/touch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using settingsfixture::SettingsTest;
using settingsfixture::Theme;

namespace {

// Draws the menu, samples pixels of the screen and feeds pen presses to see which screen, page or
// question results. Registry values and picture files are prepared before ShowMenu; after that a
// test changes the shared state (settingsProgram, touch, titleBar, statusIcons) inside On and
// draws again before taking a Shot. Positions in the density tests are written in qvga pixels and
// scaled by S, while the touch tests use vga pixels directly. Channel, Near and Brightness let the
// pixel checks allow for small differences of colour.
int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

// Compares channel by channel, so one channel too far off fails the whole colour. With the default
// tolerance 0xE4E4E4 still passes for 0xF0F0F0 (240 - 228 = 12) and 0xE3E3E3 does not.
bool Near(uint32_t got, uint32_t expected, int tolerance = 12)
{
    // Bits 24 to 31 are left out, so an alpha or unused byte has no effect.
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(got, shift) - Channel(expected, shift)) > tolerance) return false;
    return true;
}

// The plain mean of the three channels, 0 to 255 and rounded down: 0x4A5160 gives (74 + 81 + 96) /
// 3 = 83.
int Brightness(uint32_t rgb) { return (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / 3; }

class MenuAtDensity : public SettingsTest, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam is static and gtest sets the parameter before it builds the fixture, so it can be
    // used here although the WithParamInterface base is not constructed yet.
    MenuAtDensity() : SettingsTest(Theme{.profile = GetParam()}) {}
    // Turns a qvga length into one for the density under test: S(16) is 16 at qvga and 32 at vga.
    int S(int value) { return value << (std::string(GetParam()) == "qvga" ? 0 : 1); }
    // Call this after a change of state and before Shot, or the sampled picture is still the
    // previous frame.
    void Frame()
    {
        On([] { DrawFrame(); });
    }
    int Width() { return std::string(GetParam()) == "qvga" ? 240 : 480; }
    int Height() { return std::string(GetParam()) == "qvga" ? 320 : 640; }
};

TEST_P(MenuAtDensity, ScaledConstantsFollowTheDensity)
{
    // These are read without ShowMenu, so they must already be set once the fixture is up. At vga
    // the five values are 32, 40, 20, 2 and 28.
    EXPECT_EQ(Read<int>([] { return statusBarHeight; }), S(16));
    EXPECT_EQ(Read<int>([] { return headingHeight; }), S(20));
    EXPECT_EQ(Read<int>([] { return rightMargin; }), S(10));
    EXPECT_EQ(Read<int>([] { return unit; }), S(1));
    EXPECT_EQ(Read<int>([] { return labelFontHeight; }), S(14));
}

TEST_P(MenuAtDensity, ShowsTheTitleBarTheEntriesAndTheBottomBar)
{
    ShowMenu();
    On([] { SetBattery(100, 0); });
    Frame();
    const shot::Image shot = Shot();
    // A fatal check, because the positions below are computed from Width() and would miss their
    // targets in a picture of another size.
    ASSERT_EQ(shot.width, Width());
    // The light bar with its grey line, the dark bottom bar.
    EXPECT_TRUE(Near(shot.At(Width() * 3 / 4, S(2)), 0xF0F0F0)) << std::hex << shot.At(Width() * 3 / 4, S(2));
    // The last pixel line of the status bar, which is S(16) high: y 15 at qvga and 31 at vga.
    EXPECT_TRUE(Near(shot.At(Width() * 3 / 4, S(16) - 1), 0xAAAAAA));
    EXPECT_LT(Brightness(shot.At(Width() / 2, Height() - S(2))), 80);
    // The first entry's frame is light; between the title and it, the
    // background is dark.
    const int rowHeight = Read<int>([] { return pictureSizes.rowHeight; });
    // The middle of the first entry. The row height is read from the program because it depends on
    // the pictures; at vga it is 77, which gives y 80 + 38 = 118.
    EXPECT_GT(Brightness(shot.At(Width() * 2 / 3, S(40) + rowHeight / 2)), 180);
    EXPECT_LT(Brightness(shot.At(S(4), S(30))), 80);
    // The battery's fill at 100 %, then at 10 % from the low row.
    EXPECT_TRUE(Near(shot.At(Width() - S(19) + S(4), S(8)), 0x4A5160))
        << std::hex << shot.At(Width() - S(19) + S(4), S(8));
    On([] { SetBattery(10, 0); });
    Frame();
    // Sampled S(4) further left than the full battery, at the end where a 10 % fill is still
    // found.
    const uint32_t low = Shot().At(Width() - S(19), S(8));
    // Tests for a reddish pixel, not an exact colour: the top channel is high while the middle one
    // is low.
    EXPECT_GT(Channel(low, 16), 150) << std::hex << low;
    EXPECT_LT(Channel(low, 8), 100) << std::hex << low;
    // No level known: no fill inside the outline.
    On([] { SetBattery(255, 0); });
    Frame();
    // The point that was dark at 100 % now has the colour of the bar itself.
    EXPECT_TRUE(Near(Shot().At(Width() - S(19) + S(4), S(8)), 0xF0F0F0));
}

TEST_P(MenuAtDensity, StatusGlyphsStandLeftOfTheBattery)
{
    ShowMenu();
    // Counts dark pixels in a band that ends S(21) + S(from) from the right edge and begins S(to)
    // - S(from) before that. For 1 and 14 at vga it covers x 410 to 435 and y 0 to 27.
    auto darkLeftOfBattery = [&](int from, int to) {
        const shot::Image shot = Shot();
        int dark = 0;
        for (int x = Width() - S(21) - S(to); x < Width() - S(21) - S(from); ++x)
            for (int y = 0; y < S(14); ++y) dark += Brightness(shot.At(x, y)) < 120;
        return dark;
    };
    On([] {
        // With the icons cleared the band must hold no dark pixel, so those counted later can come
        // only from the Bluetooth glyph.
        for (BYTE& icon : statusIcons) icon = 0;
        DrawFrame();
    });
    EXPECT_EQ(darkLeftOfBattery(1, 14), 0);
    On([] {
        statusIcons[1] = GlyphBluetooth;
        DrawFrame();
    });
    EXPECT_GT(darkLeftOfBattery(1, 14), 0);
}

TEST_P(MenuAtDensity, TheConfirmationDimsTheMenuToHalf)
{
    ShowMenu();
    Frame();
    const int x = Width() / 2, y = S(40) + S(10);
    // Taken before the question opens, as the reference for the dimmed pixel at the same place.
    const uint32_t bright = Shot().At(x, y);
    On([] {
        touch.confirmMode = ConfirmDefault;
        DrawFrame();
    });
    const shot::Image dimmed = Shot();
    // Each channel is halved on its own: 240 may come out between 110 and 130.
    for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(dimmed.At(x, y), shift), Channel(bright, shift) / 2, 10);
    // The question stands over the dimmed menu, white.
    int white = 0;
    const int questionY = Height() - S(40) - S(20) - S(15);
    // Halved menu pixels reach 127 at most, so one above 230 on this line belongs to the question.
    // At vga the line is y 640 - 80 - 40 - 30 = 490.
    for (int qx = 0; qx < Width(); ++qx) white += Brightness(dimmed.At(qx, questionY)) > 230;
    EXPECT_GT(white, 0);
}

// Sixteen steps of at least 50 ms that end where they started.
TEST_P(MenuAtDensity, TheStartUpSlideTakesItsSixteenStepsAndSettles)
{
    ShowMenu();
    // Clears the flag that StartupSlide sets when it is done; while it is set the slide returns at
    // once.
    On([] { settingsProgram.startupDone = 0; });
    const DWORD before = Read<DWORD>([] { return GetTickCount(); });
    On([] { StartupSlide(); });
    // The elapsed time can be compared exactly because the device's clock is moved by hand and by
    // the program's own waits, not by real time.
    EXPECT_EQ(Read<DWORD>([] { return GetTickCount(); }) - before, 16 * TransitionStepMs);
    EXPECT_EQ(Read<int>([] { return list.scroll.position; }), 0);
    EXPECT_EQ(Read<int>([] { return settingsProgram.startupDone; }), 1);
    // Once done, a second slide does not run.
    const DWORD after = Read<DWORD>([] { return GetTickCount(); });
    On([] { StartupSlide(); });
    EXPECT_EQ(Read<DWORD>([] { return GetTickCount(); }), after);
}

INSTANTIATE_TEST_SUITE_P(Densities, MenuAtDensity, ::testing::Values("qvga", "vga"));

struct OperatorCase {
    const char* name;
    std::u16string operatorName;
    // The data glyph takes room from the name, so the limit is lower while it is shown.
    bool dataConnection;
    std::u16string shown;
};

class Operator : public SettingsTest, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(Operator, IsCutToItsLimit)
{
    device.Control({"reg", "set", "HKLM\\System\\State\\Phone", "Current Operator Name", "sz",
                    Utf8FromWide(GetParam().operatorName)});
    ShowMenu();
    const bool data = GetParam().dataConnection;
    On([data] {
        // The glyph has to be set before ReadOperator, which chooses the limit and cuts the name
        // when it is called.
        statusIcons[4] = data ? GlyphData : 0;
        ReadOperator();
    });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(titleBar.operatorText); }), GetParam().shown);
    // A name starts at x 44; flight mode and a missing name start at x 2 in the tests below.
    EXPECT_EQ(Read<int>([] { return titleBar.operatorX; }), 2 * 22);
}

// The limit is 12 characters, or 9 with data. A longer name keeps two fewer than the limit and
// gets three dots: 13 letters become 10 and dots, and with data 10 become 7 and dots. Trimming
// comes before counting: without its outer spaces Kelvo Mobile is exactly 12 and stays whole.
INSTANTIATE_TEST_SUITE_P(Names, Operator,
                         ::testing::Values(OperatorCase{"TwelveWhole", u"ABCDEFGHIJKL", false, u"ABCDEFGHIJKL"},
                                           OperatorCase{"ThirteenCut", u"ABCDEFGHIJKLM", false, u"ABCDEFGHIJ..."},
                                           OperatorCase{"NineWithData", u"ABCDEFGHI", true, u"ABCDEFGHI"},
                                           OperatorCase{"TenWithDataCut", u"ABCDEFGHIJ", true, u"ABCDEFG..."},
                                           OperatorCase{"Trimmed", u"  Kelvo Mobile ", false, u"Kelvo Mobile"},
                                           // Names a file outside the logo folder: shown as text, cut.
                                           OperatorCase{"NotAPlainName", u"..\\..\\stbg", false, u"..\\..\\stbg"}),
                         [](const ::testing::TestParamInfo<OperatorCase>& info) {
                             return std::string(info.param.name);
                         });

class TitleBar : public SettingsTest {
protected:
    LONG OperatorWidth()
    {
        return Read<LONG>([] { return operatorImage.width; });
    }
    // Loads the picture again to learn its width, so the tests recognise a picture by its width
    // and need no fixed number.
    LONG PictureWidth(const char* name)
    {
        return Read<LONG>([name] {
            GfxImage picture;
            LoadSettingsPicture(picture, WideFromUtf8(name).c_str());
            return picture.width;
        });
    }
};

TEST_F(TitleBar, AnOperatorWithALogoShowsIt)
{
    const std::string folder = device.root() + "/Program Files/Kelvo/gfx/operator";
    std::filesystem::create_directories(folder);
    // The logo is looked up by the operator's name with .png added. A copy of an existing picture
    // gives a known width to compare with.
    std::filesystem::copy_file(device.root() + "/Program Files/Kelvo/gfx/stflight.png", folder + "/Kelvo.png");
    device.Control({"reg", "set", "HKLM\\System\\State\\Phone", "Current Operator Name", "sz", "Kelvo"});
    ShowMenu();
    EXPECT_EQ(OperatorWidth(), PictureWidth("stflight.png"));
}

TEST_F(TitleBar, FlightModeShowsItsPictureOrItsText)
{
    device.Control({"reg", "set", "HKLM\\System\\State\\Phone", "Status", "dword", "16"});
    ShowMenu();
    EXPECT_EQ(OperatorWidth(), PictureWidth("stflight.png"));
    EXPECT_EQ(Read<int>([] { return titleBar.operatorX; }), 2);
    // The next ReadOperator finds the picture gone and falls back to the text, so the file is
    // looked up at each call and not just at start.
    std::filesystem::remove(device.root() + "/Program Files/Kelvo/gfx/stflight.png");
    On([] { ReadOperator(); });
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(titleBar.operatorText); }), u"Flight Mode");
}

TEST_F(TitleBar, WithoutAnOperatorNameNoService)
{
    device.Control({"reg", "delete", "HKLM\\System\\State\\Phone", "Current Operator Name"});
    ShowMenu();
    EXPECT_EQ(Read<std::u16string>([] { return std::u16string(titleBar.operatorText); }), u"No Service");
    EXPECT_EQ(Read<int>([] { return titleBar.operatorX; }), 2);
}

// A press, the pen held, a release: what the menu does with it.
struct TouchCase {
    const char* name;
    int downX, downY;  // at vga
    int heldMs;
    int upX, upY;
    // page is compared only when this is ScreenOptionPage; for the other rows of the table its 0
    // means nothing.
    SettingsScreen screen;
    BYTE page;
    ConfirmMode confirm;
};

class MenuTouch : public SettingsTest, public ::testing::WithParamInterface<TouchCase> {};

// An entry opens after 150 ms but not after 50, while the bar's buttons accept 50. Drift is judged
// on each axis: 29 px both ways still counts, though that is 41 px in a straight line, and 30 px
// on one axis does not. A release on another button than the pressed one asks nothing.
TEST_P(MenuTouch, MakesATapOnlyOfAHeldNearRelease)
{
    ShowMenu();
    const TouchCase& c = GetParam();
    On([&] { PenDown(c.downX, c.downY); });
    device.Advance(c.heldMs);
    On([&] { PenUp(c.upX, c.upY); });
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), c.screen);
    if (c.screen == ScreenOptionPage) {
        EXPECT_EQ(Read<int>([] { return settingsProgram.currentPage; }), c.page);
    }
    EXPECT_EQ(Read<int>([] { return touch.confirmMode; }), c.confirm);
    // The pressed row is cleared by the release in each case, whether or not it made a tap.
    EXPECT_EQ(Read<int>([] { return touch.pressedRow; }), NoRow);
}

// At vga the entries start at y 80 and are 77 high; the bar starts at 560.
INSTANTIATE_TEST_SUITE_P(
    Presses, MenuTouch,
    ::testing::Values(TouchCase{"ShortTap", 200, 200, 50, 200, 200, ScreenMainMenu, 0, ConfirmNone},
                      TouchCase{"HeldTapOpensItsEntry", 200, 200, 150, 200, 200, ScreenOptionPage, 1, ConfirmNone},
                      TouchCase{"DriftBelowTheRadius", 200, 200, 150, 229, 171, ScreenOptionPage, 1, ConfirmNone},
                      TouchCase{"DriftSideways", 200, 200, 150, 230, 200, ScreenMainMenu, 0, ConfirmNone},
                      TouchCase{"DriftDown", 200, 200, 150, 200, 230, ScreenMainMenu, 0, ConfirmNone},
                      TouchCase{"JustAboveTheFirstEntry", 200, 75, 150, 200, 75, ScreenOptionPage, 0, ConfirmNone},
                      TouchCase{"Save", 185, 584, 50, 185, 584, ScreenMainMenu, 0, ConfirmSave},
                      TouchCase{"Default", 305, 584, 50, 305, 584, ScreenMainMenu, 0, ConfirmDefault},
                      TouchCase{"Cancel", 435, 584, 50, 435, 584, ScreenMainMenu, 0, ConfirmCancel},
                      TouchCase{"ReleasedOffTheButton", 305, 584, 50, 185, 584, ScreenMainMenu, 0, ConfirmNone},
                      // The menu has no Back button.
                      TouchCase{"Back", 45, 584, 50, 45, 584, ScreenMainMenu, 0, ConfirmNone}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

class Confirmation : public SettingsTest {
protected:
    // Puts the question up directly, without pressing its bar button. ShowMenu comes first, so
    // registry values a test needs must be set before Ask.
    void Ask(ConfirmMode mode)
    {
        ShowMenu();
        On([mode] { touch.confirmMode = mode; });
    }
    // No time passes between press and release, so the answers need no holding, unlike the menu's
    // entries.
    void Press(int downX, int downY, int upX, int upY)
    {
        On([=] {
            PenDown(downX, downY);
            PenUp(upX, upY);
        });
    }
    ConfirmMode Asked()
    {
        return Read<ConfirmMode>([] { return touch.confirmMode; });
    }
};

// Yes spans x 60..204 and No 276..420, y 552..612 at vga.
TEST_F(Confirmation, YesReleasedOutsideKeepsTheQuestion)
{
    Ask(ConfirmDefault);
    // Pressed on Yes and released at x 300, which lies inside No: neither answer is taken.
    Press(130, 570, 300, 570);
    EXPECT_EQ(Asked(), ConfirmDefault);
}

TEST_F(Confirmation, NoClosesTheQuestionAndAPressElsewhereDoesNothing)
{
    Ask(ConfirmCancel);
    // This point lies above both buttons, so the question and the menu stay as they are.
    Press(240, 300, 240, 300);
    EXPECT_EQ(Asked(), ConfirmCancel);
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenMainMenu);
    Press(340, 570, 340, 570);
    EXPECT_EQ(Asked(), ConfirmNone);
}

TEST_F(Confirmation, YesOnDefaultResetsTheOptionsInMemory)
{
    SetByte(u"BottomCurtain", 0);
    Ask(ConfirmDefault);
    Press(130, 570, 130, 570);
    EXPECT_EQ(Asked(), ConfirmNone);
    EXPECT_EQ(Read<int>([] { return RowAt({6, 3}).value; }), 1);
    // The row has its default 1 again, but the registry still holds 0: resetting does not save.
    EXPECT_EQ(Stored(u"BottomCurtain"), std::vector<BYTE>{0});
}

TEST_F(Confirmation, ASaveTheRegistryRefusesShowsABoxAndStays)
{
    SetByte(u"BottomCurtain", 0);
    Ask(ConfirmSave);
    // Changed after Ask, because showing the menu takes the row from the registry. It now differs
    // from the stored 0, so there is something to save.
    On([] { RowAt({6, 3}).value = 1; });
    device.Control({"reg", "deny", settingsfixture::SuiteKeyPath});
    // Started without waiting, because PenUp does not return until the message box is closed, and
    // the test itself has to press OK.
    Start([] {
        PenDown(130, 570);
        PenUp(130, 570);
    });
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Kelvo\" \"The settings could not be saved"), std::string::npos) << boxes;
    device.Control({"dialog", "press", "OK"});
    // Lets the started release run to its end before its results are read.
    Settle();
    EXPECT_EQ(Asked(), ConfirmNone);
    EXPECT_EQ(Read<int>([] { return settingsProgram.leaving; }), 0);
    // The refused save keeps the user's change in memory, so it can be tried again.
    EXPECT_EQ(Read<int>([] { return RowAt({6, 3}).value; }), 1);
    for (const fixture::Seen& s : device.Take()) EXPECT_NE(s.message, static_cast<UINT>(WM_CLOSE)) << s;
}

// Without the row and button pictures the menu and the confirmation still
// work by position, with the built-in sizes.
class WithoutPictures : public SettingsTest {
protected:
    // Runs after the base fixture has set up the device's files and before a test calls ShowMenu,
    // so the pictures are already gone when the menu looks for them.
    WithoutPictures()
    {
        for (const char* name : {"stbox.png", "stfirstbox.png", "stlastbox.png", "stbutton.png", "stbg.png"})
            std::filesystem::remove(device.root() + "/Program Files/Kelvo/gfx/" + name);
    }
};

TEST_F(WithoutPictures, TheMenuWorksByPosition)
{
    ShowMenu();
    // The built-in height is 76, one less than with the pictures at vga.
    EXPECT_EQ(Read<int>([] { return pictureSizes.rowHeight; }), 76);
    On([] { DrawFrame(); });
    // Entry 1 lies 76 to 152 below y 80.
    On([] { PenDown(200, 80 + 76 + 10); });
    device.Advance(150);
    On([] { PenUp(200, 80 + 76 + 10); });
    EXPECT_EQ(Read<int>([] { return settingsProgram.currentPage; }), 1);
    // No and Yes, 144 x 60 from y 552: No from x 276, Yes from x 60.
    On([] {
        // The tap above has left the menu for a page, so the screen is put back by hand before the
        // question is answered.
        settingsProgram.screenState = ScreenMainMenu;
        touch.confirmMode = ConfirmDefault;
        PenDown(286, 562);
        PenUp(286, 562);
    });
    EXPECT_EQ(Read<int>([] { return touch.confirmMode; }), ConfirmNone);
    On([] {
        // Set away from its default, so that the 1 read below shows that Yes did reset the
        // options.
        RowAt({6, 3}).value = 0;
        touch.confirmMode = ConfirmDefault;
        PenDown(70, 562);
        PenUp(70, 562);
    });
    EXPECT_EQ(Read<int>([] { return touch.confirmMode; }), ConfirmNone);
    EXPECT_EQ(Read<int>([] { return RowAt({6, 3}).value; }), 1);
}

}  // namespace
