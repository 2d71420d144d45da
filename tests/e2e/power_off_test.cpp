// Switching the phone off: the shut-down program set, a second kelvo asks
// for the power-off screen, and the knob slid to its end has the service run
// the program, which switches the phone off.
#include "tests/e2e/e2e.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kSuite = "HKCU\\Software\\Holvane\\Kelvo";

int Brightness(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}); }

bool Greyish(uint32_t p)
{
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return std::abs(r - g) < 12 && std::abs(g - b) < 12;
}

// The brightest pixel of a band of rows.
int BrightestIn(const shot::Image& image, int top, int bottom)
{
    int best = 0;
    for (int y = top; y < bottom && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) best = std::max(best, Brightness(image.At(x, y)));
    return best;
}

TEST(PowerOff, TheKnobsEndSwitchesThePhoneOff)
{
    Phone phone{{.standInKelvo = false}};
    ASSERT_EQ(phone.Boot().size(), 2u);
    phone.Must({"reg", "set", kSuite, "ShutDownEXE", "sz", "\\Windows\\poweroff.exe"});
    phone.Must({"run", "\\Program Files\\Kelvo\\kelvo.exe", "-po"});
    phone.Advance(1500);

    // The greyed screen, the slider at the top, Cancel at the bottom (vga).
    const shot::Image image = phone.Screenshot("power_off");
    ASSERT_EQ(image.width, 480);
    EXPECT_TRUE(Greyish(image.At(240, 320))) << std::hex << image.At(240, 320);
    EXPECT_GT(BrightestIn(image, 58, 126), 90) << "slide to power off";
    EXPECT_GT(BrightestIn(image, 546, 610), 180) << "Cancel";
    EXPECT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");

    phone.Must({"trace", "clear"});
    phone.Must({"drag", "100", "92", "470", "92", "--ms", "400"});
    phone.Advance(3000);
    const std::vector<std::string> sent = phone.Messages("kelvo.exe", "Tarnel2");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "0x8060 0 0 send"), sent.end()) << "WM_ShutDown";
    EXPECT_NE(phone.Must({"status"}).find("power off since"), std::string::npos) << phone.Must({"status"});
}

}  // namespace
