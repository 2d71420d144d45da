// Text images in the Tahoma face: measured sizes, the drop shadow, the 555 to
// 565 copy, word breaks and ellipses, the height cap, and both halos.
#include "foundation/tests/gfx_fixture.h"
#include "foundation/text.h"
#include "platform/tests/device_fixture.h"
#include "platform/text.h"

#include <gtest/gtest.h>

using fixture::Device;

namespace {

// Each test gets a fresh 480 by 640 screen in 565 held in memory and a device of its own; a failed
// screen set-up ends the test before its body runs.
class TextImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetUpMemoryScreen(screen, 480, 640, GfxFormat565, ScreenRotation0));
        device.UseDriver();
    }
    // The extent and line height of a text in Tahoma of that height.
    SIZE Extent(LONG fontHeight, LPCWSTR text)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateTahomaFont(fontHeight, FW_NORMAL);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32(dc, text, static_cast<int>(wcslen(text)), &size);
        // An object should not be deleted while a context still has it selected, so the old font
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return size;
    }
    WORD At(const GfxImage& image, LONG x, LONG y) const
    {
        // Image rows are packed without padding, so rows lie width pixels apart; x and y must lie
        // inside the image.
        return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    }
    // Whether any pixel of the column range differs from the background.
    bool Inked(const GfxImage& image, LONG fromX, LONG toX) const
    {
        // The text is drawn from column 1, which leaves the top left pixel as background. Column
        // toX itself is not looked at.
        const WORD key = image.pixels[0];
        for (LONG y = 0; y < image.height; ++y)
            for (LONG x = fromX; x < toX; ++x)
                if (At(image, x, y) != key) return true;
        return false;
    }

    Device device;
    MemoryScreen screen;
};

WORD Grey565From555(unsigned value)
{
    // Goes the same way as the renderer: 8 bits to 5, then green moved up one bit with its low bit
    // clear. 0x5A gives 11, which ends as red 11, green 22, blue 11; 0x0A gives 1, which ends as
    // 0x0841.
    const unsigned v = value >> 3;
    const unsigned p = v << 10 | v << 5 | v;
    return static_cast<WORD>((p & 0x1F) | ((p >> 5) << 6));
}

TEST_F(TextImages, AMeasuredTextHasOneColumnMoreThanItsExtent)
{
    const SIZE extent = Extent(24, u"Unlock");
    GfxImage image;
    // A text width of 0 asks for measuring, and then the extra width of 99 must have no effect.
    ASSERT_EQ(image.RenderText(screen.display, 24, FW_NORMAL, RGB(255, 255, 255), u"Unlock", DT_SINGLELINE, 0, 0, 99,
                               RGB(0, 0, 0), false, 0),
              1);
    EXPECT_EQ(image.width, extent.cx + 1);
    // The bitmap is one row higher than the extent, but the image keeps just the rows the drawing
    // reports.
    EXPECT_EQ(image.height, extent.cy);
    EXPECT_EQ(image.alphaBytes, 0u);
    EXPECT_FALSE(Inked(image, 0, 1));  // the first column is background: the colour key
    EXPECT_TRUE(Inked(image, 1, image.width));
}

TEST_F(TextImages, TheDropShadowWidensByItsOffset)
{
    GfxImage image;
    ASSERT_EQ(image.RenderText(screen.display, 20, FW_BOLD, RGB(255, 255, 255), u"12:45", DT_SINGLELINE, 80, 24, 6,
                               RGB(0, 0, 0), true, 1),
              1);
    // 80 for the text, 6 extra and 1 for the shadow offset.
    EXPECT_EQ(image.width, 87);
    // With a shadow, the black background passed in gives way to the shadow's own grey.
    EXPECT_EQ(At(image, 0, 0), Grey565From555(0x5A));
    // The dark copy sits one pixel right of and below the text.
    bool shadowSeen = false;
    for (LONG y = 0; y < image.height && !shadowSeen; ++y)
        for (LONG x = 0; x < image.width; ++x)
            if (At(image, x, y) == Grey565From555(0x0A)) shadowSeen = true;
    EXPECT_TRUE(shadowSeen);
}

