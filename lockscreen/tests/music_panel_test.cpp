// The music panel: the player's title in the date line and what its end
// keeps in "LastTunaraControl", the control's buttons sending their
// WM_COMMAND to "Tunara", its fade, its volume bar and its pictures at both
// densities, and the album art with its reflection as the wallpaper.
#include "lockscreen/tests/frame_fixture.h"
#include "lockscreen/tests/laid_out_fixture.h"

#include "foundation/helpers.h"
#include "foundation/image_load.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/music_panel.h"
#include "platform/registry.h"
#include "platform/tests/picture_files.h"
#include "platform/time.h"

#include <filesystem>

using lockfixture::LaidOutLockScreen;
using lockfixture::NamedRecorder;
using lockfixture::ThemedFrame;

namespace {

// Sits under suite::kSuiteKey as a byte; the tests set, delete and read it to stand for what
// earlier music left behind.
constexpr const char16_t* kLastControl = u"LastTunaraControl";

// The player's published values, written as the player writes them.
void Publish(fixture::Device& device, const char16_t* name, const std::u16string& text)
{
    // The direct registry calls on the test's own thread come after UseDriver; work handed to
    // kelvo.Run goes without it.
    device.UseDriver();
    RegistrySetString(HKEY_CURRENT_USER, suite::kMusicPlayerKey, name, text.c_str());
}

// Gives a test the "nothing stored" start. RegDeleteValue's result is ignored, so calling this
// when the value is already gone does no harm; when the key itself cannot be opened there is
// nothing to close.
void ForgetLastControl(fixture::Device& device)
{
    device.UseDriver();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValue(key, kLastControl);
    RegCloseKey(key);
}

// -1 when the value is missing.
int LastControl(fixture::Device& device)
{
    device.UseDriver();
    // A byte holds 0 to 255, so the -1 returned for a missing value can't be mistaken for a stored
    // one.
    BYTE value = 0;
    return ReadRegistryByte(HKEY_CURRENT_USER, suite::kSuiteKey, kLastControl, &value) ? value : -1;
}

// Stands the lock screen next to a second program that plays the music player. Tests publish a
// title in the registry, run the panel's update on the lock screen's thread, then read the panel's
// state back or collect the commands which reached the player's window.
class MusicPanel : public LaidOutLockScreen {
protected:
    // The reference has to be bound in the initializer list; device belongs to the base class,
    // which is constructed first, so it can already start programs here.
    MusicPanel() : player(device.Start("player")) {}
    void Prepare() override
    {
        // Gives the player a window that records its messages under the name "Tunara", the name
        // Commands() filters by.
        NamedRecorder(device, player, suite::kMusicPlayerWindow, "Tunara");
        device.UseDriver();
        HKEY key = nullptr;
        DWORD created = 0;
        // Opens the key if it exists and creates it otherwise, so the suite key is there before a
        // test writes or deletes values under it.
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &created);
        RegCloseKey(key);
        // The control is wanted by default; MusicControlState overrides this for its own rows
        // before it sends a title.
        kelvo.Run([] { lockSettings.TunaraControl = 1; });
    }
    // Publishes first and updates second, because UpdateMusicTitle has to find the new value. An
    // empty string plays the part of music that has ended.
    void Title(const std::u16string& title)
    {
        Publish(device, u"CurrentTitle", title);
        OnKelvo([] { UpdateMusicTitle(); });
    }
    // The WM_COMMAND wParams the player received since the last call.
    std::vector<WPARAM> Commands()
    {
        // Take hands over whatever was recorded for any window, so messages that don't match the
        // filter are dropped here and a later call won't see them.
        std::vector<WPARAM> commands;
        for (const fixture::Seen& s : device.Take())
            if (s.window == "Tunara" && s.message == WM_COMMAND) commands.push_back(s.wParam);
        return commands;
    }
    fixture::Program& player;
};

