// What the browser's frame shows, read back from the screen at both
// densities and in portrait and landscape: the thumbnails in their cells,
// the bottom bar, the grid menu's rows at rest, the wallpaper folder dialog's
// buttons and title, and the status bar with its battery, signal bars and
// the icons stepped left from the battery.
#include "browser/tests/browser_fixture.h"

#include <gtest/gtest.h>

namespace {

using browserfixture::Browser;
using browserfixture::WriteJpeg;

// Picture p0 gets the first colour, p1 the second and so on; as the names sort in that order, a
// cell's index is also its colour's index.
constexpr uint32_t kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF};

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

// Compares channel by channel, because JPEG coding shifts colours a little. With the default of
// 24, a blue of 0xE7 still passes for 0xFF and 0xE6 does not.
bool Near(uint32_t rgb, uint32_t want, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(rgb, shift) - Channel(want, shift)) > tolerance) return false;
    return true;
}

int Brightness(uint32_t rgb) { return (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / 3; }

// How many pixels of the rectangle differ between two screens.
int Differing(const shot::Image& a, const shot::Image& b, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive, so rectangles that touch share no pixel.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += a.At(x, y) != b.At(x, y);
    return count;
}

// Pixels of the rectangle darker than the status bar's light grey.
int DarkPixels(const shot::Image& screen, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += Brightness(screen.At(x, y)) < 120;
    return count;
}

// One row of the table at the end. The name serves as test suffix and as the start of the
// screenshot names. Inside Frame's methods, Screen means the fixture's screenshot method, which
// hides this type.
struct Screen {
    const char* name;
    const char* profile;
    int degrees;
};

class Frame : public Browser, public ::testing::WithParamInterface<Screen> {
protected:
    // The density has to be chosen here, because the base class builds the device in its own
    // constructor, before SetUp runs.
    Frame() : Browser(GetParam().profile) {}
    // The pictures are written before the start so that the first listing finds them. The turn
    // comes after it, so the landscape runs also cover a browser that changes its layout while
    // running.
    void SetUp() override
    {
        for (size_t i = 0; i < std::size(kColours); ++i)
            WriteJpeg(Pictures() + "/p" + std::to_string(i) + ".jpg", 400, 300, kColours[i]);
        ASSERT_TRUE(Start());
        if (GetParam().degrees != 0) {
            device.Control({"rotate", std::to_string(GetParam().degrees)});
            Settle();
        }
        Advance(300);
        // Read after the turn, on the browser's own thread; taken earlier, width and height would
        // be those of portrait.
        kelvoc.Run([&] {
            s_ = scaleShift;
            w_ = screenWidth;
            h_ = screenHeight;
        });
    }
    // Scales by shifting, as the browser's scaleShift says: with a shift of 1, S(60) is 120.
    int S(int value) const { return value << s_; }
    std::string Name(const std::string& what) const { return std::string(GetParam().name) + "_" + what; }
    void TapMenuButton()
    {
        // The position is asked for anew on each call, since it depends on the turn. The tap goes
        // to the middle of a button 32 units wide, and the 500 ms let the menu come to rest.
        const BrowserLayout l = State().layout;
        Tap(l.menuX + S(32) / 2, l.bottomBarTop + l.barHeight / 2);
        Advance(500);
    }

    // Half the zoom buttons' picture: one button.
    static int zoomWidthHalf(const BrowserLayout&) { return zoomButtons.width / 4; }

    int s_ = 0, w_ = 0, h_ = 0;
};

TEST_P(Frame, TheThumbnailsSitInTheirCells)
{
    const shot::Image screen = Screen(Name("grid"));
    ASSERT_EQ(screen.width, w_);
    // Width left over is shared out among the columns. At 640 pixels and a shift of 1, five
    // columns of 120 fit, so a cell grows to 128 and its thumbnail to 126; picture 5 then starts
    // the second row.
    const int columns = w_ / S(60), cell = w_ / columns, thumb = cell - S(2);
    for (size_t i = 0; i < std::size(kColours); ++i) {
        const int x = S(1) + cell * (static_cast<int>(i) % columns) + thumb / 2;
        const int y = S(50) + (static_cast<int>(i) / columns) * cell + thumb / 2;
        EXPECT_TRUE(Near(screen.At(x, y), kColours[i]))
            << i << " at " << x << "," << y << ": " << std::hex << screen.At(x, y);
    }
    // The bottom bar's dark band, and the light status bar above the title.
    EXPECT_LT(Brightness(screen.At(S(5), h_ - S(3))), 110);
    EXPECT_TRUE(Near(screen.At(w_ / 3, S(2)), 0xF0F0F0, 12)) << std::hex << screen.At(w_ / 3, S(2));
}

TEST_P(Frame, TheGridMenuRestsAboveTheBar)
{
    // Taken before the menu opens, as the ground against which the rows are compared.
    const shot::Image before = Screen(Name("before_menu"));
    TapMenuButton();
    const shot::Image menu = Screen(Name("menu"));
    const BrowserState state = State();
    ASSERT_EQ(state.popup.kind, PopupGridMenu);
    const int rowHeight = S(32), step = rowHeight + S(4);
    // Five rows above a gap of 15 units. With a shift of 1 a step is 64 + 8 = 72, so the menu
    // starts 30 + 360 = 390 pixels above the lower edge.
    const int top = h_ - S(15) - step * 5;
    EXPECT_EQ(state.popup.menuTop, top);
    const int left = (w_ - S(200)) / 2;
    for (int row = 0; row < 5; ++row) {
        // The last row stands 6 units further down than the even steps would put it.
        const int rowTop = top + S(4) + row * step + (row == 4 ? S(6) : 0);
        // More than half of a row's pixels must have changed, so letters alone over an unchanged
        // grid would not be enough.
        EXPECT_GT(Differing(before, menu, left, rowTop, left + S(200), rowTop + rowHeight), S(200) * rowHeight / 2)
            << "row " << row;
    }
    // The rows' texts: dark letters on the light row.
    EXPECT_GT(DarkPixels(menu, left, top + S(4), left + S(200), top + S(4) + rowHeight), S(20));
}

TEST_P(Frame, TheFolderDialogShowsItsButtonsAndTitle)
{
    TapMenuButton();
    const shot::Image menu = Screen(Name("menu_again"));
    // The top of the menu's first row, by the same sum as in the menu test; the tap 16 units below
    // it hits the row's middle.
    const int rowTop = h_ - S(15) - (S(32) + S(4)) * 5 + S(4);
    Tap(w_ / 2, rowTop + S(16));
    Advance(200);
    ASSERT_EQ(State().popup.kind, PopupWallpaperFolderChoice);
    const shot::Image dialog = Screen(Name("dialog"));
    const int buttonTop = h_ - S(50) + S(6), stateWidth = S(72);
    // The left edges of three buttons: one 10 units from the left, one centred, one 10 units from
    // the right.
    for (int x : {S(10), (w_ - stateWidth) / 2, w_ - stateWidth - S(10)}) {
        // Checked from both sides: enough dark pixels for a label, yet less than half of the area,
        // so a button that is missing over the dark ground fails too.
        int dark = DarkPixels(dialog, x, buttonTop, x + stateWidth, buttonTop + S(30));
        EXPECT_GT(dark, S(10)) << "a label in the button at " << x;
        EXPECT_LT(dark, stateWidth * S(30) / 2) << "on the light button at " << x;
    }
    // The white title over the dark dialog background.
    const int titleY = h_ - S(50) - S(15);
    // Counts near-white pixels in a strip 15 units high that ends where the 50 units of button
    // area begin.
    int bright = 0;
    for (int y = titleY; y < titleY + S(15); ++y)
        for (int x = 0; x < w_; ++x) bright += Brightness(dialog.At(x, y)) > 220;
    EXPECT_GT(bright, S(40));
}

TEST_P(Frame, TheStatusBarShowsBatterySignalAndIcons)
{
    // 15 percent without external power, which should give the low fill checked below.
    FromService(suite::WM_UpdateBattery, 15, 0);
    FromService(suite::WM_CHANGE_PHONESIGNALSTRENGTH, 100);
    FromService(suite::WM_CHANGE_SN_BLUETOOTH, 1);
    // Slot 0 is set directly on the browser's thread, before the clock moves on, so that the next
    // frames draw it.
    kelvoc.Run([] { statusIcons[0] = GlyphRing; });
    Advance(200);
    const shot::Image screen = Screen(Name("status"));
    const int bar = S(16);
    // The battery outline at the right end, the low fill inside it.
    EXPECT_GT(DarkPixels(screen, w_ - S(21), 0, w_, bar), S(10));
    // A point inside the outline. Red must lead blue by more than 40, which no grey or white fill
    // can do.
    const uint32_t fill = screen.At(w_ - S(19) + 1, S(4) + S(4));
    EXPECT_GT(Channel(fill, 16), Channel(fill, 0) + 40) << "the low battery row is red: " << std::hex << fill;
    // Slot 0 (ring, 18 wide) right next to the battery, slot 1 (Bluetooth,
    // 13 wide) next to it: each stepped left by its own scaled width.
    const int ringLeft = w_ - S(21) + S(1) - S(19);
    EXPECT_GT(DarkPixels(screen, ringLeft, 0, ringLeft + S(18), bar), S(6));
    // With a shift of 1 and a width of 480, the ring starts at 480 - 42 + 2 - 38 = 402 and this
    // icon at 402 - 28 = 374: each step is the icon's width and one unit of gap.
    const int bluetoothLeft = ringLeft - S(14);
    EXPECT_GT(DarkPixels(screen, bluetoothLeft, 0, bluetoothLeft + S(13), bar), S(6));
    // Not one dark pixel may lie in the 40 units to the left, so an icon placed too far out is
    // caught.
    EXPECT_EQ(DarkPixels(screen, bluetoothLeft - S(40), 0, bluetoothLeft - S(1), bar), 0)
        << "nothing further left: the icons do not run apart";
    // The five full signal bars at the left end, in the pressed blue.
    const uint32_t signal = screen.At(S(1) + 4 * S(4) + 1, S(11));
    EXPECT_TRUE(Near(signal, 0x5270F6, 40)) << std::hex << signal;
}

TEST_P(Frame, TheViewerShowsThePictureCentredWithItsBars)
{
    // The thumbnail's size as in the grid test, so the tap lands in the middle of the first
    // picture, the one in kColours[0].
    const int thumb = w_ / (w_ / S(60)) - S(2);
    Tap(S(1) + thumb / 2, S(50) + thumb / 2);
    Advance(500);
    ASSERT_EQ(State().place.mode, BrowsePicture);
    shot::Image screen = Screen(Name("viewer"));
    EXPECT_TRUE(Near(screen.At(w_ / 2, h_ / 2), kColours[0])) << std::hex << screen.At(w_ / 2, h_ / 2);
    // A tap on the picture itself brings up the bars that the next screenshot is checked for.
    Tap(w_ / 2, h_ / 2, 300);
    Advance(400);
    screen = Screen(Name("viewer_bars"));
    const BrowserLayout l = State().layout;
    EXPECT_LT(Brightness(screen.At(S(2), l.viewerTopBarTop + S(2))), 110) << "the top button bar";
    EXPECT_LT(Brightness(screen.At(S(2), h_ - S(2))), 110) << "the bottom button bar";
    EXPECT_GT(DarkPixels(screen, 0, 0, w_, S(16)), S(10)) << "the status bar's texts";
    // The zoom-in button: the picture grows on both sides of the middle.
    Tap(l.zoomInX + zoomWidthHalf(l), l.bottomBarTop + l.barHeight / 2);
    Tap(l.zoomInX + zoomWidthHalf(l), l.bottomBarTop + l.barHeight / 2);
    Advance(300);
    ASSERT_EQ(State().place.mode, BrowseZoom) << "a tap on the zoom-in button, right on the turned screen";
    const ViewerState v = State().viewer;
    EXPECT_GT(v.zoomWidth, v.fitWidth);
    const shot::Image zoomed = Screen(Name("zoomed"));
    EXPECT_TRUE(Near(zoomed.At(w_ / 2, h_ / 2), kColours[0]));
    const int left = v.panX, right = v.panX + v.zoomWidth;
    // The edge is checked only where more than 2 units of black remain beside the picture. One
    // zoomed beyond the screen has no visible edge, and the probe would fall outside the image.
    if (left > S(2)) {
        EXPECT_TRUE(Near(zoomed.At(left + S(2), h_ / 2), kColours[0]));
        EXPECT_TRUE(Near(zoomed.At(left - S(2), h_ / 2), 0)) << "black beside the zoomed picture";
    }
    if (right < w_ - S(2)) {
        EXPECT_TRUE(Near(zoomed.At(right - S(2), h_ / 2), kColours[0]));
    }
}

// The dialog is opened by a call on the browser's thread, not by taps. OnBrowser waits for idle,
// so the bar's flag is set once the opening has finished.
TEST_P(Frame, TheDeleteDialogOverThePictureShowsOkCancelAndThePath)
{
    const int thumb = w_ / (w_ / S(60)) - S(2);
    Tap(S(1) + thumb / 2, S(50) + thumb / 2);
    Advance(500);
    OnBrowser([] { OpenDialog(PopupDeleteConfirm); });
    OnBrowser([] { browser.frame.buttonBarShown = 1; });
    Advance(400);
    const shot::Image dialog = Screen(Name("delete"));
    const BrowserLayout l = State().layout;
    for (int x : {l.okX, l.cancelX}) {
        // The same two-sided check as in the folder dialog, here with the button positions taken
        // from the browser's layout.
        const int dark = DarkPixels(dialog, x, l.dialogButtonY, x + S(72), l.dialogButtonY + S(30));
        EXPECT_GT(dark, S(6)) << "a label in the button at " << x;
        EXPECT_LT(dark, S(72) * S(30) / 2) << "on the light button at " << x;
    }
    // The path is looked for in the lowest 12 units, across the full width.
    int bright = 0;
    for (int y = h_ - S(12); y < h_; ++y)
        for (int x = 0; x < w_; ++x) bright += Brightness(dialog.At(x, y)) > 220;
    EXPECT_GT(bright, S(20)) << "the picture's path in white at the bottom";
}

TEST_P(Frame, TheFolderListShowsItsRowsUnderTheTitle)
{
    const BrowserLayout l = State().layout;
    // The back button leads from the grid up to the folder list; 16 units in is the middle of a
    // button 32 wide.
    Tap(l.backX + S(16), l.bottomBarTop + l.barHeight / 2);
    Advance(500);
    ASSERT_EQ(State().place.mode, BrowseFolderList);
    const shot::Image screen = Screen(Name("folders"));
    // "My Pictures" in the first row, white below the rows.
    EXPECT_GT(DarkPixels(screen, S(6), S(48), w_ / 2, S(48) + S(28)), S(20));
    // Rows start at 48 units and are 28 high, so this is where a fourth row would begin: at a
    // shift of 1, y = 96 + 168 = 264.
    EXPECT_TRUE(Near(screen.At(w_ / 2, S(48) + 3 * S(28)), 0xFFFFFF, 8))
        << std::hex << screen.At(w_ / 2, S(48) + 3 * S(28));
    EXPECT_LT(Brightness(screen.At(w_ / 2, S(16) + S(4))), 200) << "the title bar";
}

// Both densities, each upright and turned by 90 degrees, so that no check can rest on one fixed
// pixel size.
INSTANTIATE_TEST_SUITE_P(Screens, Frame,
                         ::testing::Values(Screen{"QvgaPortrait", "qvga", 0}, Screen{"QvgaLandscape", "qvga", 90},
                                           Screen{"VgaPortrait", "vga", 0}, Screen{"VgaLandscape", "vga", 90}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return info.param.name; });

}  // namespace
