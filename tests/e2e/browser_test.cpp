// The content browser on a booted phone with the real lock screen: started
// from its program folder it shows the pictures of My Pictures as
// thumbnails, registers with the service, and its grid menu makes the folder
// the portrait wallpaper folder, which the lock screen then shows.
#include "tests/e2e/e2e.h"

#include "platform/tests/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using e2e::Phone;

namespace {

using e2e::kSuiteKey;
constexpr const char* kBrowser = "\\Program Files\\Kelvo\\KelvoC.exe";
// Colours are 0xRRGGBB, the order in which the screenshots' pixels are compared with them.
constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

void WriteColourJpeg(const std::string& path, uint32_t rgb)
{
    // The picture is flat, so the callback ignores the row number and fills each row alike, in the
    // order red, green, blue.
    const pictures::Bytes bytes = pictures::JpegOf(1600, 1200, 3, JCS_RGB, 85, false, [rgb](uint8_t* row, uint32_t) {
        for (uint32_t x = 0; x < 1600; ++x) {
            row[3 * x] = static_cast<uint8_t>(rgb >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(rgb);
        }
    });
    ASSERT_TRUE(pictures::SaveFile(path, bytes)) << path;
}

// Compares channel by channel, since JPEG coding and scaling shift colours a little. With blue
// wanted, 0x1020E0 passes (off by 16, 32 and 31), while 0x0000D0 fails, its blue being 47 off.
bool Near(uint32_t rgb, uint32_t want)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 40) return false;
    return true;
}

// The window's handle as trace prints wParam: in decimal.
std::string HandleOf(const std::string& windowLine)
{
    // The line's first word is the handle in hexadecimal: 0x1A becomes "26".
    return std::to_string(std::strtoul(windowLine.substr(0, windowLine.find(' ')).c_str(), nullptr, 16));
}

// Counts only lines that begin with the text. Callers end the message number with a space, so that
// a longer number with the same beginning isn't counted.
int CountOf(const std::vector<std::string>& lines, const std::string& start)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        phone.Must({"reg", "set", kSuiteKey, "DebugOn", "binary", "01"});
        const std::string pictures = phone.root() + "/My Documents/My Pictures";
        WriteColourJpeg(pictures + "/blue.jpg", kBlue);
        WriteColourJpeg(pictures + "/green.jpg", kGreen);
        // The upper-case extension is deliberate input: the grid must list this file like the
        // others.
        WriteColourJpeg(pictures + "/red.JPG", kRed);
        WriteColourJpeg(pictures + "/broken.jpg", kBlue);
        // Cut short, the file still begins as a JPEG but can't be decoded whole. It must keep its
        // place in the grid with a placeholder.
        std::filesystem::resize_file(pictures + "/broken.jpg", 4000);
        phone.Idle();
    }
    // The wait lets each tap take effect first, as the next one may aim at a menu that this one
    // opens.
    void TapAndWait(int x, int y) const
    {
        phone.Must({"tap", std::to_string(x), std::to_string(y)});
        phone.Advance(500);
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(Browser, ShowsThePicturesAndMakesTheFolderTheWallpaperFolder)
{
    phone.Must({"trace", "clear"});
    phone.Must({"run", kBrowser});
    phone.Advance(3000);
    const std::string window = phone.Window("KelvoC");
    ASSERT_NE(window.find("foreground"), std::string::npos) << window;
    const std::vector<std::string> toService = phone.Messages("KelvoC.exe", "Tarnel2");
    // Stops the test here if fewer messages came, because the next lines index the first two.
    ASSERT_GE(toService.size(), 2u);
    EXPECT_EQ(toService[0], "0x8024 " + HandleOf(window) + " 0 post");
    EXPECT_EQ(toService[1], "0x8032 " + HandleOf(window) + " 0 post");

    const shot::Image grid = phone.Screenshot("browser_grid");
    ASSERT_EQ(grid.width, 480);
    // Four thumbnails share the 480 pixels, 120 each, so x = 60, 180, 300 and 420 are their
    // middles. They stand in name order: blue, broken, green, red.
    EXPECT_TRUE(Near(grid.At(60, 158), kBlue)) << std::hex << grid.At(60, 158);
    const uint32_t placeholder = grid.At(180, 130);
    // Blue here would mean the cut file was drawn after all, and green that it was left out and
    // its neighbour moved up.
    EXPECT_FALSE(Near(placeholder, kBlue) || Near(placeholder, kGreen) || Near(placeholder, kRed))
        << std::hex << placeholder;
    EXPECT_TRUE(Near(grid.At(300, 158), kGreen)) << std::hex << grid.At(300, 158);
    EXPECT_TRUE(Near(grid.At(420, 158), kRed)) << std::hex << grid.At(420, 158);

    // Clears the start-up messages, so the counts below cover the menu's single write alone.
    phone.Must({"trace", "clear"});
    TapAndWait(240, 600);  // the menu button
    TapAndWait(240, 290);  // "Set as Kelvo Wallpaper Folder"
    TapAndWait(92, 582);   // "Portrait"
    // The value ends in a backslash, as a folder. Its 26 characters and the closing null take 27 *
    // 2 = 54 bytes.
    EXPECT_EQ(phone.Must({"--json", "reg", "get", kSuiteKey, "Wallpaper"}),
              "{\"type\": \"REG_SZ\", \"data\": \"\\\\My Documents\\\\My Pictures\\\\\", \"bytes\": 54}\n");
    const std::vector<std::string> toKelvo = phone.Messages("Tarnel2.exe", "Kelvo");
    const std::vector<std::string> watched = phone.Lines("trace", {" Tarnel2 0x802A "});
    EXPECT_EQ(watched.size(), 1u) << "the service's watch saw one write";
    EXPECT_EQ(CountOf(toKelvo, "0x802A "), 1) << "and relayed it to the lock screen";
    EXPECT_NE(phone.Window("KelvoC").find("minimized"), std::string::npos) << phone.Window("KelvoC");

    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    const shot::Image locked = phone.Screenshot("browser_wallpaper");
    // blue.jpg comes first by name, so blue shows that the lock screen took its picture from the
    // folder.
    EXPECT_TRUE(Near(locked.At(240, 330), kBlue)) << "the folder's first picture: " << std::hex << locked.At(240, 330);
}

}  // namespace
