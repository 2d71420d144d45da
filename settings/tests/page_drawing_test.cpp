// The option pages on the screen at both densities, checked at their rows'
// places: switches on and off, off and on boxes with their numbers and
// words, the choice rows' number and second line (the password delay's
// among them), the shading of disabled rows, the held arrows and a long path
// that keeps its end in view.
#include "settings/choice_lists.h"
#include "settings/tests/page_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using settingsfixture::Brightness;
using settingsfixture::IsBlue;
using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

class PageAtDensity : public PageTest, public ::testing::WithParamInterface<const char*> {
protected:
    PageAtDensity() : PageTest(Theme{.profile = GetParam()}) {}
    int Width() { return std::string(GetParam()) == "qvga" ? 240 : 480; }
    // The screen, also kept beside the tests' output for a look.
    shot::Image Look(const std::string& name)
    {
        const shot::Image shot = Shot();
        if (const char* keep = std::getenv("KELVO_KEEP_SHOTS")) {
            std::filesystem::copy_file(device.root() + "/shot.png",
                                       std::string(keep) + "/" + GetParam() + "-" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return shot;
    }
    // Every row in view shows its value: a switch blue when on, a value box
    // blue when on and grey when off.
    void ExpectRowsShowTheirValues(BYTE page, const shot::Image& shot)
    {
        const int rows = Read<int>([page] { return optionTable.pages[page].rowCount; });
        const PictureSizes sizes = Read<PictureSizes>([] { return pictureSizes; });
        const int centring = (RowHeight() - SwitchHeight()) / 2;
        const int bottom = Layout(&SettingsLayout::listBottom);
        for (BYTE row = 0; row < rows; ++row) {
            const OptionRow option = Read<OptionRow>([page, row] { return optionTable.pages[page].rows[row]; });
            const int y = DrawnTop(row) + centring + SwitchHeight() / 2;
            if (y < Scaled(16) || y + SwitchHeight() > bottom) continue;
            if (option.kind == KindToggle) {
                const int x = Layout(&SettingsLayout::switchX) + sizes.switchWidth * 3 / 8;
                EXPECT_EQ(IsBlue(shot.At(x, y)), option.value == 1)
                    << "page " << int(page) << " row " << int(row) << std::hex << " " << shot.At(x, y);
            } else if (HasArrowsKind(option.kind)) {
                // Above the box's text, inside its rim.
                const int x = Layout(&SettingsLayout::arrowsX) + sizes.valueBoxWidth / 2;
                const int above = y - SwitchHeight() / 2 + Scaled(5);
                const bool on = !OffBoxKind(option.kind) || option.value != 0;
                EXPECT_EQ(IsBlue(shot.At(x, above)), on)
                    << "page " << int(page) << " row " << int(row) << std::hex << " " << shot.At(x, above);
            }
        }
    }
    static bool HasArrowsKind(OptionKind kind) { return HasArrows(kind); }
    // The kinds whose 0 is drawn as the off box.
    static bool OffBoxKind(OptionKind kind)
    {
        return kind != KindLedIndex && kind != KindCurtainAlpha && kind != KindDisplayMode && kind != KindAlignment &&
               (kind < KindDateFormat || kind == KindWeatherSource);
    }
    // White pixels of a text inside the band.
    int WhiteIn(const shot::Image& shot, int x1, int x2, int y1, int y2)
    {
        int white = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) white += Brightness(shot.At(x, y)) > 235;
        return white;
    }
    int DarkIn(const shot::Image& shot, int x1, int x2, int y1, int y2)
    {
        int dark = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) dark += Brightness(shot.At(x, y)) < 90;
        return dark;
    }
    // White pixels between the arrows of the row's value box.
    int WhiteInValueBox(const shot::Image& shot, BYTE row)
    {
        const PictureSizes sizes = Read<PictureSizes>([] { return pictureSizes; });
        const int x1 = Layout(&SettingsLayout::arrowsX) + sizes.arrowWidth;
        const int x2 = Layout(&SettingsLayout::arrowsX) + sizes.valueBoxWidth - sizes.arrowWidth;
        const int y = DrawnTop(row) + (RowHeight() - SwitchHeight()) / 2;
        return WhiteIn(shot, x1, x2, y, y + SwitchHeight());
    }
};

