// The lock screen's frames: the regions each element of the lock frame
// covers at both densities, the credit line's own row, wallpapers that do
// not cover the screen, the animated wallpaper's frame and advance, the
// credit line and the owner line beside it, when the frame timer keeps
// running, a frozen screen and a suspended one.
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/tests/frame_fixture.h"
#include "platform/tests/picture_files.h"
#include "platform/time.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

using lockfixture::Area;
using lockfixture::ThemedFrame;

namespace {

// Where an element of the lock frame lies in base (96 dpi) pixels on the
// 240 x 320 screen; -1 for "as wide as the picture".
struct Element {
    // Joined to the density to make the test's name, as in "vgaSliderBar".
    const char* name;
    // Only the address of a global is kept here. The table is built before a fixture has run, so
    // the picture's size must be read inside the test.
    GfxImage* image;
    // The right and bottom edges are exclusive: {0, 260, 240, 320} is the bottom 60 rows across
    // the full width.
    Area place;
    bool fillsPlace;  // every pixel of the place changes (a curtain), not only some (a text)
};

const Element LockFrameElements[] = {
    {"BottomCurtain", &framePictures.bottomCurtain, {0, 260, 240, 320}, true},
    {"SliderBar", &sliderPictures.bar, {16, 273, 224, 307}, false},
    // In its own row, one unit below the slider bar.
    {"CreditLine", &framePictures.creditLine, {0, 308, -1, 320}, false},
};

// Each test gets a pair: the density, which picks the theme for the fixture, and one row of
// LockFrameElements.
class LockFrameRegions : public ThemedFrame, public ::testing::WithParamInterface<std::tuple<const char*, Element>> {
protected:
    LockFrameRegions() : ThemedFrame(std::get<0>(GetParam())) {}
    // The parameter is a const char*, so it is wrapped in a std::string; a plain == would compare
    // addresses instead of letters.
    int Scale() const { return std::string(std::get<0>(GetParam())) == "vga" ? 2 : 1; }
};

// Finds an element by taking it away. The frame is drawn with the picture and again without it,
// and the pixels that differ are the ones the element covered. For the slider bar at "vga" they
// must lie within {32, 546, 448, 614}, twice the base place.
TEST_P(LockFrameRegions, EachElementCoversItsPlace)
{
    const Element& element = std::get<1>(GetParam());
    const int s = Scale();
    OnKelvo([] { RedrawScreen(32, 32); });
    const std::vector<WORD> with = BackBuffer();
    int pictureWidth = 0;
    OnKelvo([&] {
        // Read before Reset drops the picture, because the credit line's right edge is worked out
        // from this width.
        pictureWidth = element.image->width;
        element.image->Reset(false);
        // The first redraw may have moved the frame's state on. A fresh state keeps such movement
        // out of the comparison, but it also loses the top curtain's position, so that is put back
        // below the 16 unit status bar on the next line.
        lockFrame = LockFrameState();
        lockFrame.topCurtainY = ScaleValue(16);
        RedrawScreen(32, 32);
    });
    const Area changed = Changed(BackBuffer(), with);
    // A picture's width is already in device pixels, so the -1 case takes it as it is, while the
    // base values are multiplied by the scale.
    Area place{element.place.left * s, element.place.top * s,
               element.place.right < 0 ? pictureWidth : element.place.right * s, element.place.bottom * s};
    // An element that was not drawn at all leaves both frames equal, and the bounds below would
    // then say nothing about it.
    ASSERT_FALSE(changed.Empty());
    EXPECT_TRUE(place.Contains(changed)) << changed << " outside " << place;
    // A curtain must reach exactly from side to side. A text may start and end somewhere inside
    // its place, so for it the containment above is the whole check.
    if (element.fillsPlace) {
        EXPECT_EQ(changed.left, place.left);
        EXPECT_EQ(changed.right, place.right);
    }
}

// Two densities times three elements give six tests.
INSTANTIATE_TEST_SUITE_P(Elements, LockFrameRegions,
                         ::testing::Combine(::testing::Values("qvga", "vga"), ::testing::ValuesIn(LockFrameElements)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

class LockFrameAtDensity : public ThemedFrame, public ::testing::WithParamInterface<const char*> {
protected:
    LockFrameAtDensity() : ThemedFrame(GetParam()) {}
    int Scale() const { return std::string(GetParam()) == "vga" ? 2 : 1; }
};

// Recomputes the expected pixel from the wallpaper itself, with GfxDarken and the display's own
// blend form, and compares it with the back buffer. An alpha of 32 leaves the wallpaper as it is,
// 16 darkens it.
TEST_P(LockFrameAtDensity, TheWallpaperShowsBetweenTheCurtainsAtTheBackgroundAlpha)
{
    const int s = Scale();
    std::vector<WORD> wallpaper;
    GfxBlendForm form{};
    int topCurtainBottom = 0;
    OnKelvo([&] {
        // Copied out so that the pixels can be compared after the call into the program has ended.
        wallpaper.assign(
            framePictures.wallpaper.pixels,
            framePictures.wallpaper.pixels + framePictures.wallpaper.width * framePictures.wallpaper.height);
        form = mainDisplay.BlendForm();
        topCurtainBottom = lockFrame.topCurtainY + framePictures.topCurtain.height;
    });
    // The loop below indexes the copy with the screen's width, which is right only for a wallpaper
    // of the screen's size.
    ASSERT_EQ(wallpaper.size(), static_cast<size_t>(width_ * height_));
    for (int background : {32, 16}) {
        OnKelvo([&] { RedrawScreen(32, background); });
        const std::vector<WORD> frame = BackBuffer();
        // From the first row under the top curtain to the row before the bottom curtain, which
        // starts at 260 units. The steps of 7 and 5 take a sample of the pixels, not each one.
        for (int y = topCurtainBottom; y < 260 * s; y += 7)
            for (int x = 0; x < width_; x += 5) {
                const WORD expected = GfxDarken(wallpaper[static_cast<size_t>(y) * width_ + x], background, form);
                ASSERT_EQ(At(frame, x, y), expected) << x << "," << y << " at " << background;
            }
    }
}

// Found by removal, as in LockFrameRegions, but here the four edges must match exactly. At "vga"
// the curtain starts at row 32 and ends its own height further down.
TEST_P(LockFrameAtDensity, TheTopCurtainHangsBelowTheStatusBarAndFollowsItsPosition)
{
    const int s = Scale();
    int height = 0;
    OnKelvo([&] {
        height = framePictures.topCurtain.height;
        RedrawScreen(32, 32);
    });
    ASSERT_GT(height, 0);
    const std::vector<WORD> resting = BackBuffer();
    OnKelvo([&] {
        // Height was read above, since the picture is dropped here and its size is needed for the
        // expected bottom edge.
        framePictures.topCurtain.Reset(false);
        RedrawScreen(32, 32);
    });
    const Area changed = Changed(BackBuffer(), resting);
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.right, width_);
    EXPECT_EQ(changed.top, 16 * s);
    EXPECT_EQ(changed.bottom, 16 * s + height);
}

// The position counts down from 100 by one scale unit a frame, and the line stands at the left
// edge until it falls below 0. With a unit of 1 that takes 100 frames, with a unit of 2 only 50.
// Frame 50 at "vga" is still drawn at 0, frame 51 at -2.
TEST_P(LockFrameAtDensity, TheCreditLineStandsThenScrollsOutOnce)
{
    const int standingFrames = 100 / Scale();
    int width = 0;
    std::vector<int> lefts;
    OnKelvo([&] {
        // The 2 extra frames make sure the loop runs past the end, also when width / scaleUnit
        // rounds down. With a width of 61 and a unit of 2 there are 50 + 30 + 2 = 82 frames; the
        // last one starts at 100 - 162 = -62, beyond -61.
        width = framePictures.creditLine.width;
        // Every frame late: one scale unit each.
        for (int frame = 0; frame < standingFrames + width / scaleUnit + 2; ++frame) {
            // Set again before each draw, so that the step does not depend on how fast this loop
            // runs.
            lockFrame.lastCreditTick = GetTickCount() - 200;
            // Read before the call, because DrawCreditTicker moves the position on for the next
            // frame.
            const double before = lockFrame.creditPosition;
            DrawCreditTicker();
            // Records where the line was drawn: 0 while it stands, negative while it scrolls. The
            // value 1 marks a line that has gone; it cannot be mistaken for a place, since
            // std::min keeps places at 0 or below.
            lefts.push_back(before > -width ? static_cast<int>(std::min(before, 0.0)) : 1);
        }
    });
    ASSERT_GT(width, 0);
    for (int frame = 0; frame <= standingFrames; ++frame) EXPECT_EQ(lefts[frame], 0) << frame;
    EXPECT_LT(lefts[standingFrames + 1], 0);
    EXPECT_EQ(lefts.back(), 1);  // gone
    // Once gone it is never drawn again.
    OnKelvo([] { RedrawScreen(32, 32); });
    const std::vector<WORD> gone = BackBuffer();
    // If the line still left a trace, dropping its picture would change the frame.
    OnKelvo([] {
        framePictures.creditLine.Reset(false);
        RedrawScreen(32, 32);
    });
    EXPECT_TRUE(Changed(BackBuffer(), gone).Empty());
}

// The owner line starts 10 units after the credit line's right edge and moves left with it. Once
// the credit line is out, the owner line rests 20 units from the screen's edge.
TEST_P(LockFrameAtDensity, TheOwnerLineIsPushedRightOfTheCreditLineUntilItHasGone)
{
    const int s = Scale();
    int creditWidth = 0;
    OnKelvo([&] {
        lockSettings.ShowOwnerInfo = 1;
        // A filled block stands in for the text, so its left edge in the frame is the owner line's
        // own left edge.
        framePictures.ownerLine.CreateBlank(mainDisplay, screenWidth - 20 * s, 8 * s, 0xFF, false, 0);
        // Only this one pixel becomes transparent. The rows below still fill the first column, so
        // the left edge that is measured stays the same.
        framePictures.ownerLine.pixels[0] = 0;  // the key colour
        LayoutLockScreen();
        creditWidth = framePictures.creditLine.width;
    });
    // Makes sure that the pushed place, creditWidth + 10 * s, lies right of the resting place at
    // 20 * s, so the two outcomes cannot be confused.
    ASSERT_GT(creditWidth, 10 * s);
    // Draws the same frame with and without the owner line and returns the first column that
    // differs. The credit line is at the same position in both frames, so it drops out of the
    // comparison.
    auto ownerLeft = [&](double creditPosition) {
        std::vector<WORD> with, without;
        for (BYTE shown : {1, 0}) {
            OnKelvo([&] {
                lockSettings.ShowOwnerInfo = shown;
                lockFrame.creditPosition = creditPosition;
                // With the last tick set to now, next to no time has passed and the line is drawn
                // at the position just given.
                lockFrame.lastCreditTick = GetTickCount();
                RedrawScreen(32, 32);
            });
            (shown ? with : without) = BackBuffer();
        }
        return Changed(without, with).left;
    };
    EXPECT_EQ(ownerLeft(100.0), creditWidth + 10 * s);
    EXPECT_EQ(ownerLeft(0.0), creditWidth + 10 * s);
    // Four units of the credit line are already off the screen: creditWidth - 4 + 10 gives
    // creditWidth + 6.
    EXPECT_EQ(ownerLeft(-4.0 * s), creditWidth + 6 * s);
    EXPECT_EQ(ownerLeft(-creditWidth), 20 * s);
}

// Suspending stops what reaches the screen, not the drawing: the back buffer holds the new frame
// while the screen keeps the old black one.
TEST_P(LockFrameAtDensity, ASuspendedDisplayGetsTheFrameButShowsNothing)
{
    OnKelvo([] {
        // Black must be presented before Suspend, or the screen would still show an earlier frame
        // and the check for black would fail.
        mainDisplay.Clear(0);
        mainDisplay.Present();
        mainDisplay.Suspend();
        RedrawScreen(32, 32);
    });
    const shot::Image screen = Screen();
    ASSERT_EQ(screen.width, width_);
    for (int y = 0; y < screen.height; y += 11)
        for (int x = 0; x < screen.width; x += 13) ASSERT_EQ(screen.At(x, y), 0u);
    WORD middle = 0, wallpaper = 0;
    kelvo.Run([&] {
        middle = mainDisplay.backBuffer[static_cast<size_t>(width_) * (height_ / 2) + width_ / 2];
        wallpaper = framePictures.wallpaper.pixels[static_cast<size_t>(width_) * (height_ / 2) + width_ / 2];
    });
    // RedrawScreen ran with a background of 32, which leaves the wallpaper's pixel unchanged, so
    // plain equality is enough.
    EXPECT_EQ(middle, wallpaper);
}

INSTANTIATE_TEST_SUITE_P(Density, LockFrameAtDensity, ::testing::Values("qvga", "vga"));

// The credit line as the user sees it at every profile: in a row of its own
// below the slider bar, one unit clear of the bar's outline, whole on the
// screen.
class CreditRow : public ThemedFrame, public ::testing::WithParamInterface<const char*> {
protected:
    CreditRow() : ThemedFrame(GetParam()) {}
};

// Takes three screenshots, removing one more picture each time. The first pair differs by the
// credit line, the second pair by the slider bar, which gives the area each really covers on the
// screen.
TEST_P(CreditRow, LiesBelowTheSliderBarAndOnTheScreen)
{
    int unit = 1, imageTop = 0, imageHeight = 0, barBottom = 0;
    OnKelvo([&] {
        // The layout values and heights are read while both pictures are still loaded; the steps
        // below drop them.
        unit = scaleUnit;
        imageTop = lockLayout.creditY;
        imageHeight = framePictures.creditLine.height;
        barBottom = lockLayout.sliderY + sliderPictures.bar.height;
        RedrawScreen(32, 32);
    });
    const shot::Image shown = Screen(std::string("credit_") + GetParam());
    OnKelvo([] {
        framePictures.creditLine.Reset(false);
        lockFrame.creditPosition = 100.0;
        RedrawScreen(32, 32);
    });
    const shot::Image withoutCredit = Screen(std::string("credit_none_") + GetParam());
    // Removed on top of the credit line, so that this step's difference holds the bar alone.
    OnKelvo([] {
        sliderPictures.bar.Reset(false);
        RedrawScreen(32, 32);
    });
    const shot::Image withoutBar = Screen(std::string("credit_nobar_") + GetParam());
    const lockfixture::Area credit = lockfixture::Differing(shown, withoutCredit);
    const lockfixture::Area bar = lockfixture::Differing(withoutCredit, withoutBar);
    ASSERT_FALSE(credit.Empty());
    ASSERT_FALSE(bar.Empty());
    // Bottom is the first row after the bar, so adding one unit asks for a clear strip between the
    // two: one row at 96 dpi, two at double density.
    EXPECT_GE(credit.top, bar.bottom + unit) << credit << " against the bar " << bar;
    EXPECT_LE(credit.bottom, shown.height);
    // The line's whole picture, not only its letters, lies below the bar's.
    EXPECT_GE(imageTop, barBottom + unit);
    // The picture ends exactly on the screen's last row. At 240 x 320 a row starting at 308 leaves
    // it 12 pixels.
    EXPECT_EQ(imageTop + imageHeight, shown.height);
}

INSTANTIATE_TEST_SUITE_P(Profiles, CreditRow, ::testing::Values("qvga", "vga", "wvga"));

// A wallpaper that does not cover the screen (a picture refused or too large
// to decode, one with more frames than a strip may hold, a tiny one) leaves
// black around it, whatever the frame before left there.
struct Uncovering {
    const char* name;
    const char* file;
    // A function, not the bytes themselves, so a large picture is built only when its own test
    // runs.
    std::function<pictures::Bytes()> make;
};
// GoogleTest calls this to show the parameter in its messages; the name says more than the raw
// bytes of the struct.
void PrintTo(const Uncovering& c, std::ostream* out) { *out << c.name; }

std::vector<uint32_t> GifPalette() { return {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}; }

class UncoveringWallpapers : public ThemedFrame, public ::testing::WithParamInterface<Uncovering> {
protected:
    UncoveringWallpapers() : ThemedFrame("vga") {}
};

// Loads a picture that cannot fill the screen after painting the back buffer white. White left
// between the curtains would mean that the redraw did not clear what the wallpaper leaves open.
TEST_P(UncoveringWallpapers, LeaveBlackAroundThemEachFrame)
{
    const Uncovering& c = GetParam();
    std::filesystem::create_directories(device.root() + "/My Documents");
    ASSERT_TRUE(pictures::SaveFile(device.root() + "/My Documents/" + c.file, c.make()));
    // The program opens the file by its device path, while SaveFile above wrote it below the
    // device's root on the host. Widening the name one char at a time works because the names are
    // plain ASCII.
    const std::u16string path = u"\\My Documents\\" + std::u16string(c.file, c.file + strlen(c.file));
    OnKelvo([&] {
        wcscpy(lockSettings.Wallpaper, path.c_str());
        LoadWallpaper();
        // What an earlier frame left: a white screen.
        mainDisplay.Clear(0xFF);
        RedrawScreen(32, 32);
    });
    const std::string name = std::string("uncovering_") + c.name;
    const shot::Image first = Screen(name);
    int curtainBottom = 0;
    OnKelvo([&] {
        // The rows checked below start here or at a quarter of the height, whichever is lower on
        // the screen, and stop 8 short of the middle. With a height of 640 that is row 160 or
        // later, up to row 311.
        curtainBottom = ScaleValue(16) + lockLayout.topCurtainHeight;
        RedrawScreen(32, 32);
    });
    const shot::Image second = Screen(name + "_again");
    // Between the curtains (the top one reaches below the clock and date),
    // away from the middle where a tiny picture shows.
    for (int y = std::max(height_ / 4, curtainBottom); y < height_ / 2 - 8; y += 9)
        for (int x = 0; x < width_; x += 11) ASSERT_EQ(first.At(x, y), 0u) << x << "," << y;
    // Nothing changed between the two redraws, so the second must repeat the first exactly.
    EXPECT_TRUE(lockfixture::Differing(first, second).Empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncoveringWallpapers,
    ::testing::Values(Uncovering{"HugeJpegHeader", "huge.jpg", [] { return pictures::JpegHeaderSaying(20000, 20000); }},
                      Uncovering{"EighthBeyondFourScreens", "large.jpg",
                                 [] { return pictures::FlatGreyJpeg(10000, 10000, 200, false); }},
                      Uncovering{"TooManyFramesForAStrip", "frames.gif",
                                 [] {
                                     // The frames are tiny; it is their number, 300, that makes
                                     // this case.
                                     return pictures::Gif(
                                         2, 2, GifPalette(),
                                         std::vector<pictures::GifFrameSpec>(300, pictures::SolidGifFrame(2, 2, 1, 5)));
                                 }},
                      Uncovering{"TinyAnimation", "tiny.gif",
                                 [] {
                                     // Twenty frames instead of 300, so here it is the 2 x 2 size
                                     // that leaves the screen open.
                                     return pictures::Gif(
                                         2, 2, GifPalette(),
                                         std::vector<pictures::GifFrameSpec>(20, pictures::SolidGifFrame(2, 2, 2, 5)));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Any mode: a frozen screen draws and presents nothing.
class FrozenScreen : public ThemedFrame, public ::testing::WithParamInterface<ScreenMode> {
protected:
    FrozenScreen() : ThemedFrame("qvga") {}
};

// The display is cleared and presented before the freeze, so a pixel other than 0 can only come
// from the redraw. The back buffer is checked in full, the screen in steps of 7.
TEST_P(FrozenScreen, DrawsNothing)
{
    OnKelvo([] {
        mainDisplay.Clear(0);
        mainDisplay.Present();
        // GetParam is static, which is why this lambda can call it without a capture.
        lockState.screenMode = GetParam();
        lockState.redrawFrozen = 1;
        RedrawScreen(32, 32);
    });
    const std::vector<WORD> buffer = BackBuffer();
    for (WORD pixel : buffer) ASSERT_EQ(pixel, 0);
    const shot::Image screen = Screen();
    for (int y = 0; y < screen.height; y += 7)
        for (int x = 0; x < screen.width; x += 7) ASSERT_EQ(screen.At(x, y), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrozenScreen,
                         ::testing::Values(ModeLock, ModePassword, ModeIncomingCall, ModeShutDown, ModeBusySmsOverApp,
                                           ModeReminder));

// An animated wallpaper of three frames, each one colour, the width of the
// screen; a strip the GIF loader could have made.
class GifWallpaper : public ThemedFrame {
protected:
    // Builds by hand the state a loaded animation would have: the frames side by side in one
    // picture, a delay for each, and the count and width of a frame. On a screen 240 wide, columns
    // 0 to 239 are frame 0 and 240 to 479 frame 1.
    GifWallpaper() : ThemedFrame("qvga")
    {
        OnKelvo([&] {
            framePictures.wallpaper.CreateBlank(mainDisplay, screenWidth * 3, screenHeight, 0, false, 0);
            for (LONG y = 0; y < framePictures.wallpaper.height; ++y)
                for (LONG x = 0; x < framePictures.wallpaper.width; ++x)
                    framePictures.wallpaper.pixels[y * framePictures.wallpaper.width + x] =
                        FrameColors[x / screenWidth];
            framePictures.wallpaper.frameDelays = {10, 10, 10};
            wallpaper.gifFrameCount = 3;
            wallpaper.gifFrameWidth = screenWidth;
            // Positions count from 1, so 1.0 is the start of the first frame.
            wallpaper.gifPosition = 1.0;
        });
    }
    // The wallpaper state is global and outlives the fixture; left set, it would make the next
    // test's wallpaper an animation.
    ~GifWallpaper() override
    {
        kelvo.Run([] {
            wallpaper.gifFrameCount = 0;
            wallpaper.gifFrameWidth = 0;
        });
    }
    // Draws just the animation at the given position and returns the middle pixel. As each frame
    // is one colour, this pixel tells which frame was drawn, and an alpha of 32 keeps the colour
    // exact.
    WORD DrawnAt(double position)
    {
        OnKelvo([&] {
            wallpaper.gifPosition = position;
            DrawGifFrame(32);
        });
        return At(BackBuffer(), width_ / 2, height_ / 2);
    }
    static constexpr WORD FrameColors[3] = {0x001F, 0x07E0, 0xF800};
};

// The frame is the whole part of the position less one, held within the strip: 2.5 gives frame 1,
// 0.2 is raised to frame 0 and 50.0 is lowered to frame 2.
TEST_F(GifWallpaper, DrawsTheFrameOfThePositionAndNeverPastTheStrip)
{
    const std::pair<double, int> cases[] = {{1.0, 0}, {1.99, 0}, {2.5, 1}, {3.0, 2}, {3.9, 2}, {0.2, 0}, {50.0, 2}};
    for (const auto& [position, frame] : cases) EXPECT_EQ(DrawnAt(position), FrameColors[frame]) << position;
    // More frames counted than the strip holds: its last one.
    kelvo.Run([] { wallpaper.gifFrameCount = 7; });
    EXPECT_EQ(DrawnAt(6.5), FrameColors[2]);
}

struct GifAdvance {
    const char* name;
    // Tenths of a frame per tick; 0 makes the frame's own delay decide.
    BYTE gifSpeed;
    // In hundredths of a second, as GIF files store it: 10 is 100 ms.
    DWORD delay;
    BYTE endless;
    double start;
    // Milliseconds since the last advance. More than one tick of 60 counts as one tick.
    DWORD elapsed;
    double expected;
};

class GifAdvanceRule : public GifWallpaper, public ::testing::WithParamInterface<GifAdvance> {};

// Calls AdvanceGifFrame once from a known position and a known elapsed time.
TEST_P(GifAdvanceRule, MovesThePosition)
{
    const GifAdvance& c = GetParam();
    double position = 0.0;
    OnKelvo([&] {
        lockSettings.GifSpeed = c.gifSpeed;
        // Set along with GifSpeed because the test writes the settings directly: a speed of 5 must
        // come with a factor of 0.5.
        lockSettings.gifSpeedFactor = c.gifSpeed / 10.0;
        lockSettings.GifEndless = c.endless;
        framePictures.wallpaper.frameDelays = {c.delay, c.delay, c.delay};
        wallpaper.gifPosition = c.start;
        // The clock must stand still from here to the advance. At a delay of 10 one extra
        // millisecond would add 0.01, far more than the tolerance of 1e-9.
        lockFrame.lastGifTick = GetTickCount() - c.elapsed;
        AdvanceGifFrame();
        position = wallpaper.gifPosition;
    });
    EXPECT_NEAR(position, c.expected, 1e-9);
}

// With its own delay of 10 a frame lasts 100 ms, so 60 ms move the position by 0.6, and a delay of
// 5 gives 1.2. After 500 ms it is still 0.6. At the end, 2.9 + 0.6 = 3.5 is cut to 3.0, unless the
// animation is endless: then 3.5 stays and shows the last frame in full, and the next step, to
// 4.1, passes the end and goes back to 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, GifAdvanceRule,
                         ::testing::Values(GifAdvance{"OwnDelayOfTenIsSixTenthsPerTick", 0, 10, 0, 1.0, 60, 1.6},
                                           GifAdvance{"OwnDelayOfFive", 0, 5, 0, 1.0, 60, 2.2},
                                           GifAdvance{"AShortFrameAdvancesLess", 0, 10, 0, 1.0, 30, 1.3},
                                           GifAdvance{"ALateFrameCountsAsOneTick", 0, 10, 0, 1.0, 500, 1.6},
                                           GifAdvance{"ADelayOfZeroUsesTheDefault", 0, 0, 0, 1.0, 60,
                                                      1.0 + 6.0 / DefaultGifFrameDelay},
                                           GifAdvance{"SpeedFactorPerTick", 5, 10, 0, 1.0, 60, 1.5},
                                           GifAdvance{"SpeedFactorOnALateFrame", 5, 10, 0, 1.0, 300, 1.5},
                                           GifAdvance{"StopsOnTheLastFrame", 0, 10, 0, 2.9, 60, 3.0},
                                           GifAdvance{"EndlessShowsTheLastFrame", 0, 10, 1, 2.9, 60, 3.5},
                                           GifAdvance{"EndlessStartsOver", 0, 10, 1, 3.5, 60, 1.0}),
                         [](const ::testing::TestParamInfo<GifAdvance>& info) { return std::string(info.param.name); });

// An animation that has ended must not keep the timer alive. The timer first runs for the credit
// line, which lets the animation reach its end, and has to stop once both are finished.
TEST_F(GifWallpaper, StopsOnItsLastFrameAndHoldsNoFrameTimer)
{
    // Only the credit line's last few frames keep the timer on.
    OnKelvo([] {
        // Leaves 8 pixels of the line on the screen. At one pixel a tick it is gone after about 8
        // ticks, within the 12 that follow.
        lockFrame.creditPosition = 8.0 - framePictures.creditLine.width;
        RedrawScreen(32, 32);
    });
    // The ticks below do their work only if the timer is running at the start.
    ASSERT_EQ(Read(lockTimers).screenTimerRunning, 1);
    for (int tick = 0; tick < 12; ++tick) device.Advance(ScreenTimerPeriod);
    EXPECT_EQ(Read(wallpaper).gifPosition, 3.0);
    EXPECT_EQ(Read(lockTimers).screenTimerRunning, 0);
    // The frame's 16 bit red, 0xF800, appears as full 24 bit red in the screenshot.
    EXPECT_EQ(Screen().At(width_ / 2, height_ / 2), 0xFF0000u);  // the last frame, red
    // With the timer off, more time must leave the position where it is.
    device.Advance(10 * ScreenTimerPeriod);
    EXPECT_EQ(Read(wallpaper).gifPosition, 3.0);
}

// What keeps the frame timer running on a lock screen that otherwise stands still.
struct KeepOn {
    const char* name;
    // Applied to a lock screen on which nothing moves, so each case tests a single reason.
    std::function<void()> change;
    bool keeps;
};

class FrameTimer : public ThemedFrame, public ::testing::WithParamInterface<KeepOn> {
protected:
    FrameTimer() : ThemedFrame("qvga") {}
};

// Sets up a still screen with a running timer, applies the case's change and lets CheckScreenTimer
// decide whether the timer goes on.
TEST_P(FrameTimer, KeepsRunningWhileSomethingMoves)
{
    BYTE running = 0;
    OnKelvo([&] {
        // Far enough left to count as gone; otherwise the credit line itself would keep the timer
        // on in each case.
        lockFrame.creditPosition = -1000.0;
        lockTimers.screenTimerRunning = 1;
        StartScreenTimer();
        // Comes after the still state is set up, because some cases set creditPosition themselves.
        GetParam().change();
        CheckScreenTimer();
        running = lockTimers.screenTimerRunning;
        // Some cases claim three frames for a wallpaper that is no strip. The count is cleared
        // before a later redraw or test can use it.
        wallpaper.gifFrameCount = 0;
    });
    EXPECT_EQ(running != 0, GetParam().keeps);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, FrameTimer,
    ::testing::Values(
        KeepOn{"NothingMoves", [] {}, false}, KeepOn{"LastCallLine", [] { infoColumn.lastCallShown = 1; }, true},
        KeepOn{"Charging", [] { statusBar.powerState = 1; }, true},
        KeepOn{"EndlessGif", [] { lockSettings.GifEndless = 1, wallpaper.gifFrameCount = 3; }, true},
        KeepOn{"EndlessStillPicture", [] { lockSettings.GifEndless = 1, wallpaper.gifFrameCount = 1; }, false},
        KeepOn{"GifThatStops", [] { wallpaper.gifFrameCount = 3; }, false},
        KeepOn{"ClockFadingIn", [] { lockClock.alpha = 24; }, true},
        KeepOn{"MusicControlShown", [] { musicPanel.controlShown = 1; }, true},
        KeepOn{"KnobAwayFromItsStart", [] { lockLayout.knobX = lockLayout.knobStartX + 1; }, true},
        KeepOn{"CreditLineStillShown", [] { lockFrame.creditPosition = 0.0; }, true},
        KeepOn{"CreditLineAtItsLastPixel", [] { lockFrame.creditPosition = 1.0 - framePictures.creditLine.width; },
               true},
        KeepOn{"CreditLineGone", [] { lockFrame.creditPosition = -framePictures.creditLine.width; }, false},
        KeepOn{"AView", [] { lockState.screenMode = ModeReminder; }, true},
        KeepOn{"AppointmentsFadingIn", [] { lockSettings.ShowAppointment = 1, infoColumn.appointmentAlpha = 8; }, true},
        KeepOn{"NoAppointmentsToFade", [] { infoColumn.appointmentAlpha = 8; }, false},
        KeepOn{"MissedCallLineWithNothingToShow", [] { infoColumn.missedLineFadingOut = 1; }, false}),
    [](const ::testing::TestParamInfo<KeepOn>& info) { return std::string(info.param.name); });

// The clock's pictures, each one colour but for its top-left pixel (the key
// colour of its colour-keyed drawing), over a black wallpaper.
constexpr WORD Magenta = 0xF81F, Cyan = 0x07FF, Yellow = 0xFFE0, Green = 0x07E0, White = 0xFFFF;

// A width of 0 stands for an empty picture; see Make.
struct Picture {
    int width, height;
    WORD color;
};

// Each picture of a case has a colour of its own, so the colour alone identifies it in the frame.
struct Placed {
    WORD color;
    Area area;  // relative to the clock's x and its top (the curtain's y + 7 scaled); in base pixels
};

// One clock: its pictures and where each must appear. Digits 10 wide with a gap of 3 put the next
// one at 13. In the plain clock an empty picture adds another gap, so the third digit starts at
// 16; on a background it adds none, and the digit stays at 13.
struct ClockCase {
    const char* name;
    ClockKind kind;
    // Digits from left to right. For the analog clock: the face, the AM/PM picture, then the hour,
    // minute and second hands.
    std::vector<Picture> glyphs;
    Picture background;  // the digits' background, or the AM/PM picture of such a clock
    Picture amPm;
    // Heights are centred: digits of 20 on a background of 30 start at (30 - 20) / 2 = 5, and the
    // AM/PM picture of 6 ends level with them at 25, so it starts at 19. Hands of 20, 30 and 36 on
    // a face of 40 start at 10, 5 and 2.
    std::vector<Placed> expected;
};

class ClockDrawing : public ThemedFrame, public ::testing::WithParamInterface<ClockCase> {
protected:
    ClockDrawing() : ThemedFrame("qvga") {}
    // Clock state and pictures are global, so what a case changed here is put back for the tests
    // that follow.
    ~ClockDrawing() override
    {
        kelvo.Run([] {
            clockPictures.background.Reset(true);
            clockPictures.amPm.Reset(true);
            lockClock.glyphCount = 0;
            lockClock.showsAmPm = 0;
            lockClock.kind = ClockDigits;
            lockSettings.NoSoftKey = 0;
        });
    }
    static void Make(GfxImage& image, const Picture& picture)
    {
        if (picture.width == 0) {
            image.Reset(false);
            return;
        }
        image.CreateBlank(mainDisplay, picture.width, picture.height, 0, false, 0);
        for (LONG i = 0; i < picture.width * picture.height; ++i) image.pixels[i] = picture.color;
        // Must differ from the picture's colour. As the top-left pixel is the key, a picture of a
        // single colour would be left out completely.
        image.pixels[0] = 0x0001;
    }
    // The smallest box around the pixels of exactly this colour. It starts inside out, so a colour
    // that is absent returns left = width_ and right = 0, which fails the comparison. The missing
    // key pixel does not shrink the box, since its row and column hold other pixels.
    Area Where(const std::vector<WORD>& frame, WORD color)
    {
        Area box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(frame, x, y) == color) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
};

constexpr int ClockX = 50;

// Gives each part of the clock its own x, draws one frame and compares the box around each colour
// with the place expected for it.
TEST_P(ClockDrawing, PutsEachPictureInItsPlace)
{
    const ClockCase& c = GetParam();
    int top = 0;
    OnKelvo([&] {
        framePictures.wallpaper.CreateBlank(mainDisplay, 0, 0, 0, false, 0);
        // The slider's white would be taken for a clock picture.
        lockSettings.NoSoftKey = 1;
        lockClock.kind = c.kind;
        lockClock.glyphCount = static_cast<BYTE>(c.glyphs.size());
        for (size_t i = 0; i < c.glyphs.size(); ++i) Make(clockPictures.glyphs[i], c.glyphs[i]);
        Make(clockPictures.background, c.background);
        Make(clockPictures.amPm, c.amPm);
        lockClock.showsAmPm = c.amPm.width != 0;
        lockLayout.clockX = ClockX;
        // The offsets from ClockX are the ones used in the expected places: the background at -10,
        // the AM/PM picture at 60 and the hands at 70, 80 and 90.
        lockLayout.clockBackgroundX = ClockX - 10;
        lockLayout.amPmX = ClockX + 60;
        lockLayout.hourHandX = ClockX + 70;
        lockLayout.minuteHandX = ClockX + 80;
        lockClock.secondHandX = ClockX + 90;
        top = lockFrame.topCurtainY + ScaleValue(7);
        RedrawScreen(32, 32);
    });
    const std::vector<WORD> frame = BackBuffer();
    for (const Placed& p : c.expected) {
        const Area expected{ClockX + p.area.left, top + p.area.top, ClockX + p.area.right, top + p.area.bottom};
        const Area found = Where(frame, p.color);
        EXPECT_EQ(found.left, expected.left) << std::hex << p.color;
        EXPECT_EQ(found.top, expected.top) << std::hex << p.color;
        EXPECT_EQ(found.right, expected.right) << std::hex << p.color;
        EXPECT_EQ(found.bottom, expected.bottom) << std::hex << p.color;
    }
}

// The gap between digit pictures is 3 pixels at this density.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClockDrawing,
    ::testing::Values(ClockCase{"DigitsWithAnEmptyPictureLeavingAGap",
                                ClockDigits,
                                {{10, 20, Magenta}, {0, 0, 0}, {8, 20, Cyan}},
                                {},
                                {},
                                {{Magenta, {0, 0, 10, 20}}, {Cyan, {16, 0, 24, 20}}}},
                      ClockCase{"DigitsOnABackgroundCentredWithTheAmPmAtTheBottom",
                                ClockDigitsOnBackground,
                                {{10, 20, Magenta}, {0, 0, 0}, {8, 20, Cyan}},
                                {60, 30, Yellow},
                                {4, 6, Green},
                                {{Yellow, {-10, 0, 50, 30}}, {Cyan, {13, 5, 21, 25}}, {Green, {0, 19, 4, 25}}}},
                      ClockCase{"AnalogHandsCentredOnTheFace",
                                ClockAnalog,
                                {{40, 40, Magenta}, {6, 4, Green}, {4, 20, Cyan}, {2, 30, Yellow}, {2, 36, White}},
                                {},
                                {},
                                {{Magenta, {0, 0, 40, 40}},
                                 {Green, {60, 32, 66, 36}},
                                 {Cyan, {70, 10, 74, 30}},
                                 {Yellow, {80, 5, 82, 35}},
                                 {White, {90, 2, 92, 38}}}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

class ClockFade : public ClockDrawing {};

// A redraw draws the clock at the current alpha and then raises it by 8, up to 32. The values
// stored after each redraw are therefore one step ahead of what was drawn: the fifth frame is the
// first at full alpha.
TEST_F(ClockFade, FadesInByEightAFrameAfterItChanged)
{
    std::vector<int> alphas;
    std::vector<WORD> drawn;
    OnKelvo([&] {
        framePictures.wallpaper.CreateBlank(mainDisplay, 0, 0, 0, false, 0);
        lockClock.kind = ClockDigits;
        lockClock.glyphCount = 1;
        Make(clockPictures.glyphs[0], {10, 20, Magenta});
        lockLayout.clockX = ClockX;
        // Ten rows down and, below, five columns in: the middle of the 10 x 20 digit, well away
        // from its key pixel.
        const int y = lockFrame.topCurtainY + ScaleValue(7) + 10;
        lockClock.alpha = 0;
        for (int frame = 0; frame < 5; ++frame) {
            RedrawScreen(32, 32);
            alphas.push_back(lockClock.alpha);
            drawn.push_back(mainDisplay.backBuffer[y * mainDisplay.layoutWidth + ClockX + 5]);
        }
    });
    EXPECT_EQ(alphas, (std::vector<int>{8, 16, 24, 32, 32}));
    EXPECT_EQ(drawn.front(), 0);  // the first frame at alpha 0
    EXPECT_NE(drawn[1], 0);
    // Neither black nor the full colour: the second frame is drawn at alpha 8, a blend of both.
    EXPECT_NE(drawn[1], Magenta);
    EXPECT_EQ(drawn[4], Magenta);
}

}  // namespace