// Measures the date line without music as a baseline, then with a title, then with an empty title,
// which must bring back the first width and release the control's own pictures.
TEST_F(MusicPanel, TheTitleHoldsTheDateLineUntilItEmpties)
{
    LONG dateWidth = 0;
    OnKelvo([&] {
        UpdateDateLine();
        dateWidth = clockPictures.dateLine.width;
    });
    Title(u"Song A");
    LONG titleWidth = 0, expected = 0;
    int dateX = 0, playX = 0, playWidth = 0;
    MusicPanelState music;
    kelvo.Run([&] {
        // Rendering the same text into a separate image yields the expected width without fixing a
        // pixel count that would depend on the font.
        GfxImage probe;
        RenderDateText(probe, u"Song A", FW_MEDIUM);
        expected = probe.width;
        titleWidth = clockPictures.dateLine.width;
        dateX = lockLayout.dateX;
        playX = lockLayout.musicPlayX;
        playWidth = musicPictures.buttons[MusicPlayPicture].width;
        music = musicPanel;
    });
    EXPECT_EQ(music.active, 1);
    EXPECT_EQ(music.imagesLoaded, 1);
    EXPECT_EQ(titleWidth, expected);
    // Without this, a date that happened to be as wide as the title would let the width checks
    // pass with the date still showing.
    EXPECT_NE(titleWidth, dateWidth);
    // The division rounds down: a title 61 wide on the 240 wide screen starts at 179 / 2 = 89.
    EXPECT_EQ(dateX, (240 - titleWidth) / 2);
    // A play picture that never loaded would have width 0, and the centring check below would then
    // say nothing about a button.
    ASSERT_GT(playWidth, 0);
    EXPECT_EQ(playX, (240 - playWidth) / 2);

    Title(u"");
    bool picturesGone = false;
    kelvo.Run([&] {
        titleWidth = clockPictures.dateLine.width;
        music = musicPanel;
        picturesGone = !musicPictures.buttons[MusicPlayPicture].HasPixels() &&
                       musicPictures.buttons[MusicPressedPicture].HasPixels();
    });
    EXPECT_EQ(music.active, 0);
    EXPECT_EQ(music.imagesLoaded, 0);
    EXPECT_EQ(titleWidth, dateWidth);
    EXPECT_TRUE(picturesGone) << "the control's own pictures go, the start-up's stay";
}

// One row: what the registry holds and whether the setting wants the control, against the
// controlShown expected once a title arrives.
struct ControlState {
    const char* name;
    int stored;  // -1: no value
    BYTE tunaraControl;
    BYTE shown;
};

class MusicControlState : public MusicPanel, public ::testing::WithParamInterface<ControlState> {};

TEST_P(MusicControlState, FollowsWhatTheLastMusicLeft)
{
    const ControlState& c = GetParam();
    // Clears first, so the -1 rows really start with no value whatever was stored before.
    ForgetLastControl(device);
    if (c.stored >= 0) {
        device.UseDriver();
        WriteRegistryByte(HKEY_CURRENT_USER, suite::kSuiteKey, kLastControl, static_cast<BYTE>(c.stored));
    }
    kelvo.Run([&] { lockSettings.TunaraControl = c.tunaraControl; });
    Title(u"Song A");
    // The rows add up to one rule: the control shows when TunaraControl is 1 and the stored byte
    // is not 0, a missing byte counting as 1.
    EXPECT_EQ(Read(musicPanel).controlShown, c.shown);
    EXPECT_EQ(Read(musicPanel).active, 1) << "the title shows whatever the control does";
}

