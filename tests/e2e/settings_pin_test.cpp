// The PIN set up in the settings program on a booted vga phone: held on the
// General page, typed twice on its keypad, saved as a salted record (never
// the digits), and then asked for by the lock screen, where only the PIN
// typed here opens the phone.
#include "tests/e2e/e2e.h"

#include <algorithm>

using e2e::kSuiteKey;
using e2e::Phone;

namespace {

constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";

// KelvoSettings at vga: "General" the first menu entry; its rows 77 high
// from y 80, "Password Lock" the third with its "Off" or "On" from x 385,
// "Require Password" below it, whose value box turns blue once the PIN is
// on; Save and Yes tapped low on the bottom bar.
constexpr int kGeneralY = 118;
constexpr int kRowHeight = 77;
constexpr int kPinRowY = 80 + 2 * kRowHeight + kRowHeight / 2;
constexpr int kPinValueLeft = 385, kPinValueRight = 445;
constexpr int kRequireBoxX = 300, kRequireBoxY = 350;
constexpr int kSaveX = 185, kYesX = 130, kLowY = 600;

// The settings keypad: keys of 160 x 80 from the screen's foot, 1 2 3 at
// the top, Cancel 0 Back at the bottom; 2, 5, 8 and 0 are the middle column.
constexpr int kSetupKeyX = 240;
constexpr int SetupKeyY(char digit) { return digit == '0' ? 600 : 360 + (digit - '2') / 3 * 80; }
// Its prompt below the title bar.
constexpr int kPromptTop = 50, kPromptBottom = 100;

// The lock screen's pad (see its own scenario): keys of 160 x 80 counted
// from the bottom left, the bottom row at the screen's foot.
constexpr int kPadKeyWidth = 160, kPadKeyHeight = 80, kPadKeypadY = 640 - kPadKeyHeight;
constexpr int kPositionOfDigit[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }
// The enabled value box's blue, not its dimmed grey-blue.
bool IsBright(uint32_t rgb) { return Channel(rgb, 0) > 200 && Channel(rgb, 0) > Channel(rgb, 16) + 100; }

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<uint32_t> Area(const shot::Image& screen, int left, int top, int right, int bottom)
{
    std::vector<uint32_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels.push_back(screen.At(x, y));
    return pixels;
}
std::vector<uint32_t> Band(const shot::Image& screen, int top, int bottom)
{
    return Area(screen, 0, top, screen.width, bottom);
}
std::vector<uint32_t> PinValue(const shot::Image& screen)
{
    return Area(screen, kPinValueLeft, kPinRowY - 15, kPinValueRight, kPinRowY + 15);
}

class SettingsPin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        phone.Advance(60000);
    }
    void Tap(int x, int y, int ms = 0) const
    {
        std::vector<std::string> args = {"tap", std::to_string(x), std::to_string(y)};
        if (ms > 0) args.insert(args.end(), {"--ms", std::to_string(ms)});
        phone.Must(args);
        phone.Advance(700);
    }
    void TypeOnSetup(const std::string& digits) const
    {
        for (char digit : digits) Tap(kSetupKeyX, SetupKeyY(digit));
    }
    void TypeOnPad(const std::string& digits) const
    {
        for (char digit : digits) {
            const int position = kPositionOfDigit[digit - '0'];
            Tap(position % 3 * kPadKeyWidth + kPadKeyWidth / 2,
                kPadKeypadY - position / 3 * kPadKeyHeight + kPadKeyHeight / 2);
        }
    }
    bool InFront(const std::string& windowClass) const
    {
        return phone.Window(windowClass).find("foreground") != std::string::npos;
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(SettingsPin, SetTwiceSavedAsARecordAndAskedForByTheLockScreen)
{
    phone.Must({"run", kSettings});
    phone.Advance(1500);
    ASSERT_TRUE(InFront("KelvoSettings"));
    Tap(200, kGeneralY, 150);
    const shot::Image page = phone.Screenshot("general");
    EXPECT_FALSE(IsBright(page.At(kRequireBoxX, kRequireBoxY))) << "Require Password dimmed";

    Tap(240, kPinRowY, 150);
    const shot::Image asked = phone.Screenshot("enter-new");
    EXPECT_NE(Band(asked, kPromptTop, kPromptBottom), Band(page, kPromptTop, kPromptBottom)) << "the keypad";
    TypeOnSetup("2580");
    const shot::Image again = phone.Screenshot("re-enter");
    EXPECT_NE(Band(again, kPromptTop, kPromptBottom), Band(asked, kPromptTop, kPromptBottom))
        << "\"Re-enter the new Password\"";
    TypeOnSetup("2580");
    const shot::Image on = phone.Screenshot("pin-on");
    EXPECT_NE(PinValue(on), PinValue(page)) << "\"On\"";
    EXPECT_TRUE(IsBright(on.At(kRequireBoxX, kRequireBoxY))) << "Require Password enabled";

    Tap(kSaveX, kLowY);
    Tap(kYesX, kLowY);
    phone.Advance(15000);
    const std::string saved = phone.RegGet(kSuiteKey, "SavedPassword");
    ASSERT_EQ(saved.rfind("REG_BINARY 01 ", 0), 0u) << saved;
    EXPECT_EQ(saved.size(), std::string("REG_BINARY").size() + 49 * 3) << saved;
    EXPECT_EQ(saved.find("32 35 38 30"), std::string::npos) << "no digits in the clear";
    EXPECT_EQ(phone.RegGet(kSuiteKey, "PasswordLock"), "REG_BINARY 01");

    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    ASSERT_TRUE(InFront("Kelvo"));
    phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                std::to_string(kKnobEndMiddleX), std::to_string(kKnobMiddleY), "--ms", "300"});
    phone.Advance(1000);
    phone.Must({"trace", "clear"});
    TypeOnPad("2581");
    EXPECT_TRUE(InFront("Kelvo")) << "a wrong PIN";
    EXPECT_FALSE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send"));
    TypeOnPad("2580");
    EXPECT_TRUE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked sent";
    EXPECT_EQ(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
}

}  // namespace
