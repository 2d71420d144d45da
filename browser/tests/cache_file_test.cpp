// The thumbnail cache file, written and read back through the phone's files
// (the cache is off in this build; its reader and writer stand ready): a
// round trip, and headers that do not agree with themselves refused before
// anything is sized.
#include "browser/picture_files.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using browserfixture::Browser;
using browserfixture::WriteBytes;

// Five 32-bit fields in the host's byte order, 20 bytes in all. The byte count is passed in
// separately so that a test can let it disagree with width and height.
std::string Header(uint32_t width, uint32_t height, uint32_t bytes)
{
    std::string out(20, '\0');
    const uint32_t fields[5] = {width, height, bytes, 0x11111111, 0x01D00000};
    std::memcpy(out.data(), fields, sizeof fields);
    return out;
}

class CacheFile : public Browser {};

TEST_F(CacheFile, AThumbnailComesBackAsItWasWritten)
{
    int saved = 0, loaded = 0;
    bool same = false;
    LONG width = 0;
    kelvoc.Run([&] {
        GfxImage thumbnail;
        thumbnail.SetSize(58, 40);
        // The largest value is 2319 * 13 = 30147, which fits a WORD, so no two pixels are equal
        // and a shifted or swapped row would be noticed.
        for (LONG i = 0; i < 58 * 40; ++i) thumbnail.pixels[i] = static_cast<WORD>(i * 13);
        saved = GfxSaveImageCache(thumbnail, u"_a.jpg.zqv");
        GfxImage read;
        // A size unlike the stored one, so the 58 x 40 found afterwards must come from the file.
        read.SetSize(4, 4);
        FILETIME written{};
        loaded = GfxLoadImageCache(read, u"_a.jpg.zqv", 58, &written);
        width = read.width;
        same = read.height == 40 && std::memcmp(read.pixels, thumbnail.pixels, thumbnail.pixelBytes) == 0 &&
               written.dwHighDateTime != 0;
    });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(width, 58);
    EXPECT_TRUE(same);
    // 20 bytes of header and 4640 of pixels at two bytes each: 4660.
    EXPECT_EQ(browserfixture::ReadBytes(device.root() + "/_a.jpg.zqv").size(), 20u + 58 * 40 * 2);
}

struct BadHeader {
    const char* name;
    std::string bytes;
};

class CacheHeaders : public CacheFile, public ::testing::WithParamInterface<BadHeader> {};

TEST_P(CacheHeaders, AreRefusedAndSizeNothing)
{
    WriteBytes(device.root() + "/bad.zqv", GetParam().bytes);
    // Starts as a success, so the 0 expected below has to come from the loader.
    int loaded = 1;
    LONG width = 0;
    kelvoc.Run([&] {
        GfxImage read;
        read.SetSize(4, 4);
        loaded = GfxLoadImageCache(read, u"bad.zqv", 58, nullptr);
        width = read.width;
    });
    EXPECT_EQ(loaded, 0);
    // Allows an image left at 4 x 4 as well as a smaller or emptied one, but none sized from a
    // refused header.
    EXPECT_LE(width, 4);
}

// Each row breaks one rule. 58 x 58 pixels need 6728 bytes, not 100. 5000 x 5000 does agree with
// its 50000000 bytes, so the limit of 58 has to refuse it. 2 x 2 needs 8 bytes and finds 3.
INSTANTIATE_TEST_SUITE_P(Table, CacheHeaders,
                         ::testing::Values(BadHeader{"Short", std::string(12, '\0')},
                                           BadHeader{"CountDisagrees", Header(58, 58, 100) + std::string(100, 'x')},
                                           BadHeader{"LargerThanAThumbnail", Header(5000, 5000, 50000000)},
                                           BadHeader{"NoPixels", Header(0, 0, 0)},
                                           BadHeader{"PixelsCut", Header(2, 2, 8) + "abc"}),
                         [](const ::testing::TestParamInfo<BadHeader>& info) { return info.param.name; });

}  // namespace
