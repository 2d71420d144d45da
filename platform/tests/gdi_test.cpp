// GDI: DIB sections in their formats and row orders, block copies that
// convert and clip, object rules, region point tests, text measuring and
// DrawText's formats (as tables), and what a window's device context puts
// on the screen, upright and turned, checked on screenshots at known places
// and in the panel's memory.
#include "device_fixture.h"
#include "platform/display.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "screenshot_reader.h"

#include <cstring>

using fixture::Device;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Bundles a memory DC with the DIB section selected into it, so a test can draw through GDI and
// then read the raw bytes at bits. A positive height makes a bottom-up bitmap and a negative one a
// top-down bitmap. The object owns both handles and releases them in its destructor, so hand it on
// by reference: a copy would release them a second time.
struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int stride = 0;
    Dib(int width, int height, WORD bitCount, DWORD compression, const DWORD* masks = nullptr)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = bitCount;
        info.bmiHeader.biCompression = compression;
        if (masks != nullptr) std::memcpy(info.bmiColors, masks, 3 * sizeof(DWORD));
        void* pixels = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint8_t*>(pixels);
        // Rows are padded to whole 32-bit units. Three pixels of 16 bits are 48 bits, and (48 +
        // 31) / 32 * 4 gives 8 bytes; three pixels of 24 bits are 72 bits and give 12.
        stride = (width * bitCount + 31) / 32 * 4;
        // A refused format or size leaves bitmap null and the DC without it, which the refusal
        // test checks through this member.
        if (bitmap != nullptr) SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The DC goes first, because a bitmap that is still selected into a DC can't be deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Fill(const RECT& r, COLORREF color)
    {
        // The brush is passed to FillRect and not selected into the DC, so it can be deleted
        // straight after the call. The right and bottom edges of r are not painted.
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
};

// Masks stand in the order red, green, blue. Here red and blue have 5 bits and green 6; in k555
// all three have 5 and the top bit stays unused.
const DWORD k565[] = {0xF800, 0x07E0, 0x001F};
const DWORD k555[] = {0x7C00, 0x03E0, 0x001F};

// ---- DIB sections -------------------------------------------------------------

struct DibCase {
    // Becomes the last part of the test's name through the generator at the end of the suite, so
    // it must be unique in the table and made of letters and digits.
    const char* name;
    WORD bitCount;
    DWORD compression;
    // Null for BI_RGB, where the layout follows from the bit count alone.
    const DWORD* masks;
    bool topDown;
    std::vector<uint8_t> red;  // the bytes of a red pixel
};

class DibSection : public testing::TestWithParam<DibCase> {};

