// GfxImage buffers: blank images, colour-key alpha, the alpha band, copies,
// reuse of buffers and the frame delays.
#include "foundation/gfx_image.h"
#include "foundation/tests/gfx_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// Runs GfxImage against a 480 x 640 565 display in memory and checks its buffers directly. Each
// test starts from a new screen made by SetUp, creates images through CreateBlank or MakeNumbered,
// calls one operation and then reads width, height, pixels, alpha and the two byte counts.
// MakeNumbered stores each pixel's own position as its value, so a copied pixel shows where it
// came from. The byte counts tell how much of a buffer is in use, not whether one is allocated;
// the reuse test depends on that difference.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetUpMemoryScreen(screen, 480, 640, GfxFormat565, ScreenRotation0)); }

    // A width x height image whose pixel (x, y) is y * 256 + x, with a plane of (x + y) % 33.
    void MakeNumbered(GfxImage& image, LONG width, LONG height, bool withPlane)
    {
        // A fatal assertion returns from the function it stands in, which is why this helper has
        // to return void.
        ASSERT_TRUE(image.CreateBlank(screen.display, width, height, 0, withPlane, 0));
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                // The value is unique while x stays below 256: (3, 2) gives 515, which is 0x0203.
                image.pixels[y * width + x] = static_cast<WORD>(y * 256 + x);
                // The remainder keeps the plane within 0 to 32, the range of alpha values used by
                // the images.
                if (withPlane) image.alpha[y * width + x] = static_cast<BYTE>((x + y) % 33);
            }
    }

    MemoryScreen screen;
};

TEST_F(ImageTest, BlankOfSizeZeroTakesTheScreenSize)
{
    GfxImage image;
    // Width and height 0 stand for the display's size. The fill is one byte repeated in both
    // halves of a pixel, so 0xFF gives 0xFFFF.
    ASSERT_EQ(image.CreateBlank(screen.display, 0, 0, 0xFF, false, 0), 1);
    EXPECT_EQ(image.width, 480);
    EXPECT_EQ(image.height, 640);
    EXPECT_EQ(image.pixelBytes, 480u * 640u * 2u);
    EXPECT_EQ(image.alphaBytes, 0u);
    // ASSERT stops at the first wrong pixel; EXPECT could print 307200 failures.
    for (LONG i = 0; i < 480 * 640; ++i) ASSERT_EQ(image.pixels[i], 0xFFFF);
}

// A picture held in a program's state is reset by assigning a new one.
TEST_F(ImageTest, AMoveTakesThePixelsAndAFreshImageEmptiesTheTarget)
{
    GfxImage source;
    MakeNumbered(source, 4, 3, true);
    GfxImage target = std::move(source);
    // The buffers must have left the source, or two images would hold the same memory.
    EXPECT_FALSE(source.HasPixels());
    ASSERT_TRUE(target.HasPixels());
    EXPECT_EQ(target.width, 4);
    // Row 2, column 3 is the last of the 12 pixels, and its plane value is (3 + 2) % 33 = 5.
    EXPECT_EQ(target.pixels[2 * 4 + 3], 2 * 256 + 3);
    EXPECT_EQ(target.alpha[2 * 4 + 3], 5);
    target = GfxImage();
    EXPECT_FALSE(target.HasPixels());
    EXPECT_FALSE(target.HasAlphaPlane());
}

TEST_F(ImageTest, BlankWithAndWithoutPlane)
{
    GfxImage image;
    ASSERT_EQ(image.CreateBlank(screen.display, 5, 3, 0, true, 17), 1);
    EXPECT_EQ(image.alphaBytes, 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(image.alpha[i], 17);
    // The image still has its plane from the call before, so this shows that creating without one
    // drops it.
    ASSERT_EQ(image.CreateBlank(screen.display, 5, 3, 0, false, 0), 1);
    EXPECT_EQ(image.alphaBytes, 0u);
}

TEST_F(ImageTest, SizesOutOfRangeLeaveAnEmptyImage)
{
    struct Case {
        LONG width, height;
    };
    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits hold. 0x40000000 x 4 is exactly 2^32,
    // which wraps to 0 in 32 bits, so a check of the wrapped product alone would let it through.
    for (Case c : {Case{70000, 70000}, Case{-5, 10}, Case{0x40000000, 4}}) {
        GfxImage image;
        // The image starts out filled, so the zeros below prove that a refused size clears it.
        ASSERT_EQ(image.CreateBlank(screen.display, 8, 8, 0, true, 32), 1);
        EXPECT_EQ(image.CreateBlank(screen.display, c.width, c.height, 0, true, 32), 0) << c.width;
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.pixelBytes, 0u);
        EXPECT_EQ(image.alphaBytes, 0u);
    }
}

