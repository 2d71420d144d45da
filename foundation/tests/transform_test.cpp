// Image transforms on small fixtures: quarter turns, box blur, scaling and
// the reflection strip.
#include "foundation/gfx_image.h"
#include "foundation/tests/gfx_fixture.h"
#include "foundation/transform.h"

#include <gtest/gtest.h>

#include <random>

namespace {
class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetUpMemoryScreen(screen, 64, 64, GfxFormat565, ScreenRotation0)); }

    // Pixel (x, y) is y * 256 + x + 1; the plane holds (x * 3 + y) % 33.
    void MakeNumbered(GfxImage& image, LONG width, LONG height, bool withPlane)
    {
        ASSERT_TRUE(image.CreateBlank(screen.display, width, height, 0, withPlane, 0));
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                // Up to 256 columns each pixel gets its own number, and none is 0, the value of
                // the blank image: (2, 1) holds 259. A pixel that lands in the wrong place can
                // therefore be told from the right one.
                image.pixels[y * width + x] = static_cast<WORD>(y * 256 + x + 1);
                if (withPlane) image.alpha[y * width + x] = static_cast<BYTE>((x * 3 + y) % 33);
            }
    }

    MemoryScreen screen;
};

struct TurnCase {
    const char* name;
    ScreenRotation rotation;
    bool swapsSides;
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class Turns : public TransformTest, public ::testing::WithParamInterface<TurnCase> {};

// Where a source pixel (x, y) of a W x H picture lands.
POINT Turned(LONG x, LONG y, LONG w, LONG h, ScreenRotation rotation)
{
    // For a 5 by 3 source the quarter turn sends (0, 0) to (2, 0) and (4, 2) to (0, 4). Codes not
    // listed leave the point alone.
    switch (rotation) {
    case ScreenRotation90: return POINT{h - 1 - y, x};
    case ScreenRotation180: return POINT{w - 1 - x, h - 1 - y};
    case ScreenRotation270: return POINT{y, w - 1 - x};
    default: return POINT{x, y};
    }
}

TEST_P(Turns, EveryPixelAndAlphaLandsWhereTheTurnPutsIt)
{
    const TurnCase& c = GetParam();
    GfxImage source, turned;
    // Two unequal sides make a swapped width or a mirrored axis show up.
    MakeNumbered(source, 5, 3, true);
    ASSERT_EQ(turned.Rotate(source, c.rotation), 1);
    ASSERT_EQ(turned.width, c.swapsSides ? 3 : 5);
    ASSERT_EQ(turned.height, c.swapsSides ? 5 : 3);
    ASSERT_EQ(turned.alphaBytes, 15u);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x) {
            POINT p = Turned(x, y, 5, 3, c.rotation);
            EXPECT_EQ(turned.pixels[p.y * turned.width + p.x], source.pixels[y * 5 + x]) << x << "," << y;
            EXPECT_EQ(turned.alpha[p.y * turned.width + p.x], source.alpha[y * 5 + x]) << x << "," << y;
        }
}