// Paints one pixel and looks for it in memory by hand, which pins down byte order, padding and row
// order together. The width of 3 matters: a row of 6 or 9 bytes needs padding, to 8 or 12, so a
// bitmap with unpadded rows would show up in the bottom-up cases.
TEST_P(DibSection, FillsInItsFormatAndRowOrder)
{
    const DibCase& c = GetParam();
    Device d;
    d.UseDriver();
    Dib dib(3, c.topDown ? -2 : 2, c.bitCount, c.compression, c.masks);
    ASSERT_NE(dib.bitmap, nullptr);
    EXPECT_EQ(dib.stride % 4, 0);
    dib.Fill(RECT{1, 0, 2, 1}, RGB(255, 0, 0));  // the top row's middle pixel
    int bytes = c.bitCount / 8;
    // With two rows, a bottom-up bitmap keeps its top row second in memory, one stride after bits.
    const uint8_t* topRow = dib.bits + (c.topDown ? 0 : dib.stride);
    EXPECT_EQ(std::vector<uint8_t>(topRow + bytes, topRow + 2 * bytes), c.red);
    // The pixel to the left must be untouched, which also relies on a new section starting out as
    // zeros.
    EXPECT_EQ(std::vector<uint8_t>(topRow, topRow + bytes), std::vector<uint8_t>(static_cast<size_t>(bytes), 0));
    BITMAP info{};
    ASSERT_EQ(GetObject(dib.bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    // The height comes back as 2 in the top-down cases too, although they were created with -2.
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, c.bitCount);
    EXPECT_EQ(info.bmBits, dib.bits);
}

// The expected bytes are in memory order, low byte first. Red in 565 is 0xF800 and so 00 F8; in
// 555 it is 0x7C00 and so 00 7C. In 24 bits the order is blue, green, red, hence 00 00 FF. Rgb555
// passes no masks and expects the same bytes as Bitfields555, as 16-bit BI_RGB means 555.
INSTANTIATE_TEST_SUITE_P(Gdi, DibSection,
                         testing::Values(DibCase{"Bitfields565", 16, BI_BITFIELDS, k565, true, {0x00, 0xF8}},
                                         DibCase{"Bitfields565BottomUp", 16, BI_BITFIELDS, k565, false, {0x00, 0xF8}},
                                         DibCase{"Rgb555", 16, BI_RGB, nullptr, false, {0x00, 0x7C}},
                                         DibCase{"Bitfields555", 16, BI_BITFIELDS, k555, true, {0x00, 0x7C}},
                                         DibCase{"Rgb24", 24, BI_RGB, nullptr, true, {0x00, 0x00, 0xFF}},
                                         DibCase{"Rgb24BottomUp", 24, BI_RGB, nullptr, false, {0x00, 0x00, 0xFF}}),
                         [](const testing::TestParamInfo<DibCase>& info) { return info.param.name; });

// Creation must fail with a null bitmap for masks other than 565 and 555, for 32 and 8 bits, for a
// zero width and for a huge width or height. Each Dib is a temporary that is destroyed at the end
// of its own line.
TEST(DibSectionRefused, OtherFormatsAndSizes)
{
    Device d;
    d.UseDriver();
    // Masks of 4, 8 and 4 bits fill the 16 bits without overlapping, so it is the layout itself
    // that must be refused.
    const DWORD odd[] = {0xF000, 0x0FF0, 0x000F};
    EXPECT_EQ(Dib(4, 4, 16, BI_BITFIELDS, odd).bitmap, nullptr);
    EXPECT_EQ(Dib(4, 4, 32, BI_RGB).bitmap, nullptr);
    EXPECT_EQ(Dib(4, 4, 8, BI_RGB).bitmap, nullptr);
    EXPECT_EQ(Dib(0, 4, 16, BI_RGB).bitmap, nullptr);
    EXPECT_EQ(Dib(100000, 4, 16, BI_RGB).bitmap, nullptr);
    EXPECT_EQ(Dib(4, -100000, 24, BI_RGB).bitmap, nullptr);
}

// ---- block copies and objects --------------------------------------------------

TEST(BitBlt, ConvertsBetweenFormats)
{
    Device d;
    d.UseDriver();
    // Bitmaps of a single row, so that bits[0] starts the left pixel without regard to row order.
    Dib from565(2, -1, 16, BI_BITFIELDS, k565), to555(2, -1, 16, BI_RGB), from24(2, -1, 24, BI_RGB),
        to565(2, -1, 16, BI_BITFIELDS, k565);
    from565.bits[0] = 0xE0;  // full green, 0x07E0
    from565.bits[1] = 0x07;
    ASSERT_TRUE(BitBlt(to555.dc, 0, 0, 2, 1, from565.dc, 0, 0, SRCCOPY));
    // Green goes from 6 bits to 5 by dropping the lowest: 63 becomes 31, which in its 555 place is
    // 0x03E0.
    EXPECT_EQ(to555.bits[0] | to555.bits[1] << 8, 0x03E0);
    from24.bits[0] = 255;  // blue, green, red
    from24.bits[1] = 200;
    from24.bits[2] = 12;
    ASSERT_TRUE(BitBlt(to565.dc, 0, 0, 2, 1, from24.dc, 0, 0, SRCCOPY));
    // Channels are cut, not rounded: 12 >> 3 is 1, 200 >> 2 is 50 and 255 >> 3 is 31. Scaling
    // green with 200 * 63 / 255 would give 49 and fail here.
    EXPECT_EQ(to565.bits[0] | to565.bits[1] << 8, 1 << 11 | 50 << 5 | 31);
    // A screen-compatible bitmap is 16 bits in the screen's format.
    HBITMAP compatible = CreateCompatibleBitmap(to565.dc, 5, 5);
    BITMAP info{};
    ASSERT_EQ(GetObject(compatible, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 16);
    DeleteObject(compatible);
}

// Target columns -2 to 1 take source columns 0 to 3, so columns 0 and 1 are left. Target rows 1 to
// 4 take source rows 2 to 5, of which the source has just 2 and 3, so rows 1 and 2 change. The
// call still reports success, and the other pixels must stay white.
TEST(BitBlt, ClipsToBothBitmaps)
{
    Device d;
    d.UseDriver();
    Dib from(4, -4, 24, BI_RGB), to(4, -4, 24, BI_RGB);
    from.Fill(RECT{0, 0, 4, 4}, RGB(0, 0, 255));
    to.Fill(RECT{0, 0, 4, 4}, kWhite);
    // Two columns hang off the target's left, a row off the source's bottom.
    ASSERT_TRUE(BitBlt(to.dc, -2, 1, 4, 4, from.dc, 0, 2, SRCCOPY));
    // Looks at the red byte, the third of a pixel: 0 in the copied blue and 255 in the white that
    // was there before. Indexing by y * stride needs the top-down bitmap.
    auto copied = [&](int x, int y) { return to.bits[y * to.stride + x * 3 + 2] == 0; };  // blue has no red
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(copied(x, y), x < 2 && (y == 1 || y == 2)) << x << "," << y;
}

// Follows a bitmap and a brush through selecting and deleting: a bitmap can be in one DC at a
// time, a selected object can't be deleted, and putting the previous object back frees it for
// deletion.
TEST(GdiObjects, SelectedObjectsStayUntilDeselected)
{
    Device d;
    d.UseDriver();
    Dib dib(2, 2, 16, BI_RGB);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, dib.bitmap), nullptr);  // already in dib.dc
    EXPECT_FALSE(DeleteObject(dib.bitmap));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ previous = SelectObject(dib.dc, brush);
    // A new DC starts with the stock white brush, and SelectObject hands back what it replaces.
    EXPECT_EQ(previous, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dib.dc, previous);
    EXPECT_TRUE(DeleteObject(brush));
    // No object is created between the delete above and the end of these checks, so the old handle
    // value can't have come to stand for a new one.
    EXPECT_FALSE(DeleteObject(brush));  // gone
    // Deleting a stock object reports success, unlike deleting a selected one.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(FillRect(dib.dc, nullptr, brush), 0);
    DeleteDC(other);
}

