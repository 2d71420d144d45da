// The clock: the pictures each style folder gives for a time and a time
// format, the analog hands and their quarter turns, how often each kind
// rebuilds on the device clock, the date line with its day step, and the
// small status time.
#include "lockscreen/core/screen_modes.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/tests/panel_fixture.h"
#include "platform/gdi.h"

#include <filesystem>

using lockfixture::PanelScreen;

namespace {

namespace fs = std::filesystem;

// Style folders beside the theme's five, made from them: a background
// without "b.png", an analog clock without second hands, one with a second
// hand missing, and a folder with neither "0.png" nor "cc.png".
class ClockScreen : public PanelScreen {
protected:
    // The derived folders are written before a test picks a style, so ReloadClock finds them like
    // the theme's own. Tests that name no profile run at vga.
    explicit ClockScreen(const std::string& profile = "vga") : PanelScreen(profile)
    {
        const fs::path gfx = lockfixture::InProgramFolder(device, "gfx");
        // Copies the files of one style folder under a new name and leaves out those for which
        // dropped returns true. It goes one level deep, which is enough for a flat folder of
        // pictures.
        auto copy = [&](const char* from, const char* to, const std::function<bool(const std::string&)>& dropped) {
            fs::create_directories(gfx / to);
            for (const auto& entry : fs::directory_iterator(gfx / from))
                if (!dropped(entry.path().filename().string()))
                    fs::copy_file(entry.path(), gfx / to / entry.path().filename());
        };
        copy("clockD", "clockBg", [](const std::string& name) { return name == "b.png"; });
        // rfind with position 0 matches only at the start of the name, so this drops the files
        // that begin with "cs" and keeps one that has these letters further on.
        copy("clockA", "clockNoSeconds", [](const std::string& name) { return name.rfind("cs", 0) == 0; });
        // Only the picture for second 3 is gone, so the clock still counts as one with second
        // hands and meets the gap while running.
        copy("clockA", "clockGap", [](const std::string& name) { return name == "cs3.png"; });
        fs::create_directories(gfx / "clockNone");
    }
    // The style and the time format as a tap on the clock sets them, and the
    // layout that follows.
    void UseStyle(const char16_t* folder, const char16_t* format)
    {
        // The order matters: ReloadClock loads the pictures and may rewrite clockTimeFormat to
        // suit the style, and the layout then centres the clock by the widths of these pictures.
        // The folder ends in a backslash because the picture names are appended to it directly.
        OnKelvo([&] {
            wcscpy(lockSettings.ClockPath, folder);
            wcscpy(lockSettings.clockTimeFormat, format);
            ReloadClock();
            LayoutLockScreen();
            LayoutInfoColumn();
        });
    }
};

// One style at one time, with the clock kind, the format and the pictures expected after the
// reload. For an analog clock the picture list only tells whether a face is expected; its hands
// have a table of their own in AnalogHands.
struct StyleCase {
    const char* name;
    const char* profile;
    const char16_t* folder;
    const char* time;
    const char16_t* format;
    ClockKind kind;
    // What clockTimeFormat holds after the reload. A background clock widens the hour to two
    // digits, and an analog one with second hands takes Hmmss, so that its text changes every
    // second.
    const char16_t* workingFormat;
    std::vector<const char16_t*> pictures;  // the glyphs in order, by picture name
    const char16_t* amPm;                   // the AM/PM picture of a clock on a background, or null
};

class ClockStyles : public ClockScreen, public ::testing::WithParamInterface<StyleCase> {
protected:
    ClockStyles() : ClockScreen(GetParam().profile) {}
};

TEST_P(ClockStyles, LoadThePicturesOfTheTimeInOrder)
{
    const StyleCase& c = GetParam();
    // The time is set first because the reload picks the pictures from the clock at that moment.
    SetTime(c.time);
    UseStyle(c.folder, c.format);
    ClockState clock = Read(lockClock);
    EXPECT_EQ(clock.kind, c.kind);
    std::u16string working;
    kelvo.Run([&] { working = lockSettings.clockTimeFormat; });
    EXPECT_EQ(working, c.workingFormat);
    const std::u16string folder = std::u16string(c.folder);
    // An analog clock has fixed slots for its face and hands instead of a row in text order, so
    // the count and the row's width below don't apply to it.
    if (c.kind == ClockAnalog) {
        bool face = false;
        int clockX = 0, width = 0;
        kelvo.Run([&] {
            face = clockPictures.glyphs[AnalogFace].HasPixels() &&
                   IsPicture(clockPictures.glyphs[AnalogFace], folder + u"cc.png");
            clockX = lockLayout.clockX;
            width = clockPictures.glyphs[AnalogFace].width;
        });
        // The folder with neither digits nor a face also ends up as analog, but with an empty list
        // and therefore without a face.
        EXPECT_EQ(face, !c.pictures.empty());
        EXPECT_EQ(clockX, (width_ - width) / 2);
        return;
    }
    // The counts have to agree before the loop compares picture by picture; a mismatch ends the
    // test here.
    ASSERT_EQ(clock.glyphCount, c.pictures.size());
    int sum = 0, clockX = 0;
    kelvo.Run([&] {
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            EXPECT_TRUE(IsPicture(clockPictures.glyphs[i], folder + c.pictures[i])) << i;
            // A gap is counted after every picture, the last one included, which the centring
            // below makes up for.
            sum += clockPictures.glyphs[i].width + ScaleValue(3);
        }
        clockX = lockLayout.clockX;
        if (c.amPm) {
            EXPECT_TRUE(IsPicture(clockPictures.amPm, folder + c.amPm));
        }
    });
    EXPECT_EQ(clock.showsAmPm, c.amPm != nullptr);
    // Centred with a gap of 3 scaled after each picture.
    EXPECT_EQ(clockX, (width_ + S(3) - sum) / 2);
}

