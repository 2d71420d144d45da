// The content browser's picture view on a booted phone with the real lock
// screen: a thumbnail opens its photo full screen, flicks page to the next
// one and back, the zoom key enlarges it, and the picture menu makes the
// zoomed window the portrait wallpaper as a bitmap, which the lock screen
// then shows.
#include "tests/e2e/e2e.h"

#include "platform/tests/picture_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using e2e::Phone;

namespace {

using e2e::kSuiteKey;
constexpr const char* kBrowser = "\\Program Files\\Kelvo\\KelvoC.exe";
// The same 3:4 shape as the 480x640 screen, 4.05 photo pixels to each screen pixel both ways, so
// the whole photo fills the screen without borders.
constexpr uint32_t kWidth = 1944, kHeight = 2592;

// A 5-megapixel photo: one colour, or red rising to the right and blue downwards.
void WritePhoto(const std::string& path, bool gradient, uint32_t rgb)
{
    // In the gradient, red tells the column and blue the row, while green stays 0x40, so a pixel's
    // colour shows which part of the photo it came from. Red runs from 0 at x = 0 to 254 at x =
    // 1943. The rgb argument counts only for a flat photo.
    const pictures::Bytes bytes =
        pictures::JpegOf(kWidth, kHeight, 3, JCS_RGB, 85, false, [&](uint8_t* row, uint32_t y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                row[3 * x] = gradient ? static_cast<uint8_t>(x * 255 / kWidth) : static_cast<uint8_t>(rgb >> 16);
                row[3 * x + 1] = gradient ? 0x40 : static_cast<uint8_t>(rgb >> 8);
                row[3 * x + 2] = gradient ? static_cast<uint8_t>(y * 255 / kHeight) : static_cast<uint8_t>(rgb);
            }
        });
    ASSERT_TRUE(pictures::SaveFile(path, bytes)) << path;
}

// Each channel may differ by the tolerance. Comparisons with the saved bitmap pass a tighter one
// than the default, which serves for the colours worked out by hand.
bool Near(uint32_t rgb, uint32_t want, int tolerance = 40)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > tolerance)
            return false;
    return true;
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string,
// which the caller's size check then catches.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: E0 01 00 00 gives 480. The casts to uint8_t keep bytes from 0x80
// up from turning negative where char is signed. The caller makes sure that at + 3 lies inside the
// string.
uint32_t Le32(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The bitmap's pixel at (x, y) from the top, as 0xRRGGBB.
uint32_t BitmapAt(const std::string& bytes, int x, int y)
{
    // Pixels start after the 54 bytes of headers, bottom row first. A row is 480 * 3 = 1440 bytes,
    // a multiple of 4, so it has no padding. (0, 639) is at 54 and (0, 0) at 54 + 639 * 1440 =
    // 920214.
    const size_t at = 54 + static_cast<size_t>(639 - y) * 480 * 3 + static_cast<size_t>(x) * 3;
    // The file stores blue, green, red; this turns them round to match the screenshots.
    return static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at]);
}

class BrowserViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        phone.Must({"reg", "set", kSuiteKey, "DebugOn", "binary", "01"});
        const std::string pictures = phone.root() + "/My Documents/My Pictures";
        // The names set the order of the pages: gradient is the first thumbnail and green the page
        // after it.
        WritePhoto(pictures + "/gradient.jpg", true, 0);
        WritePhoto(pictures + "/green.jpg", false, 0x00FF00);
        WritePhoto(pictures + "/red.jpg", false, 0xFF0000);
        phone.Idle();
    }
    void Step(const std::vector<std::string>& command) const
    {
        phone.Must(command);
        phone.Advance(1000);
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(BrowserViewer, TheZoomedWindowBecomesTheLockScreensWallpaper)
{
    phone.Must({"run", kBrowser});
    phone.Advance(3000);
    Step({"tap", "60", "158", "--ms", "100"});
    const shot::Image full = phone.Screenshot("viewer_gradient");
    // Halfway down, blue is about 0x80. Red is near 0 at the left edge and about 474 * 255 / 480 =
    // 251 at the right, so both edges of the photo must be on screen.
    EXPECT_TRUE(Near(full.At(5, 320), 0x004080)) << std::hex << full.At(5, 320);
    EXPECT_TRUE(Near(full.At(474, 320), 0xFC4080)) << std::hex << full.At(474, 320);
    // A quick drag to the left pages forward, and the opposite one below pages back.
    Step({"drag", "400", "320", "100", "320", "--ms", "200"});
    EXPECT_TRUE(Near(phone.Screenshot("viewer_green").At(240, 320), 0x00FF00));
    Step({"drag", "100", "320", "400", "320", "--ms", "200"});
    EXPECT_TRUE(Near(phone.Screenshot("viewer_back").At(474, 320), 0xFC4080));
    Step({"key", "VK_UP"});
    const shot::Image zoomed = phone.Screenshot("viewer_zoomed");
    // Compares every fourth pixel both ways, 120 * 160 = 19200 points, with the view before
    // zooming. Enlarging the gradient changes colours nearly everywhere, while an unchanged view
    // would give a count near 0.
    int moved = 0;
    for (int y = 0; y < 640; y += 4)
        for (int x = 0; x < 480; x += 4) moved += zoomed.At(x, y) != full.At(x, y);
    EXPECT_GT(moved, 2000) << "the picture enlarged";
    // This tap brings up the bars. The three after it open the menu, choose the wallpaper entry
    // and pick "Portrait", so their order matters.
    Step({"tap", "240", "320", "--ms", "300"});
    phone.Must({"trace", "clear"});
    Step({"tap", "240", "72"});
    Step({"tap", "240", "434"});
    Step({"tap", "92", "582"});

    EXPECT_EQ(phone.RegGet(kSuiteKey, "Wallpaper"), "REG_SZ \\Program Files\\Kelvo\\zqvp.bmp");
    const std::string bitmap = ReadFile(phone.root() + "/Program Files/Kelvo/zqvp.bmp");
    // 54 + 480 * 640 * 3 = 921654. The test must stop on any other size, since BitmapAt indexes
    // without checking.
    ASSERT_EQ(bitmap.size(), 921654u);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    // Offsets 18 and 22 hold the width and height, and 28 the bits per pixel. A positive height
    // means the bottom row comes first, as BitmapAt expects.
    EXPECT_EQ(Le32(bitmap, 18), 480u);
    EXPECT_EQ(Le32(bitmap, 22), 640u) << "bottom-up";
    EXPECT_EQ(bitmap[28], 24);
    // The bitmap must match the zoomed view, not the whole photo.
    for (const auto& [x, y] : {std::pair{5, 320}, std::pair{240, 150}, std::pair{474, 500}, std::pair{240, 320}})
        EXPECT_TRUE(Near(BitmapAt(bitmap, x, y), zoomed.At(x, y), 16))
            << x << "," << y << ": " << std::hex << BitmapAt(bitmap, x, y) << " on screen " << zoomed.At(x, y);

    const std::vector<std::string> watched = phone.Lines("trace", {" Tarnel2 0x802A "});
    ASSERT_EQ(watched.size(), 2u) << "the empty text, then the path";
    // Each trace line begins with its time, and strtol stops at the first character after the
    // number.
    const long first = std::strtol(watched[0].c_str(), nullptr, 10),
               second = std::strtol(watched[1].c_str(), nullptr, 10);
    EXPECT_GE(second - first, 100);
    const std::vector<std::string> toKelvo = phone.Messages("Tarnel2.exe", "Kelvo");
    EXPECT_EQ(
        std::count_if(toKelvo.begin(), toKelvo.end(), [](const std::string& m) { return m.rfind("0x802A ", 0) == 0; }),
        2);

    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    const shot::Image locked = phone.Screenshot("viewer_wallpaper");
    EXPECT_TRUE(Near(locked.At(240, 320), BitmapAt(bitmap, 240, 320), 24))
        << std::hex << locked.At(240, 320) << " vs " << BitmapAt(bitmap, 240, 320);
    // A second point far to the left: red changes across the picture, so one drawn well out of
    // place would not match at both.
    EXPECT_TRUE(Near(locked.At(10, 330), BitmapAt(bitmap, 10, 330), 24))
        << std::hex << locked.At(10, 330) << " vs " << BitmapAt(bitmap, 10, 330);
}

}  // namespace
