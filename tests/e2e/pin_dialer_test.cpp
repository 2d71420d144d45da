// The PIN on a booted phone with the default theme: the slider's end brings
// the PIN pad, a wrong PIN shakes the boxes with "Wrong Password", the right
// one goes home; from the pad the emergency dialer asks the service to call
// 112 and refuses a number that is not an emergency number.
#include "tests/e2e/e2e.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using e2e::Phone;

namespace {

using e2e::kSuiteKey;

// The knob's middle at rest and at its end on the 480x640 screen (see the
// slider's own scenario).
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;

// The keypad: three keys of 160 x 80 across the screen, the bottom row at
// the screen's foot on the pad and 120 higher in the dialer (room for its
// buttons). Positions count from the bottom left.
constexpr int kKeyWidth = 160, kKeyHeight = 80;
constexpr int kPadKeypadY = 640 - kKeyHeight;
constexpr int kDialerKeypadY = kPadKeypadY - 120;
constexpr int kPositionOfDigit[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};
constexpr int kEmergencyPosition = 0;

// The pad's top panel below the 32-pixel status bar: gap 16, the title 48
// high, gap 16, the boxes 64 high, gap 16.
constexpr int kPanelTop = 32;
constexpr int kTitleTop = kPanelTop + 16, kTitleBottom = kTitleTop + 48;
constexpr int kBoxTop = kTitleBottom + 16, kBoxHeight = 64, kBoxWidth = 72;
constexpr int kBoxSpacing = (480 - 4 * kBoxWidth) / 7;
// The Call button: "buttons.png" pictures of 200 x 68 at the slider bar's
// left end, on the slider's line.
constexpr int kCallX = (480 - 416) / 2 + 100, kCallY = 640 - 120 + (120 - 68) / 2 + 34;

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool Bright(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) > 200; }

class PinAndDialer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        ASSERT_NE(phone.Window("Kelvo"), "");
        phone.SetPin("1234");
        // The phone locks with the power button off and on; the slider's end
        // then asks for the PIN.
        phone.Must({"power"});
        phone.Idle();
        phone.Must({"power"});
        phone.Advance(2000);
        ASSERT_NE(phone.Window("Kelvo").find("foreground"), std::string::npos) << phone.Window("Kelvo");
        phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                    std::to_string(kKnobEndMiddleX), std::to_string(kKnobMiddleY), "--ms", "300"});
        phone.Advance(1000);
    }
    void TapKey(int position, int keypadY) const
    {
        const int x = (position % 3) * kKeyWidth + kKeyWidth / 2;
        const int y = keypadY - (position / 3) * kKeyHeight + kKeyHeight / 2;
        phone.Must({"tap", std::to_string(x), std::to_string(y)});
        phone.Advance(700);
    }
    void Type(const std::string& digits, int keypadY) const
    {
        for (char digit : digits) TapKey(kPositionOfDigit[digit - '0'], keypadY);
    }
    // How many entry boxes show the mark of a typed digit.
    static int Marks(const shot::Image& screen)
    {
        int marks = 0;
        for (int slot = 0; slot < 4; ++slot) {
            const int x = 2 * kBoxSpacing + slot * (kBoxWidth + kBoxSpacing) + kBoxWidth / 2;
            marks += Bright(screen.At(x, kBoxTop + kBoxHeight / 2));
        }
        return marks;
    }
    // The bright pixels of the title line, as a picture of it.
    static std::vector<bool> TitleLine(const shot::Image& screen)
    {
        std::vector<bool> line;
        for (int y = kTitleTop; y < kTitleBottom; ++y)
            for (int x = 0; x < screen.width; ++x) line.push_back(Bright(screen.At(x, y)));
        return line;
    }
    static int Redness(const shot::Image& screen)
    {
        const uint32_t rgb = screen.At(4, kBoxTop + kBoxHeight + 4);
        return static_cast<int>(rgb >> 16 & 0xFF) - static_cast<int>(rgb & 0xFF);
    }
    bool KelvoInFront() const { return phone.Window("Kelvo").find("foreground") != std::string::npos; }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(PinAndDialer, AWrongPinShakesTheRightOneGoesHome)
{
    ASSERT_TRUE(KelvoInFront());
    const shot::Image pad = phone.Screenshot("pad");
    ASSERT_GT(pad.width, 0);
    EXPECT_EQ(Marks(pad), 0);
    phone.Must({"trace", "clear"});

    Type("123", kPadKeypadY);
    EXPECT_EQ(Marks(phone.Screenshot("three")), 3);
    Type("5", kPadKeypadY);
    const shot::Image wrong = phone.Screenshot("wrong");
    EXPECT_TRUE(KelvoInFront());
    EXPECT_EQ(Marks(wrong), 0);
    EXPECT_NE(TitleLine(wrong), TitleLine(pad)) << "the title reads \"Wrong Password\"";
    EXPECT_GT(Redness(wrong), Redness(pad) + 20) << "the red wash of the shake";
    EXPECT_FALSE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send"));

    Type("1234", kPadKeypadY);
    EXPECT_TRUE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked sent";
    EXPECT_NE(phone.Window("Kelvo").find("hidden"), std::string::npos) << phone.Window("Kelvo");
    EXPECT_EQ(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
}

TEST_F(PinAndDialer, TheDialerAsksTheServiceToCallAnEmergencyNumber)
{
    TapKey(kEmergencyPosition, kPadKeypadY);
    phone.Must({"trace", "clear"});
    Type("112", kDialerKeypadY);
    phone.Must({"tap", std::to_string(kCallX), std::to_string(kCallY)});
    phone.Advance(700);
    EXPECT_EQ(phone.RegGet(kSuiteKey, "DialNumber"), "REG_SZ 112");
    const std::vector<std::string> sent = phone.Messages("kelvo.exe", "Tarnel2");
    EXPECT_TRUE(Has(sent, "0x805C 0 0 post")) << "WM_MakePhoneCall posted";
    EXPECT_TRUE(KelvoInFront());
}

TEST_F(PinAndDialer, TheDialerRefusesAnyOtherNumber)
{
    TapKey(kEmergencyPosition, kPadKeypadY);
    Type("1234", kDialerKeypadY);
    const shot::Image typed = phone.Screenshot("typed");
    phone.Must({"trace", "clear"});
    phone.Must({"tap", std::to_string(kCallX), std::to_string(kCallY)});
    phone.Advance(700);
    const shot::Image refused = phone.Screenshot("refused");
    EXPECT_NE(TitleLine(refused), TitleLine(typed)) << "the title says the number is invalid";
    for (const std::string& message : phone.Messages("kelvo.exe", "Tarnel2"))
        EXPECT_EQ(message.rfind("0x805C", 0), std::string::npos) << message;
    EXPECT_EQ(phone.RegGet(kSuiteKey, "DialNumber").find("1234"), std::string::npos);
    EXPECT_TRUE(KelvoInFront());
}

}  // namespace
