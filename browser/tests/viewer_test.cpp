// The picture view as the user drives it: opening a thumbnail, paging with
// flicks, keys and buttons, the bounce at the ends, the turns, the zoom and
// its steps, pans and double tap, and deleting pictures.
#include "browser/picture_view.h"
#include "browser/tests/browser_fixture.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

// The tests write pictures of one flat colour, open one from the grid, and send taps, drags or
// keys. They then compare the viewer's state with the expected index, rotation or zoom, and often
// sample single pixels of a screenshot, where the colour tells which picture is shown. Viewer
// provides the pictures and the opening step, and the fixtures for flicks, turns, zoom and
// deletion build on it. Time is moved on by hand, so slides and bounces must be given time to end
// before a pixel is read.
constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
constexpr int kFirstCellX = 60, kFirstCellY = 158;

// JPEG coding shifts colours a little, so each channel may differ by up to 24. 0x0C00F0 still
// counts as 0x0000FF, with differences of 12, 0 and 15.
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
        // The names sort into indexes 0, 1 and 2. The default 960 x 1280 has the shape of the 480
        // x 640 screen and fills it; tests that need black margins pass other sizes.
        WriteJpeg(Pictures() + "/a.jpg", width, height, kBlue);
        WriteJpeg(Pictures() + "/b.jpg", width, height, kGreen);
        WriteJpeg(Pictures() + "/c.jpg", width, height, kRed);
    }
    void OpenAt(int index)
    {
        ASSERT_TRUE(Start());
        Advance(200);
        // Cells are 120 pixels wide, so index 2 is tapped at x 300. This reaches the first row
        // only, indexes 0 to 3.
        Tap(kFirstCellX + 120 * index, kFirstCellY);
        Advance(500);
        ASSERT_EQ(State().place.mode, BrowsePicture);
    }
    ViewerState View() { return State().viewer; }
};

TEST_F(Viewer, AThumbnailTapShowsThePictureFullScreenAndAHeldTapTheBars)
{
    ThreePictures();
    OpenAt(0);
    shot::Image screen = Screen("viewer");
    EXPECT_TRUE(Near(screen.At(240, 320), kBlue)) << std::hex << screen.At(240, 320);
    // This pixel lies where the bottom bar would be.
    EXPECT_TRUE(Near(screen.At(240, 600), kBlue)) << "no bars yet";
    EXPECT_EQ(View().currentIndex, 0);
    Tap(240, 320, 150);
    Advance(300);
    EXPECT_FALSE(State().frame.buttonBarShown) << "a tap of 150 ms toggles nothing";
    // Holding for 300 ms brings in the bars, where 150 ms was too short.
    Tap(240, 320, 300);
    Advance(300);
    EXPECT_TRUE(State().frame.buttonBarShown);
    screen = Screen("viewer_bars");
    EXPECT_FALSE(Near(screen.At(5, 600), kBlue)) << "the bottom bar over the picture";
    EXPECT_FALSE(Near(screen.At(5, 60), kBlue)) << "the top bar";
}

// A drag from fromX to toX and the index it must end on. A smaller toX is a flick to the left.
struct FlickCase {
    const char* name;
    int start;
    int fromX, toX;
    int index;
};

class Flicks : public Viewer, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(Flicks, PageOrBounceAtTheEnds)
{
    const FlickCase& c = GetParam();
    ThreePictures();
    OpenAt(c.start);
    Drag(c.fromX, 320, c.toX, 320, 200);
    // Leaves time for the slide or the bounce to finish, so the centre pixel belongs to one
    // picture.
    Advance(500);
    EXPECT_EQ(View().currentIndex, c.index);
    // The order has to match the one in which ThreePictures assigns its colours.
    const uint32_t colours[] = {kBlue, kGreen, kRed};
    const shot::Image screen = Screen(std::string("flick_") + c.name);
    EXPECT_TRUE(Near(screen.At(240, 320), colours[c.index])) << std::hex << screen.At(240, 320);
}

// In the two end cases the index stays where it started, as there is no picture on that side.
INSTANTIATE_TEST_SUITE_P(Table, Flicks,
                         ::testing::Values(FlickCase{"LeftShowsTheNext", 0, 400, 100, 1},
                                           FlickCase{"RightShowsThePrevious", 1, 100, 400, 0},
                                           FlickCase{"RightAtTheFirstBounces", 0, 100, 400, 0},
                                           FlickCase{"LeftAtTheLastBounces", 2, 400, 100, 2}),
                         [](const ::testing::TestParamInfo<FlickCase>& info) { return info.param.name; });

