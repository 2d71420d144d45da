// The blitters against a plain reference: every mode, format and alpha, a
// seeded run of random blits in every rotation folded into checksums,
// composition's four plane cases, and the edge cases of the part blitter,
// the strip painter, the full-screen copy and the capture.
#include "foundation/gfx_image.h"
#include "foundation/tests/gfx_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {
// The reference: one pixel at a time, every test spelled out, the layout
// mapped by the rotation formulas rather than by the display's steps.
struct ReferenceScreen {
    // Size of the physical panel, whatever the rotation. The pixels vector holds that panel row by
    // row, so it compares index by index with the display's back buffer.
    LONG width, height;
    ScreenRotation rotation;
    // Borrowed, not owned: the format object must outlive the screen. The tests pass the two
    // global formats.
    const GfxPixelFormat* format;
    std::vector<WORD> pixels;

    // A quarter turn swaps the sides: a 72 x 40 panel has a 40 x 72 layout at 90 or 270 degrees.
    LONG LayoutWidth() const { return rotation == ScreenRotation90 || rotation == ScreenRotation270 ? height : width; }
    LONG LayoutHeight() const { return rotation == ScreenRotation90 || rotation == ScreenRotation270 ? width : height; }
    // Takes layout coordinates and returns null outside the layout. That null is the reference's
    // whole clipping against the screen: the painters skip such a pixel and go on, so no rectangle
    // is ever cut beforehand.
    WORD* At(LONG x, LONG y)
    {
        if (x < 0 || y < 0 || x >= LayoutWidth() || y >= LayoutHeight()) return nullptr;
        POINT p = LayoutToPhysical(x, y, rotation, width, height);
        return &pixels[static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)];
    }
};

// One source pixel onto one target pixel by the mode rules; plane < 0: no plane.
void ReferencePut(WORD& target, WORD source, int plane, WORD key, GfxDrawMode mode, int alpha,
                  const GfxPixelFormat& format)
{
    // With a plane the strength is the product of both alphas: alpha 16 on a plane value of 24
    // gives 16 * 24 / 32 = 12. The mode matters only for the key test, so even DrawCopy blends
    // here. At 0 the target stays as it is, and at 32 the source is stored without going through
    // the blend.
    if (plane >= 0) {
        int e = alpha * plane / 32;
        if (e == 0) return;
        if (mode == DrawColorKeyAlpha && source == key) return;
        target = e == 32 ? source : ReferenceBlend(target, source, e, format);
        return;
    }
    // Without a plane DrawCopy ignores both key and alpha, so it has to come before the test for
    // alpha 0. DrawColorKeyAlpha and unknown modes match no branch and leave the target alone.
    if (mode == DrawCopy) {
        target = source;
    } else if (alpha == 0) {
        return;  // blending at 0 keeps the pixel, also a 555 pixel's unused top bit
    } else if (mode == DrawBlend || (mode == DrawColorKey && source != key)) {
        target = alpha == 32 ? source : ReferenceBlend(target, source, alpha, format);
    }
}

// Walks the requested rectangle and tests each pixel against the image and the screen on its own.
// A part cut at the left therefore starts further into the source by itself, which the real
// blitter has to reproduce by moving its source start.
void ReferenceDrawPart(ReferenceScreen& screen, const GfxImage& image, LONG x, LONG y, LONG w, LONG h, LONG srcX,
                       LONG srcY, GfxDrawMode mode, int alpha)
{
    // Zero means the full image size, not the size left after srcX and srcY. The bounds test in
    // the loop drops what runs past the image: width 50 from srcX 40 leaves 10 columns.
    if (w == 0) w = image.width;
    if (h == 0) h = image.height;
    const bool plane = image.alphaBytes != 0;
    for (LONG j = 0; j < h; ++j)
        for (LONG i = 0; i < w; ++i) {
            LONG ix = srcX + i, iy = srcY + j;
            if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
            WORD* target = screen.At(x + i, y + j);
            if (!target) continue;
            size_t at = static_cast<size_t>(iy * image.width + ix);
            // The key is the image's first pixel, even when srcX and srcY start the part
            // elsewhere. A plane of -1 tells ReferencePut that there is none.
            ReferencePut(*target, image.pixels[at], plane ? image.alpha[at] : -1, image.pixels[0], mode, alpha,
                         *screen.format);
        }
}

