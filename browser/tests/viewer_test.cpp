// The picture view as the user drives it: opening a thumbnail, paging with
// flicks, keys and buttons, the bounce at the ends, the turns, the zoom and
// its steps, pans and double tap, and deleting pictures.
#include "browser/picture_view.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
constexpr int kFirstCellX = 60, kFirstCellY = 158;

bool Near(uint32_t rgb, uint32_t want)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(rgb >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(a - b) > 24) return false;
    }
    return true;
}

class Viewer : public Browser {
protected:
    // Three pictures: a blue, b green, c red.
    void ThreePictures(int width = 960, int height = 1280)
    {
        WriteJpeg(Pictures() + "/a.jpg", width, height, kBlue);
        WriteJpeg(Pictures() + "/b.jpg", width, height, kGreen);
        WriteJpeg(Pictures() + "/c.jpg", width, height, kRed);
    }
    void OpenAt(int index)
    {
        ASSERT_TRUE(Start());
        Advance(200);
        Tap(kFirstCellX + 120 * index, kFirstCellY);
        Advance(500);
        ASSERT_EQ(State().place.mode, BrowsePicture);
    }
    ViewerState View() { return State().viewer; }
};

TEST_F(Viewer, AThumbnailTapShowsThePictureFullScreen)
{
    ThreePictures();
    OpenAt(0);
    const shot::Image screen = Screen("viewer");
    EXPECT_TRUE(Near(screen.At(240, 320), kBlue)) << std::hex << screen.At(240, 320);
    EXPECT_EQ(View().currentIndex, 0);
}

}  // namespace