TEST_F(Viewer, AHeldArrowSlidesInEightStepsThenInFourAfterHalfASecond)
{
    for (int i = 0; i < 5; ++i) WriteJpeg(Pictures() + "/p" + std::to_string(i) + ".jpg", 64, 48, kBlue);
    OpenAt(0);
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) {
        // The key-downs come at 0, 300 and 600 ms without a release. Only the third is past half a
        // second, so it alone slides in four steps.
        FromService(WM_KEYDOWN, VK_RIGHT);
        steps.push_back(View().lastSlideSteps);
        Advance(300);
    }
    FromService(WM_KEYUP, VK_RIGHT);
    EXPECT_EQ(steps, (std::vector<int>{8, 8, 4}));
    // Each of the three key-downs also moved one picture on.
    EXPECT_EQ(View().currentIndex, 3);
    FromService(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(View().lastSlideSteps, 8) << "the release forgot the first key-down";
}

TEST_F(Viewer, AHeldNextButtonRepeatsFastAfterHalfASecond)
{
    for (int i = 0; i < 6; ++i) WriteJpeg(Pictures() + "/p" + std::to_string(i) + ".jpg", 64, 48, kBlue);
    OpenAt(0);
    // The button is on the bottom bar, so the bars must be shown first.
    Tap(240, 320, 300);
    Advance(300);
    // The button's place is taken from the browser's own layout; 20 pixels in from its left edge
    // lies on the button.
    const BrowserLayout l = State().layout;
    const int nextX = l.nextX + 20, barY = l.bottomBarTop + l.barHeight / 2;
    Tap(nextX, barY, 100);
    EXPECT_EQ(View().currentIndex, 1) << "a short press moves once, at the release";
    Tap(nextX, barY, 1300);
    const ViewerState v = View();
    // From index 1, a single move at the release would only reach 2, so 3 proves a repeat. The
    // exact number is left open.
    EXPECT_GE(v.currentIndex, 3) << "repeated while held";
    EXPECT_TRUE(State().frame.buttonBarShown) << "the bars stay";
}

struct TurnCase {
    const char* name;
    // Picks the third of the 480-pixel screen: 60 is left, 240 is middle and 420 is right.
    int x;
    bool down;
    ScreenRotation rotation;
};

class Turns : public Viewer, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, AVerticalDragTurnsByItsThird)
{
    const TurnCase& c = GetParam();
    ThreePictures(640, 480);
    OpenAt(0);
    Drag(c.x, c.down ? 150 : 450, c.x, c.down ? 450 : 150, 300);
    Advance(300);
    const ViewerState v = View();
    EXPECT_EQ(v.pictureRotation, c.rotation);
    // A vertical drag must not page as well.
    EXPECT_EQ(v.currentIndex, 0);
    if (c.rotation == ScreenRotation90 || c.rotation == ScreenRotation270) {
        // The box keeps the picture's own axes: on its side, the 640 x 480 picture fits the 480 x
        // 640 screen at full size, so its width stays 640.
        EXPECT_EQ(v.fitBox.cx, 640);
        EXPECT_EQ(v.fitBox.cy, 480);
    }
}

// The two sides work like the rim of a wheel: down on the right and up on the left both turn
// forward.
INSTANTIATE_TEST_SUITE_P(Table, Turns,
                         ::testing::Values(TurnCase{"RightThirdDownForward", 420, true, ScreenRotation90},
                                           TurnCase{"RightThirdUpBack", 420, false, ScreenRotation270},
                                           TurnCase{"LeftThirdDownBack", 60, true, ScreenRotation270},
                                           TurnCase{"LeftThirdUpForward", 60, false, ScreenRotation90},
                                           TurnCase{"MiddleThirdNothing", 240, true, ScreenRotation0}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return info.param.name; });

TEST_F(Viewer, FourForwardTurnsComeBackUpright)
{
    ThreePictures(640, 480);
    OpenAt(1);
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i) {
        OnBrowser([] { TurnPicture(true); });
        codes.push_back(View().pictureRotation);
    }
    // The rotation codes are not numbered in sequence: 270 degrees is 4, not 3.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 4, 0}));
    Advance(100);
    const shot::Image screen = Screen("turned_back");
    EXPECT_TRUE(Near(screen.At(240, 320), kGreen));
    // Upright, the picture is shown as 480 x 360 and starts at y (640 - 360) / 2 = 140, so y 100
    // is above it.
    EXPECT_TRUE(Near(screen.At(240, 100), 0)) << "landscape again: black above";
}

