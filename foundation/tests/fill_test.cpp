// Pixel rules, colour conversion, lines, fills, brush selection, clear, grey
// filter and fade.
#include "foundation/gfx_display.h"
#include "foundation/gfx_pixel.h"
#include "foundation/tests/gfx_fixture.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {
GfxBlendForm FormOf(const GfxPixelFormat& f)
{
    // The values are matched by position, so their order must follow the fields of GfxBlendForm.
    return GfxBlendForm{f.blendShift, f.blendMask, f.redShift, f.greenMask};
}

// Alpha runs from 0, which keeps the old pixel, to 32, which gives the new one. At 16 between
// black and white in 565, red and blue come to 31 * 16 / 32 = 15 and green to 63 * 16 / 32 = 31,
// rounded down, which packs to 0x7BEF. In 555 green has 5 bits like the others, so the same mix
// gives 0x3DEF.
struct BlendCase {
    const char* name;
    const GfxPixelFormat* format;
    WORD oldPixel, newPixel;
    unsigned alpha;
    WORD expected;
};

void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class BlendRule : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendRule, MixesEachChannel)
{
    const BlendCase& c = GetParam();
    EXPECT_EQ(GfxBlend(c.oldPixel, c.newPixel, c.alpha, FormOf(*c.format)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pixel, BlendRule,
                         ::testing::Values(BlendCase{"AlphaZeroKeeps", &GfxFormat565, 0x1234, 0xFFFF, 0, 0x1234},
                                           BlendCase{"HalfBlackToWhite565", &GfxFormat565, 0x0000, 0xFFFF, 16, 0x7BEF},
                                           BlendCase{"HalfWhiteToBlack565", &GfxFormat565, 0xFFFF, 0x0000, 16, 0x7BEF},
                                           BlendCase{"HalfRedOverBlack", &GfxFormat565, 0x0000, 0xF800, 16, 0x7800},
                                           BlendCase{"HalfBlackToWhite555", &GfxFormat555, 0x0000, 0x7FFF, 16, 0x3DEF},
                                           BlendCase{"FullAlphaGivesNew555", &GfxFormat555, 0x1234, 0x4321, 32,
                                                     0x4321}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pixel, BlendAndDarkenMatchThePerChannelRules)
{
    // The fixed seed repeats the same pixels on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (const GfxPixelFormat* format : {&GfxFormat565, &GfxFormat555}) {
        // A 555 pixel uses 15 bits, so its top bit is kept at 0.
        const WORD topMask = format == &GfxFormat565 ? 0xFFFF : 0x7FFF;
        const GfxBlendForm form = FormOf(*format);
        for (int i = 0; i < 20000; ++i) {
            WORD a = static_cast<WORD>(random() & topMask), b = static_cast<WORD>(random() & topMask);
            // The remainder by 33 gives 0 to 32, both ends included.
            unsigned alpha = random() % 33;
            // The packed arithmetic must agree to the last bit with a reference that works channel
            // by channel, rounding included. The message prints both pixels in hex and alpha in
            // decimal.
            ASSERT_EQ(GfxBlend(a, b, alpha, form), ReferenceBlend(a, b, static_cast<int>(alpha), *format))
                << std::hex << a << " " << b << " at " << std::dec << alpha;
            ASSERT_EQ(GfxDarken(a, alpha, form), ReferenceDarken(a, static_cast<int>(alpha), *format));
        }
    }
}

TEST(Pixel, RgbToNative)
{
    struct Case {
        int r, g, b;
        WORD in565, in555;
    };
    MemoryScreen s565, s555;
    ASSERT_TRUE(SetUpMemoryScreen(s565, 4, 4, GfxFormat565, ScreenRotation0));
    ASSERT_TRUE(SetUpMemoryScreen(s555, 4, 4, GfxFormat555, ScreenRotation0));
    // Low bits are cut off, not rounded. {8, 4, 8} tells the formats apart: 565 keeps 6 bits of
    // green, so 4 >> 2 = 1 and the pixel is 0x0821, while 555 keeps 5 bits, so 4 >> 3 = 0 and it
    // is 0x0401.
    for (Case c : {Case{255, 255, 255, 0xFFFF, 0x7FFF}, Case{255, 0, 0, 0xF800, 0x7C00},
                   Case{0, 255, 0, 0x07E0, 0x03E0}, Case{0, 0, 255, 0x001F, 0x001F}, Case{8, 4, 8, 0x0821, 0x0401}}) {
        EXPECT_EQ(s565.display.RgbToNative(c.r, c.g, c.b), c.in565) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s555.display.RgbToNative(c.r, c.g, c.b), c.in555) << c.r << "," << c.g << "," << c.b;
    }
}

// Width and height differ, so swapped axes show up in the results.
constexpr LONG W = 24, H = 16;
// The ink must not be 0, because PaintedPixels takes a zero pixel as untouched.
constexpr WORD Ink = 0xF800;

// Collects the physical coordinates of the non-zero pixels. It relies on a buffer that starts out
// as zeros, and black paint would go unnoticed. Comparing the whole set catches stray pixels as
// well as absent ones.
std::set<std::pair<LONG, LONG>> PaintedPixels(GfxDisplay& d)
{
    std::set<std::pair<LONG, LONG>> painted;
    for (LONG y = 0; y < d.physicalHeight; ++y)
        for (LONG x = 0; x < d.physicalWidth; ++x)
            if (PhysicalPixel(d, x, y) != 0) painted.insert({x, y});
    return painted;
}

// The larger end of a line is not drawn, whichever order the ends come in: from 3 to -5 paints x
// 0, 1 and 2, the same as from -5 to 3. Parts outside the 24 x 16 buffer are cut off, so 22 to 40
// leaves x 22 and 23.
struct LineCase {
    const char* name;
    bool vertical;
    int x1, y1, x2, y2;
    std::set<std::pair<LONG, LONG>> expected;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class PhysicalLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PhysicalLines, ClipAndSkip)
{
    const LineCase& c = GetParam();
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    GfxDisplay& d = screen.display;
    // The result is 1 in every case, even when the line is empty, slanted or wholly outside. A
    // return of 1 therefore does not mean that pixels were painted.
    EXPECT_EQ(c.vertical ? d.VLine(c.x1, c.y1, c.x2, c.y2, Ink, 32) : d.HLine(c.x1, c.y1, c.x2, c.y2, Ink, 32), 1);
    EXPECT_EQ(PaintedPixels(d), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fill, PhysicalLines,
                         ::testing::Values(LineCase{"EmptyHorizontal", false, 10, 3, 10, 3, {}},
                                           LineCase{"ClippedAtLeft", false, -5, 3, 3, 3, {{0, 3}, {1, 3}, {2, 3}}},
                                           LineCase{"EndsInAnyOrder", false, 3, 3, -5, 3, {{0, 3}, {1, 3}, {2, 3}}},
                                           LineCase{"ClippedAtRight", false, 22, 0, 40, 0, {{22, 0}, {23, 0}}},
                                           LineCase{"BothRightOfTheBuffer", false, 24, 1, 30, 1, {}},
                                           LineCase{"RowBelowTheBuffer", false, 0, 16, 5, 16, {}},
                                           LineCase{"NotHorizontal", false, 0, 1, 5, 2, {}},
                                           LineCase{"VerticalClipped", true, 5, 14, 5, 20, {{5, 14}, {5, 15}}},
                                           LineCase{"VerticalLeftOfTheBuffer", true, -1, 0, -1, 5, {}},
                                           LineCase{"NotVertical", true, 1, 0, 2, 5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fill, LineBlendsAtAlpha)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    // Half alpha over black takes red from 31 to 15, which is 0x7800. Pixel 2 is the end of the
    // line and stays black.
    screen.display.HLine(0, 0, 2, 0, Ink, 16);
    EXPECT_EQ(PhysicalPixel(screen.display, 1, 0), 0x7800);
    EXPECT_EQ(PhysicalPixel(screen.display, 2, 0), 0);
}

// The coordinates are in the layout of the given rotation, which is 16 wide and 24 high at 90 and
// 270 degrees. The FirstRow and LastRow cases span that full width, so an error of one pixel at an
// edge would show. The line test uses y1 for both ends and ignores y2.
struct LayoutCase {
    const char* name;
    ScreenRotation rotation;
    int x1, y1, x2, y2;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// Builds the expected set point by point through LayoutToPhysical instead of through the display's
// own steps. The right end is left out: x 2 to 9 over 3 rows from y 3 gives x 2 to 8 and y 3 to 5,
// 21 points.
std::set<std::pair<LONG, LONG>> MappedRect(const LayoutCase& c, LONG rows)
{
    std::set<std::pair<LONG, LONG>> expected;
    for (LONG y = c.y1; y < c.y1 + rows; ++y)
        for (LONG x = c.x1; x < c.x2; ++x) {
            POINT p = LayoutToPhysical(x, y, c.rotation, W, H);
            expected.insert({p.x, p.y});
        }
    return expected;
}

class LayoutDrawing : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutDrawing, LineLandsOnTheLayoutMapping)
{
    const LayoutCase& c = GetParam();
    MemoryScreen screen;
    // The display itself stays at rotation 0. The rotation passed with the drawing call decides
    // where the pixels land.
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    EXPECT_EQ(screen.display.Line(c.x1, c.y1, c.x2, c.y1, c.rotation, Ink, 32), 1);
    EXPECT_EQ(PaintedPixels(screen.display), MappedRect(c, 1));
}

TEST_P(LayoutDrawing, FillRectLandsOnTheLayoutMapping)
{
    const LayoutCase& c = GetParam();
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    GfxBrush brush;
    brush.SetColor(Ink);
    // FillRect takes its colour from the selected brush, so the selection has to come first.
    screen.display.Select(&brush);
    EXPECT_EQ(screen.display.FillRect(c.x1, c.y1, c.x2, c.y2, 32, c.rotation), 1);
    // The bottom row is left out like the right column, so y2 - y1 is the number of rows.
    EXPECT_EQ(PaintedPixels(screen.display), MappedRect(c, c.y2 - c.y1));
}

// Layout sizes: 24 x 16 at rotations 0 and 2, 16 x 24 at 1 and 4.
INSTANTIATE_TEST_SUITE_P(Fill, LayoutDrawing,
                         ::testing::Values(LayoutCase{"Rotation0", ScreenRotation0, 2, 3, 9, 6},
                                           LayoutCase{"Rotation90", ScreenRotation90, 2, 3, 9, 6},
                                           LayoutCase{"Rotation90FirstRow", ScreenRotation90, 0, 0, 16, 1},
                                           LayoutCase{"Rotation180", ScreenRotation180, 0, 0, 10, 10},
                                           LayoutCase{"Rotation270", ScreenRotation270, 2, 3, 9, 6},
                                           LayoutCase{"Rotation270FirstRow", ScreenRotation270, 0, 0, 16, 1},
                                           LayoutCase{"Rotation270LastRow", ScreenRotation270, 0, 23, 16, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fill, FillRectPhysicalClipsAndBlends)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    GfxDisplay& d = screen.display;
    GfxBrush brush;
    brush.SetColor(0xFFFF);
    d.Select(&brush);
    // Sorted, the corners give x 20 to 30 and y 12 to 20. Clipping to 24 x 16 leaves x 20 to 23
    // and y 12 to 15. The checks below look at both ends of that area and at the pixels just left
    // of it and above it.
    EXPECT_EQ(d.FillRectPhysical(30, 20, 20, 12, 16), 1);  // corners in any order, clipped
    EXPECT_EQ(PhysicalPixel(d, 20, 12), 0x7BEF);
    EXPECT_EQ(PhysicalPixel(d, 23, 15), 0x7BEF);
    EXPECT_EQ(PhysicalPixel(d, 19, 12), 0);
    EXPECT_EQ(PhysicalPixel(d, 20, 11), 0);
    // A rectangle of zero width succeeds and paints nothing.
    EXPECT_EQ(d.FillRectPhysical(5, 5, 5, 9, 32), 1);
    EXPECT_EQ(PhysicalPixel(d, 5, 5), 0);
}

TEST(Fill, FillWithoutBrushFails)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    // An absent brush is a failure and returns 0, unlike an empty rectangle, which returns 1.
    EXPECT_EQ(screen.display.FillRectPhysical(0, 0, 4, 4, 32), 0);
    EXPECT_EQ(screen.display.FillRect(0, 0, 4, 4, 32, ScreenRotation90), 0);
    EXPECT_TRUE(PaintedPixels(screen.display).empty());
}

TEST(Fill, SelectFillsTheSlotOfTheTag)
{
    GfxDisplay d;
    GfxBrush first, second;
    // Select returns the object that was in the slot before, so a caller can put it back later. An
    // empty slot gives null.
    EXPECT_EQ(d.Select(&first), nullptr);
    EXPECT_EQ(d.Select(&second), &first);
    EXPECT_EQ(d.brushSlot, &second);

    // Select goes by the type tag, so a struct with nothing but the tag is enough to choose a
    // slot.
    struct Tagged {
        LONG typeTag;
    } pen{GfxTagPen}, stranger{12345};
    EXPECT_EQ(d.Select(&pen), nullptr);
    EXPECT_EQ(d.penSlot, &pen);
    // An unknown tag returns null and leaves both slots as they were. Null can thus mean an empty
    // slot, an unknown tag or a null object, and the return value alone does not tell which.
    EXPECT_EQ(d.Select(&stranger), nullptr);
    EXPECT_EQ(d.brushSlot, &second);
    EXPECT_EQ(d.penSlot, &pen);

    EXPECT_EQ(d.Select(nullptr), nullptr);
    EXPECT_EQ(d.lastError, GfxErrorNullObject);
}

TEST(Fill, ClearSetsEveryByte)
{
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation90));
    // The argument is a byte, not a pixel: 0xFF in both halves gives 0xFFFF. A colour whose two
    // bytes differ, such as 0xF800, cannot be set this way.
    EXPECT_EQ(screen.display.Clear(0xFF), 1);
    for (LONG i = 0; i < screen.display.pixelCount; ++i) ASSERT_EQ(screen.display.backBuffer[i], 0xFFFF);
}

TEST(Fill, GrayscaleAveragesTheTopFiveBits)
{
    struct Case {
        const GfxPixelFormat* format;
        WORD in, out;
    };
    // Each channel counts with 5 bits, and the average goes back into all three. Pure red gives 31
    // / 3 = 10, and in 565 green is stored as 10 * 2 = 20, which packs to 0x528A. The low green
    // bit stays 0, so white turns into 0xFFDF in 565 but is unchanged in 555.
    for (Case c : {Case{&GfxFormat565, 0xFFFF, 0xFFDF}, Case{&GfxFormat555, 0x7FFF, 0x7FFF},
                   Case{&GfxFormat565, 0xF800, 0x528A}, Case{&GfxFormat555, 0x03E0, 0x294A}}) {
        MemoryScreen screen;
        ASSERT_TRUE(SetUpMemoryScreen(screen, 4, 4, *c.format, ScreenRotation0));
        for (LONG i = 0; i < 16; ++i) screen.display.backBuffer[i] = c.in;
        screen.display.Grayscale();
        EXPECT_EQ(screen.display.backBuffer[15], c.out) << std::hex << c.in;
    }
}

// The half-dimmed picture under an overlay: 32 keeps it, 16 halves every
// channel, 0 makes it black.
TEST(Fill, DimScalesEveryPixelsChannels)
{
    struct Case {
        const GfxPixelFormat* format;
        int factor;
        WORD in, out;
    };
    for (Case c : {Case{&GfxFormat565, 32, 0xFFFF, 0xFFFF}, Case{&GfxFormat565, 16, 0xFFFF, 0x7BEF},
                   Case{&GfxFormat565, 16, 0xF800, 0x7800}, Case{&GfxFormat555, 16, 0x7FFF, 0x3DEF},
                   Case{&GfxFormat565, 0, 0xFFFF, 0x0000}}) {
        MemoryScreen screen;
        ASSERT_TRUE(SetUpMemoryScreen(screen, 4, 4, *c.format, ScreenRotation90));
        for (LONG i = 0; i < 16; ++i) screen.display.backBuffer[i] = c.in;
        // The dimming works in place on the back buffer, so its input is gone afterwards. At
        // factor 16 a red of 31 becomes 15, which turns 0xF800 into 0x7800.
        GfxDimDisplay(screen.display, c.factor);
        for (LONG i = 0; i < 16; ++i)
            ASSERT_EQ(screen.display.backBuffer[i], c.out) << std::hex << c.in << " " << c.factor;
    }
}

TEST(Fill, DimMatchesThePerPixelDarkenAtEveryFactor)
{
    std::mt19937 random(25);
    for (const GfxPixelFormat* format : {&GfxFormat565, &GfxFormat555}) {
        MemoryScreen screen;
        // 37 * 5 is 185, an odd number of pixels, so a loop that takes them in pairs or larger
        // groups also has to deal with a remainder.
        ASSERT_TRUE(SetUpMemoryScreen(screen, 37, 5, *format, ScreenRotation0));
        for (int factor = 0; factor <= 32; ++factor) {
            // The input is kept in a copy because the dimming overwrites it. A new random picture
            // is made for each factor.
            std::vector<WORD> before(static_cast<size_t>(screen.display.pixelCount));
            for (WORD& pixel : before)
                pixel = static_cast<WORD>(random() & (format == &GfxFormat555 ? 0x7FFF : 0xFFFF));
            std::copy(before.begin(), before.end(), screen.display.backBuffer);
            GfxDimDisplay(screen.display, factor);
            // GfxDarken, one pixel at a time, is the yardstick here. It is itself held to
            // ReferenceDarken in the random test above.
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_EQ(screen.display.backBuffer[i],
                          GfxDarken(before[i], static_cast<unsigned>(factor), FormOf(*format)))
                    << factor << " at " << i;
        }
    }
}

TEST(Fill, FadeOutWithALargeStepEndsBlack)
{
    fixture::Device device;  // the fade reads the device clock
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    screen.display.Clear(0xFF);
    // The white picture must reach the screen before the fade. Otherwise black screen memory at
    // the end would prove nothing.
    screen.display.Present();
    EXPECT_EQ(screen.display.FadeOut(40), 1);
    for (LONG i = 0; i < screen.display.pixelCount; ++i) ASSERT_EQ(screen.display.backBuffer[i], 0);
    // Nothing here calls Present after the fade, so FadeOut has to bring the black picture to the
    // screen itself.
    for (BYTE b : screen.frame) ASSERT_EQ(b, 0);
}

TEST(Fill, FadeOutOnASuspendedDisplayLeavesTheScreen)
{
    fixture::Device device;
    MemoryScreen screen;
    ASSERT_TRUE(SetUpMemoryScreen(screen, W, H, GfxFormat565, ScreenRotation0));
    screen.display.Clear(0xFF);
    screen.display.Present();
    // The order matters: a suspended display refuses Present, so the white picture has to be on
    // the screen first. The refused fade then returns 0 and leaves those bytes at 0xFF.
    screen.display.Suspend();
    EXPECT_EQ(screen.display.FadeOut(40), 0);
    for (BYTE b : screen.frame) ASSERT_EQ(b, 0xFF);
}
}  // namespace
