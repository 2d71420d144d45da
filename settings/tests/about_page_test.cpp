// The About page where a user sees it, at both densities: a tap on the
// product title opens "CreditURL" and one on the donate button "DonateURL"
// in the phone's web browser, an empty address nothing; the licence and the
// donate button's word can be read.
#include "settings/about_page.h"
#include "settings/program.h"
#include "settings/tests/page_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

using settingsfixture::Brightness;
using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

constexpr const char16_t* kProductAddress = u"https://kelvo.invalid/about";
constexpr const char16_t* kDonateAddress = u"https://kelvo.invalid/donate?to=1";

// Each channel may differ by up to 23 from 0x40, 0x88 and 0xB8, so red 41 to 87, green 113 to 159
// and blue 161 to 207 count.
bool IsLinkColour(uint32_t rgb)
{
    using settingsfixture::Channel;
    return std::abs(Channel(rgb, 16) - 0x40) < 24 && std::abs(Channel(rgb, 8) - 0x88) < 24 &&
           std::abs(Channel(rgb, 0) - 0xB8) < 24;
}

enum class Link { Title, Donate };

struct LinkCase {
    const char* name;
    const char* profile;
    Link link;
    const char16_t* donateAddress;
    const char* opened;  // the browser's command line, or nullptr for none
};

class AboutPageTest : public PageTest {
protected:
    explicit AboutPageTest(const char* profile) : PageTest(Theme{.profile = profile}) {}

    // Goes to the page by setting the program's state instead of tapping through the menu, with
    // the list at its top so that the title and button are in view.
    void OpenAbout()
    {
        ShowMenu();
        On([] {
            settingsProgram.currentPage = AboutPage;
            settingsProgram.screenState = ScreenOptionPage;
            list.scroll.position = 0;
            BuildAboutPage();
        });
        Frame();
    }
    // The product title: the topmost link-coloured text.
    static RECT TitleBox(const shot::Image& screen)
    {
        // Starts inside out, so the first matching pixel sets all four sides; without any match
        // right stays below left and the caller's check fails.
        RECT box{screen.width, screen.height, -1, -1};
        // Once text is found, rows are read up to two below the last match: with bottom 20, a
        // match in row 22 bridges the empty row 21, while rows 21 and 22 both empty end the
        // search.
        for (int y = 0; y < screen.height && (box.bottom < 0 || y <= box.bottom + 2); ++y)
            for (int x = 0; x < screen.width; ++x) {
                if (!IsLinkColour(screen.At(x, y))) continue;
                box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                           std::max<LONG>(box.bottom, y)};
            }
        return box;
    }
    // The donate button: the first band below the title whose rows are
    // mostly not the page's white.
    static RECT ButtonBox(const shot::Image& screen, int below)
    {
        // Top and bottom stay equal when no band is found, which the callers' ASSERT_GT catches.
        RECT box{0, -1, 0, -1};
        for (int y = below; y < screen.height; ++y) {
            int left = -1, right = -1, drawn = 0;
            for (int x = 0; x < screen.width; ++x) {
                if (Brightness(screen.At(x, y)) > 245) continue;
                ++drawn;
                if (left < 0) left = x;
                right = x;
            }
            // More than half of the row must be drawn, so ordinary lines of text with their white
            // gaps do not pass for the button. At a width of 480 that is 241 pixels or more.
            if (drawn > screen.width / 2) {
                // The sides come from the band's first row; later rows only move the bottom down.
                if (box.top < 0) box = RECT{left, y, right, y};
                box.bottom = y;
            } else if (box.top >= 0) {
                break;
            }
        }
        return box;
    }
    // Press and release are at the same point with time passing between them, so nothing is
    // dragged.
    void Tap(POINT at)
    {
        On([at] { PenDown(at.x, at.y); });
        device.Advance(50);
        On([at] { PenUp(at.x, at.y); });
        device.Idle();
    }
    // Takes the lines of the device's process list that name the browser; the test reads the
    // opened address from them.
    std::vector<std::string> BrowserLines()
    {
        std::vector<std::string> lines;
        std::istringstream in(device.Control({"ps"}));
        for (std::string line; std::getline(in, line);)
            if (line.find("iexplore.exe") != std::string::npos) lines.push_back(line);
        return lines;
    }
};