INSTANTIATE_TEST_SUITE_P(Table, MusicControlState,
                         ::testing::Values(ControlState{"NothingStoredShows", -1, 1, 1},
                                           ControlState{"StoredOneShows", 1, 1, 1},
                                           ControlState{"StoredZeroHides", 0, 1, 0},
                                           ControlState{"WithoutTunaraControlNever", 1, 0, 0},
                                           ControlState{"WithoutTunaraControlNorWhenMissing", -1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the stored byte through a full round: ending music writes whether the control was
// showing, and the next title reads it. Shown at the end stores 1 and "Song B" opens it; toggled
// off before the end stores 0 and "Song C" keeps it hidden.
TEST_F(MusicPanel, MusicThatStopsKeepsWhetherTheControlShowed)
{
    ForgetLastControl(device);
    // An empty title with nothing playing leaves the stored state alone.
    Title(u"");
    // The update ran with no music active, so it must not write a 0 that would hide the control at
    // the next title.
    EXPECT_EQ(LastControl(device), -1);
    Title(u"Song A");
    ASSERT_EQ(Read(musicPanel).controlShown, 1);
    Title(u"");
    EXPECT_EQ(LastControl(device), 1);
    EXPECT_EQ(Read(musicPanel).controlShown, 0);
    Title(u"Song B");
    ASSERT_EQ(Read(musicPanel).controlShown, 1) << "the next title opens the control again";
    OnKelvo([] { ToggleMusicControl(); });
    Title(u"");
    EXPECT_EQ(LastControl(device), 0);
    Title(u"Song C");
    EXPECT_EQ(Read(musicPanel).controlShown, 0);
}

// The x is a pointer to a layout member rather than a number, because the position is known only
// after the layout has run; the test resolves it on the lock screen's thread.
struct ButtonCase {
    const char* name;
    MusicImage picture;
    int LockScreenLayout::*x;
    WPARAM command;
};

class MusicButton : public MusicPanel, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MusicButton, SendsItsCommandToThePlayerAndRestartsTheBacklightCountdown)
{
    const ButtonCase& c = GetParam();
    Title(u"Song A");
    int x = 0, y = 0;
    kelvo.Run([&] {
        const GfxImage& button = musicPictures.buttons[c.picture];
        // Aims at the button's middle: one 41 wide at x 100 is tapped at 100 + 20 = 120.
        x = lockLayout.*c.x + static_cast<int>(button.width) / 2;
        y = lockLayout.musicButtonsY + static_cast<int>(button.height) / 2;
    });
    // Puts five seconds between the set-up and the tap, so an activity tick left from before can't
    // pass for the one the tap should set.
    device.Advance(5000);
    // The result is thrown away on purpose: this empties the record, leaving the tap's messages
    // alone for the check below.
    Commands();
    DWORD pressed = 0;
    kelvo.Run([&] { pressed = GetTickCount(); });
    Tap(x, y, 30);
    // Comparing whole vectors also fails on a command sent twice or on an extra one.
    EXPECT_EQ(Commands(), std::vector<WPARAM>{c.command});
    DWORD countdownStart = 0;
    MusicPanelState music;
    kelvo.Run([&] {
        countdownStart = lockTimers.lastActivityTick;
        music = musicPanel;
    });
    // With the button held for 30 ms, a tick taken at the press would equal pressed and fall short
    // of pressed + 30.
    EXPECT_GE(countdownStart, pressed + 30) << "the countdown starts at the release";
    EXPECT_EQ(music.playPressed + music.forwardPressed + music.backwardPressed, 0);
    EXPECT_EQ(music.controlShown, 1) << "a button's tap leaves the control shown";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MusicButton,
    ::testing::Values(ButtonCase{"Play", MusicPlayPicture, &LockScreenLayout::musicPlayX, suite::MusicPlayPause},
                      ButtonCase{"Forward", MusicForwardPicture, &LockScreenLayout::musicForwardX, suite::MusicNext},
                      ButtonCase{"Backward", MusicBackwardPicture, &LockScreenLayout::musicBackwardX,
                                 suite::MusicPrevious}),
    [](const auto& info) { return std::string(info.param.name); });

// Storing 0 before the title starts the control hidden, so the first tap has to show it and the
// second hide it. Neither may reach the player as a command.
TEST_F(MusicPanel, ATapElsewhereShowsOrHidesTheControlAndReadsTheStatus)
{
    ForgetLastControl(device);
    device.UseDriver();
    WriteRegistryByte(HKEY_CURRENT_USER, suite::kSuiteKey, kLastControl, 0);
    Title(u"Song A");
    ASSERT_EQ(Read(musicPanel).controlShown, 0);
    device.UseDriver();
    // Written after the title update, so the status checked below is the one in force at the tap.
    RegistrySetDWORD(HKEY_CURRENT_USER, suite::kMusicPlayerKey, u"Status", 0);
    // Between the volume bar and the unread row.
    int y = 0;
    kelvo.Run([&] {
        const int barBottom = lockLayout.musicBarY + static_cast<int>(musicPictures.buttons[MusicBarOnPicture].height);
        // Halfway between the two edges: a bar ending at 200 and an icon row at 240 give 220,
        // clear of the buttons and the bar.
        y = (barBottom + lockLayout.iconRowY) / 2;
    });
    Tap(120, y, 100);
    MusicPanelState music = Read(musicPanel);
    EXPECT_EQ(music.controlShown, 1);
    EXPECT_EQ(music.status, 0u) << "the pause button shows";
    Tap(120, y, 100);
    EXPECT_EQ(Read(musicPanel).controlShown, 0);
    EXPECT_TRUE(Commands().empty());
}

// Calls the drawing directly, one call to a frame, and records the alpha after each. Going from 0
// to 32 takes eight frames in steps of 4, going back four frames in steps of 8.
TEST_F(MusicPanel, TheControlFadesInByFourAndOutByEight)
{
    Title(u"Song A");
    std::vector<int> alphas;
    bool fadingAtRest = true;
    OnKelvo([&] {
        musicPanel.controlAlpha = 0;
        // Nine frames, one more than the fade needs: the extra one shows that the alpha stays at
        // 32 instead of running past it.
        for (int frame = 0; frame < 9; ++frame) {
            DrawMusicControl(32);
            alphas.push_back(musicPanel.controlAlpha);
        }
        fadingAtRest = IsMusicControlFading();
        musicPanel.controlShown = 0;
        // Again one frame too many, here to show that the alpha stops at 0 rather than going below
        // it.
        for (int frame = 0; frame < 5; ++frame) {
            DrawMusicControl(32);
            alphas.push_back(musicPanel.controlAlpha);
        }
        // Leaves the panel as the title had set it, since the loop above hid the control by hand.
        musicPanel.controlShown = 1;
    });
    EXPECT_EQ(alphas, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 32, 24, 16, 8, 0, 0}));
    EXPECT_FALSE(fadingAtRest);
}

