// The charging overlay: the battery picture centred on black with the
// charging sign and the part of the fill the level picks, the fill's
// growth and restart by level, power and ShowBattery, the fades in and out,
// and the pictures freed once it has gone.
#include "lockscreen/core/frame.h"
#include "lockscreen/panels/charging.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/tests/panel_fixture.h"

using lockfixture::PanelScreen;

namespace {

class ChargingScreen : public PanelScreen {
protected:
    explicit ChargingScreen(const std::string& profile, const std::vector<const char*>& removed = {})
        : PanelScreen(profile, removed)
    {
    }
    // The service's battery report with ShowBattery as given.
    void Report(BYTE showBattery, int percent, int power)
    {
        // The settings and the pictures are in place before UpdateBattery, which decides from them
        // whether the overlay shows. Value 2 loads the pictures here, and only when none are held,
        // so repeated reports keep the loaded ones.
        OnKelvo([&] {
            lockSettings.ShowBattery = showBattery;
            if (showBattery == 2 && !chargingPictures.images[1].HasPixels()) LoadChargingImages();
            UpdateBattery(percent, power);
        });
    }
    void Frames(int count)
    {
        // Each frame is an OnKelvo call of its own, so a count of 3 advances the fade by three
        // steps.
        for (int i = 0; i < count; ++i) OnKelvo([] { DrawWallpaper(32); });
    }
    bool Shown()
    {
        bool shown = false;
        kelvo.Run([&] { shown = IsChargingOverlayShown(); });
        return shown;
    }
    // The back buffer's fill columns hold that part of "batteryg.png"
    // wherever the picture is opaque.
    bool FillIsFrom(int sourceX, int columns)
    {
        // Both counts matter: a picture without opaque pixels would leave other at 0 too, so at
        // least one match is needed as well.
        int same = 0, other = 0;
        kelvo.Run([&] {
            const GfxImage& fill = chargingPictures.images[3];
            for (LONG y = 0; y < fill.height; ++y)
                for (int x = 0; x < columns; ++x) {
                    // The pixels lie row by row without padding. sourceX shifts only the place
                    // read in the picture; the place on the screen stays at chargingX2, whichever
                    // part is expected there.
                    const LONG at = y * fill.width + sourceX + x;
                    // Below full alpha the pixel is blended with what lies under it and need not
                    // equal the source. A picture without an alpha table has all its pixels
                    // compared.
                    if (fill.alpha != nullptr && fill.alpha[at] < 32) continue;
                    const WORD drawn =
                        mainDisplay.backBuffer[(lockLayout.chargingY + y) * screenWidth + lockLayout.chargingX2 + x];
                    ++(drawn == fill.pixels[at] ? same : other);
                }
        });
        return same > 0 && other == 0;
    }
    LockScreenLayout Layout() { return Read(lockLayout); }
    int Width(int picture)
    {
        int width = 0;
        kelvo.Run([&] { width = static_cast<int>(chargingPictures.images[picture].width); });
        return width;
    }
};

class ChargingOverlay : public ChargingScreen, public ::testing::WithParamInterface<const char*> {
protected:
    ChargingOverlay() : ChargingScreen(GetParam()) {}
};

TEST_P(ChargingOverlay, ShowsTheBatteryCentredOnBlackWithTheChargingSign)
{
    Report(1, 40, 1);
    ASSERT_TRUE(Shown());
    // Eight frames have to end the fade in, so the picture taken below is at the full 32.
    Frames(8);
    EXPECT_EQ(Read(statusBar).chargingAlpha, 32);
    const shot::Image frame = Show([] { DrawWallpaper(32); }, std::string("charging-") + GetParam());
    const LockScreenLayout l = Layout();
    // The outline is three pictures in a row, and the right edge is that of the last one.
    const int right = l.chargingX3 + Width(2);
    // The left margin is compared with the right one. With an odd remainder they differ by a
    // pixel: 101 columns on 480 leave 189 and 190.
    EXPECT_LE(std::abs(l.chargingX1 - (width_ - right)), 1);
    EXPECT_GT(Lit(frame, l.chargingX1, l.chargingY, right, l.chargingY + S(20)), 0);
    // The strip left of the outline, as wide as picture 4, holds the charging sign.
    EXPECT_GT(Lit(frame, l.chargingX1 - Width(4), l.chargingY, l.chargingX1, height_), 0);
    // Black around it, where the wallpaper would be.
    EXPECT_EQ(Lit(frame, 0, 0, width_, l.chargingY), 0);
    EXPECT_EQ(Lit(frame, right, 0, width_, height_), 0);
}

TEST_P(ChargingOverlay, TheLevelPicksThePartOfTheFill)
{
    // One level on each side of the limit of 20 percent. The fill picture holds two parts side by
    // side, each as wide as the body: above 20 the left one is drawn, otherwise the one that
    // starts at column body.
    for (int percent : {50, 15}) {
        Report(1, percent, 1);
        // The width is known only once the report has loaded the pictures.
        const int body = Width(1);
        OnKelvo([&] {
            statusBar.chargingAlpha = 32;
            // A fill as wide as the body lets the comparison cover its full width instead of the
            // few columns the growth has reached.
            statusBar.chargingFillWidth = body;
            DrawWallpaper(32);
        });
        EXPECT_TRUE(FillIsFrom(percent > 20 ? 0 : body, body)) << percent << " %";
    }
}

TEST_P(ChargingOverlay, FadesOutOverFourFramesAndFreesItsPictures)
{
    // A wallpaper of 0x80 bytes gives pixels of 0x8080, which can't be mistaken for the overlay's
    // black when the corner is read below.
    OnKelvo([] { framePictures.wallpaper.CreateBlank(mainDisplay, screenWidth, screenHeight, 0x80, false, 0); });
    Report(1, 40, 1);
    Frames(8);
    Report(1, 40, 0);
    ASSERT_TRUE(Shown());
    // The fade takes 8 from the alpha each frame: 32 less three steps leaves 8, and the fourth
    // step reaches 0 and ends the overlay.
    Frames(3);
    EXPECT_EQ(Read(statusBar).chargingAlpha, 8);
    EXPECT_TRUE(Shown());
    Frames(1);
    EXPECT_FALSE(Shown());
    // That last frame already shows the wallpaper.
    WORD corner = 0;
    kelvo.Run([&] { corner = mainDisplay.backBuffer[0]; });
    EXPECT_EQ(corner, 0x8080);
    bool kept = true;
    // The flag starts as true, so the test fails if this block doesn't run. A single picture with
    // pixels left sets it again.
    kelvo.Run([&] {
        kept = false;
        for (const GfxImage& image : chargingPictures.images) kept = kept || image.HasPixels();
    });
    EXPECT_FALSE(kept);
}

TEST_P(ChargingOverlay, AlwaysStaysOnBatteryWithoutTheSign)
{
    Report(2, 40, 1);
    Frames(8);
    // The same loss of power that starts the fade out with ShowBattery 1 must leave the overlay
    // alone with 2; four frames would have been enough for it to go.
    Report(2, 40, 0);
    Frames(4);
    ASSERT_TRUE(Shown());
    const shot::Image frame = Show([] { DrawWallpaper(32); }, std::string("always-") + GetParam());
    const LockScreenLayout l = Layout();
    EXPECT_EQ(Read(statusBar).chargingAlpha, 32);
    EXPECT_EQ(Lit(frame, 0, l.chargingY, l.chargingX1, height_), 0);
    // On battery the fill doesn't grow but stands at the charge, 40 percent of the body's width.
    EXPECT_DOUBLE_EQ(Read(statusBar).chargingFillWidth, 0.4 * Width(1));
}

TEST_P(ChargingOverlay, StaysCentredOnATurnedScreen)
{
    // The overlay is up before the screen turns, so its layout has to follow the new size.
    Report(1, 40, 1);
    device.Control({"rotate", "90"});
    Frames(8);
    Show([] { DrawWallpaper(32); }, std::string("turned-") + GetParam());
    const LockScreenLayout l = Layout();
    int width = 0, height = 0;
    kelvo.Run([&] {
        width = screenWidth;
        height = screenHeight;
    });
    // If the screen hadn't turned, the checks below would only repeat the upright case.
    ASSERT_GT(width, height);
    // Twice the left margin and the three outline widths make up the screen's width, give or take
    // the pixel lost in halving.
    EXPECT_LE(std::abs(2 * l.chargingX1 + Width(0) + Width(1) + Width(2) - width), 1);
    EXPECT_EQ(l.chargingY, (height - S(72)) / 2);
}

INSTANTIATE_TEST_SUITE_P(Densities, ChargingOverlay, ::testing::Values("qvga", "vga"));

// Without the outline's middle part the wallpaper stays.
class ChargingWithoutOutline : public ChargingScreen {
protected:
    // "battery2.png" is the middle part, without which the overlay must not start even though the
    // report says charging.
    ChargingWithoutOutline() : ChargingScreen("qvga", {"battery2.png"}) {}
};

TEST_F(ChargingWithoutOutline, LeavesTheWallpaper)
{
    Report(1, 40, 1);
    EXPECT_FALSE(Shown());
    bool fading = true;
    kelvo.Run([&] { fading = IsChargingOverlayFading(); });
    EXPECT_FALSE(fading);
}

// One frame's step of the fill, from a given width.
struct FillCase {
    const char* name;
    BYTE showBattery;
    int percent;
    int power;
    double startShare;     // of the body's width
    double expectedShare;  // of the body's width; below 0: the growth of one frame from the start
};

class FillStep : public ChargingScreen, public ::testing::WithParamInterface<FillCase> {
protected:
    FillStep() : ChargingScreen("vga") {}
};

TEST_P(FillStep, GrowsRestartsOrStands)
{
    const FillCase& c = GetParam();
    // This report only brings up the overlay and its pictures. The case's own values are written
    // directly below, so the single DrawChargingOverlay call is the one step measured.
    Report(c.showBattery, 40, 1);
    const double body = Width(1);
    double fill = 0.0;
    int unit = 1;
    OnKelvo([&] {
        lockSettings.ShowBattery = c.showBattery;
        statusBar.batteryPercent = static_cast<BYTE>(c.percent);
        statusBar.powerState = static_cast<BYTE>(c.power);
        statusBar.chargingFillWidth = c.startShare * body;
        DrawChargingOverlay(32);
        fill = statusBar.chargingFillWidth;
        unit = scaleUnit;
    });
    // A frame adds percent * scaleUnit / 50 pixels: 40 percent at a unit of 2 gives 1.6. Dividing
    // by 50.0 keeps the fraction, which the fill width holds too.
    const double expected =
        c.expectedShare < 0 ? c.startShare * body + c.percent * unit / 50.0 : c.expectedShare * body;
    EXPECT_DOUBLE_EQ(fill, expected);
}

// The charging cases turn on whether the fill is still short of the charge: 0.3 at 40 percent
// grows, while 0.15 at 15 percent has arrived and starts over from 0. On battery the fill jumps to
// the charge in one frame. A level of 255 means unknown and clears the fill.
INSTANTIATE_TEST_SUITE_P(Steps, FillStep,
                         ::testing::Values(FillCase{"ChargingGrows", 1, 40, 1, 0.0, -1},
                                           FillCase{"GrowsUpToTheCharge", 1, 40, 1, 0.3, -1},
                                           FillCase{"StartsOverPastTheCharge", 1, 15, 1, 0.15, 0.0},
                                           FillCase{"FullStaysFull", 1, 100, 2, 1.0, 1.0},
                                           FillCase{"AlwaysChargingGrows", 2, 60, 1, 0.1, -1},
                                           FillCase{"AlwaysOnBatteryStandsAtTheCharge", 2, 40, 0, 0.0, 0.4},
                                           FillCase{"AlwaysOnBatteryFull", 2, 100, 0, 0.0, 1.0},
                                           FillCase{"UnknownLevelHasNoFill", 1, 255, 1, 0.5, 0.0}),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

}  // namespace
