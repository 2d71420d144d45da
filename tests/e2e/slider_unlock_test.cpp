// The lock screen on a booted phone with the default theme: the power
// button pressed off and on shows it, a drag of the knob from its start to
// its end unlocks, and the home screen comes back with the taskbar.
#include "tests/e2e/e2e.h"

#include "platform/tests/screenshot_reader.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kAway = "-1,-1--1,-1";

// The knob's middle at rest and at its end on the 480x640 screen of the
// default theme: the knob (96x60 of "arrows.png", half of it shown) rests at
// the screen's middle less 200 and travels 304; the bar (68 high) is
// centred in the bottom 120 pixels.
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;

// Where the default theme's bar ("sliden.png", 416x68) starts: centred
// across the screen, its top 26 below the bottom bar's top.
constexpr int kBarLeft = (480 - 416) / 2;
constexpr int kBarTop = 640 - 120 + (120 - 68) / 2;

int Brightness(const shot::Image& image, int x, int y)
{
    const uint32_t rgb = image.At(x, y);
    return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SliderUnlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        ASSERT_NE(phone.Window("Kelvo"), "");
    }
    shot::Image Screenshot(const std::string& name) const
    {
        const std::string file = phone.root() + "/" + name + ".png";
        phone.Must({"screenshot", file});
        return shot::Read(file);
    }
    std::string Bar(const std::string& windowClass) const
    {
        std::vector<std::string> lines = phone.Lines("windows", {" " + windowClass + " "});
        return lines.empty() ? "" : lines.front();
    }
    void Lock() const
    {
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
    }
    Phone phone{{.standInKelvo = false}};
};

TEST_F(SliderUnlock, DraggingTheKnobToItsEndGoesHome)
{
    const shot::Image home = Screenshot("home");
    ASSERT_GT(home.width, 0);
    Lock();
    ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    ASSERT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    const shot::Image locked = Screenshot("locked");
    ASSERT_EQ(locked.width, 480);
    EXPECT_FALSE(locked.rgb == home.rgb) << "the lock screen, not the home screen";
    // The bar's light rim, on its left edge and its top, darker inside.
    EXPECT_GT(Brightness(locked, kBarLeft, kKnobMiddleY), Brightness(locked, kBarLeft - 1, kKnobMiddleY) + 30);
    EXPECT_GT(Brightness(locked, kBarLeft, kKnobMiddleY), Brightness(locked, kBarLeft + 3, kKnobMiddleY) + 30);
    EXPECT_GT(Brightness(locked, 240, kBarTop), Brightness(locked, 240, kBarTop - 1) + 30);
    // The knob: bright at its start, the bar dark on both sides of it.
    EXPECT_GT(Brightness(locked, kKnobStartMiddleX, kKnobMiddleY), 600);
    EXPECT_LT(Brightness(locked, kKnobStartMiddleX - 51, kKnobMiddleY), 150);
    EXPECT_LT(Brightness(locked, kKnobStartMiddleX + 52, kKnobMiddleY), 150);

    phone.Must({"trace", "clear"});
    phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                std::to_string(kKnobEndMiddleX), std::to_string(kKnobMiddleY), "--ms", "300"});
    phone.Advance(1000);

    EXPECT_TRUE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked sent";
    std::string kelvo = phone.Window("Kelvo");
    EXPECT_NE(kelvo.find("hidden"), std::string::npos) << kelvo;
    EXPECT_EQ(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
    EXPECT_EQ(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    EXPECT_EQ(Bar("menu_worker").find(kAway), std::string::npos) << Bar("menu_worker");
    const shot::Image after = Screenshot("after");
    EXPECT_TRUE(after.rgb == home.rgb) << "the home screen as it was before the lock";
}

TEST_F(SliderUnlock, AShortDragLeavesThePhoneLocked)
{
    Lock();
    phone.Must({"trace", "clear"});
    phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                std::to_string(kKnobStartMiddleX + 100), std::to_string(kKnobMiddleY), "--ms", "300"});
    phone.Advance(1000);
    EXPECT_FALSE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send"));
    EXPECT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
}

}  // namespace
