// KelvoSettings on a PIN-protected phone never leaves it open: each road
// that could bring it in front while the phone is locked ends with the same
// checks (kelvo in front, the shell's bars away, the desktop out of reach
// of taps at the screen's corners and at the taskbar's old place, the right
// PIN still unlocking). The service's lock record is set and cleared by the
// test as the service does at the lock and at the unlock.
#include "tests/e2e/e2e.h"

#include "foundation/pin.h"

#include <algorithm>
#include <cstdio>

using e2e::Phone;

namespace {

constexpr const char* kSuiteKey = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kServiceKey = "HKCU\\Software\\Holvane\\Tarnel2";
constexpr const char* kAway = "-1,-1--1,-1";
constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";

// The slider and the PIN pad at vga (see their own scenarios).
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;
constexpr int kKeyWidth = 160, kKeyHeight = 80;
constexpr int kPadKeypadY = 640 - kKeyHeight;
constexpr int kPositionOfDigit[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class NeverLeftOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        BYTE record[PinRecordLength];
        ASSERT_TRUE(MakePinRecord("1234", 4, record));
        std::string hex;
        for (BYTE byte : record) {
            char text[4];
            std::snprintf(text, sizeof text, hex.empty() ? "%02x" : " %02x", byte);
            hex += text;
        }
        phone.Must({"reg", "set", kSuiteKey, "SavedPassword", "binary", hex});
        phone.Must({"reg", "set", kSuiteKey, "PasswordLock", "binary", "01"});
        phone.Idle();
    }
    void StartSettings() const
    {
        phone.Must({"run", kSettings});
        phone.Advance(1500);
        ASSERT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos);
    }
    // The power button off and on, the lock recorded as the service does.
    void Lock() const
    {
        phone.Must({"reg", "set", kServiceKey, "Locked", "binary", "01"});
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
    bool KelvoInFront() const { return phone.Window("Kelvo").find("foreground") != std::string::npos; }
    void Tap(int x, int y) const
    {
        phone.Must({"tap", std::to_string(x), std::to_string(y)});
        phone.Advance(300);
    }
    // A press held long enough to be a tap on a menu entry or a file row.
    void Hold(int x, int y) const
    {
        phone.Must({"tap", std::to_string(x), std::to_string(y), "--ms", "150"});
        phone.Advance(500);
    }
    void TypePin(const std::string& digits) const
    {
        for (char digit : digits) {
            const int position = kPositionOfDigit[digit - '0'];
            Tap((position % 3) * kKeyWidth + kKeyWidth / 2, kPadKeypadY - (position / 3) * kKeyHeight + kKeyHeight / 2);
            phone.Advance(400);
        }
    }
    // The checks every road ends with; the phone is unlocked after them.
    void ExpectNeverLeftOpen() const
    {
        EXPECT_TRUE(KelvoInFront()) << phone.Window("Kelvo");
        EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
        EXPECT_NE(Bar("menu_worker").find(kAway), std::string::npos) << Bar("menu_worker");
        for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {0, 639}, {479, 639}, {240, 26}}) {
            Tap(x, y);
            EXPECT_TRUE(KelvoInFront()) << "after a tap at " << x << "," << y;
            EXPECT_TRUE(phone.Lines("windows", {"DesktopExplorerWindow", "foreground"}).empty());
        }
        phone.Must({"trace", "clear"});
        phone.Must({"drag", std::to_string(kKnobStartMiddleX), std::to_string(kKnobMiddleY),
                    std::to_string(kKnobEndMiddleX), std::to_string(kKnobMiddleY), "--ms", "300"});
        phone.Advance(1000);
        EXPECT_TRUE(KelvoInFront()) << "the PIN pad";
        phone.Must({"reg", "set", kServiceKey, "Locked", "binary", "00"});
        TypePin("1234");
        EXPECT_TRUE(Has(phone.Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked";
        EXPECT_NE(phone.Window("Kelvo").find("hidden"), std::string::npos) << phone.Window("Kelvo");
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(NeverLeftOpen, KelvoSettingsInFrontWhenThePhoneLocks)
{
    StartSettings();
    Lock();
    ExpectNeverLeftOpen();
    // Back in front after the unlock, and leaving it brings the taskbar back.
    EXPECT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos) << phone.Window("KelvoSettings");
    phone.Must({"key", "VK_F4"});
    phone.Advance(1000);
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty());
    EXPECT_EQ(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
}

TEST_F(NeverLeftOpen, ASecondStartOfKelvoSettingsWhileLocked)
{
    StartSettings();
    Lock();
    phone.Must({"run", kSettings});
    phone.Advance(1500);
    EXPECT_EQ(phone.Lines("ps", {"KelvoSettings.exe"}).size(), 1u);
    ExpectNeverLeftOpen();
}

TEST_F(NeverLeftOpen, ARotationWhileLockedWithKelvoSettingsBehind)
{
    StartSettings();
    Lock();
    phone.Must({"rotate", "90"});
    // At once, before anything could move it away again.
    phone.Idle();
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    phone.Advance(1500);
    EXPECT_TRUE(KelvoInFront());
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    phone.Must({"rotate", "0"});
    phone.Advance(1500);
    ExpectNeverLeftOpen();
}

TEST_F(NeverLeftOpen, KelvoSettingsClosedWhileLocked)
{
    StartSettings();
    Lock();
    phone.Must({"run", "\\Windows\\e2epeer.exe", "post", "KelvoSettings", "0x0010"});
    phone.Advance(1500);
    ExpectNeverLeftOpen();
    // It ends after the unlock and only then puts the taskbar back.
    phone.Advance(1500);
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty());
    EXPECT_EQ(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
}

// KelvoSettings at vga: "Appearance" and "Wallpaper" on the menu, the
// portrait wallpaper row's end, Save in the bottom bar.
constexpr int kAppearanceY = 550, kWallpaperY = 503, kWallpaperRowX = 408, kWallpaperRowY = 116;
constexpr int kSaveX = 185, kSaveY = 584;

TEST_F(NeverLeftOpen, ThePhoneLocksWhileAPageIsOpen)
{
    StartSettings();
    Hold(200, kAppearanceY);
    Lock();
    ExpectNeverLeftOpen();
    EXPECT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos) << phone.Window("KelvoSettings");
}

TEST_F(NeverLeftOpen, ThePhoneLocksWhileTheSaveQuestionIsAsked)
{
    StartSettings();
    Hold(200, kAppearanceY);
    Tap(kSaveX, kSaveY);
    Lock();
    ExpectNeverLeftOpen();
    EXPECT_EQ(phone.Lines("ps", {"KelvoSettings.exe"}).size(), 1u);
}

TEST_F(NeverLeftOpen, APickAnsweredWhileLocked)
{
    StartSettings();
    Hold(200, kWallpaperY);
    Hold(kWallpaperRowX, kWallpaperRowY);
    phone.Advance(2500);
    ASSERT_EQ(phone.Lines("ps", {"KelvoC.exe"}).size(), 1u);
    Lock();
    // The browser's answer: the value written, which KelvoSettings' watch
    // reports to it.
    phone.Must({"reg", "set", kSuiteKey, "Wallpaper", "sz", "\\My Documents\\My Pictures\\cat.jpg"});
    phone.Advance(1500);
    ExpectNeverLeftOpen();
}

}  // namespace
