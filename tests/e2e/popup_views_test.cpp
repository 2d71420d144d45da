// The message panel on a booted phone: a new SMS while locked, with the
// lock-screen preview on, shows its sender and text in the panel with the
// SMS icon; the knob at its end asks the service to open that message,
// and the messaging program shows it.
#include "tests/e2e/e2e.h"

#include <algorithm>

using e2e::Phone;

namespace {

constexpr const char* kPeer = "\\Windows\\e2epeer.exe";

bool Bright(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) > 200; }

// The bright pixels of a rectangle, right and bottom exclusive.
int Written(const shot::Image& shot, int left, int top, int right, int bottom)
{
    int written = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) written += Bright(shot.At(x, y));
    return written;
}

class MessagePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        for (const char* option : {"LockNotification", "ShowSMSPreview"})
            phone.Must({"reg", "set", e2e::kSuiteKey, option, "binary", "01"});
        phone.Must({"reg", "set", e2e::kSuiteKey, "OffLCD", "binary", "00"});
        phone.Must({"run", kPeer, "post", "Tarnel2", "0x802B"});
        phone.Advance(2000);
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
    }
    Phone phone{{.standInKelvo = false}};
};

TEST_F(MessagePanel, ShowsTheSmsAndTheSlideOpensIt)
{
    const shot::Image before = phone.Screenshot("sms_panel_before");
    phone.Must({"sms", "+15551234", "Lunch at 1?"});
    phone.Advance(1000);
    const shot::Image panel = phone.Screenshot("sms_panel");
    // The panel in the middle of the screen holds the sender and the text;
    // the SMS icon sits on its top-right corner (both still fading in).
    int changed = 0;
    for (int y = 120; y < 520; ++y)
        for (int x = 0; x < 480; ++x) changed += panel.At(x, y) != before.At(x, y);
    EXPECT_GT(changed, 20000);
    EXPECT_GT(Written(panel, 60, 150, 420, 450), 500);
    int green = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 400; x < 480; ++x) {
            const uint32_t rgb = panel.At(x, y);
            const int red = static_cast<int>(rgb >> 16 & 0xFF), greenness = static_cast<int>(rgb >> 8 & 0xFF);
            green += greenness > 90 && greenness > red + 40;
        }
    EXPECT_GT(green, 200) << "the SMS icon";

    phone.Must({"trace", "clear"});
    phone.Must({"drag", "88", "580", "440", "580", "--ms", "300"});
    phone.Advance(1000);
    const std::vector<std::string> toService = phone.Messages("kelvo.exe", "Tarnel2");
    EXPECT_NE(std::find(toService.begin(), toService.end(), "0x8058 2 0 post"), toService.end()) << "WM_OpenMessage";
    EXPECT_EQ(phone.Lines("windows", {" tmail \"Messaging\" ", " visible", " foreground"}).size(), 1u)
        << phone.Must({"windows"});
    EXPECT_FALSE(phone.Lines("trace", {"note start \\Windows\\tmail.exe \"-show "}).empty());
}

}  // namespace