// Code 3 is expected to behave like no turn: the sides stay 5 by 3 and each pixel keeps its place.
INSTANTIATE_TEST_SUITE_P(Transform, Turns,
                         ::testing::Values(TurnCase{"None", ScreenRotation0, false},
                                           TurnCase{"Quarter", ScreenRotation90, true},
                                           TurnCase{"Half", ScreenRotation180, false},
                                           TurnCase{"ThreeQuarters", ScreenRotation270, true},
                                           TurnCase{"OtherCodeCopies", static_cast<ScreenRotation>(3), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, QuarterTurnPutsTheTopLeftAtTheTopRight)
{
    GfxImage source, turned;
    MakeNumbered(source, 3, 2, false);
    ASSERT_EQ(turned.Rotate(source, ScreenRotation90), 1);
    EXPECT_EQ(turned.width, 2);
    EXPECT_EQ(turned.height, 3);
    // With a height of 2 the corner (0, 0) goes to column 2 - 1 - 0 = 1 of row 0.
    EXPECT_EQ(turned.pixels[1], source.pixels[0]);
    EXPECT_EQ(turned.alphaBytes, 0u);
}

TEST_F(TransformTest, SetupRotationTurnsTheWalk)
{
    WORD buffer[6] = {};
    // The walk steps in source order over the turned picture, here 2 wide and 3 high. Starting at
    // byte 2, a step in x adds 4 bytes, one turned row down, and a step in y takes 2 away, one
    // pixel left. Source pixel (2, 1) is thus at 2 + 8 - 2 = byte 8, which is column 0 of row 2.
    LONG width = 3, height = 2, xStep = 2, yStep = 6;
    BYTE* start = reinterpret_cast<BYTE*>(buffer);
    BYTE* moved = GfxSetupRotation(width, height, xStep, yStep, start, ScreenRotation90);
    EXPECT_EQ(moved, start);
    EXPECT_EQ(start, reinterpret_cast<BYTE*>(buffer) + 2);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(xStep, 4);
    EXPECT_EQ(yStep, -2);
}

TEST_F(TransformTest, HalfTurnTwiceAndTurnIntoItself)
{
    GfxImage source, once, twice;
    MakeNumbered(source, 7, 4, true);
    ASSERT_EQ(once.Rotate(source, ScreenRotation180), 1);
    ASSERT_EQ(twice.Rotate(once, ScreenRotation180), 1);
    for (LONG i = 0; i < 28; ++i) {
        ASSERT_EQ(twice.pixels[i], source.pixels[i]);
        ASSERT_EQ(twice.alpha[i], source.alpha[i]);
    }
    // Source and target are the same image here, so Rotate must not overwrite pixels it still has
    // to read. The turns add up to 180 + 270 + 90 + 180 = 720 degrees, which brings the picture
    // back.
    ASSERT_EQ(once.Rotate(once, ScreenRotation270), 1);
    ASSERT_EQ(once.Rotate(once, ScreenRotation90), 1);
    ASSERT_EQ(once.Rotate(once, ScreenRotation180), 1);
    for (LONG i = 0; i < 28; ++i) ASSERT_EQ(once.pixels[i], source.pixels[i]);
}

TEST_F(TransformTest, BlurWithKernelOneKeepsTheSourceAndCapsAlpha)
{
    GfxImage source, blurred;
    MakeNumbered(source, 6, 5, true);
    // Above the full opacity of 32, so even a window of one pixel has to bring it down.
    source.alpha[7] = 40;
    ASSERT_EQ(blurred.Blur(screen.display, source, 1), 1);
    for (LONG i = 0; i < 30; ++i) {
        ASSERT_EQ(blurred.pixels[i], source.pixels[i]);
        ASSERT_EQ(blurred.alpha[i], i == 7 ? 32 : source.alpha[i]);
    }
}

TEST_F(TransformTest, BlurPlacesTheOpacityRadiusPixelsDownAndRight)
{
    GfxImage source, blurred;
    ASSERT_TRUE(source.CreateBlank(screen.display, 20, 20, 0, true, 0));
    // The 27 is shared over a window of 9 pixels, 3 each. It lands on columns and rows 10 to 12,
    // so the blurred alpha is centred one pixel right of and below its source, whereas colours are
    // averaged around their own pixel.
    source.alpha[10 * 20 + 10] = 27;
    ASSERT_EQ(blurred.Blur(screen.display, source, 3), 1);
    for (LONG y = 0; y < 20; ++y)
        for (LONG x = 0; x < 20; ++x) {
            const bool inSquare = x >= 10 && x <= 12 && y >= 10 && y <= 12;
            ASSERT_EQ(blurred.alpha[y * 20 + x], inSquare ? 3 : 0) << x << "," << y;
        }
}

TEST_F(TransformTest, EvenKernelsDivideByTheirSquare)
{
    GfxImage source, blurred;
    for (BYTE uniformAlpha : {BYTE{14}, BYTE{16}}) {
        ASSERT_TRUE(source.CreateBlank(screen.display, 8, 8, 0, true, uniformAlpha));
        // Each channel is 8. The expected values are those of nine samples over a divisor of 4: 9
        // * 8 / 4 = 18, an alpha of 14 gives 126 / 4 = 31, and 16 gives 36, which is capped to 32.
        for (LONG i = 0; i < 64; ++i) source.pixels[i] = static_cast<WORD>((8 << 11) | (8 << 5) | 8);
        ASSERT_EQ(blurred.Blur(screen.display, source, 2), 1);
        EXPECT_EQ(blurred.pixels[3 * 8 + 3], (18 << 11) | (18 << 5) | 18);
        EXPECT_EQ(blurred.alpha[4 * 8 + 4], uniformAlpha == 14 ? 31 : 32);
        EXPECT_EQ(blurred.alpha[0], 0);
    }
}

TEST_F(TransformTest, BlurAveragesEachChannelOverItsWindow)
{
    std::mt19937 random(5);
    GfxImage source, blurred;
    ASSERT_TRUE(source.CreateBlank(screen.display, 11, 9, 0, false, 0));
    for (LONG i = 0; i < 99; ++i) source.pixels[i] = static_cast<WORD>(random());
    ASSERT_EQ(blurred.Blur(screen.display, source, 3), 1);
    EXPECT_EQ(blurred.alphaBytes, 0u);
    // The outermost rows and columns are left out, since their window would reach over the edge of
    // the picture.
    for (LONG y = 1; y < 8; ++y)
        for (LONG x = 1; x < 10; ++x) {
            int red = 0, green = 0, blue = 0;
            for (LONG wy = y - 1; wy <= y + 1; ++wy)
                for (LONG wx = x - 1; wx <= x + 1; ++wx) {
                    Channels c = Split(source.pixels[wy * 11 + wx], GfxFormat565);
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
            // Each channel is divided separately and rounded down, so no remainder passes from one
            // channel into another.
            ASSERT_EQ(blurred.pixels[y * 11 + x], Join(Channels{red / 9, green / 9, blue / 9}, GfxFormat565))
                << x << "," << y;
        }
    EXPECT_EQ(blurred.Blur(screen.display, source, 0), 0);
}

TEST_F(TransformTest, ScaleTakesTheNearestPixel)
{
    GfxImage source, scaled;
    MakeNumbered(source, 100, 40, true);
    // A height of 0 keeps the source's 40 rows; at half width, output column x takes source column
    // 2x.
    ASSERT_EQ(scaled.Scale(screen.display, source, 50, 0), 1);
    EXPECT_EQ(scaled.width, 50);
    EXPECT_EQ(scaled.height, 40);
    ASSERT_EQ(scaled.alphaBytes, 2000u);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 50; ++x) {
            ASSERT_EQ(scaled.pixels[y * 50 + x], source.pixels[y * 100 + 2 * x]);
            ASSERT_EQ(scaled.alpha[y * 50 + x], source.alpha[y * 100 + 2 * x]);
        }

    GfxImage small, grown;
    MakeNumbered(small, 2, 2, false);
    ASSERT_EQ(grown.Scale(screen.display, small, 4, 3), 1);
    // Columns come from x * 2 / 4 = 0, 0, 1, 1 and rows from y * 2 / 3 = 0, 0, 1, so the first
    // source row appears twice.
    const WORD expected[] = {1, 1, 2, 2, 1, 1, 2, 2, 257, 257, 258, 258};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(grown.pixels[i], expected[i]) << i;
    EXPECT_EQ(grown.alphaBytes, 0u);
}

TEST_F(TransformTest, OutputSizesOutOfRangeFail)
{
    GfxImage source, out;
    MakeNumbered(source, 10, 9, false);
    EXPECT_EQ(out.Scale(screen.display, source, 100000, 100000), 0);
    // A refused size leaves the output empty, not half made.
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.pixelBytes, 0u);
    EXPECT_EQ(out.Scale(screen.display, source, -4, 4), 0);
    EXPECT_EQ(out.Reflect(source, 10), 0);
    EXPECT_EQ(out.Reflect(source, -1), 0);
    GfxImage empty, noColumns;
    EXPECT_EQ(out.Rotate(empty, ScreenRotation90), 0);
    EXPECT_EQ(out.Blur(screen.display, empty, 3), 0);
    // SetSize accepts a width of 0, so the refusal below has to come from Scale.
    ASSERT_EQ(noColumns.SetSize(0, 5), 1);
    EXPECT_EQ(out.Scale(screen.display, noColumns, 4, 4), 0);
}

TEST_F(TransformTest, ReflectionStartsWithTheLastRow)
{
    GfxImage source, strip;
    MakeNumbered(source, 10, 9, false);
    ASSERT_EQ(strip.Reflect(source, 0), 1);
    EXPECT_EQ(strip.width, 10);
    EXPECT_EQ(strip.height, 4);
    // Half of 9 rows, rounded down, is 4. Strip row k shows source row 8 - k, thus rows 8, 7, 6
    // and 5, with the columns in their old order.
    for (LONG k = 0; k < 4; ++k)
        for (LONG x = 0; x < 10; ++x) ASSERT_EQ(strip.pixels[k * 10 + x], source.pixels[(8 - k) * 10 + x]);
    ASSERT_EQ(strip.alphaBytes, 40u);
    for (LONG i = 0; i < 40; ++i) ASSERT_EQ(strip.alpha[i], 20);
}
}  // namespace
