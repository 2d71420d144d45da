// The thumbnail grid as the user sees it: the folder's pictures listed,
// sorted and drawn by the worker into their cells under the title, bad
// files as "file corrupted.", odd names listed, the refresh, and the grid's
// size and scroll range for long folders.
#include "browser/picture_grid.h"
#include "platform/shell_notify.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using browserfixture::Browser;
using browserfixture::WriteBytes;
using browserfixture::WriteJpeg;

constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

bool Near(uint32_t rgb, uint32_t want)
{
    // The shifts take blue, green and red in turn, each allowed to be off by 24, since JPEG is
    // lossy: 0x00FC00 still counts as green.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(rgb >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(a - b) > 24) return false;
    }
    return true;
}

class Grid : public Browser {};

class QvgaGrid : public Browser {
protected:
    QvgaGrid() : Browser("qvga") {}
};

TEST_F(QvgaGrid, MoreRowsThanAByteHoldsScrollToTheLast)
{
    // 4 columns of 60 pixels: 1100 pictures make 275 rows.
    for (int i = 0; i < 1100; ++i) WriteBytes(Pictures() + "/p" + std::to_string(10000 + i) + ".jpg", "");
    // The files are empty, which is enough here: the rows are counted from the listing, not from
    // decoded pictures.
    ASSERT_TRUE(Start());
    const BrowserState state = State();
    EXPECT_EQ(state.grid.rows, 275);
    // 160 - 16500 = -16340. The position falls as the grid scrolls down, so the end of the range
    // is its lowest value.
    EXPECT_EQ(state.scroll.lowest, 320 / 2 - 275 * 60);
    EXPECT_EQ(state.grid.surfaceHeight, 480 + 275 * 60);
    // More presses than the 275 rows, so the position also has to stop at its limit.
    for (int i = 0; i < 500; ++i) device.Control({"key", "VK_DOWN"});
    Settle();
    EXPECT_EQ(State().scroll.position, state.scroll.lowest) << "the last rows can be reached";
}

TEST_F(Grid, ThePicturesAppearInNameOrderWithTheBrokenOneAsPlaceholder)
{
    WriteJpeg(Pictures() + "/blue.jpg", 1600, 1200, kBlue);
    WriteJpeg(Pictures() + "/green.jpg", 1600, 1200, kGreen);
    WriteJpeg(Pictures() + "/red.JPG", 1600, 1200, kRed);
    const std::string whole = browserfixture::ReadBytes(Pictures() + "/blue.jpg");
    // Cut to at most 3000 bytes, the copy begins as a proper JPEG and breaks off, so it is listed
    // by name but cannot be drawn as blue.
    WriteBytes(Pictures() + "/broken.jpg", whole.substr(0, 3000));
    ASSERT_TRUE(Start());
    Advance(200);
    const shot::Image screen = Screen("grid");
    ASSERT_EQ(screen.width, 480);
    // The samples at x 60, 180, 300 and 420 are the centres of four columns 120 wide. broken.jpg
    // sorts between blue and green and takes the second.
    EXPECT_TRUE(Near(screen.At(60, 158), kBlue)) << std::hex << screen.At(60, 158);
    const uint32_t placeholder = screen.At(180, 130);
    EXPECT_FALSE(Near(placeholder, kBlue) || Near(placeholder, kGreen) || Near(placeholder, kRed));
    EXPECT_TRUE(Near(screen.At(300, 158), kGreen)) << std::hex << screen.At(300, 158);
    EXPECT_TRUE(Near(screen.At(420, 158), kRed)) << std::hex << screen.At(420, 158);
    const BrowserState state = State();
    ASSERT_EQ(state.grid.pictures.size(), 4u);
    EXPECT_EQ(std::u16string(state.grid.pictures[1].path), u"\\My Documents\\My Pictures\\broken.jpg");
}

TEST_F(Grid, FilesCopiedInWhileTheGridShowsAreListed)
{
    WriteJpeg(Pictures() + "/a.jpg", 64, 48, kBlue);
    ASSERT_TRUE(Start());
    ASSERT_EQ(State().grid.pictures.size(), 1u);
    WriteJpeg(Pictures() + "/b.jpg", 64, 48, kGreen);
    Advance(100);
    ASSERT_EQ(State().grid.pictures.size(), 2u);
    // x 130 lies in the second column, 120 to 239, where b.jpg belongs after a.jpg.
    EXPECT_TRUE(Near(Screen("copied").At(130, 120), kGreen)) << "drawn by a pass after the refresh";
    std::filesystem::remove(Pictures() + "/a.jpg");
    Advance(100);
    EXPECT_EQ(State().grid.pictures.size(), 1u);
}

TEST_F(Grid, QueuedFolderChangesMakeOneRefresh)
{
    ASSERT_TRUE(Start());
    auto listings = [this] {
        int count = 0;
        // Adds 1 for a log line that holds the marker, so lines are counted, not occurrences.
        for (const std::string& line : LogLines()) count += line.find("LoadTN(B)") != std::string::npos;
        return count;
    };
    // Starting has already logged listings of its own, so the test compares with this count rather
    // than with zero.
    const int before = listings();
    OnBrowser([] {
        for (int i = 0; i < 3; ++i) {
            // The message is posted and handled later, so its record must outlive this lambda and
            // comes from the heap. calloc zeroes the fields not set here. Posting three in one go
            // puts them in the queue together.
            auto* record = static_cast<FILECHANGENOTIFY*>(std::calloc(1, sizeof(FILECHANGENOTIFY)));
            record->fci.wEventId = SHCNE_CREATE;
            PostMessage(browser.program.mainWindow, suite::WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(record));
        }
    });
    Advance(100);
    EXPECT_EQ(listings(), before + 1);
}

}  // namespace
