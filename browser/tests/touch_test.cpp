// The pen and the keys in the grid, through the device's stylus and keys:
// holds, the radius of a tap, flings, the bounce, the hiding corner, the
// arrow keys, the closing keys, and the grid menu's rows and the wallpaper
// folder dialog as the user taps them.
#include "browser/picture_grid.h"
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

// The grid at 480x640: 4 columns of 120-pixel cells from y 100.
constexpr int kFirstCellX = 60, kFirstCellY = 158;
// The bottom bar's menu button and the grid menu's rows at rest.
constexpr int kMenuX = 240, kMenuY = 600;
// Five rows of 72 pixels end 30 above the bottom edge, so the menu starts at 640 - 30 - 360 = 250.
// The first y, 290, lies in the row from 250 to 321, and the others follow 72 apart.
constexpr int kRowY[] = {290, 362, 434, 506};
// The fifth row runs from 538 to 609.
constexpr int kCancelRowY = 590;
// The three buttons of the wallpaper folder dialog.
constexpr int kDialogY = 582, kPortraitX = 92, kLandscapeX = 240, kCancelX = 388;

class Touch : public Browser {
protected:
    void WithPictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // The zero-padded numbers make the order by name the same as the order of creation.
            std::snprintf(name, sizeof name, "/p%03d.jpg", i);
            WriteJpeg(Pictures() + name, 16, 16, 0x808080);
        }
    }
    bool Minimised()
    {
        device.UseDriver();
        return IsIconic(Window()) != 0;
    }
    bool Suspended()
    {
        bool suspended = false;
        // The display object belongs to the browser's process and is therefore read from inside
        // Run.
        kelvoc.Run([&] { suspended = mainDisplay.IsSuspended(); });
        return suspended;
    }
    // Zero is the top of the grid. Scrolling down makes the position negative, as far as
    // scroll.lowest.
    int Position() { return State().scroll.position; }
    void OpenGridMenu()
    {
        Tap(kMenuX, kMenuY);
        // The menu slides in, and the row positions hold only once it has come to rest.
        Advance(500);
    }
};

TEST_F(Touch, AThumbnailIsSelectedOnlyAfterAHoldOfMoreThan80Ms)
{
    WithPictures(2);
    ASSERT_TRUE(Start());
    // The last argument is the hold in milliseconds: 50 is too short and 100 is enough.
    Tap(kFirstCellX, kFirstCellY, 50);
    EXPECT_FALSE(LogHas("Select TN:0"));
    Tap(kFirstCellX, kFirstCellY, 100);
    EXPECT_TRUE(LogHas("Select TN:0 (2)"));
}

TEST_F(Touch, APressThatMovesTenScaledPixelsLosesItsMark)
{
    WithPictures(2);
    ASSERT_TRUE(Start());
    // Ten scaled pixels are 20 real ones on this 480-pixel screen, so 19 keeps the mark and 20
    // removes it.
    for (const auto& [moved, marked] : {std::pair{19, true}, std::pair{20, false}}) {
        // The pen functions are called directly to hit the exact pixel. The value is captured as a
        // copy of its own because a structured binding cannot be captured plainly before C++20.
        OnBrowser([moved = moved] {
            PenDown(kFirstCellX, kFirstCellY);
            PenMove(kFirstCellX + moved, kFirstCellY);
        });
        EXPECT_EQ(State().pen.pressedThumbnail, marked ? 0 : -1) << moved;
        // The release ends this press, so the next round starts with a new one.
        OnBrowser([] { PenUp(kFirstCellX, kFirstCellY); });
    }
}

TEST_F(Touch, AQuickDragFlingsOnAndSlowsToAStop)
{
    WithPictures(40);
    ASSERT_TRUE(Start());
    const int lowest = State().scroll.lowest;
    // The drag itself covers 200 pixels. More than 300 of range leaves room for the fling to carry
    // on before the end stops it.
    ASSERT_LT(lowest, -300);
    Drag(240, 500, 240, 300, 100);
    const int released = Position();
    EXPECT_LT(released, 0);
    // A short wait catches the fling while it still moves; the long one further down lets it run
    // out.
    Advance(45);
    const int moving = Position();
    EXPECT_LT(moving, released) << "the fling carries on";
    Advance(3000);
    const BrowserState state = State();
    EXPECT_LT(state.scroll.position, moving);
    EXPECT_GE(state.scroll.position, lowest);
    EXPECT_EQ(state.scroll.fling.distance, 0.0) << "and stops";
}