// ---- regions ------------------------------------------------------------------

struct RegionCase {
    const char* name;
    // A function and not a ready region, because the table is evaluated when the tests are
    // registered, before a test body has set up its Device.
    std::function<HRGN()> make;
    std::vector<POINT> inside, outside;
    // The region kind that GetRgnBox must return: NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int kind;
};

// Takes over a and b and deletes both, so the caller owns just the result. The two must be
// different handles. CombineRgn's own answer is not looked at here; the kind is checked later with
// GetRgnBox.
HRGN Combined(HRGN a, HRGN b, int mode)
{
    // CombineRgn writes into a region that already exists, so an empty one is made first.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(out, a, b, mode);
    DeleteObject(a);
    DeleteObject(b);
    return out;
}

// A right triangle whose long side is the line x + y = 20. Points on that line count as outside:
// (9, 9) is in and (10, 10) is out.
const POINT kTriangle[] = {{0, 0}, {20, 0}, {0, 20}};
// A five-pointed star drawn in one stroke: its centre is outside with
// ALTERNATE, inside with WINDING.
const POINT kStar[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};

class RegionPoints : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionPoints, AnswersThePointTests)
{
    const RegionCase& c = GetParam();
    Device d;
    d.UseDriver();
    // The region is made here, after UseDriver, and belongs to this test, which deletes it at the
    // end.
    HRGN region = c.make();
    ASSERT_NE(region, nullptr);
    for (const POINT& p : c.inside) EXPECT_TRUE(PtInRegion(region, p.x, p.y)) << p.x << "," << p.y;
    for (const POINT& p : c.outside) EXPECT_FALSE(PtInRegion(region, p.x, p.y)) << p.x << "," << p.y;
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), c.kind);
    DeleteObject(region);
}

// Right and bottom edges are excluded, so (19, 19) is in a rectangle ending at 20 and (20, 20) is
// not; corners given backwards are put in order first. And leaves one plain rectangle, (5, 5) to
// (10, 10), and Diff leaves (0, 0) to (5, 10), yet the kind expected for both is COMPLEXREGION. An
// intersection without any area must answer NULLREGION.
INSTANTIATE_TEST_SUITE_P(
    Gdi, RegionPoints,
    testing::Values(
        RegionCase{"Rect",
                   [] { return CreateRectRgn(10, 10, 20, 20); },
                   {{10, 10}, {19, 19}},
                   {{20, 20}, {9, 15}, {15, 20}},
                   SIMPLEREGION},
        RegionCase{
            "RectGivenBackwards", [] { return CreateRectRgn(20, 20, 10, 10); }, {{10, 10}}, {{20, 20}}, SIMPLEREGION},
        RegionCase{"Triangle",
                   [] { return CreatePolygonRgn(kTriangle, 3, ALTERNATE); },
                   {{1, 1}, {9, 9}},
                   {{10, 10}, {18, 18}, {-1, 0}},
                   COMPLEXREGION},
        RegionCase{"StarAlternate",
                   [] { return CreatePolygonRgn(kStar, 5, ALTERNATE); },
                   {{50, 10}},
                   {{50, 50}},
                   COMPLEXREGION},
        RegionCase{"StarWinding",
                   [] { return CreatePolygonRgn(kStar, 5, WINDING); },
                   {{50, 10}, {50, 50}},
                   {{5, 80}},
                   COMPLEXREGION},
        RegionCase{"Or",
                   [] { return Combined(CreateRectRgn(0, 0, 10, 10), CreateRectRgn(20, 0, 30, 10), RGN_OR); },
                   {{5, 5}, {25, 5}},
                   {{15, 5}},
                   COMPLEXREGION},
        RegionCase{"And",
                   [] { return Combined(CreateRectRgn(0, 0, 10, 10), CreateRectRgn(5, 5, 15, 15), RGN_AND); },
                   {{5, 5}, {9, 9}},
                   {{4, 4}, {10, 10}},
                   COMPLEXREGION},
        RegionCase{"AndDisjoint",
                   [] { return Combined(CreateRectRgn(0, 0, 10, 10), CreateRectRgn(20, 20, 30, 30), RGN_AND); },
                   {},
                   {{5, 5}, {25, 25}},
                   NULLREGION},
        RegionCase{"Diff",
                   [] { return Combined(CreateRectRgn(0, 0, 10, 10), CreateRectRgn(5, 0, 10, 10), RGN_DIFF); },
                   {{4, 4}},
                   {{5, 5}},
                   COMPLEXREGION},
        RegionCase{"Xor",
                   [] { return Combined(CreateRectRgn(0, 0, 10, 10), CreateRectRgn(5, 5, 15, 15), RGN_XOR); },
                   {{2, 2}, {12, 12}},
                   {{7, 7}},
                   COMPLEXREGION}),
    [](const testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

// Covers the aliasing cases: a region that is both target and operand, and a copy that must not
// follow later changes to its source.
TEST(Regions, CombiningKeepsWhatTheOperandsWere)
{
    Device d;
    d.UseDriver();
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 0, 30, 10);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);  // a into itself
    EXPECT_TRUE(PtInRegion(a, 25, 5));
    EXPECT_TRUE(PtInRegion(a, 5, 5));
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // RGN_COPY uses the first operand alone, so the second may be null. A copied rectangle stays a
    // SIMPLEREGION.
    EXPECT_EQ(CombineRgn(copy, b, nullptr, RGN_COPY), SIMPLEREGION);
    // Taking b from itself empties it, which shows that copy holds its own area.
    CombineRgn(b, b, b, RGN_DIFF);
    EXPECT_TRUE(PtInRegion(copy, 25, 5));
    EXPECT_FALSE(PtInRegion(b, 25, 5));
    // A handle of another kind of object, here a brush, is refused as an operand.
    EXPECT_EQ(CombineRgn(copy, a, GetStockObject(WHITE_BRUSH), RGN_AND), RGN_ERROR);
    POINT two[] = {{0, 0}, {1, 1}};
    // Two points enclose no area, so no region is made.
    EXPECT_EQ(CreatePolygonRgn(two, 2, ALTERNATE), nullptr);
    RECT box;
    // The box spans both parts and the gap between them, 0 to 30, although x from 10 to 19 is not
    // in the region.
    EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 30);
    for (HRGN r : {a, b, copy}) DeleteObject(r);
}