class AboutLinks : public AboutPageTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    // GetParam is static in GoogleTest, so it can be used here before the WithParamInterface base
    // is constructed.
    AboutLinks() : AboutPageTest(GetParam().profile) {}
};

TEST_P(AboutLinks, OpenTheirAddressInTheBrowser)
{
    std::filesystem::create_directories(device.root() + "/Windows");
    // The browser has to be in place before the tap. copy_file throws when the target exists, so
    // the device's folder must not hold one yet.
    std::filesystem::copy_file(std::string(KELVO_BUILD_BIN) + "/iexplore.exe", device.root() + "/Windows/iexplore.exe");
    // Both addresses are set in each case, and they differ, so a tap that reaches the wrong link
    // shows up as the wrong address.
    SetText(u"CreditURL", kProductAddress);
    SetText(kDonateUrlValue, GetParam().donateAddress);
    OpenAbout();
    const shot::Image page = Shot();
    const RECT title = TitleBox(page);
    ASSERT_GT(title.right, title.left) << "the title drawn";
    // The search begins below the title, so the title's own rows cannot be taken for the button.
    const RECT button = ButtonBox(page, title.bottom + 1);
    ASSERT_GT(button.bottom, button.top) << "the donate button drawn";
    EXPECT_LT(button.bottom, page.height / 2 + Scaled(100));

    const RECT& hit = GetParam().link == Link::Title ? title : button;
    // The middle of the box: left 100 and right 300 give x 200.
    Tap(POINT{(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2});
    const std::vector<std::string> opened = BrowserLines();
    if (GetParam().opened == nullptr) {
        // The message is only evaluated when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(opened.empty()) << opened.front();
        return;
    }
    // An ASSERT, because the next check reads the first line and needs it to exist.
    ASSERT_EQ(opened.size(), 1u);
    // The process list shows the quotes around the address doubled. Including the closing pair
    // makes sure that nothing follows the address and that "?to=1" arrived whole.
    EXPECT_NE(opened.front().find(std::string("iexplore.exe \"\"") + GetParam().opened + "\"\""), std::string::npos)
        << opened.front();
}

// Each link is tapped at both densities, and the donate button again with an empty address, which
// must start no browser.
INSTANTIATE_TEST_SUITE_P(
    Densities, AboutLinks,
    ::testing::Values(LinkCase{"TitleVga", "vga", Link::Title, kDonateAddress, "https://kelvo.invalid/about"},
                      LinkCase{"TitleQvga", "qvga", Link::Title, kDonateAddress, "https://kelvo.invalid/about"},
                      LinkCase{"DonateVga", "vga", Link::Donate, kDonateAddress, "https://kelvo.invalid/donate?to=1"},
                      LinkCase{"DonateQvga", "qvga", Link::Donate, kDonateAddress, "https://kelvo.invalid/donate?to=1"},
                      LinkCase{"EmptyDonateAddressVga", "vga", Link::Donate, u"", nullptr},
                      LinkCase{"EmptyDonateAddressQvga", "qvga", Link::Donate, u"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The page as read: the licence's words under its heading, the dark
// "Donate" on its light button.
class AboutLook : public AboutPageTest, public ::testing::WithParamInterface<const char*> {
protected:
    AboutLook() : AboutPageTest(GetParam()) {}
};

TEST_P(AboutLook, ShowsTheLicenceAndADarkDonateWord)
{
    OpenAbout();
    const shot::Image page = Shot();
    const RECT title = TitleBox(page);
    const RECT button = ButtonBox(page, title.bottom + 1);
    ASSERT_GT(button.bottom, button.top);
    // Counts pixels darker than 60; right and bottom are excluded, and each comparison adds 0 or
    // 1.
    auto darkIn = [&page](int left, int top, int right, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) dark += Brightness(page.At(x, y)) < 60;
        return dark;
    };
    // Above the bottom bar and its shade.
    const int textBottom = page.height - Scaled(90);
    // A pixel count grows with the square of the density, hence Scaled twice: where Scaled
    // doubles, 200 becomes 800.
    EXPECT_GT(darkIn(0, button.bottom + 1, page.width, textBottom), Scaled(Scaled(200))) << "the licence's words";
    EXPECT_GT(darkIn(button.left, button.top, button.right, button.bottom), Scaled(Scaled(40))) << "Donate";
}

INSTANTIATE_TEST_SUITE_P(Densities, AboutLook, ::testing::Values("vga", "qvga"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