// Paints each target row in a single colour, pixels[j] for row j, across w columns. Unlike the
// part painter, a width of 0 draws nothing; only the height has a default.
void ReferenceDrawStrip(ReferenceScreen& screen, const GfxImage& image, LONG x, LONG y, LONG w, LONG h,
                        GfxDrawMode mode, int alpha)
{
    const LONG rows = h == 0 ? image.height : std::min(h, image.height);
    // The first strip row that falls on the screen: y = -20 gives 20. It is used as an index only
    // once a target pixel was found, which means some row below image.height is visible, so it
    // stays inside the plane.
    const LONG firstDrawn = std::max<LONG>(0, -y);
    const bool plane = image.alphaBytes != 0;
    for (LONG j = 0; j < rows; ++j)
        for (LONG i = 0; i < w; ++i) {
            WORD* target = screen.At(x + i, y + j);
            if (!target) continue;
            if (plane) {
                // One plane value, that of the first visible row, sets the strength of the whole
                // strip. The plane is folded into e here, so ReferencePut is called without one
                // and the mode is reduced to keyed or plain blending. DrawCopy with a plane thus
                // blends as well.
                int e = alpha * image.alpha[firstDrawn] / 32;
                ReferencePut(*target, image.pixels[j], -1, image.pixels[0],
                             mode == DrawColorKeyAlpha ? DrawColorKey : DrawBlend, e, *screen.format);
            } else {
                ReferencePut(*target, image.pixels[j], -1, image.pixels[0], mode, alpha, *screen.format);
            }
        }
}

// The cast 7 adds a value besides the four named modes, to hold the blitters to the reference for
// a mode they do not know: nothing is drawn without a plane, and with one the blend ignores the
// key.
const GfxDrawMode AllModes[] = {DrawBlend, DrawColorKey, DrawColorKeyAlpha, DrawCopy, static_cast<GfxDrawMode>(7)};

// An image of random pixels, a quarter of them equal to the key, and a plane
// that holds 0 and 32 as often as values between.
void MakeRandomImage(GfxImage& image, const GfxDisplay& display, LONG width, LONG height, bool withPlane,
                     std::mt19937& random)
{
    // A failed ASSERT leaves only this helper, not the test that called it. The same holds for the
    // other void helpers here.
    ASSERT_TRUE(image.CreateBlank(display, width, height, 0, withPlane, 0));
    // A red shift of 11 marks 565, where all 16 bits carry colour. In 555 the top bit is cleared,
    // so the random pixels hold colour bits only.
    const WORD topMask = display.redShift == 11 ? 0xFFFF : 0x7FFF;
    const WORD key = static_cast<WORD>(random() & topMask);
    for (LONG i = 0; i < width * height; ++i) {
        // Pixel 0 must hold the key because the painters read the key from there. The other
        // matches make sure that keyed modes have pixels to skip.
        image.pixels[i] = (i == 0 || random() % 4 == 0) ? key : static_cast<WORD>(random() & topMask);
        if (withPlane) {
            // Picks 2 and 3 draw from the full range 0 to 32. The extra zeros and 32s exercise the
            // two strengths that bypass the blend.
            unsigned pick = random() % 4;
            image.alpha[i] = static_cast<BYTE>(pick == 0 ? 0 : pick == 1 ? 32 : random() % 33);
        }
    }
}

struct Screens {
    MemoryScreen real;
    ReferenceScreen reference;
};

