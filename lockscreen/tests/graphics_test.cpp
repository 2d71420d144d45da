// The start-up pictures of the default theme at both densities, a theme
// with pictures missing, the second clock's folder, the credit line and the
// scaled constants.
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/tests/theme_fixture.h"

#include <filesystem>

using lockfixture::InProgramFolder;
using lockfixture::ThemedLockScreen;

namespace {

// One start-up picture and the global it is loaded into; the name serves only for the messages.
struct Picture {
    const char* name;
    const GfxImage* image;
    // A width of 0 means that the size is not checked, only that there are pixels.
    LONG width, height;  // at 96 dpi
};

// Several of these are strips of equal cells, and the layout takes its cell widths from them: the
// knob's 96 hold two of 48, the bubble's 44 two of 22, the icons' 270 nine of 30 and the network
// glyphs' 98 seven of 14.
const std::vector<Picture> StartUpPictures = {
    {"topbar.png", &framePictures.topBar, 8, 96},
    {"ppressed.png", &musicPictures.buttons[MusicPressedPicture], 40, 40},
    {"system.png", &statusBarPictures.glyphs, 224, 16},
    {"notice.png", &unreadRowPictures.icons, 270, 30},
    {"RedCircle.png", &unreadRowPictures.bubble, 44, 16},
    {"triangle.png", &infoColumnPictures.appointmentMarker, 12, 7},
    {"arrows.png", &sliderPictures.knob, 96, 30},
    {"sliden.png", &sliderPictures.bar, 208, 34},
    {"conicon.png", &statusBarPictures.networkGlyphs, 98, 14},
    {"battery1.png", &chargingPictures.images[0], 12, 72},
    {"battery2.png", &chargingPictures.images[1], 140, 72},
    {"battery3.png", &chargingPictures.images[2], 18, 72},
    {"batteryg.png", &chargingPictures.images[3], 0, 0},
    {"batteryc.png", &chargingPictures.images[4], 0, 0},
};

class StartUpGraphics : public ThemedLockScreen, public ::testing::WithParamInterface<const char*> {
protected:
    StartUpGraphics() : ThemedLockScreen(GetParam()) {}
};

// Loads the theme at one density and checks each picture's size, which doubles at "vga", and then
// the layout values worked out from those sizes.
TEST_P(StartUpGraphics, LoadsEveryPictureOfTheTheme)
{
    const int scale = std::string(GetParam()) == "vga" ? 2 : 1;
    LockScreenLayout layout;
    OnKelvo([&] {
        lockSettings.ShowBattery = 2;
        LoadLockGraphics();
        // Copied so that the layout can be compared after the call has returned.
        layout = lockLayout;
    });
    kelvo.Run([&] {
        for (const Picture& picture : StartUpPictures) {
            EXPECT_TRUE(picture.image->HasPixels()) << picture.name;
            // Comes after the pixel check, so pictures without a listed size must still have
            // loaded.
            if (picture.width == 0) continue;
            EXPECT_EQ(picture.image->width, picture.width * scale) << picture.name;
            EXPECT_EQ(picture.image->height, picture.height * scale) << picture.name;
        }
        // One column is enough, because the curtain is drawn across the whole width of the screen.
        EXPECT_EQ(framePictures.bottomCurtain.width, 1);
        EXPECT_EQ(framePictures.bottomCurtain.height, 60 * scale);
        EXPECT_GT(framePictures.creditLine.width, 0);
        EXPECT_NE(statusBarPictures.signalBrush.color, 0);
        EXPECT_NE(pinPadPictures.wrongPinBrush.color, pinPadPictures.pressedKeyBrush.color);
    });
    EXPECT_EQ(layout.knobWidth, 48 * scale);
    EXPECT_EQ(layout.unreadIconWidth, 30 * scale);
    EXPECT_EQ(layout.countBubbleWidth, 22 * scale);
    EXPECT_EQ(layout.networkGlyphWidth, 14 * scale);
    // The tail is the part that holds the web address, and no address is set here.
    EXPECT_EQ(layout.creditTailWidth, 0);
}

INSTANTIATE_TEST_SUITE_P(Density, StartUpGraphics, ::testing::Values("qvga", "vga"));

class Graphics : public ThemedLockScreen {
protected:
    Graphics() : ThemedLockScreen("qvga") {}
    // Deletes a picture from the device's copy of the theme. Call it before LoadLockGraphics,
    // which is when the files are read.
    void Remove(const std::string& name) { std::filesystem::remove(InProgramFolder(device, "gfx/" + name)); }
};

// A missing picture stays empty with a width of 0, and the pictures after it are still loaded.
TEST_F(Graphics, AThemeWithoutMarkerAndBubbleStillLoads)
{
    Remove("triangle.png");
    Remove("RedCircle.png");
    LockScreenLayout layout;
    OnKelvo([&] {
        LoadLockGraphics();
        layout = lockLayout;
    });
    kelvo.Run([&] {
        EXPECT_EQ(infoColumnPictures.appointmentMarker.width, 0);
        EXPECT_EQ(unreadRowPictures.bubble.width, 0);
        EXPECT_TRUE(sliderPictures.knob.HasPixels());
        EXPECT_TRUE(statusBarPictures.networkGlyphs.HasPixels());
    });
    // Worked out from the bubble's width, so without the picture it is 0 too.
    EXPECT_EQ(layout.countBubbleWidth, 0);
}

// NoSoftKey has to be set before loading. It leaves out the bottom curtain along with the knob and
// the bar, while the status bar keeps its glyphs.
TEST_F(Graphics, WithoutSoftKeysThereIsNoSlider)
{
    LockScreenLayout layout;
    OnKelvo([&] {
        lockSettings.NoSoftKey = 1;
        LoadLockGraphics();
        layout = lockLayout;
    });
    kelvo.Run([&] {
        EXPECT_FALSE(sliderPictures.knob.HasPixels());
        EXPECT_FALSE(sliderPictures.bar.HasPixels());
        EXPECT_FALSE(framePictures.bottomCurtain.HasPixels());
        EXPECT_TRUE(statusBarPictures.glyphs.HasPixels());
    });
    EXPECT_EQ(layout.knobWidth, 0);
}

// The folder put into the settings and what must be left there after loading; an empty string
// means that it was dropped.
struct SecondClock {
    const char16_t* folder;
    const char16_t* kept;
};

class SecondClockFolder : public Graphics, public ::testing::WithParamInterface<SecondClock> {};

TEST_P(SecondClockFolder, IsKeptOnlyWithAClockStyle)
{
    std::u16string kept;
    OnKelvo([&] {
        wcscpy(lockSettings.Clock2Path, GetParam().folder);
        LoadLockGraphics();
        // Read back from the same setting, since loading clears a folder without a clock style in
        // place.
        kept = lockSettings.Clock2Path;
    });
    EXPECT_EQ(kept, GetParam().kept);
}

// "clock\" has digit pictures, "clockA\" an analog face; "_program\" neither.
INSTANTIATE_TEST_SUITE_P(Folders, SecondClockFolder,
                         ::testing::Values(SecondClock{u"clock\\", u"clock\\"}, SecondClock{u"clockA\\", u"clockA\\"},
                                           SecondClock{u"_program\\", u""}, SecondClock{u"none\\", u""},
                                           SecondClock{u"", u""}));

// Loads the graphics twice, without and with an address, and compares the widths of the credit
// line.
TEST_F(Graphics, TheCreditLineEndsWithTheWebAddress)
{
    LONG without = 0, with = 0;
    int tail = 0;
    OnKelvo([&] {
        LoadLockGraphics();
        without = framePictures.creditLine.width;
        wcscpy(lockSettings.CreditURL, u"kelvo.example");
        LoadLockGraphics();
        with = framePictures.creditLine.width;
        tail = lockLayout.creditTailWidth;
    });
    EXPECT_GT(without, 0);
    EXPECT_GT(tail, 0);
    // The widths need not add up exactly, so half the tail is enough. With 100 before and a tail
    // of 60, the new line must be wider than 130.
    EXPECT_GT(with, without + tail / 2);
    // The tail is only the end of the line, so it must be narrower than the whole.
    EXPECT_LT(tail, with);
}

struct Constant {
    const char* name;
    // A function, so the constant is read after scaling. A plain int in the table would keep the
    // value from before the test ran.
    int (*value)();
    int base;
};

class ScaledConstants : public ::testing::TestWithParam<Constant> {};

// Runs the scaling at both shifts on plain globals, without a device. A text height of 13 must be
// 13 at shift 0 and 26 at shift 1. Going from one shift to the next also shows that values are
// worked out from the base.
TEST_P(ScaledConstants, DoubleAtDoubleDensityOnly)
{
    for (BYTE shift : {0, 1}) {
        scaleShift = shift;
        ScaleLockConstants();
        EXPECT_EQ(GetParam().value(), GetParam().base << shift) << "scaleShift " << static_cast<int>(shift);
    }
    // The constants are shared by the whole test program, so they go back to 96 dpi for the tests
    // that follow.
    scaleShift = 0;
    ScaleLockConstants();
}

// The casts give each lambda the return type int, without which it would not convert to the
// function pointer in Constant.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaledConstants,
    ::testing::Values(Constant{"lockGlyphSourceX", [] { return lockGlyphSourceX; }, 132},
                      Constant{"alarmGlyphSourceX", [] { return alarmGlyphSourceX; }, 140},
                      Constant{"statusBarHeight", [] { return statusBarHeight; }, 16},
                      Constant{"scaleUnit", [] { return static_cast<int>(scaleUnit); }, 1},
                      Constant{"knobStep", [] { return static_cast<int>(slider.knobStep); }, 32},
                      Constant{"lockGlyphWidth", [] { return static_cast<int>(lockGlyphWidth); }, 8},
                      Constant{"alarmGlyphWidth", [] { return static_cast<int>(alarmGlyphWidth); }, 11},
                      Constant{"smallTextHeight", [] { return static_cast<int>(smallTextHeight); }, 13},
                      Constant{"countTextHeight", [] { return static_cast<int>(countTextHeight); }, 12},
                      Constant{"buttonTextHeight", [] { return static_cast<int>(buttonTextHeight); }, 18},
                      Constant{"infoTextHeight", [] { return static_cast<int>(infoTextHeight); }, 14},
                      Constant{"callerLineTop", [] { return callerLineTop; }, 22}),
    [](const ::testing::TestParamInfo<Constant>& info) { return std::string(info.param.name); });

}  // namespace
