// The lock screen's layout with the default theme at both densities, in
// portrait and after the device turned, and the rules that depend on the
// options and the sizes of the pictures.
#include "lockscreen/core/layout.h"
#include "lockscreen/tests/theme_fixture.h"

#include <ostream>

using lockfixture::ThemedLockScreen;

namespace {

// The places the table checks, in layout pixels.
struct Places {
    int centreX, bottomBarY, iconRowY, iconRowBottom, iconRowRight;
    int sliderY, sliderBarX, knobStartX, knobEndX, knobMidX, knobX, knobY;
    int batteryX, lockGlyphX, statusRightX, creditY;
    int musicPlayX, musicForwardX, musicBackwardX, musicBarX;
    int panelX, panelY, viewIconX, viewIconY, keypadY;
    int topCurtainHeight, musicButtonsY, musicBarY, musicKnobY;
    bool operator==(const Places&) const = default;
};

Places PlacesOf(const LockScreenLayout& l)
{
    return Places{
        l.centreX,        l.bottomBarY,       l.iconRowY,      l.iconRowBottom, l.iconRowRight, l.sliderY,
        l.sliderBarX,     l.knobStartX,       l.knobEndX,      l.knobMidX,      l.knobX,        l.knobY,
        l.batteryX,       l.lockGlyphX,       l.statusRightX,  l.creditY,       l.musicPlayX,   l.musicForwardX,
        l.musicBackwardX, l.musicBarX,        l.panelX,        l.panelY,        l.viewIconX,    l.viewIconY,
        l.keypadY,        l.topCurtainHeight, l.musicButtonsY, l.musicBarY,     l.musicKnobY};
}

std::ostream& operator<<(std::ostream& out, const Places& p)
{
    const int* values = &p.centreX;
    for (size_t i = 0; i < sizeof p / sizeof(int); ++i) out << (i ? " " : "") << values[i];
    return out;
}

struct LayoutCase {
    const char* name;
    const char* profile;
    const char* rotation;  // the device's rotate command; "" stays portrait
    int width, height;     // the layout's screen size afterwards
    Places places;
};

class Layout : public ThemedLockScreen, public ::testing::WithParamInterface<LayoutCase> {
protected:
    Layout() : ThemedLockScreen(GetParam().profile) {}
    // The start-up pictures and those of the music control, the popup panel
    // and the keypad, as their screens load them.
    void LoadPictures()
    {
        OnKelvo([] {
            LoadLockGraphics();
            LoadGfxImage(musicPictures.buttons[MusicPlayPicture], u"pplay.png");
            LoadGfxImage(musicPictures.buttons[MusicForwardPicture], u"pforward.png");
            LoadGfxImage(musicPictures.buttons[MusicBackwardPicture], u"pbackward.png");
            LoadGfxImage(musicPictures.buttons[MusicBarOnPicture], u"pbaron.png");
            LoadGfxImage(musicPictures.buttons[MusicBarButtonPicture], u"pbarbutton.png");
            LoadGfxImage(popupPictures.panel, u"ptbox.png");
            LoadGfxImage(pinPadPictures.key, u"pwkey.png");
            LayoutLockScreen();
            LayoutInfoColumn();
        });
    }
};

TEST_P(Layout, PlacesEveryElement)
{
    const LayoutCase& c = GetParam();
    LoadPictures();
    if (c.rotation[0] != 0) device.Control({"rotate", c.rotation});
    OnKelvo([] { LayoutInfoColumn(); });
    LockScreenLayout layout;
    int width = 0, height = 0, curtainHeight = -1;
    kelvo.Run([&] {
        layout = lockLayout;
        width = screenWidth;
        height = screenHeight;
        curtainHeight = framePictures.topCurtain.height;
    });
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(PlacesOf(layout), c.places);
    EXPECT_EQ(curtainHeight, c.places.topCurtainHeight);
}

// qvga portrait from the picture sizes of the 96 dpi set: notice 270x30,
// RedCircle 44x16 (the rightmost icon's bubble ends on the screen), sliden
// 208x34 (the credit line's row one unit below it), arrows 96x30, pplay/pforward/pbackward 36x36, pbaron 150x6,
// pbarbutton 16x16, ptbox 216x120, pwkey 80x40, and the clock's "0.png"
// 34x64 (the date line not rendered yet). Landscape swaps the screen; at
// 192 dpi every picture and distance doubles.
INSTANTIATE_TEST_SUITE_P(
    Table, Layout,
    ::testing::Values(LayoutCase{"Qvga96Portrait", "qvga", "", 240, 320,
                                 Places{120, 260, 230, 260, 208, 273, 16,  20,  172, 96,  20, 275, 219, 116, 222,
                                        308, 102, 150, 54,  45,  12,  100, 208, 85,  280, 78, 100, 144, 139}},
                      LayoutCase{"Qvga96Landscape", "qvga", "90", 320, 240,
                                 Places{160, 180, 150, 180, 288, 193, 56, 60,  212, 136, 60, 195, 299, 156, 302,
                                        228, 142, 230, 54,  85,  52,  60, 248, 45,  200, 78, 100, 144, 139}},
                      LayoutCase{"Vga192Portrait", "vga", "", 480, 640,
                                 Places{240, 520, 460, 520, 416, 546, 32,  40,  344, 192, 40,  550, 438, 232, 444,
                                        616, 204, 300, 108, 90,  24,  200, 416, 170, 560, 156, 200, 288, 278}},
                      LayoutCase{"Vga192Landscape", "vga", "270", 640, 480,
                                 Places{320, 360, 300, 360, 576, 386, 112, 120, 424, 272, 120, 390, 598, 312, 604,
                                        456, 284, 460, 108, 170, 104, 120, 496, 90,  400, 156, 200, 288, 278}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

class LayoutRules : public ThemedLockScreen {
protected:
    LayoutRules() : ThemedLockScreen("qvga") {}
    LockScreenLayout Laid(const std::function<void()>& before = [] {})
    {
        LockScreenLayout layout;
        OnKelvo([&] {
            LoadLockGraphics();
            before();
            LayoutLockScreen();
            LayoutInfoColumn();
            layout = lockLayout;
        });
        return layout;
    }
    std::pair<int, int> ScreenSize()
    {
        std::pair<int, int> size;
        kelvo.Run([&] { size = {screenWidth, screenHeight}; });
        return size;
    }
};

TEST_F(LayoutRules, WithoutSoftKeysTheBottomBarShrinks)
{
    LockScreenLayout layout = Laid([] { lockSettings.NoSoftKey = 1; });
    EXPECT_EQ(layout.bottomBarY, 320 - 11);
    EXPECT_EQ(layout.iconRowY, 320 - 35);
    EXPECT_EQ(layout.iconRowBottom, 320 - 35 + 30);
}

TEST_F(LayoutRules, ATallPanelIsRaisedToEndAtTheSlider)
{
    LockScreenLayout layout = Laid([] { popupPictures.panel.CreateBlank(mainDisplay, 200, 300, 0, false, 0); });
    EXPECT_EQ(layout.sliderY, 273);
    EXPECT_EQ(layout.panelY, 273 - 300);
    EXPECT_EQ(layout.panelX, 20);
}

TEST_F(LayoutRules, TheTwoSidedCallerSliderRestsInTheMiddle)
{
    LockScreenLayout layout = Laid([] {
        lockSettings.Slide2End = 1;
        callPictures.answerText.CreateBlank(mainDisplay, 40, 10, 0, false, 0);
        callPictures.ignoreText.CreateBlank(mainDisplay, 30, 10, 0, false, 0);
    });
    // Half the bar beside the knob: (208 - 48) / 2 = 80.
    EXPECT_EQ(layout.answerTextX, (80 - 40) / 2 + 16);
    EXPECT_EQ(layout.ignoreTextX, (80 - 30) / 2 + (48 + 240) / 2);
    EXPECT_EQ(layout.callerSliderTextY, 273 + (34 - 10) / 2);
}

TEST_F(LayoutRules, TheInfoColumnStacksItsLinesAndTheCurtainFollows)
{
    LockScreenLayout layout = Laid([] {
        lockSettings.ShowAppointment = 9;  // more than the six lines there are
        infoColumn.appointmentLinesShown = 9;
        lockLayout.clockHeight = 64;
        clockPictures.dateLine.CreateBlank(mainDisplay, 100, 14, 0, false, 0);
        alarmPictures.line.CreateBlank(mainDisplay, 100, 12, 0, false, 0);
        for (int i = 0; i < 2; ++i) {
            infoColumnPictures.appointmentSubjects[i].CreateBlank(mainDisplay, 100, 15, 0, false, 0);
            infoColumnPictures.appointmentTimes[i].CreateBlank(mainDisplay, 100, 11, 0, false, 0);
        }
        infoColumnPictures.missedCallName.CreateBlank(mainDisplay, 60, 14, 0, false, 0);
        infoColumnPictures.missedCallLine.CreateBlank(mainDisplay, 60, 16, 0, false, 0);
    });
    EXPECT_EQ(layout.dateLineY, 28 + 64);
    EXPECT_EQ(layout.alarmLineY, 92 + 14 + 3);
    EXPECT_EQ(layout.appointmentColumnY, 109 + 12 + 3);
    // Two pairs with their gaps, the last gap taken off, then the call line.
    EXPECT_EQ(layout.callLineY, 124 + 2 * (15 + 11 + 3) - 3 + 4);
    EXPECT_EQ(layout.topCurtainHeight, 183 + 16 + 2 - 16);
    EXPECT_EQ(layout.musicButtonsY, 185 + 22);
}

TEST_F(LayoutRules, FromNinetyToTwoHundredSeventyDegreesNothingSwaps)
{
    Laid();
    device.Control({"rotate", "90"});
    EXPECT_EQ(ScreenSize(), std::make_pair(320, 240));
    device.Control({"rotate", "270"});
    EXPECT_EQ(ScreenSize(), std::make_pair(320, 240));
    device.Control({"rotate", "180"});
    EXPECT_EQ(ScreenSize(), std::make_pair(240, 320));
}

}  // namespace