// Checks the upper limit: 250 is stored as 100.
TEST_F(MusicPanel, TheVolumeComesWithinItsRange)
{
    OnKelvo([] { SetMusicVolume(250); });
    EXPECT_EQ(Read(musicPanel).volume, 100);
}

// The control and the album art as the user sees them, at both densities.
class MusicScreen : public ThemedFrame, public ::testing::WithParamInterface<const char*> {
protected:
    MusicScreen() : ThemedFrame(GetParam()) {}
    void SetUp() override
    {
        ThemedFrame::SetUp();
        // Screen pixels to one layout unit. Tests multiply by it to hit the same spot at both
        // densities; at 2, the turned screen's 320 units are 640 pixels.
        kelvo.Run([&] { s_ = ScaleValue(1); });
    }
    // Becomes part of the screenshot names, so the two densities don't write over each other's
    // pictures.
    std::string Profile() const { return GetParam(); }
    // The host's path of a file which the phone knows as \My Documents\name; tests save through
    // this one and publish the other.
    std::string Host(const std::string& name) const { return device.root() + "/My Documents/" + name; }
    void PutPicture(const std::string& name, const pictures::Bytes& bytes)
    {
        // Does nothing when the folder exists, so a test may put several pictures.
        std::filesystem::create_directories(device.root() + "/My Documents");
        pictures::SaveFile(Host(name), bytes);
    }
    // Sets the shown flag and the full alpha of 32 by hand after the update, so a single redraw
    // shows the finished control, whatever the registry had stored and without waiting for the
    // fade.
    void ShowTitle()
    {
        Publish(device, u"CurrentTitle", u"Song A");
        OnKelvo([] {
            lockSettings.TunaraControl = 1;
            UpdateMusicTitle();
            musicPanel.controlShown = 1;
            musicPanel.controlAlpha = 32;
        });
    }
    int s_ = 1;
};