// ---- text ---------------------------------------------------------------------

HFONT Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL)
{
    // Zeroed, so the fields not set below keep their defaults and the face name ends in zeros. The
    // caller owns the font that comes back and must deselect it before deleting it.
    LOGFONT log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfOutPrecision = OUT_RASTER_PRECIS;
    std::u16string name = face;
    // The copy brings no terminator of its own, so the name must be shorter than lfFaceName.
    std::copy(name.begin(), name.end(), log.lfFaceName);
    return CreateFontIndirect(&log);
}

// Measures with whatever font is selected into dc at the time, so it must be called before the
// font is put back. If the call fails, the zeroed size makes the answer 0.
int Width(HDC dc, const std::u16string& text)
{
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

struct MetricCase {
    const char* name;
    const char16_t* face;
    // A positive height asks for the whole cell, ascent plus descent. A negative one asks for the
    // character height, which leaves out the internal leading.
    LONG height, weight;
    LONG cellHeight;  // 0: more than the character height
};

class TextMetrics : public testing::TestWithParam<MetricCase> {};

// Selects a font by height and weight and compares what the DC reports with what was asked, then
// checks that text extents agree with the metrics.
TEST_P(TextMetrics, HeightsAsAsked)
{
    const MetricCase& c = GetParam();
    Device d;
    d.UseDriver();
    Dib dib(8, 8, 24, BI_RGB);
    HFONT font = Font(c.face, c.height, c.weight);
    SelectObject(dib.dc, font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dib.dc, &tm));
    // For a height of -13 the exact cell depends on the font's leading, so the test asks just that
    // it be more than 13.
    if (c.cellHeight > 0) EXPECT_EQ(tm.tmHeight, c.cellHeight);
    else EXPECT_GT(tm.tmHeight, -c.height);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The weight asked for comes back unchanged, 500 included.
    EXPECT_EQ(tm.tmWeight, c.weight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32(dib.dc, u"Kelvo", 5, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);
    // Widths add up across a split, so the string's width is the sum of its parts, with no kerning
    // between the l and the v.
    EXPECT_EQ(size.cx, Width(dib.dc, u"Kel") + Width(dib.dc, u"vo"));
    EXPECT_EQ(Width(dib.dc, u""), 0);
    // The stock font goes back in first, since a selected font can't be deleted.
    SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Gdi, TextMetrics,
                         testing::Values(MetricCase{"TahomaCell16", u"Tahoma", 16, 400, 16},
                                         MetricCase{"TahomaCell28Bold", u"Tahoma", 28, 700, 28},
                                         MetricCase{"TahomaCharacter13", u"Tahoma", -13, 500, 0},
                                         MetricCase{"OtherFaceCell20", u"Arial", 20, 400, 20}),
                         [](const testing::TestParamInfo<MetricCase>& info) { return info.param.name; });

// Tells faces apart by the width of the same text. Weight 500 must measure like 400, while 600 and
// 700 must be wider, which puts the step to the bold face above 500 and no later than 600.
TEST(TextFaces, BoldFaceFromWeight600AndFallbackGlyphs)
{
    Device d;
    d.UseDriver();
    Dib dib(8, 8, 24, BI_RGB);
    // Takes over the font: selects it, measures, puts the stock font back and deletes it, so a
    // call can be given a font made on the spot.
    auto widthWith = [&](HFONT font, const std::u16string& text) {
        SelectObject(dib.dc, font);
        int w = Width(dib.dc, text);
        SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        return w;
    };
    const std::u16string word = u"Kelvo lock screen";
    int regular = widthWith(Font(u"Tahoma", 24, 400), word);
    EXPECT_EQ(widthWith(Font(u"tahoma", 24, 500), word), regular);  // face names ignore case
    EXPECT_GT(widthWith(Font(u"Tahoma", 24, 600), word), regular);
    EXPECT_GT(widthWith(Font(u"Tahoma", 24, 700), word), regular);
    EXPECT_NE(widthWith(Font(u"Arial", 24, 400), word), regular);
    // The snowman is not in Tahoma: it is DejaVu's, at the same size.
    const std::u16string snowman = u"\u2603";
    int fallback = widthWith(Font(u"Tahoma", -20), snowman);
    // Without this check, two missing glyphs of width 0 would pass as equal below.
    EXPECT_GT(fallback, 0);
    EXPECT_EQ(fallback, widthWith(Font(u"DejaVu Sans", -20), snowman));
}

// Where DrawText put ink on a white 24-bit canvas.
struct Ink {
    // The box starts inside out, so the first inked pixel sets all four sides. Right and bottom
    // are one past the last inked pixel: a single pixel at x = 5 gives left 5 and right 6. With no
    // ink, right stays -1, which any() tests.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Needs a top-down 24-bit bitmap that was filled with white before drawing, as row y is read at y
// * stride and three bytes make a pixel.
Ink InkOf(const Dib& dib, int width, int height)
{
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = dib.bits + y * dib.stride + x * 3;
            // Anything short of full white counts, so the faint pixels of anti-aliased edges
            // belong to the box too.
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
}

// Large enough to hold the rectangles of the cases below, so ink that strays past a case's
// rectangle can still land on the canvas and be seen.
constexpr int kCanvasWidth = 200, kCanvasHeight = 100;

struct DrawCase {
    const char* name;
    std::u16string text;
    UINT format;
    RECT rect;
    // Checks with the line height L and the text's single-line width W.
    std::function<void(int result, const RECT& after, const Ink& ink, int L, int W)> check;
};

class DrawTextFormats : public testing::TestWithParam<DrawCase> {};

// Draws one case on a fresh white canvas and passes the result, the rectangle afterwards and the
// ink found to the case's own check. With this font L is 16, as the TahomaCell16 case requires.
TEST_P(DrawTextFormats, DrawsAndAnswersAsTheFormatSays)
{
    const DrawCase& c = GetParam();
    Device d;
    d.UseDriver();
    Dib dib(kCanvasWidth, -kCanvasHeight, 24, BI_RGB);
    dib.Fill(RECT{0, 0, kCanvasWidth, kCanvasHeight}, kWhite);
    HFONT font = Font(u"Tahoma", 16);
    SelectObject(dib.dc, font);
    SetBkMode(dib.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(dib.dc, &tm);
    // A copy, because DT_CALCRECT writes to the rectangle and the case is const.
    RECT rect = c.rect;
    int result = DrawText(dib.dc, c.text.c_str(), -1, &rect, c.format);
    // W is the width of the whole text on one line, measured while the font is still selected.
    c.check(result, rect, InkOf(dib, kCanvasWidth, kCanvasHeight), tm.tmHeight, Width(dib.dc, c.text));
    SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Wider than the 80 and 90 pixel rectangles it is used with, so it has to be wrapped or cut there.
const std::u16string kLong = u"one two three four five six seven eight nine ten eleven twelve";

INSTANTIATE_TEST_SUITE_P(
    Gdi, DrawTextFormats,
    testing::Values(DrawCase{"SingleLineLeft",
                             u"Kelvo",
                             DT_SINGLELINE,
                             {0, 0, 200, 50},
                             [](int result, const RECT&, const Ink& ink, int L, int W) {
                                 EXPECT_EQ(result, L);
                                 // A little room is left because a glyph's ink need not start
                                 // exactly at its origin.
                                 EXPECT_LE(ink.left, 2);
                                 EXPECT_LE(ink.right, W + 1);
                                 EXPECT_LE(ink.bottom, L);
                             }},
                    DrawCase{"Centred",
                             u"Kelvo",
                             DT_SINGLELINE | DT_CENTER,
                             {0, 0, 200, 50},
                             [](int, const RECT&, const Ink& ink, int, int) {
                                 // The ink's middle is compared with the middle of the 200 wide
                                 // rectangle. The tolerance takes up the blank space at the sides
                                 // of the glyphs.
                                 EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
                             }},
                    DrawCase{"Right",
                             u"Kelvo",
                             DT_SINGLELINE | DT_RIGHT,
                             {0, 0, 150, 50},
                             [](int, const RECT&, const Ink& ink, int, int) {
                                 EXPECT_LE(ink.right, 150);
                                 EXPECT_GE(ink.right, 146);
                             }},
                    DrawCase{"VerticallyCentred",
                             u"Kelvo",
                             DT_SINGLELINE | DT_VCENTER,
                             {0, 0, 200, 60},
                             [](int result, const RECT&, const Ink& ink, int L, int) {
                                 // The answer runs from the rectangle's top to the bottom of the
                                 // text, not just the line height: (60 - 16) / 2 + 16 is 38.
                                 EXPECT_EQ(result, (60 - L) / 2 + L);
                                 EXPECT_GE(ink.top, (60 - L) / 2);
                                 EXPECT_LE(ink.bottom, (60 - L) / 2 + L);
                             }},
                    DrawCase{"Bottom",
                             u"Kelvo",
                             DT_SINGLELINE | DT_BOTTOM,
                             {0, 0, 200, 60},
                             [](int result, const RECT&, const Ink& ink, int L, int) {
                                 // Measured from the top again: the line starts at 60 - 16 = 44
                                 // and ends at 60.
                                 EXPECT_EQ(result, 60);
                                 EXPECT_GE(ink.top, 60 - L);
                                 EXPECT_LE(ink.bottom, 60);
                             }},
                    DrawCase{"CalculateSingleLine",
                             u"Kelvo",
                             DT_SINGLELINE | DT_CALCRECT,
                             {10, 20, 11, 21},
                             [](int result, const RECT& after, const Ink& ink, int L, int W) {
                                 EXPECT_EQ(result, L);
                                 // The left and top stay at 10 and 20 while right and bottom move
                                 // to fit the text. The starting size of one pixel is no limit.
                                 EXPECT_EQ(after.right, 10 + W);
                                 EXPECT_EQ(after.bottom, 20 + L);
                                 EXPECT_FALSE(ink.any());
                             }},
                    DrawCase{"WordBreak",
                             kLong,
                             DT_WORDBREAK,
                             {0, 0, 90, 100},
                             [](int result, const RECT&, const Ink& ink, int L, int W) {
                                 EXPECT_GE(result, 3 * L);
                                 // Wrapped text is a whole number of lines high.
                                 EXPECT_EQ(result % L, 0);
                                 EXPECT_LE(ink.right, 90);
                                 EXPECT_GT(W, 90);
                             }},
                    DrawCase{"WordBreakCalculated",
                             kLong,
                             DT_WORDBREAK | DT_CALCRECT,
                             {0, 0, 90, 10},
                             [](int result, const RECT& after, const Ink& ink, int L, int) {
                                 EXPECT_GE(result, 3 * L);  // measures past the rectangle's bottom
                                 // Equal because this rectangle's top is 0.
                                 EXPECT_EQ(after.bottom, result);
                                 EXPECT_LE(after.right, 90);
                                 EXPECT_FALSE(ink.any());
                             }},
                    DrawCase{"LinesBelowAreNotDrawn",
                             kLong,
                             DT_WORDBREAK,
                             {0, 0, 90, 20},
                             [](int result, const RECT&, const Ink& ink, int L, int) {
                                 // Lines start at 0, 16 and 32 in a rectangle 20 high. The second
                                 // starts inside, so it counts in full and is drawn cut off at 20;
                                 // the third starts below and is left out. The result is 32.
                                 EXPECT_EQ(result, 2 * L);  // the second line starts inside
                                 EXPECT_LE(ink.bottom, 20);
                             }},
                    DrawCase{"EndEllipsisFits",
                             kLong,
                             DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT,
                             {0, 0, 80, 20},
                             [](int, const RECT& after, const Ink&, int, int W) {
                                 // W is the uncut width, so the two checks together show that the
                                 // measured text was shortened.
                                 EXPECT_LE(after.right, 80);
                                 EXPECT_GT(W, 80);
                             }},
                    DrawCase{"EndEllipsisDrawn",
                             kLong,
                             DT_SINGLELINE | DT_END_ELLIPSIS,
                             {0, 0, 80, 20},
                             [](int result, const RECT&, const Ink& ink, int L, int) {
                                 EXPECT_EQ(result, L);
                                 EXPECT_LE(ink.right, 80);
                                 // The cut must keep about as much text as fits, not shrink it to
                                 // a few letters and the dots.
                                 EXPECT_GT(ink.right, 60);
                             }},
                    DrawCase{"WordEllipsisCutsToTheLinesThatFit",
                             kLong,
                             DT_WORDBREAK | DT_WORD_ELLIPSIS,
                             {0, 0, 90, 40},
                             [](int result, const RECT&, const Ink& ink, int L, int) {
                                 // Here a line must fit as a whole, unlike in the case before the
                                 // ellipsis ones: 40 / 16 * 16 is 32, so two lines count and the
                                 // third, which would end at 48, does not.
                                 EXPECT_EQ(result, 40 / L * L);
                                 EXPECT_LE(ink.bottom, 40);
                             }},
                    DrawCase{"WordEllipsisCutsALongWord",
                             u"Unbreakablewordthatgoesonandon",
                             DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_CALCRECT,
                             {0, 0, 60, 100},
                             [](int result, const RECT& after, const Ink&, int L, int) {
                                 // A single word has no place to break, so it stays on one line
                                 // and is shortened to the width.
                                 EXPECT_EQ(result, L);
                                 EXPECT_LE(after.right, 60);
                             }},
                    DrawCase{"LongWordWithoutEllipsisOverflows",
                             u"Unbreakablewordthatgoesonandon",
                             DT_WORDBREAK | DT_CALCRECT,
                             {0, 0, 60, 100},
                             [](int result, const RECT& after, const Ink&, int L, int W) {
                                 EXPECT_EQ(result, L);
                                 // Without an ellipsis the word is neither broken nor cut: the
                                 // rectangle grows past its 60 pixels to the word's full width.
                                 EXPECT_EQ(after.right, W);
                             }},
                    DrawCase{"LineBreaks",
                             u"a\r\nb\nc",
                             DT_CALCRECT,
                             {0, 0, 100, 100},
                             [](int result, const RECT&, const Ink&, int L, int) { EXPECT_EQ(result, 3 * L); }},
                    DrawCase{"LineBreaksInASingleLine",
                             u"a\r\nb\nc",
                             DT_SINGLELINE | DT_CALCRECT,
                             {0, 0, 100, 100},
                             [](int result, const RECT&, const Ink&, int L, int) { EXPECT_EQ(result, L); }},
                    DrawCase{"Empty",
                             u"",
                             DT_SINGLELINE,
                             {0, 0, 100, 100},
                             [](int result, const RECT&, const Ink& ink, int, int) {
                                 // Empty text answers 0, not the height of one line.
                                 EXPECT_EQ(result, 0);
                                 EXPECT_FALSE(ink.any());
                             }}),
    [](const testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

// DrawText turns a doubled ampersand into one and drops a single one, unless DT_NOPREFIX is given.
// The widths to compare with come from GetTextExtentPoint32, which takes ampersands as plain
// characters.
TEST(DrawTextPrefix, AmpersandsUnlessNoPrefix)
{
    Device d;
    d.UseDriver();
    Dib dib(8, 8, 24, BI_RGB);
    HFONT font = Font(u"Tahoma", 16);
    SelectObject(dib.dc, font);
    auto measured = [&](const char16_t* text, UINT format) {
        // With left at 0, the right edge that DT_CALCRECT writes is the text's width.
        RECT r{0, 0, 1, 1};
        DrawText(dib.dc, text, -1, &r, format | DT_SINGLELINE | DT_CALCRECT);
        return r.right;
    };
    EXPECT_EQ(measured(u"a&&b", 0), Width(dib.dc, u"a&b"));
    EXPECT_EQ(measured(u"&ab", 0), Width(dib.dc, u"ab"));
    EXPECT_EQ(measured(u"&ab", DT_NOPREFIX), Width(dib.dc, u"&ab"));
    SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(DrawTextColours, AntiAliasedInTheTextColourOverTheBackgroundMode)
{
    Device d;
    d.UseDriver();
    Dib dib(100, -30, 24, BI_RGB);
    HFONT font = Font(u"Tahoma", 20);
    SelectObject(dib.dc, font);
    SetTextColor(dib.dc, RGB(0, 0, 0));
    SetBkColor(dib.dc, RGB(0, 255, 0));
    // Counts the pixels that satisfy a predicate, handing it red, green and blue in that order
    // although memory holds blue first.
    auto count = [&](auto predicate) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                const uint8_t* p = dib.bits + y * dib.stride + x * 3;
                if (predicate(p[2], p[1], p[0])) ++n;
            }
        return n;
    };
    RECT r{0, 0, 100, 30};
    for (int mode : {TRANSPARENT, OPAQUE}) {
        // Painting everything red again removes the text of the previous mode, so the counts
        // belong to one mode at a time.
        dib.Fill(r, RGB(255, 0, 0));
        SetBkMode(dib.dc, mode);
        DrawText(dib.dc, u"Kelvo", -1, &r, DT_SINGLELINE);
        int black = count([](int red, int green, int blue) { return red == 0 && green == 0 && blue == 0; });
        int green = count([](int red, int g, int) { return red == 0 && g == 255; });
        // Between the text colour and what is under it (red, or green in OPAQUE).
        int blended = count([](int red, int g, int) { return (red > 0 && red < 255) || (g > 0 && g < 255); });
        EXPECT_GT(black, 0);
        EXPECT_GT(blended, 0) << "edges are anti-aliased";
        // TRANSPARENT leaves the red showing between the strokes. OPAQUE first paints the
        // background colour behind the text.
        if (mode == TRANSPARENT) EXPECT_EQ(green, 0);
        else EXPECT_GT(green, 0);
    }
    SelectObject(dib.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// ---- window device contexts on the screen ---------------------------------------

TEST(WindowDc, FillsAndTextLandOnTheScreenInsideTheWindow)
{
    Device d(fixture::OnProfile("qvga"));
    fixture::Program& a = d.Start("a");
    HWND w = a.NewWindow("w");
    a.Run([&] {
        // The window covers x from 20 to 139 and y from 30 to 89 on the 240 by 320 screen, and the
        // pixel checks below rest on these numbers.
        SetWindowPos(w, nullptr, 20, 30, 120, 60, SWP_NOZORDER);
        HDC dc = GetDC(w);
        // An ASSERT inside this lambda leaves just the lambda; the rest of the test still runs.
        ASSERT_NE(dc, nullptr);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        RECT beyond{-10, -10, 500, 500};  // clipped to the window
        // Read right before the fill, so that a change can be put down to the fill and not to the
        // window being moved.
        uint32_t generation = display::Framebuffer()->generation.load();
        FillRect(dc, &beyond, blue);
        EXPECT_NE(display::Framebuffer()->generation.load(), generation) << "viewers learn of the change";
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        HFONT font = Font(u"Tahoma", 20, FW_BOLD);
        SelectObject(dc, font);
        RECT text{0, 0, 120, 60};
        DrawText(dc, u"Kelvo", -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        DeleteObject(blue);
        ReleaseDC(w, dc);
    });
    std::string file = d.root() + "/window.png";
    d.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, 240);
    ASSERT_EQ(image.height, 320);
    // The first two points lie inside, the second being the window's last pixel. The next three
    // are just past its left, right and bottom edges and must still be black.
    EXPECT_EQ(image.At(21, 31), 0x0000FFu);
    EXPECT_EQ(image.At(139, 89), 0x0000FFu);
    EXPECT_EQ(image.At(19, 30), 0u);
    EXPECT_EQ(image.At(140, 60), 0u);
    EXPECT_EQ(image.At(80, 90), 0u);
    int white = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            bool in = x >= 20 && x < 140 && y >= 30 && y < 90;
            uint32_t p = image.At(x, y);
            if (p == 0xFFFFFFu) ++white;
            if (!in && p != 0) ++outside;
        }
    // Pure white comes from the text alone. Edge pixels mixed with the blue are not counted, so
    // the bound is kept low.
    EXPECT_GT(white, 20);
    EXPECT_EQ(outside, 0);
}

// On a turned screen GDI draws in the turned coordinates: what a screenshot
// shows. Panel (x, y) of the qvga panel for turned (x, y):
struct TurnedDcCase {
    const char* name;
    int degrees;
    int width, height;  // turned
    // The mapping is written out for each case and not taken from the display code, so the test
    // has its own idea of where a pixel belongs.
    int (*panelX)(int x, int y);
    int (*panelY)(int x, int y);
};

class TurnedWindowDc : public testing::TestWithParam<TurnedDcCase> {};

// Draws a white square at the turned origin and looks for it twice: in the screenshot, which is in
// turned coordinates, and in the panel's memory, which keeps its upright layout at any angle.
TEST_P(TurnedWindowDc, FillsAndCopiesLandAtTheTurnedPlace)
{
    const TurnedDcCase& c = GetParam();
    Device d(fixture::OnProfile("qvga"));
    d.Control({"rotate", std::to_string(c.degrees)});
    d.UseDriver();
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    RECT corner{0, 0, 10, 10};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &corner, white);
    std::string file = d.root() + "/turned.png";
    d.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    EXPECT_EQ(image.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.At(9, 9), 0xFFFFFFu);
    EXPECT_EQ(image.At(10, 9), 0u);
    EXPECT_EQ(image.At(9, 10), 0u);
    EXPECT_EQ(image.At(c.width - 1, c.height - 1), 0u);
    const uint8_t* panel = FramebufferPixels(display::Framebuffer());
    auto lit = [&](int x, int y) {
        // The panel has 240 pixels of 2 bytes in a row, hence 480. In the Quarter case, turned (9,
        // 0) is panel (0, 310), at byte 480 * 310 = 148800.
        const uint8_t* at = panel + 2 * c.panelX(x, y) + 480 * c.panelY(x, y);
        return at[0] == 0xFF && at[1] == 0xFF;
    };
    // All four corners of the square are tested, as a mapping with a flipped axis would put it in
    // another corner of the panel.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {0, 9}, {9, 9}})
        EXPECT_TRUE(lit(x, y)) << x << "," << y;
    EXPECT_FALSE(lit(10, 0));
    EXPECT_FALSE(lit(0, 10));

    // A copy within the screen that overlaps itself, down and to the right.
    d.UseDriver();
    // The square at 0 to 9 is copied to 5 to 14 and both stay lit. So (14, 14) comes from the copy
    // and (2, 2) from the original, while (12, 2) and (2, 12) lie in the notches beside the two
    // squares and stay black.
    EXPECT_TRUE(BitBlt(dc, 5, 5, 10, 10, dc, 0, 0, SRCCOPY));
    ReleaseDC(nullptr, dc);
    d.Control({"screenshot", file});
    image = shot::Read(file);
    EXPECT_EQ(image.At(14, 14), 0xFFFFFFu);
    EXPECT_EQ(image.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(image.At(15, 15), 0u);
    EXPECT_EQ(image.At(12, 2), 0u);
    EXPECT_EQ(image.At(2, 12), 0u);
}

// Width and height swap at 90 and 270 degrees. The turned origin falls on a different corner of
// the panel each time: top left, bottom left at (0, 319), bottom right at (239, 319), and top
// right at (239, 0).
INSTANTIATE_TEST_SUITE_P(
    Gdi, TurnedWindowDc,
    testing::Values(
        TurnedDcCase{"Upright", 0, 240, 320, [](int x, int) { return x; }, [](int, int y) { return y; }},
        TurnedDcCase{"Quarter", 90, 320, 240, [](int, int y) { return y; }, [](int x, int) { return 319 - x; }},
        TurnedDcCase{"Half", 180, 240, 320, [](int x, int) { return 239 - x; }, [](int, int y) { return 319 - y; }},
        TurnedDcCase{"ThreeQuarters", 270, 320, 240, [](int, int y) { return 239 - y; }, [](int x, int) { return x; }}),
    [](const testing::TestParamInfo<TurnedDcCase>& info) { return info.param.name; });

TEST(WindowDc, PaintBracketsThePaintOfAnInvalidatedWindow)
{
    Device d(fixture::OnProfile("qvga,555"));
    fixture::Program& a = d.Start("a");
    HWND w = a.NewWindow("w");
    // Must come before the handler is installed, so that this first paint isn't counted below.
    d.Idle();  // the paint of a window that was shown
    std::atomic<int> paints{0};
    d.React(w, WM_PAINT, [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
        ++paints;
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted. Without it WM_PAINT would keep coming and
        // the count would not stay at 1.
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        // The invalidation below passes no rectangle, so rcPaint covers the whole client area.
        FillRect(dc, &ps.rcPaint, green);
        DeleteObject(green);
        EndPaint(hwnd, &ps);
        return 0;
    });
    a.Run([&] { InvalidateRect(w, nullptr, TRUE); });
    d.Take();
    EXPECT_EQ(paints.load(), 1);
    std::string file = d.root() + "/paint.png";
    d.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    // Full green must read back as FF although 555 stores it in 5 bits. The test sets no position,
    // so it relies on NewWindow's own: the window has to cover (50, 50) and leave out (100, 100).
    EXPECT_EQ(image.At(50, 50), 0x00FF00u);
    EXPECT_EQ(image.At(100, 100), 0u);
}

}  // namespace