TEST_P(PageAtDensity, EveryPageShowsItsRowsValuesAtTheTopAndAtTheEnd)
{
    SetByte(u"CallerID", 1);
    SetByte(u"ShowAppointment", 3);
    SetByte(u"TextShadow", 0);
    for (BYTE page : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}) {
        Open(page);
        Frame();
        ExpectRowsShowTheirValues(page, Look("page" + std::to_string(page)));
        On([] { list.scroll.position = list.scroll.lowest; });
        Frame();
        ExpectRowsShowTheirValues(page, Look("page" + std::to_string(page) + "-end"));
    }
}

TEST_P(PageAtDensity, OnBoxesShowTheirNumberOrWordAndOffBoxesNone)
{
    SetByte(u"CurtainAlpha", 15);
    SetByte(u"TextShadow", 0);
    Open(6);
    Frame();
    const shot::Image shot = Look("appearance");
    const PictureSizes sizes = Read<PictureSizes>([] { return pictureSizes; });
    const int x1 = Layout(&SettingsLayout::arrowsX) + sizes.arrowWidth;
    const int x2 = Layout(&SettingsLayout::arrowsX) + sizes.valueBoxWidth - sizes.arrowWidth;
    const int centring = (RowHeight() - SwitchHeight()) / 2;
    auto box = [&](BYTE row) { return DrawnTop(row) + centring; };
    EXPECT_GT(WhiteIn(shot, x1, x2, box(4), box(4) + SwitchHeight()), 10) << "15 in the curtain's box";
    // The off box's dash is no text.
    EXPECT_LT(WhiteIn(shot, x1, x2, box(5), box(5) + SwitchHeight()),
              WhiteIn(shot, x1, x2, box(4), box(4) + SwitchHeight()));
    On([] { optionTable.pages[6].rows[5].value = 2; });
    Frame();
    const shot::Image glow = Look("appearance-glow");
    EXPECT_TRUE(IsBlue(glow.At(x1 + Scaled(4), box(5) + SwitchHeight() / 2)));
    EXPECT_GT(WhiteIn(glow, x1, x2, box(5), box(5) + SwitchHeight()), 10) << "Glow";
}

TEST_P(PageAtDensity, ChoiceRowsShowTheOptionNumberAndTheirSecondLine)
{
    Open(2);
    Frame();
    const shot::Image shot = Look("information");
    const int top = DrawnTop(0), rowHeight = RowHeight();
    EXPECT_GT(WhiteInValueBox(shot, 0), 10) << "option 1";
    // The sample under it: the picture and today's date, centred.
    EXPECT_GT(DarkIn(shot, Width() / 4, Width() * 3 / 4, top + rowHeight, top + 2 * rowHeight), 20);
    EXPECT_EQ(DarkIn(shot, Scaled(12), Scaled(20), top + rowHeight + Scaled(6), top + 2 * rowHeight - Scaled(6)), 0);
}

// Require Password: its step's number in the box, the delay in dark words
// centred under it.
TEST_P(PageAtDensity, TheRequirePasswordRowShowsItsDelayUnderItsNumber)
{
    SetByte(u"PasswordLock", 1);
    SetValue(u"PasswordTime", REG_DWORD, {0x2C, 0x01, 0, 0});  // 300 s: "After 5 minutes"
    Open(0);
    Frame();
    const shot::Image shot = Look("general");
    const int top = DrawnTop(3), rowHeight = RowHeight();
    EXPECT_GT(WhiteInValueBox(shot, 3), 10) << "option 3";
    const int words = Read<int>([] { return passwordDelayImage.width; });
    const int left = (Width() - words) / 2;
    EXPECT_GT(DarkIn(shot, left, left + words, top + rowHeight, top + 2 * rowHeight), 20);
    EXPECT_EQ(DarkIn(shot, Scaled(12), left - Scaled(2), top + rowHeight, top + 2 * rowHeight), 0);
}