TEST_F(TextImages, FiveFiveFiveBecomesFiveSixFiveWithTheLowGreenBitClear)
{
    GfxImage image;
    ASSERT_EQ(image.RenderText(screen.display, 12, FW_NORMAL, RGB(0, 0, 0), u"a", DT_SINGLELINE, 20, 16, 0,
                               RGB(255, 255, 255), false, 0),
              1);
    // White is 0x7FFF in 555; its low five bits stay and the upper ten move up by one, giving
    // 0xFFC0 | 0x1F.
    EXPECT_EQ(At(image, 0, 0), 0xFFDF);
    MemoryScreen other;
    ASSERT_TRUE(SetUpMemoryScreen(other, 480, 640, GfxFormat555, ScreenRotation0));
    ASSERT_EQ(image.RenderText(other.display, 12, FW_NORMAL, RGB(0, 0, 0), u"a", DT_SINGLELINE, 20, 16, 0,
                               RGB(255, 255, 255), false, 0),
              1);
    // A 555 display takes the bitmap's pixels as they are, so white keeps its 15 bits.
    EXPECT_EQ(At(image, 0, 0), 0x7FFF);
}

enum class Rows { OneLine, LinesThatFit, Bitmap };
struct LayoutCase {
    const char* name;
    LPCWSTR text;
    UINT format;
    LONG width, height;
    Rows rows;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class TextLayout : public TextImages, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextLayout, TheImageIsAsHighAsTheLinesDrawn)
{
    const LayoutCase& c = GetParam();
    // Measured on the spot, so the expectations follow the font metrics of the system instead of
    // fixed numbers.
    const LONG line = Extent(16, u"Ag").cy;
    GfxImage image;
    ASSERT_EQ(image.RenderText(screen.display, 16, FW_NORMAL, RGB(255, 255, 255), c.text, c.format, c.width, c.height,
                               0, RGB(0, 0, 0), false, 0),
              1);
    EXPECT_EQ(image.width, c.width);
    // The whole division drops a line that fits only in part: with a line of 20 and a box of 45
    // the image would be 40 high.
    const LONG expected = c.rows == Rows::OneLine        ? line
                          : c.rows == Rows::LinesThatFit ? c.height / line * line
                                                         : c.height;
    EXPECT_EQ(image.height, expected);
}