// Fills the real back buffer with noise and then copies it into the reference, so both start out
// equal. The noise also shows up blends that ignore the old pixel, which an empty screen would
// hide.
void SetUpScreens(Screens& s, LONG width, LONG height, const GfxPixelFormat& format, ScreenRotation rotation,
                  std::mt19937& random)
{
    ASSERT_TRUE(SetUpMemoryScreen(s.real, width, height, format, rotation));
    const WORD topMask = format.redShift == 11 ? 0xFFFF : 0x7FFF;
    for (LONG i = 0; i < s.real.display.pixelCount; ++i)
        s.real.display.backBuffer[i] = static_cast<WORD>(random() & topMask);
    // The copy has to follow the fill. Both buffers are in panel order, so no rotation is applied
    // here.
    s.reference = ReferenceScreen{
        width, height, rotation, &format,
        std::vector<WORD>(s.real.display.backBuffer, s.real.display.backBuffer + s.real.display.pixelCount)};
}

uint64_t Checksum(const WORD* pixels, size_t count)
{
    // Xor followed by a multiplication makes the result depend on the order of the pixels, not
    // only on their values. The product wraps at 64 bits, which is well defined for unsigned
    // numbers.
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
    return hash;
}

// Every mode x format x alpha, with and without plane, on one blit that
// covers whole SIMD blocks and a tail.
using ModeCase = std::tuple<GfxDrawMode, bool, int, bool>;  // mode, 565, alpha, plane

class EveryMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(EveryMode, MatchesTheReference)
{
    auto [mode, is565, alpha, withPlane] = GetParam();
    const GfxPixelFormat& format = is565 ? GfxFormat565 : GfxFormat555;
    // The seed comes from the parameters alone, so a failing case repeats with the same pixels
    // when it is run by itself.
    std::mt19937 random(static_cast<unsigned>(mode) * 131 + alpha * 7 + withPlane + is565 * 3);
    Screens s;
    SetUpScreens(s, 40, 12, format, ScreenRotation0, random);
    GfxImage image;
    MakeRandomImage(image, s.real.display, 29, 9, withPlane, random);
    // Width and height 0 ask for the whole 29 x 9 image, which covers columns 3 to 31 and rows 2
    // to 10 of the 40 x 12 screen.
    EXPECT_EQ(image.DrawPart(s.real.display, 3, 2, 0, 0, 0, 0, mode, alpha), 1);
    ReferenceDrawPart(s.reference, image, 3, 2, 0, 0, 0, 0, mode, alpha);
    // Compares the whole screen and not just the blitted area, so a write beside the image fails
    // too.
    for (LONG i = 0; i < s.real.display.pixelCount; ++i)
        ASSERT_EQ(s.real.display.backBuffer[i], s.reference.pixels[static_cast<size_t>(i)]) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Blit, EveryMode,
                         ::testing::Combine(::testing::ValuesIn(AllModes), ::testing::Bool(),
                                            ::testing::Values(0, 13, 32), ::testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. All four parameters go in, for example a name ending
                             // in _565_Alpha13_Plane.
                             return std::string(DrawModeName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_565" : "_555") + "_Alpha" +
                                    std::to_string(std::get<2>(info.param)) +
                                    (std::get<3>(info.param) ? "_Plane" : "_NoPlane");
                         });

// Many random blits through the blitter and the reference, per rotation and format.
using RandomCase = std::tuple<ScreenRotation, bool>;

class RandomBlits : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomBlits, FoldIntoTheSameChecksums)
{
    auto [rotation, is565] = GetParam();
    const GfxPixelFormat& format = is565 ? GfxFormat565 : GfxFormat555;
    std::mt19937 random(1234 + rotation * 2 + is565);
    Screens s;
    SetUpScreens(s, 72, 40, format, rotation, random);
    GfxDisplay& display = s.real.display;