TEST_F(Touch, ASlowDragStopsDeadAtTheRelease)
{
    WithPictures(40);
    ASSERT_TRUE(Start());
    // 60 pixels in three seconds is about 20 a second, too slow to leave a fling behind.
    Drag(240, 500, 240, 440, 3000);
    const int released = Position();
    EXPECT_LT(released, 0);
    Advance(1000);
    EXPECT_EQ(Position(), released);
}

TEST_F(Touch, ADragPastTheTopBouncesBackToIt)
{
    WithPictures(40);
    ASSERT_TRUE(Start());
    // Pulling down at the top makes the position positive, outside the normal range, until the
    // bounce brings it back to exactly 0.
    Drag(240, 200, 240, 350, 300);
    EXPECT_GT(Position(), 0);
    Advance(2000);
    EXPECT_EQ(Position(), 0);
}

TEST_F(Touch, AGridThatFitsDoesNotMove)
{
    // Five pictures fill only two rows of four columns, so there is nothing to scroll to.
    WithPictures(5);
    ASSERT_TRUE(Start());
    ASSERT_EQ(State().scroll.lowest, 0);
    Drag(240, 500, 240, 200, 100);
    Advance(500);
    EXPECT_EQ(Position(), 0);
}

TEST_F(Touch, TheArrowKeysScrollWithinTheGrid)
{
    WithPictures(40);
    ASSERT_TRUE(Start());
    device.Control({"key", "VK_UP"});
    Settle();
    EXPECT_EQ(Position(), 0) << "at the top already";
    device.Control({"key", "VK_DOWN"});
    Advance(200);
    EXPECT_EQ(Position(), -68);
    // With the first press this asks for 21 * 68 = 1428 pixels, more than the ten rows of 120
    // pixels, so the end must have stopped it.
    for (int i = 0; i < 20; ++i) device.Control({"key", "VK_DOWN"});
    Advance(500);
    EXPECT_EQ(Position(), State().scroll.lowest) << "never past the end";
}

TEST_F(Touch, TheTopRightCornerHidesTheBrowser)
{
    ASSERT_TRUE(Start());
    // Two pixels from the right edge of the 480-pixel screen.
    Tap(478, 3);
    EXPECT_TRUE(Minimised());
    EXPECT_TRUE(Suspended());
}

TEST_F(Touch, TheEndKeyClosesBackToTheSettings)
{
    ASSERT_TRUE(Start());
    const HWND settings = fixture::NamedRecorder(device, service, suite::kSettingsWindow, "KelvoSettings");
    service.Run([&] { ShowWindow(settings, SW_SHOW); });
    HWND self = Window();
    // Showing the settings may have changed the foreground window. The browser is put in front
    // again so that the key reaches it.
    service.Run([&] { SetForegroundWindow(self); });
    Settle();
    device.Control({"key", "VK_F4"});
    Advance(1000);
    EXPECT_TRUE(Minimised());
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow(), settings);
    // The key hides the browser and leaves it running; no close is under way.
    EXPECT_EQ(State().program.closing, 0);
}

TEST_F(Touch, TheGridMenuSortsAndCloses)
{
    WriteJpeg(Pictures() + "/a.jpg", 16, 16, 0x808080);
    WriteJpeg(Pictures() + "/b.jpg", 16, 16, 0x808080);
    ASSERT_TRUE(Start());
    OpenGridMenu();
    BrowserState state = State();
    ASSERT_EQ(state.popup.kind, PopupGridMenu);
    EXPECT_EQ(state.popup.menuTop, 640 - 30 - 72 * 5);
    // The second row reverses the order by name, so b.jpg comes first.
    Tap(240, kRowY[1]);
    Advance(500);
    state = State();
    EXPECT_EQ(state.popup.kind, PopupNone) << "the menu slid out";
    EXPECT_EQ(state.grid.ascending, 0);
    EXPECT_EQ(std::u16string(state.grid.pictures[0].path), u"\\My Documents\\My Pictures\\b.jpg");
    OpenGridMenu();
    // The third row sorts by time and also sets the order back to ascending.
    Tap(240, kRowY[2]);
    Advance(500);
    state = State();
    EXPECT_EQ(state.grid.sortByTime, 1);
    EXPECT_EQ(state.grid.ascending, 1);
    OpenGridMenu();
    Tap(240, kCancelRowY);
    Advance(500);
    EXPECT_EQ(State().popup.kind, PopupNone);
}