INSTANTIATE_TEST_SUITE_P(Text, TextLayout,
                         ::testing::Values(LayoutCase{"SingleLine", u"one two three four five", DT_SINGLELINE, 60, 100,
                                                      Rows::OneLine},
                                           LayoutCase{"EllipsisKeepsToTheBox", u"one two three four five six",
                                                      DT_WORDBREAK | DT_END_ELLIPSIS, 60, 45, Rows::LinesThatFit},
                                           // The drawing reports every line laid out; the image stops at the bitmap.
                                           LayoutCase{"CappedToTheBitmap", u"one two three four five six", DT_WORDBREAK,
                                                      60, 30, Rows::Bitmap}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextImages, WordBreakUsesSeveralLinesAndTheEllipsisCutsThem)
{
    const LONG line = Extent(16, u"Ag").cy;
    GfxImage broken, cut;
    ASSERT_EQ(broken.RenderText(screen.display, 16, FW_NORMAL, RGB(255, 255, 255), u"one two three four", DT_WORDBREAK,
                                60, 200, 0, RGB(0, 0, 0), false, 0),
              1);
    EXPECT_EQ(broken.height % line, 0);
    EXPECT_GE(broken.height, 3 * line);
    // Ends as the lowest row with any ink. Above 2 * line it shows that the third line was really
    // drawn, which the reported height alone would not prove.
    LONG lastInked = 0;
    for (LONG y = 0; y < broken.height; ++y)
        for (LONG x = 0; x < broken.width; ++x)
            if (At(broken, x, y) != broken.pixels[0]) lastInked = y;
    EXPECT_GT(lastInked, 2 * line);
    EXPECT_LT(lastInked, 5 * line);
    ASSERT_EQ(cut.RenderText(screen.display, 16, FW_NORMAL, RGB(255, 255, 255), u"one two three four five six seven",
                             DT_SINGLELINE | DT_END_ELLIPSIS, 60, line, 0, RGB(0, 0, 0), false, 0),
              1);
    EXPECT_TRUE(Inked(cut, 45, 60));  // the dots at the right end
}

// ---- halos ---------------------------------------------------------------------

struct HaloCase {
    const char* name;
    TextShadowStyle style;
    LONG fontHeight;  // 0: a given font of height 20
    // Takes effect with a given font alone: the margin is then 2 shifted left by it, or 1 for
    // Glow.
    int scaleShift;
    LONG wider, higher;  // than the plain text image
};
void PrintTo(const HaloCase& c, std::ostream* out) { *out << c.name; }

class Halos : public TextImages, public ::testing::WithParamInterface<HaloCase> {};

TEST_P(Halos, SizeAndAlpha)
{
    const HaloCase& c = GetParam();
    const LONG height = c.fontHeight ? c.fontHeight : 20;
    GfxImage plain, halo;
    ASSERT_EQ(plain.RenderText(screen.display, height, FW_NORMAL, 0x636363, u"Sunday", 0, 0, 0, 0, 0, false, 0), 1);
    if (c.fontHeight) {
        RenderShadowText(halo, screen.display, c.style, c.fontHeight, FW_NORMAL, RGB(255, 255, 255), u"Sunday", 0, 0, 0,
                         0, 0);
    } else {
        HFONT font = CreateTahomaFont(height, FW_NORMAL);
        RenderShadowTextWithFont(halo, screen.display, c.style, c.scaleShift, font, RGB(255, 255, 255), u"Sunday", 0, 0,
                                 0, 0, 0);
        // The renderer only borrows the font, so the test frees it.
        DeleteObject(font);
    }
    EXPECT_EQ(halo.width, plain.width + c.wider);
    EXPECT_EQ(halo.height, plain.height + c.higher);
    ASSERT_TRUE(halo.HasAlphaPlane());
    // The text itself is opaque (white where a glyph is solid), the outline
    // translucent, the corner clear.
    int opaque = 0, opaqueWhite = 0, outline = 0;
    // The plane has one byte for each pixel, so the same index serves both arrays. 32 is full
    // opacity and 0xFFDF is white after the 565 copy.
    for (DWORD i = 0; i < halo.alphaBytes; ++i) {
        if (halo.alpha[i] == 32) ++opaque;
        if (halo.alpha[i] == 32 && halo.pixels[i] == 0xFFDF) ++opaqueWhite;
        if (halo.alpha[i] > 0 && halo.alpha[i] < 32) ++outline;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(outline, 0);
    if (height >= 20) {
        EXPECT_GT(opaqueWhite, 20);
        EXPECT_GT(outline, 20);
    }
    EXPECT_EQ(halo.alpha[0], 0);
}

// The growth follows from the margin m. Normal adds 2m on each axis and cuts m / 2 columns and m
// rows; size 24 gives m = 4, so 8 - 2 = 6 wider and 8 - 4 = 4 higher. Glow adds 8m and cuts 4m;
// size 24 gives m = 2, so 16 - 8 = 8 both ways. A given font starts from m = 2 for Normal, thus 4
// - 1 = 3 and 4 - 2 = 2.
INSTANTIATE_TEST_SUITE_P(Text, Halos,
                         ::testing::Values(HaloCase{"NormalSize24", TextShadowNormal, 24, 0, 6, 4},
                                           HaloCase{"GlowSize24", TextShadowGlow, 24, 0, 8, 8},
                                           HaloCase{"NormalFont", TextShadowNormal, 0, 0, 3, 2},
                                           HaloCase{"NormalFontDoubled", TextShadowNormal, 0, 1, 6, 4},
                                           HaloCase{"GlowFont", TextShadowGlow, 0, 0, 4, 4},
                                           // Font heights under 6 (12 for Glow) give a margin of 0: taken as 1.
                                           HaloCase{"NormalTinyFont", TextShadowNormal, 5, 0, 2, 1},
                                           HaloCase{"GlowSmallFont", TextShadowGlow, 11, 0, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null font is refused before anything is measured, and so is a null text although its font can
// be created; both return 0.
TEST_F(TextImages, RenderingWithoutAFontFails)
{
    GfxImage image;
    EXPECT_EQ(image.RenderTextWithFont(screen.display, nullptr, 0, u"x", 0, 0, 0, 0, 0, false, 0), 0);
    EXPECT_EQ(image.RenderText(screen.display, 12, FW_NORMAL, 0, nullptr, 0, 0, 0, 0, 0, false, 0), 0);
}

}  // namespace