    // A deque can grow at its end without moving the elements it holds, so the images are built in
    // place and never copied or moved.
    std::deque<GfxImage> images(8);
    for (size_t i = 0; i < images.size(); ++i)
        MakeRandomImage(images[i], display, static_cast<LONG>(1 + random() % 60), static_cast<LONG>(1 + random() % 30),
                        i % 2 == 0, random);
    // A one-column image of 50 rows, the natural shape for the strip painter. Its pixels keep all
    // 16 random bits, so in 555 the unused top bit can be set here, unlike in the other images.
    images.emplace_back();
    ASSERT_TRUE(images.back().CreateBlank(display, 1, 50, 0, false, 0));
    for (LONG j = 0; j < 50; ++j) images.back().pixels[j] = static_cast<WORD>(random());

    uint64_t realSum = 0, referenceSum = 0;
    int firstDifference = -1;
    const LONG lw = display.layoutWidth, lh = display.layoutHeight;
    for (int blit = 0; blit < 1500; ++blit) {
        const GfxImage& image = images[random() % images.size()];
        // Runs from four pixels beyond the left edge to three past the right one. With lw 72 and
        // an image width of 10, the values 0 to 89 become -14 to 75, so blits cut at either side
        // and blits wholly off the screen all occur.
        const LONG x = static_cast<LONG>(random() % (lw + image.width + 8)) - image.width - 4;
        const LONG y = static_cast<LONG>(random() % (lh + image.height + 8)) - image.height - 4;
        // At least a third of the sizes are 0 and take the default or, for a strip's width, draw
        // nothing. The rest reach up to five pixels past the image.
        const LONG w = random() % 3 == 0 ? 0 : static_cast<LONG>(random() % (image.width + 6));
        const LONG h = random() % 3 == 0 ? 0 : static_cast<LONG>(random() % (image.height + 6));
        // From -2, before the image, up to its width, where no source column is left.
        const LONG srcX = static_cast<LONG>(random() % (image.width + 3)) - 2;
        const LONG srcY = static_cast<LONG>(random() % (image.height + 3)) - 2;
        const GfxDrawMode mode = AllModes[random() % 5];
        const unsigned pick = random() % 3;
        const int alpha = pick == 0 ? 0 : pick == 1 ? 32 : static_cast<int>(random() % 33);
        // About a quarter of the blits go through the strip painter. Any image can land there,
        // with or without a plane and of any width.
        if (random() % 4 == 0) {
            image.Draw(display, x, y, w, h, mode, alpha);
            ReferenceDrawStrip(s.reference, image, x, y, w, h, mode, alpha);
        } else {
            image.DrawPart(display, x, y, w, h, srcX, srcY, mode, alpha);
            ReferenceDrawPart(s.reference, image, x, y, w, h, srcX, srcY, mode, alpha);
        }
        // The screens are not reset between blits, so one wrong pixel spoils the later checksums
        // as well until something paints over it. That is why only the first differing blit is
        // kept for the message.
        const uint64_t real = Checksum(display.backBuffer, static_cast<size_t>(display.pixelCount));
        const uint64_t reference = Checksum(s.reference.pixels.data(), s.reference.pixels.size());
        if (real != reference && firstDifference < 0) firstDifference = blit;
        // Multiplying by 31 before adding makes the sum depend on the order of the blits. The two
        // sums are compared with each other and not with stored numbers, so changing the random
        // run needs no new constants.
        realSum = realSum * 31 + real;
        referenceSum = referenceSum * 31 + reference;
    }
    EXPECT_EQ(realSum, referenceSum) << "first difference at blit " << firstDifference;
}

INSTANTIATE_TEST_SUITE_P(Blit, RandomBlits,
                         ::testing::Combine(::testing::Values(ScreenRotation0, ScreenRotation90, ScreenRotation180,
                                                              ScreenRotation270),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return "Rotation" + std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_565" : "_555");
                         });