TEST_P(MusicScreen, TheControlShowsItsButtonsAndTheVolumeBar)
{
    ShowTitle();
    struct Placed {
        int x, y, width, height;
    };
    // Positions and sizes are copied out as plain numbers on the lock screen's thread, so the
    // pixel checks can use them later from the test's thread.
    std::vector<Placed> buttons;
    Placed bar{};
    kelvo.Run([&] {
        const LockScreenLayout& l = lockLayout;
        for (auto [picture, x] : {std::pair{MusicBackwardPicture, l.musicBackwardX},
                                  {MusicPlayPicture, l.musicPlayX},
                                  {MusicForwardPicture, l.musicForwardX}}) {
            const GfxImage& b = musicPictures.buttons[picture];
            buttons.push_back({x, l.musicButtonsY, static_cast<int>(b.width), static_cast<int>(b.height)});
        }
        const GfxImage& on = musicPictures.buttons[MusicBarOnPicture];
        bar = {l.musicBarX, l.musicBarY, static_cast<int>(on.width), static_cast<int>(on.height)};
    });
    std::vector<shot::Image> shots;
    std::vector<int> knobs;
    // The order fixes the indexes used below: shots[0] is volume 0, shots[1] is 100 and shots[2]
    // is 50.
    for (int volume : {0, 100, 50}) {
        OnKelvo([&] {
            musicPanel.volume = volume;
            // The volume is assigned directly, so it is the redraw that has to move the knob; its
            // x is read only afterwards.
            RedrawScreen(32, 32);
            knobs.push_back(musicPanel.volumeKnobX);
        });
        shots.push_back(Screen("music-control-" + Profile() + "-" + std::to_string(volume)));
    }
    int knobWidth = 0;
    kelvo.Run([&] { knobWidth = musicPictures.buttons[MusicBarButtonPicture].width; });
    // The knob's middle sits on the volume's point along the bar. For a bar at 40, 160 wide, with
    // a knob 12 wide, that gives 34 at volume 0, 194 at 100 and 114 at 50.
    EXPECT_EQ(knobs, (std::vector<int>{bar.x - knobWidth / 2, bar.x + bar.width - knobWidth / 2,
                                       bar.x + bar.width / 2 - knobWidth / 2}));
    // Each button differs from the screen without the control.
    OnKelvo([] {
        // Both fields are needed: with the flag cleared but the alpha still at 32, the next frame
        // would draw the control at 24.
        musicPanel.controlShown = 0;
        musicPanel.controlAlpha = 0;
        RedrawScreen(32, 32);
    });
    const shot::Image without = Screen("music-without-" + Profile());
    for (const Placed& b : buttons) {
        // Counts pixels that changed, and an eighth of the area is enough: a 40 by 40 button needs
        // more than 200 of its 1600.
        int differing = 0;
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x) differing += shots[0].At(x, y) != without.At(x, y);
        EXPECT_GT(differing, b.width * b.height / 8) << "button at " << b.x;
    }
    // Three quarters along the bar, clear of the knobs: empty at 0, filled at 100.
    const int x = bar.x + bar.width * 3 / 4, y = bar.y + bar.height / 2;
    EXPECT_NE(shots[0].At(x, y), shots[1].At(x, y));
    EXPECT_EQ(shots[0].At(x, y), shots[2].At(x, y)) << "past half the bar is empty at 50";
}