TEST_F(Touch, RefreshListsAGridThatHadNoPictures)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(State().grid.pictures.empty());
    // The file is written after the start, so the grid can learn of it only through the refresh.
    WriteJpeg(Pictures() + "/new.jpg", 16, 16, 0x808080);
    OpenGridMenu();
    Tap(240, kRowY[3]);
    Advance(500);
    EXPECT_EQ(State().grid.pictures.size(), 1u);
}

// One button of the dialog and what it may write to the registry.
struct FolderChoice {
    const char* name;
    int x;
    const char16_t* written;    // the value written, null for none
    const char16_t* untouched;  // a value that must stay absent
};

class WallpaperFolder : public Touch, public ::testing::WithParamInterface<FolderChoice> {};

TEST_P(WallpaperFolder, TheDialogsButtons)
{
    const FolderChoice& c = GetParam();
    ASSERT_TRUE(Start());
    OpenGridMenu();
    Tap(240, kRowY[0]);
    Advance(200);
    ASSERT_EQ(State().popup.kind, PopupWallpaperFolderChoice);
    Tap(c.x, kDialogY);
    Advance(1000);
    EXPECT_EQ(State().popup.kind, PopupNone);
    // A null name marks Cancel, which must write nothing and leave the browser open.
    if (c.written != nullptr) {
        DWORD bytes = 0;
        EXPECT_EQ(SuiteText(c.written, &bytes), u"\\My Documents\\My Pictures\\");
        // The path has 26 characters with its last separator; with the terminator that is 27 * 2 =
        // 54 bytes.
        EXPECT_EQ(bytes, 54u) << "with its terminator";
        EXPECT_TRUE(Minimised()) << "a pick closes the browser";
    } else {
        EXPECT_EQ(SuiteText(u"Wallpaper"), u"absent");
        EXPECT_FALSE(Minimised());
    }
    // A pick writes the value for its own orientation only, so the other one must stay absent.
    EXPECT_EQ(SuiteText(c.untouched), u"absent");
}

INSTANTIATE_TEST_SUITE_P(Table, WallpaperFolder,
                         ::testing::Values(FolderChoice{"Portrait", kPortraitX, u"Wallpaper", u"WallpaperL"},
                                           FolderChoice{"Landscape", kLandscapeX, u"WallpaperL", u"Wallpaper"},
                                           FolderChoice{"Cancel", kCancelX, nullptr, u"WallpaperL"}),
                         [](const ::testing::TestParamInfo<FolderChoice>& info) { return info.param.name; });

TEST_F(Touch, AFolderTooLongForTheValueShowsTheSystemsTextAndStays)
{
    // 259 characters with the separator in front: the value would need 260 and its terminator.
    const std::string name(259 - std::string("/My Documents/My Pictures/").size(), 'f');
    std::filesystem::create_directories(Pictures() + "/" + name);
    // The name is all plain ASCII, so widening it character by character is exact.
    const std::u16string folder = u"\\My Documents\\My Pictures\\" + std::u16string(name.begin(), name.end());
    ASSERT_EQ(folder.size(), 259u);
    ASSERT_TRUE(Start(folder));
    // Makes sure the long folder was really opened and not replaced by the root, which would make
    // the rest meaningless.
    ASSERT_EQ(std::u16string(State().place.gridFolder), folder);
    OpenGridMenu();
    Tap(240, kRowY[0]);
    Advance(200);
    Tap(kPortraitX, kDialogY);
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("KelvoC"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("too long"), std::string::npos) << boxes;
    // The box has to be closed before the browser can show whether it stayed open.
    device.Control({"dialog", "press", "OK"});
    Advance(500);
    EXPECT_EQ(SuiteText(u"Wallpaper"), u"absent");
    EXPECT_FALSE(Minimised());
}

}  // namespace