// Composition: the four combinations of planes, each against the table's rule.
class ComposeTest : public ::testing::Test {
protected:
    // Composition draws into an image, so this small screen only supplies the pixel format and the
    // display that the calls ask for.
    void SetUp() override { ASSERT_TRUE(SetUpMemoryScreen(screen, 8, 8, GfxFormat565, ScreenRotation0)); }

    // A 12 x 4 source: key 0x0000 at even columns, white at odd; a plane of column * 3.
    void MakeSource(bool withPlane)
    {
        ASSERT_TRUE(source.CreateBlank(screen.display, 12, 4, 0, withPlane, 0));
        for (LONG i = 0; i < 48; ++i) {
            source.pixels[i] = (i % 12) % 2 ? 0xFFFF : 0x0000;
            // The plane tests start at column 0 and fill ten columns, so they use the values 0 to
            // 27.
            if (withPlane) source.alpha[i] = static_cast<BYTE>((i % 12) * 3);
        }
    }
    void MakeTarget(bool withPlane)
    {
        // The plane value 5 marks untouched pixels: none of the strengths expected in these tests
        // equals 5. The target colour likewise differs from both source colours, so a skipped
        // pixel can be told from a drawn one.
        ASSERT_TRUE(target.CreateBlank(screen.display, 10, 3, 0x00, withPlane, 5));
        for (LONG i = 0; i < 30; ++i) target.pixels[i] = 0x0841;  // red 1, green 2, blue 1
    }

    MemoryScreen screen;
    GfxImage source, target;
};

TEST_F(ComposeTest, PlaneOntoPlaneBlendsByTheSourcePlaneAndKeepsIt)
{
    MakeSource(true);
    MakeTarget(true);
    ASSERT_EQ(target.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, DrawColorKeyAlpha, 16), 1);
    for (LONG c = 0; c < 10; ++c) {
        // Column 2 gives 16 * 6 / 32 = 3. Its source pixel has the key colour, yet a blend is
        // expected: with planes on both sides the key is not looked at, even in DrawColorKeyAlpha.
        // Where e is 0, pixel and plane both stay.
        const int e = 16 * c * 3 / 32;
        const WORD s = c % 2 ? 0xFFFF : 0x0000;
        EXPECT_EQ(target.pixels[c], e == 0 ? 0x0841 : ReferenceBlend(0x0841, s, e, GfxFormat565)) << c;
        EXPECT_EQ(target.alpha[c], e == 0 ? 5 : e) << c;
    }
}

TEST_F(ComposeTest, KeyedSourceOntoPlaneSetsThePlaneWhereItDraws)
{
    MakeSource(false);
    MakeTarget(true);
    // The mode is DrawCopy, yet the even columns stay and the odd ones blend at 20: a plain source
    // onto a plane is keyed whatever the mode says. The checks read the last row, so all three
    // rows must have been reached.
    ASSERT_EQ(target.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, DrawCopy, 20), 1);
    for (LONG c = 0; c < 10; ++c) {
        EXPECT_EQ(target.pixels[2 * 10 + c], c % 2 ? ReferenceBlend(0x0841, 0xFFFF, 20, GfxFormat565) : 0x0841) << c;
        EXPECT_EQ(target.alpha[2 * 10 + c], c % 2 ? 20 : 5) << c;
    }
    // At alpha 0 nothing may be written. The plane keeps the 20 of the first call instead of
    // dropping to 0.
    ASSERT_EQ(target.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, DrawBlend, 0), 1);
    EXPECT_EQ(target.alpha[1], 20);
}