// Loads a two-coloured square as the album art and samples the wallpaper's own pixels, not the
// screenshot, so nothing drawn over it can disturb the colours.
TEST_P(MusicScreen, TheAlbumArtStandsOnTheBottomBarWithItsReflection)
{
    // Red above, blue below.
    std::vector<uint32_t> halves(300 * 300);
    // i / 300 is the row, so rows 0 to 149 are red and 150 to 299 blue. The different halves
    // reveal whether the reflection is really turned upside down.
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = i / 300 < 150 ? 0xFFFF0000 : 0xFF0000FF;
    PutPicture("album.jpg", pictures::Jpeg(300, 300, halves));
    // Must be published before UpdateMusicAlbum runs, which looks for the picture under this path.
    Publish(device, u"CurrentAlbum", u"\\My Documents\\album.jpg");
    ShowTitle();
    BYTE shown = 0;
    int W = 0, bottomBarY = 0;
    std::vector<WORD> art;
    OnKelvo([&] {
        UpdateMusicAlbum();
        shown = musicPanel.albumArtShown;
        W = screenWidth;
        bottomBarY = lockLayout.bottomBarY;
        // Copied while still on the lock screen's thread, because the wallpaper's buffer belongs
        // to it and may be replaced later.
        art.assign(framePictures.wallpaper.pixels,
                   framePictures.wallpaper.pixels + framePictures.wallpaper.width * framePictures.wallpaper.height);
        RedrawScreen(32, 32);
    });
    Screen("music-album-" + Profile());
    ASSERT_EQ(shown, 1);
    // Stops the test on a mismatch, as the sampling below computes its index from width_ and would
    // read the wrong pixels or past the end.
    ASSERT_EQ(art.size(), static_cast<size_t>(width_ * height_));
    const int top = bottomBarY - W;  // a square of the screen's width
    auto at = [&](int x, int y) { return art[static_cast<size_t>(y) * width_ + x]; };
    // Pixels are 16 bits with red in the top five and blue in the low five, so both run from 0 to
    // 31. JPEG doesn't keep colours exactly, hence limits instead of equal values.
    auto red = [](WORD p) { return p >> 11; };
    auto blue = [](WORD p) { return p & 0x1F; };
    EXPECT_EQ(at(W / 2, top - 2), 0) << "black above the art";
    EXPECT_GT(red(at(W / 2, top + W / 4)), 26);
    EXPECT_GT(blue(at(W / 2, top + W * 3 / 4)), 26);
    // Directly below, the lower half mirrored at a reflection's alpha.
    const WORD mirrored = at(W / 2, bottomBarY + 4 * s_);
    // Blue between 13 and 25 of 31 means dimmed but present. A copy that wasn't mirrored would
    // start with the red half here and fail the red limit as well.
    EXPECT_GT(blue(mirrored), 12);
    EXPECT_LT(blue(mirrored), 26);
    EXPECT_LT(red(mirrored), 4);
}

TEST_P(MusicScreen, TheAlbumArtFollowsATurn)
{
    std::vector<uint32_t> halves(300 * 300);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = i / 300 < 150 ? 0xFFFF0000 : 0xFF0000FF;
    PutPicture("album.jpg", pictures::Jpeg(300, 300, halves));
    Publish(device, u"CurrentAlbum", u"\\My Documents\\album.jpg");
    ShowTitle();
    OnKelvo([] { UpdateMusicAlbum(); });
    // The test doesn't call UpdateMusicAlbum again after this, so the lock screen has to fit the
    // art to the new shape by itself.
    device.Control({"rotate", "90"});
    BYTE shown = 0;
    int W = 0, H = 0;
    OnKelvo([&] {
        shown = musicPanel.albumArtShown;
        W = screenWidth;
        H = screenHeight;
        RedrawScreen(32, 32);
    });
    const shot::Image turned = Screen("music-album-turned-" + Profile());
    ASSERT_EQ(shown, 1);
    // Confirms that the screen really lies on its side before positions are judged by it.
    ASSERT_EQ(W, 320 * s_);
    ASSERT_EQ(turned.width, W);
    // The square of the shorter side cannot stand on the bottom bar: its top
    // stays at the screen's, centred across.
    auto channel = [&](int x, int y, int shift) { return static_cast<int>(turned.At(x, y) >> shift & 0xFF); };
    // On 320 by 240 units the square spans 40 to 280 across, so x = 10 lies in the black strip at
    // its left. Red and blue are added, so either colour showing there fails.
    EXPECT_LT(channel(10 * s_, H / 2, 16) + channel(10 * s_, H / 2, 0), 60) << "black beside the art";
    EXPECT_GT(channel(W / 2, H / 4, 16), 100) << "red above";
    EXPECT_LT(channel(W / 2, H / 4, 0), 60);
    // At a height of 240 this is row 150, just past the seam between the colours at 120.
    EXPECT_GT(channel(W / 2, H * 5 / 8, 0), 100) << "blue below";
    EXPECT_LT(channel(W / 2, H * 5 / 8, 16), 60);
}

