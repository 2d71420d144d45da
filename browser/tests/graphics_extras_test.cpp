// The browser's graphics extras on a display in memory: turning by any
// angle, quarter turns in place, the crop window of a zoom view at each
// rotation, and a screen capture drawn back in the back buffer's own
// coordinates.
#include "browser/graphics_extras.h"
#include "foundation/tests/gfx_fixture.h"

#include <gtest/gtest.h>

namespace {

// A width x height picture whose every pixel names its place.
GfxImage Numbered(LONG width, LONG height)
{
    GfxImage image;
    image.SetSize(width, height);
    // Values run row by row from 1, so pixel (x, y) holds y * width + x + 1. The largest picture
    // here, 100 x 50, ends at 5000 and fits a WORD without wrapping.
    for (LONG i = 0; i < width * height; ++i) image.pixels[i] = static_cast<WORD>(i + 1);
    return image;
}

// Takes the rows as packed, width pixels apart, and checks no bounds: the caller keeps x and y
// inside the image.
WORD At(const GfxImage& image, LONG x, LONG y) { return image.pixels[y * image.width + x]; }

struct AngleCase {
    const char* name;
    int degrees;
    LONG width, height;     // of the box
    LONG originX, originY;  // the box pixel showing source (0, 0)
};

class TurnByAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(TurnByAngle, TheBoxHoldsTheTurnedCornersAndTheRestIsFill)
{
    const AngleCase& c = GetParam();
    const GfxImage source = Numbered(100, 50);
    GfxImage turned;
    // The fill argument is one byte that ends up in both halves of a 16-bit pixel, so 0x11 is read
    // back below as 0x1111.
    ASSERT_EQ(GfxRotateImageByAngle(turned, source, c.degrees, 0x11), 1);
    EXPECT_EQ(turned.width, c.width);
    EXPECT_EQ(turned.height, c.height);
    EXPECT_EQ(At(turned, c.originX, c.originY), At(source, 0, 0));
    // At 0 degrees the box is the picture itself and its corner holds source value 1, not fill.
    if (c.degrees != 0) {
        EXPECT_EQ(At(turned, 0, 0), 0x1111) << "a corner outside the turned picture";
    }
    EXPECT_FALSE(turned.HasAlphaPlane());
}

// The box spans the four turned corners. At 30 degrees the side of 100 reaches 86.6 across and 50
// down, the side of 50 reaches 25 back and 43.3 down: 111 x 93 in whole pixels, with source (0, 0)
// pushed 25 to the right.
INSTANTIATE_TEST_SUITE_P(Table, TurnByAngle,
                         ::testing::Values(AngleCase{"None", 0, 100, 50, 0, 0},
                                           // x from -25 to 86, y from 0 to 93.
                                           AngleCase{"Thirty", 30, 111, 93, 25, 0},
                                           // Back by a twelfth: x from 0 to 111, y from -50 to 43.
                                           AngleCase{"ThreeThirty", 330, 111, 93, 0, 50}),
                         [](const ::testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

TEST(TurnInPlace, BackThenForwardGivesThePictureBack)
{
    GfxImage image = Numbered(7, 3);
    const GfxImage original = Numbered(7, 3);
    ASSERT_EQ(GfxRotateImageInPlace(image, ScreenRotation270), 1);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 7);
    ASSERT_EQ(GfxRotateImageInPlace(image, ScreenRotation90), 1);
    // Index i means the same place in both pictures only if the widths agree, hence the assert
    // before the loop.
    ASSERT_EQ(image.width, 7);
    for (LONG i = 0; i < 21; ++i) EXPECT_EQ(image.pixels[i], original.pixels[i]) << i;
}

TEST(TurnInPlace, AQuarterForwardPutsTheBottomLeftCornerAtTheTopLeft)
{
    GfxImage image = Numbered(4, 2);
    ASSERT_EQ(GfxRotateImageInPlace(image, ScreenRotation90), 1);
    // The source rows are 1 2 3 4 and 5 6 7 8. Turned clockwise, the left column read from the
    // bottom becomes the top row, 5 1.
    EXPECT_EQ(At(image, 0, 0), 5) << "source (0, 1)";
    EXPECT_EQ(At(image, 1, 0), 1) << "source (0, 0)";
    // The width is 2 after the first quarter, and another turn would make it 4 again. The call
    // still returns 1 for a code it does not act on.
    ASSERT_EQ(GfxRotateImageInPlace(image, static_cast<ScreenRotation>(3)), 1);
    EXPECT_EQ(image.width, 2) << "another code leaves it";
}

// The inputs that vary; the scaled height 1280, the vertical offset -200 and the 480 x 640 screen
// are fixed in the test body. The wanted window is in unturned coordinates, so quarter turns swap
// its sides.
struct CropCase {
    const char* name;
    ScreenRotation rotation;
    LONG scaledWidth, offsetX;
    CropWindow want;
};

class CropWindowTable : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropWindowTable, TheRectangleOfTheUnturnedPicture)
{
    const CropCase& c = GetParam();
    CropWindow window{};
    ASSERT_TRUE(ComputeCropWindow(c.scaledWidth, 1280, c.offsetX, -200, 480, 640, c.rotation, window));
    EXPECT_EQ(window.decodeWidth, c.want.decodeWidth);
    EXPECT_EQ(window.decodeHeight, c.want.decodeHeight);
    EXPECT_EQ(window.left, c.want.left);
    EXPECT_EQ(window.top, c.want.top);
    EXPECT_EQ(window.width, c.want.width);
    EXPECT_EQ(window.height, c.want.height);
}

// The pan of -100, -200 hides 100 columns on the left and 200 rows on top, which leaves 960 - 100
// - 480 = 380 on the right and 1280 - 200 - 640 = 440 below. The rotation decides which two of
// these margins become left and top.
INSTANTIATE_TEST_SUITE_P(
    Table, CropWindowTable,
    ::testing::Values(CropCase{"Upright", ScreenRotation0, 960, -100, {960, 1280, 100, 200, 480, 640}},
                      CropCase{"Quarter", ScreenRotation90, 960, -100, {1280, 960, 200, 380, 640, 480}},
                      CropCase{"Half", ScreenRotation180, 960, -100, {960, 1280, 380, 440, 480, 640}},
                      CropCase{"ThreeQuarters", ScreenRotation270, 960, -100, {1280, 960, 440, 100, 640, 480}},
                      // Narrower than the screen: its whole width.
                      CropCase{"Narrow", ScreenRotation0, 300, 90, {300, 1280, 0, 200, 300, 640}}),
    [](const ::testing::TestParamInfo<CropCase>& info) { return info.param.name; });

TEST(CropWindowLimits, AWindowPannedOffThePictureIsRefused)
{
    CropWindow window{};
    // Panned left by its full 960 pixels, the picture has no column left on the screen; the second
    // call has a scaled width of 0.
    EXPECT_FALSE(ComputeCropWindow(960, 1280, -960, 0, 480, 640, ScreenRotation0, window));
    EXPECT_FALSE(ComputeCropWindow(0, 1280, 0, 0, 480, 640, ScreenRotation0, window));
}

class Unrotated : public ::testing::TestWithParam<ScreenRotation> {};

TEST_P(Unrotated, ACaptureDrawnBackAtTheOriginIsTheScreenAgain)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, 48, 64, GfxFormat565, GetParam()));
    GfxDisplay& d = screen.display;
    for (LONG i = 0; i < d.pixelCount; ++i) d.backBuffer[i] = static_cast<WORD>(i * 7 + 3);
    ASSERT_EQ(d.Present(), 1);
    GfxImage capture;
    ASSERT_EQ(capture.CaptureScreen(d), 1);
    // Without the clear, the old pixels would still be in the back buffer and the comparison would
    // pass with nothing drawn. The pattern runs from 3 to 21500, so a pixel left at 0 is noticed.
    d.Clear(0);
    ASSERT_EQ(GfxDrawImagePartUnrotated(capture, d, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 1);
    for (LONG i = 0; i < d.pixelCount; ++i) ASSERT_EQ(d.backBuffer[i], static_cast<WORD>(i * 7 + 3)) << i;
}

INSTANTIATE_TEST_SUITE_P(Rotations, Unrotated,
                         ::testing::Values(ScreenRotation0, ScreenRotation90, ScreenRotation180, ScreenRotation270));

}  // namespace