class Zoom : public Viewer {
protected:
    // One 240 x 180 picture, shown at its own size.
    void Small()
    {
        // Smaller than the screen in both directions, so it is fitted at 240 x 180 and the largest
        // zoom is 480 x 360.
        WriteJpeg(Pictures() + "/a.jpg", 240, 180, kBlue);
        OpenAt(0);
    }
    SIZE ZoomSize()
    {
        const ViewerState v = View();
        return SIZE{v.zoomWidth, v.zoomHeight};
    }
};

TEST_F(Zoom, InFromTheFittedSizeStopsAtExactlyTwiceIt)
{
    Small();
    // The first key enters the zoom and already makes one step. The height follows the width: 246
    // * 180 / 240 = 184.5, cut to 184.
    device.Control({"key", "VK_UP"});
    Settle();
    ASSERT_EQ(State().place.mode, BrowseZoom);
    EXPECT_EQ(ZoomSize().cx, 246);
    EXPECT_EQ(ZoomSize().cy, 184);
    // More presses than the limit needs, so the last step must land on the limit itself and not go
    // past it.
    for (int i = 0; i < 40; ++i) device.Control({"key", "VK_UP"});
    Settle();
    EXPECT_EQ(ZoomSize().cx, 480);
    EXPECT_EQ(ZoomSize().cy, 360);
    const ViewerState v = View();
    // The zoomed picture is exactly as wide as the screen, which leaves no room to pan sideways.
    EXPECT_EQ(v.panX, 0);
    EXPECT_NEAR(v.panY, (640 - 360) / 2, 2) << "about centred";
    Advance(100);
    const shot::Image screen = Screen("zoom_full");
    EXPECT_TRUE(Near(screen.At(240, 320), kBlue));
    EXPECT_TRUE(Near(screen.At(240, 100), 0));
    EXPECT_TRUE(Near(screen.At(5, 320), kBlue)) << "as wide as the screen";
}

TEST_F(Zoom, OutStopsOnceNarrowerThan120ScaledPixelsAndTheFit)
{
    Small();
    for (int i = 0; i < 60; ++i) device.Control({"key", "VK_DOWN"});
    Settle();
    const SIZE size = ZoomSize();
    // The limit of 120 scaled pixels is 240 real ones, the same as the fitted width. The step that
    // goes below it is the last, so the width ends a little under 240.
    EXPECT_LE(size.cx, 238);
    EXPECT_GT(size.cx, 200);
    device.Control({"key", "VK_DOWN"});
    Settle();
    EXPECT_EQ(ZoomSize().cx, size.cx) << "no step below the limit";
}

TEST_F(Zoom, APanStopsAtTheEdgesAndADoubleTapLeaves)
{
    ThreePictures(960, 1280);
    OpenAt(0);
    for (int i = 0; i < 40; ++i) device.Control({"key", "VK_UP"});
    Settle();
    // Twice the fitted 480 x 640 is 960 x 1280, so the pan can range from 0 to -480 across and
    // from 0 to -640 down.
    ASSERT_EQ(ZoomSize().cx, 960);
    // Pulling right and down by 360 asks for more than is left from the middle, and the pan stops
    // at the top left corner.
    Drag(100, 200, 460, 560, 300);
    EXPECT_EQ(View().panX, 0);
    EXPECT_EQ(View().panY, 0);
    // Three drags of 440 add up to 1320 in each direction, more than either range, so both far
    // edges must stop it.
    for (int i = 0; i < 3; ++i) Drag(460, 560, 20, 120, 300);
    EXPECT_EQ(View().panX, 480 - 960);
    EXPECT_EQ(View().panY, 640 - 1280);
    Tap(240, 320, 50);
    Advance(100);
    // The second short tap, 100 ms after the first, makes the double tap.
    Tap(240, 320, 50);
    EXPECT_EQ(State().place.mode, BrowsePicture);
}

TEST_F(Zoom, APictureThatCannotBeZoomedStaysInTheView)
{
    // The file still gets a cell and opens in the view, because its name ends in .jpg; only the
    // zoom needs a decoded picture.
    browserfixture::WriteBytes(Pictures() + "/broken.jpg", "not a picture");
    OpenAt(0);
    device.Control({"key", "VK_UP"});
    Settle();
    EXPECT_EQ(State().place.mode, BrowsePicture);
    EXPECT_TRUE(LogHas("Zoom Failed 1"));
}

