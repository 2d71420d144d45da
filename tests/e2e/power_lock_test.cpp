// The power button on a booted phone with the real lock screen: pressed off
// and on again it brings kelvo in front with the shell's bars away, unless
// the lock screen is not to start on its own.
#include "tests/e2e/e2e.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kSuite = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kAway = "-1,-1--1,-1";

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PowerButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        ASSERT_NE(phone.Window("Kelvo"), "");
    }
    void PressTwice() const
    {
        phone.Must({"trace", "clear"});
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
    }
    std::string Bar(const std::string& windowClass) const
    {
        std::vector<std::string> lines = phone.Lines("windows", {" " + windowClass + " "});
        return lines.empty() ? "" : lines.front();
    }
    Phone phone{{.standInKelvo = false}};
};

TEST_F(PowerButton, OffAndOnLocksThePhone)
{
    PressTwice();
    std::string kelvo = phone.Window("Kelvo");
    EXPECT_NE(kelvo.find("visible"), std::string::npos) << kelvo;
    EXPECT_NE(kelvo.find("foreground"), std::string::npos) << kelvo;
    EXPECT_TRUE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8019 0 0 post")) << "WM_Locked";
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    EXPECT_NE(Bar("menu_worker").find(kAway), std::string::npos) << Bar("menu_worker");
}

TEST_F(PowerButton, WithoutAutoStartTheHomeScreenStays)
{
    phone.Must({"reg", "set", kSuite, "AutoStart", "binary", "00"});
    // The service reads its options again when told they changed.
    phone.Must({"run", "\\Windows\\e2epeer.exe", "post", "Tarnel2", "0x802B"});
    phone.Advance(2000);
    PressTwice();
    EXPECT_EQ(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
    EXPECT_FALSE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8019 0 0 post"));
    EXPECT_EQ(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
}

}  // namespace