// Tries a missing file, a broken one, an oversized one and an empty path; after each the panel
// must report no art and the wallpaper must match the copy taken at the start, pixel for pixel.
TEST_P(MusicScreen, NoAlbumOrOneThatDoesNotLoadLeavesTheWallpaper)
{
    std::vector<WORD> theme;
    kelvo.Run([&] {
        theme.assign(framePictures.wallpaper.pixels,
                     framePictures.wallpaper.pixels + framePictures.wallpaper.width * framePictures.wallpaper.height);
    });
    // Starts as a JPEG does and then breaks off, so the file is found but cannot be decoded.
    PutPicture("broken.jpg", pictures::Bytes{0xFF, 0xD8, 'n', 'o', 't'});
    // Beyond what kelvo decodes at any scale that still covers the square.
    PutPicture("huge.jpg", pictures::JpegHeaderSaying(60000, 60000));
    std::vector<uint32_t> small(64 * 64, 0xFF00FF00);
    PutPicture("small.jpg", pictures::Jpeg(64, 64, small));
    for (const char16_t* album :
         {u"\\My Documents\\gone.jpg", u"\\My Documents\\broken.jpg", u"\\My Documents\\huge.jpg", u""}) {
        // Good art goes up first in every round. Otherwise the theme's wallpaper left from the
        // round before would let the next failure pass without anything being restored.
        Publish(device, u"CurrentAlbum", u"\\My Documents\\small.jpg");
        OnKelvo([] { UpdateMusicAlbum(); });
        ASSERT_EQ(Read(musicPanel).albumArtShown, 1);
        Publish(device, u"CurrentAlbum", album);
        // Starts at the failing value, so the check can't succeed unless the update's result was
        // really read.
        BYTE shown = 1;
        bool wallpaperBack = false;
        OnKelvo([&] {
            UpdateMusicAlbum();
            shown = musicPanel.albumArtShown;
            wallpaperBack = std::equal(theme.begin(), theme.end(), framePictures.wallpaper.pixels);
        });
        EXPECT_EQ(shown, 0) << Utf8FromWide(album);
        EXPECT_TRUE(wallpaperBack) << Utf8FromWide(album);
    }
}

// The appointment column's pure blue subject lines counted in a screenshot.
int BlueInColumn(const shot::Image& shot, int top, int bottom)
{
    // The mask keeps the top three bits of each channel: a pixel counts when blue is at least 224
    // and red and green are below 32. So 0x0000F8 counts and 0x2000FF does not.
    int blue = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width; ++x) blue += (shot.At(x, y) & 0xE0E0E0) == 0x0000E0;
    return blue;
}