TEST_F(ImageTest, ColorKeyAlphaMasksThePixelsEqualToTheFirst)
{
    GfxImage image;
    // Every pixel is 0x1212, equal to pixel 0, which serves as the key; the first mask is
    // therefore 0 throughout.
    ASSERT_TRUE(image.CreateBlank(screen.display, 4, 2, 0x12, false, 0));
    EXPECT_EQ(image.MakeColorKeyAlpha(32), 1);
    ASSERT_EQ(image.alphaBytes, 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image.alpha[i], 0);
    image.pixels[5] = 0x0001;
    // The plane is built anew: only pixel 5 now differs from pixel 0 and gets the new value 20.
    EXPECT_EQ(image.MakeColorKeyAlpha(20), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image.alpha[i], i == 5 ? 20 : 0);
}

std::vector<BYTE> BandRow(GfxImage& image, LONG row)
{
    // Valid only while the image has an alpha plane, since the row is read straight from it.
    return std::vector<BYTE>(image.alpha + row * image.width, image.alpha + (row + 1) * image.width);
}

TEST_F(ImageTest, AlphaBandRisesHoldsAndFalls)
{
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 50, 3, 0, false, 0));
    ASSERT_EQ(image.SetAlphaBand(10, 30), 1);
    std::vector<BYTE> expected(50, 0);
    // A band of 30 has three parts of 10 columns, and the step is 32 / 10 = 3. It rises from 3 to
    // 30, holds 32, then falls from 29 to 2.
    for (int k = 0; k < 10; ++k) {
        expected[10 + k] = static_cast<BYTE>(3 * (k + 1));
        expected[20 + k] = 32;
        expected[30 + k] = static_cast<BYTE>(32 - 3 * (k + 1));
    }
    for (LONG row = 0; row < 3; ++row) EXPECT_EQ(BandRow(image, row), expected) << "row " << row;

    // Starting at -25, the falling part covers columns -5 to 4. Only its last five values are on
    // the image, the first being 32 - 3 * 6 = 14.
    ASSERT_EQ(image.SetAlphaBand(-25, 30), 1);
    expected.assign(50, 0);
    BYTE falling[] = {14, 11, 8, 5, 2};
    for (int c = 0; c < 5; ++c) expected[c] = falling[c];
    EXPECT_EQ(BandRow(image, 2), expected);
}

TEST_F(ImageTest, AlphaBandRefusesWhatItCannotDraw)
{
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 50, 3, 0, false, 0));
    EXPECT_EQ(image.SetAlphaBand(51, 30), 0);
    // Each third needs at least one column: 2 / 3 is 0, so the smallest width accepted is 3.
    EXPECT_EQ(image.SetAlphaBand(0, 2), 0);
    EXPECT_EQ(image.SetAlphaBand(0, 0), 0);
    EXPECT_EQ(image.alphaBytes, 0u);
    // A start equal to the width is still accepted, although the whole band then lies right of the
    // last column; 51 is not.
    EXPECT_EQ(image.SetAlphaBand(50, 3), 1);
}

TEST_F(ImageTest, CopyOfAPartKeepsTheRowsThatTheSourceDoesNotReach)
{
    GfxImage source;
    MakeNumbered(source, 100, 100, false);
    for (BYTE fill : {BYTE{0}, BYTE{0xFF}}) {
        GfxImage image;
        ASSERT_TRUE(image.CreateBlank(screen.display, 50, 100, 0x34, false, 0));
        // The height of 200 comes back as 100. Reading starts at source row 80, so only rows 80 to
        // 99 exist and fill target rows 0 to 19. Below them a fill of 0 leaves the target's old
        // 0x3434, while 0xFF paints white.
        ASSERT_EQ(image.CopyFrom(source, 50, 200, 10, 80, fill), 1);
        EXPECT_EQ(image.width, 50);
        EXPECT_EQ(image.height, 100);
        EXPECT_EQ(image.pixels[0], source.pixels[80 * 100 + 10]);
        EXPECT_EQ(image.pixels[19 * 50 + 49], source.pixels[99 * 100 + 59]);
        EXPECT_EQ(image.pixels[20 * 50], fill ? 0xFFFF : 0x3434);
        EXPECT_EQ(image.pixels[99 * 50 + 49], fill ? 0xFFFF : 0x3434);
    }
}