TEST_F(ComposeTest, PlaneOntoPlainBlendsWithoutKey)
{
    MakeSource(true);
    MakeTarget(false);
    ASSERT_EQ(target.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, DrawColorKeyAlpha, 32), 1);
    EXPECT_EQ(target.alphaBytes, 0u);
    for (LONG c = 0; c < 10; ++c) {
        // At alpha 32 the strength is the plane value itself, 32 * 3c / 32. Black key pixels are
        // blended like any others, so column 2 darkens at strength 6.
        const int e = c * 3;
        const WORD s = c % 2 ? 0xFFFF : 0x0000;
        EXPECT_EQ(target.pixels[c], e == 0 ? 0x0841 : ReferenceBlend(0x0841, s, e, GfxFormat565)) << c;
    }
}

TEST_F(ComposeTest, PlainOntoPlainFollowsTheMode)
{
    MakeSource(false);
    struct Case {
        GfxDrawMode mode;
        int alpha;
        WORD keyColumn, otherColumn;
    };
    const WORD half = ReferenceBlend(0x0841, 0xFFFF, 16, GfxFormat565);
    const WORD halfToBlack = ReferenceBlend(0x0841, 0x0000, 16, GfxFormat565);
    // DrawCopy at alpha 3 still stores the plain source, and DrawColorKeyAlpha without a plane
    // leaves both columns alone.
    for (Case c : {Case{DrawBlend, 16, halfToBlack, half}, Case{DrawColorKey, 32, 0x0841, 0xFFFF},
                   Case{DrawColorKey, 16, 0x0841, half}, Case{DrawCopy, 3, 0x0000, 0xFFFF},
                   Case{DrawColorKeyAlpha, 32, 0x0841, 0x0841}}) {
        // A fresh target for each case; otherwise a blend would start from the result of the one
        // before.
        MakeTarget(false);
        ASSERT_EQ(target.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, c.mode, c.alpha), 1);
        EXPECT_EQ(target.pixels[0], c.keyColumn) << c.mode << " at " << c.alpha;
        EXPECT_EQ(target.pixels[1], c.otherColumn) << c.mode << " at " << c.alpha;
    }
}

TEST_F(ComposeTest, ClipsToBothImagesAndTakesTheKeyAtTheSourceStart)
{
    MakeSource(false);
    MakeTarget(false);
    source.pixels[12 + 1] = 0x1234;  // row 1, column 1: the key for a start at (1, 1)
    // Two columns are cut at the left and the source starts at 1, so target column c takes source
    // column c + 3. Black is no longer the key, so column 1 becomes 0x0000. Column 8 takes the
    // last source column, 11, and column 9 has nothing left to take.
    ASSERT_EQ(target.Compose(screen.display, source, -2, 1, 0, 0, 1, 1, DrawColorKey, 32), 1);
    // Target column 0 takes source column 3 (white); row 0 is untouched.
    EXPECT_EQ(target.pixels[0], 0x0841);
    EXPECT_EQ(target.pixels[10 + 0], 0xFFFF);
    EXPECT_EQ(target.pixels[10 + 1], 0x0000);
    EXPECT_EQ(target.pixels[2 * 10 + 8], 0xFFFF);
    EXPECT_EQ(target.pixels[2 * 10 + 9], 0x0841);

    GfxImage empty;
    // An image without pixels makes the call return 0, whether it is the target or the source.
    EXPECT_EQ(empty.Compose(screen.display, source, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 0);
    EXPECT_EQ(target.Compose(screen.display, empty, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 0);
}

// Edge cases of the display blitters.
class BlitEdges : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetUpMemoryScreen(screen, 240, 320, GfxFormat565, ScreenRotation0)); }

    void MakeColumns(GfxImage& image, LONG width, LONG height)
    {
        ASSERT_TRUE(image.CreateBlank(screen.display, width, height, 0, false, 0));
        // Each pixel names its source column and none is 0, so a test can read where a pixel came
        // from, and DrawnColumns can count it.
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) image.pixels[y * width + x] = static_cast<WORD>(0x100 + x);
    }

    // Counts the pixels of a physical row that are not 0. This works only on a screen that was
    // black before the blit.
    LONG DrawnColumns(LONG row)
    {
        LONG count = 0;
        for (LONG x = 0; x < 240; ++x) count += PhysicalPixel(screen.display, x, row) != 0;
        return count;
    }

    MemoryScreen screen;
};