// The picture menu's Delete and the dialog's OK, with the bars shown first.
class Deleting : public Viewer {
protected:
    void DeleteShown()
    {
        Tap(240, 320, 300);
        Advance(300);
        // Opens the picture menu from the top bar, which is why the bars had to be brought in
        // first.
        Tap(240, 72);
        Advance(500);
        Tap(240, 506);
        Advance(300);
        // The dialog must be open before the next tap, or that tap would land on the picture.
        ASSERT_EQ(State().popup.kind, PopupDeleteConfirm);
        Tap(132, 582);
        // Gives the deletion, and the slide that follows it, time to finish.
        Advance(500);
    }
    bool Exists(const char* name) { return std::filesystem::exists(Pictures() + "/" + name); }
};

// How many pictures there are, which one is deleted, and what the view must show afterwards.
struct DeleteCase {
    const char* name;
    int count;
    int index;
    const char* gone;
    int newIndex;
    uint32_t shown;
};

class DeleteTable : public Deleting, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTable, TheViewSlidesToTheNeighbour)
{
    const DeleteCase& c = GetParam();
    const uint32_t colours[] = {kBlue, kGreen, kRed};
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
    // Names and colours run in parallel, so a picture can still be told by its colour when its
    // index has changed.
    for (int i = 0; i < c.count; ++i) WriteJpeg(Pictures() + "/" + names[i], 96, 128, colours[i]);
    OpenAt(c.index);
    DeleteShown();
    EXPECT_FALSE(Exists(c.gone));
    const BrowserState state = State();
    ASSERT_EQ(static_cast<int>(state.grid.pictures.size()), c.count - 1);
    // Without a neighbour the view gives way to the grid, and the case's newIndex and shown are
    // not used.
    if (c.count == 1) {
        EXPECT_EQ(state.place.mode, BrowseThumbnailGrid);
        return;
    }
    EXPECT_EQ(state.place.mode, BrowsePicture);
    EXPECT_EQ(state.viewer.currentIndex, c.newIndex);
    EXPECT_TRUE(Near(Screen(std::string("deleted_") + c.name).At(240, 320), c.shown));
}

// The previous picture takes over: deleting 1 shows 0 and deleting 2 shows 1. Only the first has
// none before it, so the next one moves up to index 0 and green is shown.
INSTANTIATE_TEST_SUITE_P(Table, DeleteTable,
                         ::testing::Values(DeleteCase{"First", 3, 0, "a.jpg", 0, kGreen},
                                           DeleteCase{"Middle", 3, 1, "b.jpg", 0, kBlue},
                                           DeleteCase{"Last", 3, 2, "c.jpg", 1, kGreen},
                                           DeleteCase{"Only", 1, 0, "a.jpg", 0, 0}),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST_F(Deleting, TheOnlyPictureGoneLeavesTheEmptyGrid)
{
    WriteJpeg(Pictures() + "/a.jpg", 96, 128, kBlue);
    OpenAt(0);
    DeleteShown();
    Advance(300);
    const shot::Image screen = Screen("deleted_only_grid");
    // The centre of the first cell, where the deleted picture's thumbnail was.
    EXPECT_FALSE(Near(screen.At(60, 158), kBlue)) << "no thumbnail left";
    EXPECT_EQ(State().scroll.lowest, 0);
}

TEST_F(Deleting, AReadOnlyPictureStaysWithTheSystemsTextAndIsShownAgain)
{
    ThreePictures(96, 128);
    // Without write permission the deletion is refused, which leads to the message checked further
    // down.
    std::filesystem::permissions(Pictures() + "/b.jpg", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    OpenAt(1);
    DeleteShown();
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("Deletion Failed - Access is denied."), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Message"), std::string::npos) << boxes;
    // The message has to be closed before the view can show the picture again.
    device.Control({"dialog", "press", "OK"});
    Advance(100);
    EXPECT_TRUE(Exists("b.jpg"));
    const BrowserState state = State();
    EXPECT_EQ(state.grid.pictures.size(), 3u);
    // After the failed deletion both the list and the position are as before.
    EXPECT_EQ(state.viewer.currentIndex, 1);
    EXPECT_TRUE(Near(Screen("readonly").At(240, 320), kGreen)) << "decoded again, not the null picture";
    // The neighbours kept their decoded pictures: the next one still zooms.
    device.Control({"key", "VK_RIGHT"});
    // Zooming works only on a picture that could be decoded, so reaching BrowseZoom on c.jpg shows
    // that its picture is still there.
    device.Control({"key", "VK_UP"});
    Settle();
    EXPECT_EQ(State().place.mode, BrowseZoom);
}

}  // namespace
