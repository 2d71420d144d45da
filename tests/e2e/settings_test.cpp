// The settings program on a booted vga phone: an option changed by an
// outside tool shows on the lock screen after the service's restart;
// KelvoSettings starts in front with its menu, its Default and Save put
// the option back, restart the service (and with it the lock screen) and
// end the program, and the lock screen shows the defaults again.
#include "tests/e2e/e2e.h"

#include "platform/tests/screenshot_reader.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kSuiteKey = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kAway = "-1,-1--1,-1";

// The slider on the lock screen (see the slider's own scenario).
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;
// A point of the bottom curtain left of the slider's bar.
constexpr int kCurtainX = 10, kCurtainY = kKnobMiddleY;

// KelvoSettings at vga: the bottom bar from y 560, its slots (480 + 40) / 4
// wide less 20, the buttons' upper parts above the soft-key bar of the
// shell (from y 588); Yes at x 60..204 from y 552.
constexpr int kBarY = 584;
constexpr int kSaveX = 185, kDefaultX = 305;
constexpr int kYesX = 130, kYesY = 570;

int Brightness(uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3; }

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SettingsScenario : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(phone.Boot().size(), 2u); }
    shot::Image Screenshot(const std::string& name) const
    {
        const std::string file = phone.root() + "/" + name + ".png";
        phone.Must({"screenshot", file});
        return shot::Read(file);
    }
    void Lock() const
    {
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    }
    void Unlock() const
    {
        phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                    std::to_string(kKnobEndMiddleX), std::to_string(kKnobMiddleY), "--ms", "300"});
        phone.Advance(1000);
        ASSERT_EQ(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
    }
    void Tap(int x, int y) const
    {
        phone.Must({"tap", std::to_string(x), std::to_string(y)});
        phone.Advance(300);
    }
    std::string Bar(const std::string& windowClass) const
    {
        std::vector<std::string> lines = phone.Lines("windows", {" " + windowClass + " "});
        return lines.empty() ? "" : lines.front();
    }
    std::string ServicePid() const
    {
        std::vector<std::string> lines = phone.Lines("ps", {"Tarnel2.exe"});
        return lines.empty() ? "" : lines.front().substr(0, lines.front().find(' '));
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(SettingsScenario, DefaultAndSaveBringTheCurtainBack)
{
    Lock();
    const uint32_t withCurtain = Screenshot("a").At(kCurtainX, kCurtainY);
    Unlock();

    phone.Must({"reg", "set", kSuiteKey, "BottomCurtain", "binary", "00"});
    phone.Must({"reg", "set", kSuiteKey, "CurtainAlpha", "binary", "20"});
    phone.Must({"stop"});
    phone.Must({"start", "--clock", "manual", "--headless"});
    phone.Idle();
    Lock();
    const uint32_t withoutCurtain = Screenshot("b").At(kCurtainX, kCurtainY);
    ASSERT_NE(withoutCurtain, withCurtain);
    Unlock();

    phone.Must({"trace", "clear"});
    phone.Must({"run", "\\Program Files\\Kelvo\\KelvoSettings.exe"});
    phone.Advance(1500);
    const shot::Image menu = Screenshot("menu");
    // "Kelvo Settings" in white over the dark background, the first entry's
    // light frame, the dark bottom bar.
    int titleWhite = 0;
    for (int y = 40; y < 72; ++y)
        for (int x = 120; x < 360; ++x) titleWhite += Brightness(menu.At(x, y)) > 230;
    EXPECT_GT(titleWhite, 200);
    EXPECT_GT(Brightness(menu.At(320, 120)), 180);
    EXPECT_LT(Brightness(menu.At(240, 636)), 80);
    EXPECT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos) << phone.Window("KelvoSettings");
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    const std::vector<std::string> told = phone.Messages("KelvoSettings.exe", "Tarnel2");
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[0].substr(0, 6), "0x8024");
    EXPECT_EQ(told[1].substr(0, 6), "0x8032");

    const std::string service = ServicePid();
    Tap(kDefaultX, kBarY);
    const shot::Image asked = Screenshot("default");
    EXPECT_LT(Brightness(asked.At(320, 120)), Brightness(menu.At(320, 120)) * 2 / 3) << "the menu dimmed";
    int questionWhite = 0;
    for (int y = 470; y < 510; ++y)
        for (int x = 120; x < 360; ++x) questionWhite += Brightness(asked.At(x, y)) > 230;
    EXPECT_GT(questionWhite, 50) << "Default, OK?";
    Tap(kYesX, kYesY);
    Tap(kSaveX, kBarY);
    Tap(kYesX, kYesY);
    phone.Advance(15000);

    EXPECT_TRUE(Has(phone.Messages("KelvoSettings.exe", "Kelvo"), "0x0010 0 0 post"));
    EXPECT_TRUE(Has(phone.Messages("KelvoSettings.exe", "Tarnel2"), "0x0010 0 0 post"));
    EXPECT_NE(ServicePid(), "");
    EXPECT_NE(ServicePid(), service);
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty());
    EXPECT_EQ(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    EXPECT_EQ(phone.RegGet(kSuiteKey, "BottomCurtain"), "REG_BINARY 01");
    EXPECT_EQ(phone.RegGet(kSuiteKey, "CurtainAlpha"), "REG_BINARY 0f");

    Lock();
    EXPECT_EQ(Screenshot("c").At(kCurtainX, kCurtainY), withCurtain);
}

}  // namespace