TEST_P(PageAtDensity, DisabledRowsAreShadedAndHeldArrowsLit)
{
    SetByte(u"CallerID", 1);
    SetByte(u"Slide2Answer", 1);
    Open(4);
    On([] { optionTable.pages[4].rows[1].parent = AlwaysDisabled; });
    Frame();
    const shot::Image shot = Look("phone");
    // Between the label and the value box: the row frame's ground.
    const int x = Layout(&SettingsLayout::arrowsX) - Scaled(6);
    auto middle = [&](BYTE row) { return DrawnTop(row) + RowHeight() / 2; };
    const int enabled = Brightness(shot.At(x, middle(0)));
    const int disabled = Brightness(shot.At(x, middle(1)));
    EXPECT_GT(enabled, 170);
    EXPECT_LT(disabled, enabled - 25);

    const PictureSizes sizes = Read<PictureSizes>([] { return pictureSizes; });
    const int arrows = Layout(&SettingsLayout::arrowsX);
    const int y = DrawnTop(0) + (RowHeight() - SwitchHeight()) / 2 + SwitchHeight() / 2;
    const uint32_t left = shot.At(arrows + sizes.arrowWidth / 3, y);
    const uint32_t right = shot.At(arrows + sizes.valueBoxWidth - sizes.arrowWidth / 3, y);
    On([] { optionTable.pages[4].rows[0].pressed = 1; });
    Frame();
    const shot::Image leftHeld = Look("phone-left-held");
    EXPECT_NE(leftHeld.At(arrows + sizes.arrowWidth / 3, y), left);
    On([] { optionTable.pages[4].rows[0].pressed = 2; });
    Frame();
    const shot::Image held = Look("phone-right-held");
    EXPECT_NE(held.At(arrows + sizes.valueBoxWidth - sizes.arrowWidth / 3, y), right);
    EXPECT_EQ(held.At(arrows + sizes.arrowWidth / 3, y), left);
}

TEST_P(PageAtDensity, ALongPathKeepsItsEndInViewAndAShortOneIsCentred)
{
    SetText(u"Wallpaper", u"\\Storage Card\\My Pictures\\Holidays\\Summer by the sea\\The long walk home.jpg");
    SetText(u"WallpaperL", u"\\a.jpg");
    Open(5);
    Frame();
    const shot::Image shot = Look("wallpaper");
    const int rowHeight = RowHeight();
    const int portrait = DrawnTop(0) + rowHeight, landscape = DrawnTop(1) + rowHeight;
    // Inside the row frame (S(5) from either edge): the file name ends 3
    // units from the right, the start is cut at the left.
    const int frameLeft = Scaled(6), frameRight = Width() - Scaled(6);
    EXPECT_GT(DarkIn(shot, frameRight - Scaled(20), frameRight, portrait, portrait + rowHeight), 0);
    EXPECT_GT(DarkIn(shot, frameLeft, frameLeft + Scaled(8), portrait + Scaled(4), portrait + rowHeight - Scaled(4)),
              0);
    EXPECT_EQ(DarkIn(shot, frameLeft, Width() / 3, landscape + Scaled(4), landscape + rowHeight - Scaled(4)), 0);
    EXPECT_GT(DarkIn(shot, Width() / 3, Width() * 2 / 3, landscape, landscape + rowHeight), 0);
}

INSTANTIATE_TEST_SUITE_P(Densities, PageAtDensity, ::testing::Values("qvga", "vga"));

}  // namespace

namespace {

class Rotation : public PageTest {
protected:
    void Turn(const char* degrees)
    {
        device.Control({"rotate", degrees});
        Settle();
    }
};

TEST_F(Rotation, APageStaysOpenAndIsLaidOutForTheNewWidth)
{
    Open(2);
    On([] { list.scroll.position = list.scroll.lowest / 2; });
    Turn("90");
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenOptionPage);
    EXPECT_EQ(Read<int>([] { return screenWidth; }), 640);
    EXPECT_EQ(Read<LONG>([] { return pageImage.width; }), 640);
    EXPECT_EQ(Position(), 0);
    Frame();
    const shot::Image turned = Shot();
    // Row 0's switch-side value box, drawn for the landscape width.
    const int y = DrawnTop(0) + RowHeight() / 2;
    EXPECT_TRUE(settingsfixture::IsBlue(
        turned.At(Layout(&SettingsLayout::arrowsX) + Scaled(50), y - SwitchHeight() / 2 + Scaled(5))));
    Turn("0");
    EXPECT_EQ(Read<int>([] { return screenWidth; }), 480);
    EXPECT_EQ(Read<LONG>([] { return pageImage.width; }), 480);
}

TEST_F(Rotation, TheAboutPageOpensAndIsMadeAgainAfterATurn)
{
    ShowMenu();
    // The About page, the last entry.
    On([] {
        list.scroll.position = list.scroll.lowest;
        PenDown(200, 440);
    });
    device.Advance(150);
    On([] { PenUp(200, 440); });
    EXPECT_EQ(Read<int>([] { return settingsProgram.currentPage; }), AboutPage);
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenOptionPage);
    Turn("90");
    EXPECT_EQ(Read<int>([] { return settingsProgram.screenState; }), ScreenOptionPage);
    EXPECT_EQ(Read<LONG>([] { return pageImage.width; }), Read<LONG>([] { return screenWidth; }));
    EXPECT_TRUE(Read<bool>([] { return IsWindow(settingsProgram.mainWindow) != 0; }));
}

}  // namespace