TEST_F(BlitEdges, PartCutAtTheLeftMovesTheSource)
{
    GfxImage image;
    MakeColumns(image, 50, 4);
    // Ten of the 50 columns fall off the left, so screen columns 0 to 39 show source columns 10 to
    // 49.
    ASSERT_EQ(image.DrawPart(screen.display, -10, 0, 0, 0, 0, 0, DrawCopy, 32), 1);
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 0), 0x100 + 10);
    EXPECT_EQ(PhysicalPixel(screen.display, 39, 3), 0x100 + 49);
    EXPECT_EQ(DrawnColumns(0), 40);
}

TEST_F(BlitEdges, PartWidthZeroRunsToTheImageEdge)
{
    GfxImage image;
    MakeColumns(image, 50, 4);
    ASSERT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 40, 0, DrawCopy, 32), 1);
    EXPECT_EQ(DrawnColumns(0), 10);
    EXPECT_EQ(PhysicalPixel(screen.display, 9, 0), 0x100 + 49);
}

TEST_F(BlitEdges, KeyAlphaModeWithoutPlaneDrawsNothing)
{
    GfxImage image;
    MakeColumns(image, 50, 4);
    // The call still returns 1: drawing no pixel is not a failure.
    EXPECT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 0, 0, DrawColorKeyAlpha, 32), 1);
    EXPECT_EQ(DrawnColumns(0), 0);
}

TEST_F(BlitEdges, CopyOfAnImageWithPlaneStillBlendsByThePlane)
{
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 3, 1, 0xFF, true, 0));
    image.alpha[1] = 16;
    image.alpha[2] = 32;
    // Half of white over black rounds down in each channel: red and blue 31 * 16 / 32 = 15, green
    // 63 * 16 / 32 = 31, which packs to 0x7BEF.
    ASSERT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 1);
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 0), 0);
    EXPECT_EQ(PhysicalPixel(screen.display, 1, 0), 0x7BEF);
    EXPECT_EQ(PhysicalPixel(screen.display, 2, 0), 0xFFFF);
}

TEST_F(BlitEdges, StripCutAtTheTopSkipsItsPixels)
{
    GfxImage strip;
    ASSERT_TRUE(strip.CreateBlank(screen.display, 1, 100, 0, false, 0));
    for (LONG j = 0; j < 100; ++j) strip.pixels[j] = static_cast<WORD>(0x200 + j);
    // Rows 0 to 79 show strip pixels 20 to 99, and row 80 stays black.
    ASSERT_EQ(strip.Draw(screen.display, 0, -20, 240, 0, DrawCopy, 32), 1);
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 0), 0x200 + 20);
    EXPECT_EQ(PhysicalPixel(screen.display, 239, 79), 0x200 + 99);
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 80), 0);
    screen.display.Clear(0);
    // Width 0 is taken literally by the strip painter, where DrawPart would use the image width.
    // The call still succeeds.
    ASSERT_EQ(strip.Draw(screen.display, 0, 0, 0, 0, DrawCopy, 32), 1);
    EXPECT_EQ(DrawnColumns(0), 0);
}

TEST_F(BlitEdges, LayoutRowsFollowPhysicalColumnsAtRotation90)
{
    screen.display.SetRotation(ScreenRotation90);
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 320, 10, 0xFF, false, 0));
    image.pixels[0] = 0x1234;  // layout (0, 0)
    // Layout (x, y) lands on physical (y, 319 - x), so the ten layout rows fill physical columns 0
    // to 9 and the marked first pixel ends up at the bottom left.
    ASSERT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 1);
    for (LONG y = 0; y < 320; ++y) {
        ASSERT_NE(PhysicalPixel(screen.display, 9, y), 0) << y;
        ASSERT_EQ(PhysicalPixel(screen.display, 10, y), 0) << y;
    }
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 319), 0x1234);
}