TEST_F(ImageTest, CopyCarriesOrDropsThePlane)
{
    GfxImage withPlane, without, image;
    MakeNumbered(withPlane, 8, 6, true);
    MakeNumbered(without, 8, 6, false);
    ASSERT_EQ(image.CopyFrom(withPlane, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(image.width, 8);
    ASSERT_EQ(image.alphaBytes, 48u);
    EXPECT_EQ(image.alpha[47], withPlane.alpha[47]);
    // Pixel 5 of the 3 x 2 part is (2, 1), which comes from (4 + 2, 3 + 1) = (6, 4) in the source.
    ASSERT_EQ(image.CopyFrom(withPlane, 3, 2, 4, 3, 0), 1);
    EXPECT_EQ(image.alphaBytes, 6u);
    EXPECT_EQ(image.alpha[5], withPlane.alpha[4 * 8 + 6]);
    EXPECT_EQ(image.pixels[5], withPlane.pixels[4 * 8 + 6]);
    ASSERT_EQ(image.CopyFrom(without, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(image.alphaBytes, 0u);
}

TEST_F(ImageTest, CopyRefusesSourcesItCannotRead)
{
    GfxImage source, empty, image;
    MakeNumbered(source, 20, 10, false);
    MakeNumbered(image, 4, 4, false);
    struct Case {
        const char* name;
        LONG width, height, srcX, srcY;
    };
    // Columns 10 to 24 do not fit a width of 20. Unlike rows past the bottom, columns past the
    // right edge are refused.
    for (Case c : {Case{"PastTheRightEdge", 15, 5, 10, 0}, Case{"NegativeColumn", 5, 5, -1, 0},
                   Case{"NegativeRow", 5, 5, 0, -1}}) {
        EXPECT_EQ(image.CopyFrom(source, c.width, c.height, c.srcX, c.srcY, 0), 0) << c.name;
        // A refusal must come before the target is touched: it keeps its width and pixel (1, 1),
        // 0x0101.
        EXPECT_EQ(image.width, 4) << c.name;
        EXPECT_EQ(image.pixels[5], 0x0101) << c.name;
    }
    EXPECT_EQ(image.CopyFrom(empty, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(image.width, 4);
}

TEST_F(ImageTest, CopyFromItselfCrops)
{
    GfxImage image;
    MakeNumbered(image, 20, 10, true);
    // Source and target share their buffers here, so the pixels have to be read before they are
    // overwritten. Pixel 19 is (4, 3) of the crop, taken from (7, 5).
    ASSERT_EQ(image.CopyFrom(image, 5, 4, 3, 2, 0), 1);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.pixels[0], 2 * 256 + 3);
    EXPECT_EQ(image.pixels[19], 5 * 256 + 7);
    EXPECT_EQ(image.alpha[19], (7 + 5) % 33);
}

TEST_F(ImageTest, ResetWithoutFreeingReusesTheBuffers)
{
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 40, 30, 0, true, 8));
    const WORD* pixels = image.pixels;
    const BYTE* plane = image.alpha;
    image.frameDelays = {10, 20};
    EXPECT_EQ(image.Reset(false), 1);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.pixelBytes, 0u);
    EXPECT_EQ(image.alphaBytes, 0u);
    EXPECT_TRUE(image.frameDelays.empty());
    // 20 x 30 needs half of what 40 x 30 had, so the kept buffers are large enough and the
    // pointers stay the same.
    ASSERT_TRUE(image.CreateBlank(screen.display, 20, 30, 0, true, 8));
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(image.alpha, plane);

    EXPECT_EQ(image.Reset(true), 1);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.alpha, nullptr);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 0);
}

TEST_F(ImageTest, FrameDelaysOutsideTheLoadedFramesAreZero)
{
    GfxImage image;
    image.frameDelays = {10, 25, 7};
    // Frames are numbered from 1, so 0 is outside just as 4 and -1 are.
    EXPECT_EQ(image.GetFrameDelay(1), 10u);
    EXPECT_EQ(image.GetFrameDelay(3), 7u);
    EXPECT_EQ(image.GetFrameDelay(0), 0u);
    EXPECT_EQ(image.GetFrameDelay(4), 0u);
    EXPECT_EQ(image.GetFrameDelay(-1), 0u);
}
}  // namespace