// The separator is "C.png" in a plain row and "D.png" on a background, a blank is "S.png", and
// letters have pictures named after them. A leading zero takes "b.png" where the folder has one
// and "0.png" otherwise; this holds for the first place only, so the zero of the minutes in 09:05
// stays "0.png". An hour such as 10 uses its plain digits. The AM/PM picture on a background
// appears only with a 12-hour format.
INSTANTIATE_TEST_SUITE_P(Table, ClockStyles,
                         ::testing::Values(StyleCase{"Digits",
                                                     "vga",
                                                     u"clock\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockDigits,
                                                     u"H':'mm",
                                                     {u"9.png", u"C.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"DigitsQvga",
                                                     "qvga",
                                                     u"clock\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockDigits,
                                                     u"H':'mm",
                                                     {u"9.png", u"C.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"LeadingZeroWithoutItsPicture",
                                                     "vga",
                                                     u"clock\\",
                                                     "2026-01-05T09:05:00",
                                                     u"HH':'mm",
                                                     ClockDigits,
                                                     u"HH':'mm",
                                                     {u"0.png", u"9.png", u"C.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"LeadingZeroPicture",
                                                     "vga",
                                                     u"clockH\\",
                                                     "2026-01-05T09:05:00",
                                                     u"HH':'mm",
                                                     ClockDigits,
                                                     u"HH':'mm",
                                                     {u"b.png", u"9.png", u"C.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"NoLeadingZero",
                                                     "vga",
                                                     u"clockH\\",
                                                     "2026-01-05T10:05:00",
                                                     u"HH':'mm",
                                                     ClockDigits,
                                                     u"HH':'mm",
                                                     {u"1.png", u"0.png", u"C.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{
                                               "AmPmLettersAndTheBlank",
                                               "vga",
                                               u"clock\\",
                                               "2026-01-05T21:05:00",
                                               u"h':'mm tt",
                                               ClockDigits,
                                               u"h':'mm tt",
                                               {u"9.png", u"C.png", u"0.png", u"5.png", u"S.png", u"P.png", u"M.png"},
                                               nullptr},
                                           StyleCase{"BackgroundIn24Hours",
                                                     "vga",
                                                     u"clockD\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockDigitsOnBackground,
                                                     u"HH':'mm",
                                                     {u"b.png", u"9.png", u"D.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"BackgroundQvga",
                                                     "qvga",
                                                     u"clockD\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockDigitsOnBackground,
                                                     u"HH':'mm",
                                                     {u"b.png", u"9.png", u"D.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"BackgroundInTheEvening",
                                                     "vga",
                                                     u"clockD\\",
                                                     "2026-01-05T21:05:00",
                                                     u"h':'mm",
                                                     ClockDigitsOnBackground,
                                                     u"hh':'mm",
                                                     {u"b.png", u"9.png", u"D.png", u"0.png", u"5.png"},
                                                     u"p.png"},
                                           StyleCase{"BackgroundInTheMorning",
                                                     "vga",
                                                     u"clockD\\",
                                                     "2026-01-05T09:05:00",
                                                     u"h:mm",
                                                     ClockDigitsOnBackground,
                                                     u"hh':'mm",
                                                     {u"b.png", u"9.png", u"D.png", u"0.png", u"5.png"},
                                                     u"a.png"},
                                           StyleCase{"BackgroundWithoutLeadingPicture",
                                                     "vga",
                                                     u"clockBg\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockDigitsOnBackground,
                                                     u"HH':'mm",
                                                     {u"0.png", u"9.png", u"D.png", u"0.png", u"5.png"},
                                                     nullptr},
                                           StyleCase{"AnalogWithSeconds",
                                                     "vga",
                                                     u"clockA\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockAnalog,
                                                     u"Hmmss",
                                                     {u"cc.png"},
                                                     nullptr},
                                           StyleCase{"LightAnalogQvga",
                                                     "qvga",
                                                     u"clockS\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockAnalog,
                                                     u"Hmmss",
                                                     {u"cc.png"},
                                                     nullptr},
                                           StyleCase{"AnalogWithoutSeconds",
                                                     "vga",
                                                     u"clockNoSeconds\\",
                                                     "2026-01-05T09:05:00",
                                                     u"HH':'mm",
                                                     ClockAnalog,
                                                     u"H':'mm",
                                                     {u"cc.png"},
                                                     nullptr},
                                           StyleCase{"NeitherDigitsNorFace",
                                                     "vga",
                                                     u"clockNone\\",
                                                     "2026-01-05T09:05:00",
                                                     u"H':'mm",
                                                     ClockAnalog,
                                                     u"H':'mm",
                                                     {},
                                                     nullptr}),
                         [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// The theme's five styles on the screen at both densities: the clock 7
// scaled below the top curtain, its pictures centred as a row 3 scaled
// apart, on the centred background, or centred on the face, and the date
// line centred below. The reference draws each picture where the rules put
// it, over the one before.
class ClockOnScreen : public ClockScreen,
                      public ::testing::WithParamInterface<std::tuple<const char*, const char16_t*>> {
protected:
    ClockOnScreen() : ClockScreen(std::get<0>(GetParam())) {}
};

TEST_P(ClockOnScreen, EveryPictureInItsPlace)
{
    const char16_t* folder = std::get<1>(GetParam());
    // At this time all three hands are turned pictures: the hour hand is at step 18, the minute
    // hand at 41 and the second hand at 20, each past the first quarter. The 12-hour format also
    // brings out the AM/PM picture on the background style.
    SetTime("2026-01-05T15:41:20");
    UseStyle(folder, u"h':'mm");
    // The last character of the folder is its backslash, which is left out of the picture's name.
    const std::string name = "clock_" + std::string(std::get<0>(GetParam())) + "_" +
                             std::string(folder, folder + std::char_traits<char16_t>::length(folder) - 1);
    const shot::Image drawn = Frame(
        [] {
            DrawClock(32);
            DrawDateLine(32);
        },
        name);
    int top = 0, bottom = 0;
    // The reference uses the pictures already loaded, so this test checks only places and drawing
    // order. Whether they are the right pictures is the matter of ClockStyles and AnalogHands.
    const shot::Image expected = Frame([&] {
        const GfxImage* glyphs = clockPictures.glyphs;
        const int W = screenWidth;
        // The two distances are scaled one by one and then added, since scaling their sum could
        // round differently.
        top = ScaleValue(16) + ScaleValue(7);
        auto put = [](const GfxImage& image, int x, int y) { image.DrawWhole(mainDisplay, x, y, DrawColorKey, 32); };
        if (lockClock.kind == ClockAnalog) {
            const GfxImage& face = glyphs[AnalogFace];
            // Later pictures cover earlier ones: the face lies at the bottom, then the AM/PM sign,
            // then the hands from hour to second.
            put(face, (W - face.width) / 2, top);
            // The sign starts two of its own heights above the lower edge of the face, which
            // leaves one height free beneath it.
            put(glyphs[AnalogAmPm], (W - glyphs[AnalogAmPm].width) / 2,
                top + face.height - 2 * glyphs[AnalogAmPm].height);
            // The loop relies on the hands having consecutive slots. Each is centred by its own
            // size, because a quarter turn swaps a picture's width and height.
            for (int hand = AnalogHourHand; hand <= AnalogSecondHand; ++hand)
                put(glyphs[hand], (W - glyphs[hand].width) / 2, top + (face.height - glyphs[hand].height) / 2);
            bottom = top + face.height;
        } else {
            const int gap = ScaleValue(3);
            int sum = 0;
            for (int i = 0; i < lockClock.glyphCount; ++i) sum += glyphs[i].width + gap;
            // The same centring as in the layout: the added gap cancels the one after the last
            // picture.
            int x = (W + gap - sum) / 2;
            int y = top;
            if (lockClock.kind == ClockDigitsOnBackground) {
                const GfxImage& background = clockPictures.background;
                put(background, (W - background.width) / 2, top);
                // The row is centred in the height of the background by its first picture, and y
                // then holds for all of them.
                y += (background.height - glyphs[0].height) / 2;
                // The sign shares its left edge and its lower edge with the first picture and is
                // put down before it, so the digit covers it where they overlap.
                if (lockClock.showsAmPm) put(clockPictures.amPm, x, y + glyphs[0].height - clockPictures.amPm.height);
            }
            for (int i = 0; i < lockClock.glyphCount; ++i) {
                put(glyphs[i], x, y);
                x += glyphs[i].width + gap;
            }
            // For the digit kinds the height comes from the layout, which places the date line by
            // it as well.
            bottom = top + lockLayout.clockHeight;
        }
        const GfxImage& date = clockPictures.dateLine;
        // The clock begins 23 scaled from the top, so 28 plus its height leaves 5 scaled between
        // the clock and the date.
        put(date, (W - date.width) / 2, ScaleValue(28) + lockLayout.clockHeight);
    });
    // Two black frames would be equal too, so something has to be lit in the clock's band before
    // the comparison means anything.
    ASSERT_GT(Lit(drawn, 0, top, width_, bottom), 0);
    EXPECT_TRUE(SameIn(drawn, expected, 0, 0, width_, height_));
    EXPECT_EQ(Lit(drawn, 0, 0, width_, top), 0);
}

// Both densities with each of the five folders make ten cases, named after the profile and the
// folder without its backslash.
INSTANTIATE_TEST_SUITE_P(Styles, ClockOnScreen,
                         ::testing::Combine(::testing::Values("qvga", "vga"),
                                            ::testing::Values(u"clock\\", u"clockH\\", u"clockD\\", u"clockA\\",
                                                              u"clockS\\")),
                         [](const auto& info) {
                             const char16_t* folder = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) +
                                    std::string(folder, folder + std::char_traits<char16_t>::length(folder) - 1);
                         });

TEST_F(ClockScreen, AFolderWithoutDigitsOrFaceDrawsNoClock)
{
    // Without "0.png" and "cc.png" the style is taken as analog with empty slots, and drawing
    // those must leave the frame black.
    UseStyle(u"clockNone\\", u"H':'mm");
    const shot::Image frame = Frame([] { DrawClock(32); });
    EXPECT_EQ(Lit(frame, 0, 0, width_, height_), 0);
}

TEST_F(ClockScreen, ATextOverFifteenCharactersDrawsFifteen)
{
    SetTime("2026-01-05T09:05:00");
    // The format gives "09:05:00 09:05:00", 17 characters, of which the first 15 get a picture.
    UseStyle(u"clock\\", u"HH':'mm':'ss HH':'mm':'ss");
    EXPECT_EQ(Read(lockClock).glyphCount, 15);
    bool last = false;
    // Index 14 is the last slot filled. It holds the colon after the second 05, not a digit.
    kelvo.Run([&] { last = IsPicture(clockPictures.glyphs[14], u"clock\\C.png"); });
    EXPECT_TRUE(last);  // "09:05:00 09:05:" ends in its separator
}

TEST_F(ClockScreen, ATimeFormatThatDoesNotFormatDrawsNoClock)
{
    SetTime("2026-01-05T09:05:00");
    // Three characters more than in the test before make a text of 20. That one isn't cut to
    // fifteen: formatting fails as a whole and no picture is left to draw.
    UseStyle(u"clock\\", u"HH':'mm':'ss HH':'mm':'ss HH");
    EXPECT_EQ(Read(lockClock).glyphCount, 0);
    EXPECT_EQ(Lit(Frame([] { DrawClock(32); }), 0, 0, width_, height_), 0);
}

TEST_F(ClockScreen, AMissingDigitPictureIsEmptyAndTakesNoWidth)
{
    // The picture goes before the style is loaded, so the reload itself meets the gap.
    fs::remove(lockfixture::InProgramFolder(device, "gfx/clock/5.png"));
    SetTime("2026-01-05T09:05:00");
    UseStyle(u"clock\\", u"H':'mm");
    int clockX = 0, sum = 0;
    bool empty = false;
    kelvo.Run([&] {
        empty = !clockPictures.glyphs[3].HasPixels();
        // In 9:05 the missing 5 is the fourth glyph. Only the three before it count towards the
        // row, because an empty picture adds neither its width nor a gap.
        for (int i = 0; i < 3; ++i) sum += clockPictures.glyphs[i].width + ScaleValue(3);
        clockX = lockLayout.clockX;
    });
    EXPECT_TRUE(empty);
    EXPECT_EQ(clockX, (width_ + S(3) - sum) / 2);
}

// The hour hand steps every 12 minutes through 60 pictures, the others
// every minute or second; each quarter uses the 15 pictures of the first,
// turned clockwise.
struct HandsCase {
    const char* name;
    const char* time;
    // For each hand the picture's number within the quarter, 0 to 14, and the clockwise quarter
    // turns, 0 to 3. Turns * 15 + number gives the step on the dial: minute 40 is picture 10
    // turned twice.
    int hour, hourTurns, minute, minuteTurns, second, secondTurns;
    const char16_t* amPm;
};

class AnalogHands : public ClockScreen, public ::testing::WithParamInterface<HandsCase> {};

TEST_P(AnalogHands, PictureAndQuarterTurn)
{
    const HandsCase& c = GetParam();
    SetTime(c.time);
    UseStyle(u"clockA\\", u"H':'mm");
    // Builds names such as "clockA\cm10.png". Copying character by character into the wide string
    // is enough because the names are plain ASCII.
    auto hand = [](const char* prefix, int number) {
        std::string name = std::string("clockA\\") + prefix + std::to_string(number) + ".png";
        return std::u16string(name.begin(), name.end());
    };
    kelvo.Run([&] {
        const GfxImage* glyphs = clockPictures.glyphs;
        // The number of turns is part of the comparison, so the right file in the wrong quarter
        // fails.
        EXPECT_TRUE(IsPicture(glyphs[AnalogHourHand], hand("ch", c.hour), c.hourTurns));
        EXPECT_TRUE(IsPicture(glyphs[AnalogMinuteHand], hand("cm", c.minute), c.minuteTurns));
        EXPECT_TRUE(IsPicture(glyphs[AnalogSecondHand], hand("cs", c.second), c.secondTurns));
        EXPECT_TRUE(IsPicture(glyphs[AnalogAmPm], std::u16string(u"clockA\\") + c.amPm));
        // Each hand's x follows from the width of the picture as turned, so it has to be worked
        // out again whenever the hand changes quarter.
        EXPECT_EQ(lockClock.secondHandX, (screenWidth - glyphs[AnalogSecondHand].width) / 2);
        EXPECT_EQ(lockLayout.hourHandX, (screenWidth - glyphs[AnalogHourHand].width) / 2);
    });
}

// The hour hand's step is the hour modulo 12 times 5, plus the minutes divided by 12. At 15:40
// that is 15 + 3 = 18, picture 3 turned once; at 9:45 it is 45 + 3 = 48, picture 3 turned three
// times. At 12:20 the hour counts as 0, which leaves step 1 and the PM sign.
INSTANTIATE_TEST_SUITE_P(Table, AnalogHands,
                         ::testing::Values(HandsCase{"Afternoon", "2026-01-05T15:40:14", 3, 1, 10, 2, 14, 0, u"cp.png"},
                                           HandsCase{"LastQuarters", "2026-01-05T09:45:50", 3, 3, 0, 3, 5, 3,
                                                     u"ca.png"},
                                           HandsCase{"Midnight", "2026-01-05T00:00:00", 0, 0, 0, 0, 0, 0, u"ca.png"},
                                           HandsCase{"Noon", "2026-01-05T12:20:35", 1, 0, 5, 1, 5, 2, u"cp.png"}),
                         [](const ::testing::TestParamInfo<HandsCase>& info) { return std::string(info.param.name); });

TEST_F(ClockScreen, AMissingHandPictureKeepsTheLastHand)
{
    // The clock starts on second 2, whose picture exists, and moves on to second 3, whose picture
    // this folder lacks.
    SetTime("2026-01-05T10:00:02");
    UseStyle(u"clockGap\\", u"H':'mm");
    device.Advance(1000);
    OnKelvo([] { UpdateClock(0); });
    bool kept = false;
    // The slot still holds the hand of second 2. Emptying it would make the hand blink out for a
    // second.
    kelvo.Run([&] { kept = IsPicture(clockPictures.glyphs[AnalogSecondHand], u"clockGap\\cs2.png"); });
    EXPECT_TRUE(kept);
}

// How often a style rebuilds its pictures on the one-second timer: once a
// minute with a minutes format, every second with second hands.
struct RebuildCase {
    const char* name;
    const char16_t* folder;
    const char16_t* format;
    // Expected over the two minutes that the test runs.
    int rebuilds;
};

class Rebuilds : public ClockScreen, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(Rebuilds, OncePerChangeOfTheText)
{
    const RebuildCase& c = GetParam();
    // Starting at half past the minute keeps both minute changes, 09:41:00 and 09:42:00, well
    // inside the 120 seconds, so a tick at either end can't alter the count.
    SetTime("2026-01-05T09:40:30");
    UseStyle(c.folder, c.format);
    // The log starts after the style is loaded, so the first build of the pictures isn't counted.
    StartLog();
    // Without a callback the timer arrives as WM_TIMER at the main window, so the ticks take the
    // program's own way to the clock.
    OnKelvo([] { SetTimer(program.mainWindow, CLOCK_TIMER, ClockTimerPeriod, nullptr); });
    device.Advance(120000);
    OnKelvo([] { KillTimer(program.mainWindow, CLOCK_TIMER); });
    // Each rebuild writes one "Update Time" line, while a tick that finds the same text writes
    // none.
    EXPECT_EQ(CountLogged(LoggedLines(), "Update Time"), c.rebuilds);
}

// The analog clock with seconds rebuilds 120 times although its format here names only minutes,
// because loading it switches the working format to Hmmss.
INSTANTIATE_TEST_SUITE_P(Kinds, Rebuilds,
                         ::testing::Values(RebuildCase{"Digits", u"clock\\", u"H':'mm", 2},
                                           RebuildCase{"DigitsWithSeconds", u"clock\\", u"H':'mm':'ss", 120},
                                           RebuildCase{"OnABackground", u"clockD\\", u"H':'mm", 2},
                                           RebuildCase{"AnalogWithSeconds", u"clockA\\", u"H':'mm", 120},
                                           RebuildCase{"AnalogWithoutSeconds", u"clockNoSeconds\\", u"H':'mm", 2}),
                         [](const ::testing::TestParamInfo<RebuildCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ClockScreen, TheDateLineChangesWithTheDayAndAsksForTheCalendar)
{
    // Thirty seconds before midnight; the 31 seconds advanced below end one second into the next
    // day.
    SetTime("2026-01-05T23:59:30");
    OnKelvo([] {
        // The appointments are switched on because the request to the service concerns their
        // calendar.
        lockSettings.ShowAppointment = 1;
        ReloadClock();
    });
    // The reload itself asks for nothing.
    EXPECT_TRUE(ServiceSaw().empty());
    EXPECT_EQ(std::u16string(Read(lockClock).lastDateText), u"Monday, 5 January");
    OnKelvo([] { SetTimer(program.mainWindow, CLOCK_TIMER, ClockTimerPeriod, nullptr); });
    device.Advance(31000);
    OnKelvo([] { KillTimer(program.mainWindow, CLOCK_TIMER); });
    EXPECT_EQ(std::u16string(Read(lockClock).lastDateText), u"Tuesday, 6 January");
    // One message for the whole run: the ticks before midnight, and any after it on the same day,
    // ask for nothing.
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::PIM_ITEM_CHANGED_REMOTE});
    LONG width = 0, expected = 0;
    int dateX = 0;
    kelvo.Run([&] {
        // The expected width comes from rendering the same text with the same height, weight and
        // colour, so no pixel count depends on the font.
        GfxImage probe;
        probe.RenderText(mainDisplay, infoTextHeight, FW_MEDIUM, lockSettings.textColor, u"Tuesday, 6 January",
                         DT_SINGLELINE, 0, 0, 0, 0, false, 0);
        expected = probe.width;
        width = clockPictures.dateLine.width;
        dateX = lockLayout.dateX;
    });
    EXPECT_EQ(width, expected);
    // The new date has another width, so its x has to be worked out again along with the picture.
    EXPECT_EQ(dateX, (width_ - width) / 2);
}

TEST_F(ClockScreen, TheMusicTitleKeepsTheDateLine)
{
    SetTime("2026-01-05T10:00:00");
    OnKelvo([] {
        ReloadClock();
        // A blank 7 pixels wide stands for the title in the date line's picture. Any rendering of
        // the date would replace it and change the width.
        clockPictures.dateLine.CreateBlank(mainDisplay, 7, 7, 0xFF, false, 0);
        musicPanel.active = 1;
    });
    // Two days on, so the update certainly finds a new date text.
    SetTime("2026-01-07T10:00:00");
    OnKelvo([] { UpdateClock(0); });
    LONG width = 0;
    kelvo.Run([&] {
        width = clockPictures.dateLine.width;
        // The panel is switched off again in the same block that reads the width, before anything
        // else can update the clock.
        musicPanel.active = 0;
    });
    EXPECT_EQ(width, 7);
    // The text is still brought up to date while the picture is kept, so the day's change is
    // noticed even with the music title showing.
    EXPECT_EQ(std::u16string(Read(lockClock).lastDateText), u"Wednesday, 7 January");
}

TEST_F(ClockScreen, ADateFormatThatDoesNotFormatLeavesNoDateLine)
{
    OnKelvo([] {
        // Eight day names and their blanks come to at least 55 characters even for a six-letter
        // day such as Monday, more than the date text takes.
        wcscpy(lockSettings.DateFormat, u"dddd dddd dddd dddd dddd dddd dddd dddd");
        ReloadClock();
    });
    // Starts as true, so the test can't pass without having looked at the picture.
    bool shown = true;
    kelvo.Run([&] { shown = clockPictures.dateLine.HasPixels(); });
    EXPECT_FALSE(shown);
}

TEST_F(ClockScreen, TheStatusTimeKeepsItsOwnFormat)
{
    SetTime("2026-01-05T09:05:00");
    // An analog style with second hands is chosen because it rewrites the working format, which
    // the small time must not take over: Hmmss would show 90500 instead of 9:05.
    UseStyle(u"clockA\\", u"H':'mm");
    OnKelvo([] { UpdateStatusTime(); });
    std::u16string status, working, shown;
    kelvo.Run([&] {
        status = lockSettings.statusTimeFormat;
        working = lockSettings.clockTimeFormat;
        shown = lockClock.lastStatusTime;
    });
    EXPECT_EQ(working, u"Hmmss");
    EXPECT_EQ(status, u"H':'mm");
    EXPECT_EQ(shown, u"9:05");
}

// The pad borrows the clock's pictures: a new minute there renders only the
// small time.
TEST_F(ClockScreen, OnThePadOnlyTheSmallTimeFollows)
{
    SetTime("2026-01-05T09:05:00");
    UseStyle(u"clock\\", u"H':'mm");
    OnKelvo([] {
        // The small time is brought to 9:05 first, so that 9:06 at the end can only come from the
        // update on the pad.
        UpdateStatusTime();
        lockState.screenMode = ModePassword;
        // The blank of 3 pixels plays the pad's borrowed picture; a rebuild of the clock would put
        // a digit of another width in its place.
        clockPictures.glyphs[0].CreateBlank(mainDisplay, 3, 3, 0xFF, false, 0);
    });
    SetTime("2026-01-05T09:06:00");
    OnKelvo([] {
        // The update runs while the mode is still the pad's, and the lock mode returns right after
        // it in the same block.
        UpdateClock(0);
        lockState.screenMode = ModeLock;
    });
    LONG borrowed = 0;
    std::u16string shown;
    kelvo.Run([&] {
        borrowed = clockPictures.glyphs[0].width;
        shown = lockClock.lastStatusTime;
    });
    // The borrowed picture is untouched, although the minute has changed and the lock screen would
    // have rebuilt its digits.
    EXPECT_EQ(borrowed, 3);
    EXPECT_EQ(shown, u"9:06");
}

}  // namespace