// The appointment lines and the music control share one area. The test goes through music
// starting, the control being hidden and shown by toggling, and music ending, checking at each
// change the line count and the curtain's height, and in screenshots whether the blue lines are
// visible.
TEST_P(MusicScreen, TheControlTakesTheAppointmentsPlaceAndGivesItBack)
{
    // With no stored value the control opens at the first title, which the steps below rely on.
    ForgetLastControl(device);
    int columnTop = 0, columnBottom = 0, unfolded = 0;
    OnKelvo([&] {
        lockSettings.TunaraControl = 1;
        lockSettings.TopCurtain = 1;
        lockSettings.ShowAppointment = 3;
        LoadGfxImage(framePictures.topBar, u"topbar.png");
        for (int i = 0; i < 3; ++i) {
            GfxImage& subject = infoColumnPictures.appointmentSubjects[i];
            subject.CreateBlank(mainDisplay, ScaleValue(100), ScaleValue(15), 0, false, 0);
            // Fills the subjects with pure blue in place of rendered text, so BlueInColumn can
            // find them in a screenshot.
            std::fill(subject.pixels, subject.pixels + subject.width * subject.height, WORD{0x001F});
            subject.pixels[0] = 0;
            infoColumnPictures.appointmentTimes[i].CreateBlank(mainDisplay, ScaleValue(100), ScaleValue(11), 0, false,
                                                               0);
        }
        // Starts with the three lines fully faded in, as if they had long been showing; the layout
        // below then makes room for them.
        infoColumn.appointmentLinesShown = 3;
        infoColumn.appointmentAlpha = 32;
        UpdateDateLine();
        LayoutInfoColumn();
        columnTop = lockLayout.appointmentColumnY;
        columnBottom = lockLayout.callLineY;
        unfolded = lockLayout.topCurtainHeight;
    });
    // A frame a tick, on the manual clock, until the fades are done.
    auto settle = [&] {
        OnKelvo([] { RedrawScreen(32, 32); });
        // Ten ticks leave two to spare over the eight frames that a fade from 0 to 32 in steps of
        // 4 takes.
        for (int i = 0; i < 10; ++i) device.Advance(ScreenTimerPeriod);
    };
    auto column = [&] { return Read(infoColumn); };
    auto curtain = [&] {
        int height = 0;
        // Reads the height of the curtain picture itself, not the layout's number, so the checks
        // notice a picture that wasn't rebuilt after the layout changed.
        kelvo.Run([&] { height = static_cast<int>(framePictures.topCurtain.height); });
        return height;
    };
    settle();
    // Proves that the counting finds the lines when they are there; without it the zero expected
    // under the control would mean nothing.
    ASSERT_GT(BlueInColumn(Screen("music-appointments-" + Profile()), columnTop, columnBottom), 0);

    // Music starts with the control wanted: the lines go, the curtain shrinks.
    Publish(device, u"CurrentTitle", u"Song A");
    OnKelvo([] { UpdateMusicTitle(); });
    // Checked before settle: the line count drops with the update itself, not at the end of a
    // fade.
    EXPECT_EQ(column().appointmentLinesShown, 0);
    const int folded = Read(lockLayout).topCurtainHeight;
    EXPECT_LT(folded, unfolded);
    settle();
    EXPECT_EQ(BlueInColumn(Screen("music-control-over-column-" + Profile()), columnTop, columnBottom), 0);

    // A tap hides the control: the lines fade in again under a longer curtain.
    OnKelvo([] {
        // Set to full so that the 0 expected below must come from the toggle and can't be a
        // leftover.
        infoColumn.missedLineAlpha = 32;
        ToggleMusicControl();
    });
    InfoColumnState back = column();
    EXPECT_EQ(back.appointmentLinesShown, 3);
    EXPECT_EQ(back.missedLineAlpha, 0);
    EXPECT_EQ(curtain(), unfolded);
    settle();
    EXPECT_EQ(column().appointmentAlpha, 32);
    EXPECT_GT(BlueInColumn(Screen("music-column-back-" + Profile()), columnTop, columnBottom), 0);

    // A tap shows it again; the music's end gives the lines back.
    OnKelvo([] { ToggleMusicControl(); });
    EXPECT_EQ(column().appointmentLinesShown, 0);
    EXPECT_EQ(curtain(), folded);
    Publish(device, u"CurrentTitle", u"");
    OnKelvo([] { UpdateMusicTitle(); });
    back = column();
    EXPECT_EQ(back.appointmentLinesShown, 3);
    // The alpha was 32 when last checked, so 0 shows that the lines were reset to fade in afresh;
    // no frame is run in between.
    EXPECT_EQ(back.appointmentAlpha, 0);
    EXPECT_EQ(curtain(), unfolded);
}

// Runs each MusicScreen test twice, the string serving both as the device profile and as the tag
// in the screenshot names.
INSTANTIATE_TEST_SUITE_P(Densities, MusicScreen, ::testing::Values("qvga", "vga"));

}  // namespace