TEST_F(BlitEdges, FullScreenCopyAndBrightness)
{
    GfxImage wallpaper;
    // Size 0 x 0 takes the size of the screen, which PutFullScreen requires.
    ASSERT_TRUE(wallpaper.CreateBlank(screen.display, 0, 0, 0xFF, false, 0));
    ASSERT_EQ(wallpaper.PutFullScreen(screen.display, 32), 1);
    EXPECT_EQ(PhysicalPixel(screen.display, 239, 319), 0xFFFF);
    // The screen is white from the copy before, yet the result is half white. Brightness scales
    // the image towards black and does not blend it over what is there.
    ASSERT_EQ(wallpaper.PutFullScreen(screen.display, 16), 1);
    EXPECT_EQ(PhysicalPixel(screen.display, 100, 100), 0x7BEF);
    ASSERT_EQ(wallpaper.PutFullScreen(screen.display, 0), 1);
    for (LONG i = 0; i < screen.display.pixelCount; ++i) ASSERT_EQ(screen.display.backBuffer[i], 0);

    GfxImage small;
    // One row short of the screen, so the copy is refused and the black from the call before
    // stays.
    ASSERT_TRUE(small.CreateBlank(screen.display, 240, 319, 0xFF, false, 0));
    EXPECT_EQ(small.PutFullScreen(screen.display, 32), 0);
    EXPECT_EQ(PhysicalPixel(screen.display, 0, 0), 0);
}

TEST_F(BlitEdges, ImagesWithoutEnoughPixelsDrawNothing)
{
    GfxImage image;
    ASSERT_TRUE(image.CreateBlank(screen.display, 0, 0, 0xFF, false, 0));
    // Claims one pixel less than width and height need. All three painters must compare the byte
    // count with the size before they read, and return 0.
    image.pixelBytes -= 2;
    EXPECT_EQ(image.DrawPart(screen.display, 0, 0, 0, 0, 0, 0, DrawCopy, 32), 0);
    EXPECT_EQ(image.Draw(screen.display, 0, 0, 240, 0, DrawCopy, 32), 0);
    EXPECT_EQ(image.PutFullScreen(screen.display, 32), 0);
    EXPECT_EQ(DrawnColumns(0), 0);
    EXPECT_EQ(DrawnColumns(319), 0);
}

TEST(Capture, CopiesTheScreenAsShownThroughItsPitch)
{
    MemoryScreen screen;
    // Each row of screen memory is 48 bytes, 40 of pixels and 8 of padding, so code that takes the
    // rows as packed reads shifted values from row 1 on.
    const LONG width = 20, height = 6, pitch = 2 * width + 8;
    ASSERT_TRUE(SetUpMemoryScreen(screen, width, height, GfxFormat565, ScreenRotation90, pitch));
    for (LONG i = 0; i < screen.display.pixelCount; ++i) screen.display.backBuffer[i] = static_cast<WORD>(i + 1);
    ASSERT_EQ(screen.display.Present(), 1);
    // Empties the back buffer after presenting, so the numbers can only come from the screen
    // memory.
    screen.display.Clear(0);
    GfxImage shot;
    // Starts with a different size and with a plane, to show that the capture replaces the size
    // and drops the plane. The result has the panel's 20 x 6 shape although the layout is turned
    // by 90 degrees.
    ASSERT_TRUE(shot.CreateBlank(screen.display, 3, 3, 0, true, 9));
    ASSERT_EQ(shot.CaptureScreen(screen.display), 1);
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
    EXPECT_EQ(shot.alphaBytes, 0u);
    for (LONG i = 0; i < width * height; ++i) ASSERT_EQ(shot.pixels[i], i + 1) << i;
}
}  // namespace
