// The browser's own files: the wallpaper bitmap byte for byte in both
// pixel formats and the cache file names.
#include "browser/picture_files.h"
#include "foundation/tests/gfx_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t Le32(const std::vector<BYTE>& bytes, size_t at)
{
    // The top byte is widened before the shift: as an int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class Bitmap : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetUpMemoryScreen(screen, 8, 8, GfxFormat565, ScreenRotation0)); }
    // 3 x 2: the top row white, the bottom row pure blue, green and red.
    GfxImage Picture(WORD white, WORD blue, WORD green, WORD red)
    {
        GfxImage image;
        image.SetSize(3, 2);
        const WORD pixels[6] = {white, white, white, blue, green, red};
        for (int i = 0; i < 6; ++i) image.pixels[i] = pixels[i];
        return image;
    }
    MemoryScreen screen;
};

TEST_F(Bitmap, ThreeByTwoIsSeventyEightBytesBottomRowFirst)
{
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows and 54 bytes of headers
    // make 78.
    const std::vector<BYTE> bytes = BmpFileBytes(Picture(0xFFFF, 0x001F, 0x07E0, 0xF800), screen.display);
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le32(bytes, 2), 0u) << "file size";
    EXPECT_EQ(Le32(bytes, 10), 54u);
    EXPECT_EQ(Le32(bytes, 14), 40u);
    EXPECT_EQ(Le32(bytes, 18), 3u);
    EXPECT_EQ(Le32(bytes, 22), 2u) << "positive: bottom-up";
    EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
    EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
    for (size_t at = 30; at < 54; ++at) EXPECT_EQ(bytes[at], 0) << at;
    // The image's bottom row first: blue, green, red as B G R.
    const std::vector<BYTE> first(bytes.begin() + 54, bytes.begin() + 66);
    // The 5-bit channels expand by 3 zero bits, 31 to 0xF8, and 6-bit green by 2, 63 to 0xFC. The
    // last three zeros are padding.
    EXPECT_EQ(first, (std::vector<BYTE>{0xF8, 0, 0, 0, 0xFC, 0, 0, 0, 0xF8, 0, 0, 0}));
    const std::vector<BYTE> second(bytes.begin() + 66, bytes.end());
    EXPECT_EQ(second, (std::vector<BYTE>{0xF8, 0xFC, 0xF8, 0xF8, 0xFC, 0xF8, 0xF8, 0xFC, 0xF8, 0, 0, 0}));
}

TEST_F(Bitmap, A555DisplayExpandsItsOwnFormat)
{
    // Replaces the 565 screen from SetUp. Green now has 5 bits as well, so it ends at 0xF8, and
    // white is 0x7FFF.
    ASSERT_TRUE(SetUpMemoryScreen(screen, 8, 8, GfxFormat555, ScreenRotation0));
    const std::vector<BYTE> bytes = BmpFileBytes(Picture(0x7FFF, 0x001F, 0x03E0, 0x7C00), screen.display);
    ASSERT_EQ(bytes.size(), 78u);
    const std::vector<BYTE> first(bytes.begin() + 54, bytes.begin() + 63);
    EXPECT_EQ(first, (std::vector<BYTE>{0xF8, 0, 0, 0, 0xF8, 0, 0, 0, 0xF8}));
    // Byte 66 is 54 + 12, the start of the second stored row, which is the white top row.
    EXPECT_EQ(bytes[66], 0xF8);
    EXPECT_EQ(bytes[67], 0xF8);
    EXPECT_EQ(bytes[68], 0xF8);
}

TEST_F(Bitmap, AnImageWithoutPixelsGivesNoBytes)
{
    GfxImage empty;
    EXPECT_TRUE(BmpFileBytes(empty, screen.display).empty());
}

struct NameCase {
    const char16_t* path;
    const char16_t* name;
};

class CacheName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CacheName, IsOneFlatName)
{
    WCHAR name[MAX_PATH];
    GetThumbnailCacheName(GetParam().path, name);
    EXPECT_EQ(std::u16string(name), GetParam().name);
}

// The character replaced by an underscore is the path's first one, wherever it occurs, and not the
// backslash as such: ab\a becomes _b\_ and keeps its backslash. A full path starts with a
// backslash, so there the name comes out flat. An empty path leaves the bare extension.
INSTANTIATE_TEST_SUITE_P(
    Table, CacheName,
    ::testing::Values(NameCase{u"\\My Documents\\My Pictures\\a.jpg", u"_My Documents_My Pictures_a.jpg.zqv"},
                      NameCase{u"a\\b", u"_\\b.zqv"}, NameCase{u"ab\\a", u"_b\\_.zqv"}, NameCase{u"", u".zqv"}));

TEST(CacheNameLimits, APathTooLongForTheNameGivesNone)
{
    // 256 characters, 4 of extension and the terminator make 261, one more than the buffer holds.
    const std::u16string path(MAX_PATH - 4, u'x');
    // Not initialised, so the zero checked below has to come from the call.
    WCHAR name[MAX_PATH];
    GetThumbnailCacheName(path.c_str(), name);
    EXPECT_EQ(name[0], 0);
}

}  // namespace
