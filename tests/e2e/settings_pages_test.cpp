// The settings program's pages on a booted vga phone: a switch tapped on
// the Appearance page and saved reaches the registry, the export file and,
// after the service's restart, the lock screen; a page flung to its end
// takes a tap on its last rows; the wallpaper row asks the content browser
// for a file, once by starting it and then by a message to the same
// process, which ends with KelvoSettings.
#include "tests/e2e/e2e.h"

#include "platform/tests/screenshot_reader.h"
#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using e2e::Phone;

namespace {

constexpr const char* kSuiteKey = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";

// The slider on the lock screen (see the slider's own scenario).
constexpr int kKnobStartMiddleX = 240 - 200 + 48;
constexpr int kKnobEndMiddleX = kKnobStartMiddleX + 304;
constexpr int kKnobMiddleY = 640 - 120 + (120 - 68) / 2 + (68 - 60) / 2 + 30;
// A point of the bottom curtain left of the slider's bar.
constexpr int kCurtainX = 10, kCurtainY = kKnobMiddleY;

// KelvoSettings at vga: rows 77 high drawn from y 80, the switches from x
// 356 (their middle at 395), the value boxes from x 260; the bottom bar
// from y 560, Save and Yes tapped low, where the shell's soft-key bar lies
// while a program is not full screen.
constexpr int kRowHeight = 77;
constexpr int kSwitchX = 408, kSwitchMiddleX = 395, kBoxX = 360;
constexpr int kSaveX = 185, kYesX = 130, kLowY = 600;

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }
bool IsBlue(uint32_t rgb) { return Channel(rgb, 0) > Channel(rgb, 16) + 40; }

// The middle of row r's switch or box on a page at the top.
int RowMiddleY(int row) { return 80 + row * kRowHeight + kRowHeight / 2; }

// A UTF-16LE file of the phone as UTF-8 lines.
std::vector<std::string> Utf16Lines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    std::vector<std::string> lines;
    std::istringstream in(Utf8FromWide(text));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SettingsPages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(phone.Boot().size(), 2u); }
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
    void Tap(int x, int y, int ms = 0) const
    {
        std::vector<std::string> args = {"tap", std::to_string(x), std::to_string(y)};
        if (ms > 0) args.insert(args.end(), {"--ms", std::to_string(ms)});
        phone.Must(args);
        phone.Advance(300);
    }
    void StartSettings() const
    {
        phone.Must({"run", kSettings});
        phone.Advance(1500);
        ASSERT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos);
    }
    void SaveAndRestart() const
    {
        Tap(kSaveX, kLowY);
        Tap(kYesX, kLowY);
        phone.Advance(15000);
    }
    std::string ProcessId(const std::string& program) const
    {
        std::vector<std::string> lines = phone.Lines("ps", {program});
        return lines.empty() ? "" : lines.front().substr(0, lines.front().find(' '));
    }
    std::string ProgramFile(const std::string& name) const { return phone.root() + "/Program Files/Kelvo/" + name; }

    Phone phone{{.standInKelvo = false}};
};

TEST_F(SettingsPages, TheBottomCurtainSwitchedOffAndSaved)
{
    Lock();
    const uint32_t withCurtain = phone.Screenshot("a").At(kCurtainX, kCurtainY);
    Unlock();

    StartSettings();
    const std::string service = ProcessId("Tarnel2.exe");
    // At vga only the top of "Appearance" reaches above the bottom bar.
    phone.Must({"tap", "200", "550", "--ms", "150"});
    phone.Advance(500);
    const shot::Image page = phone.Screenshot("appearance");
    EXPECT_FALSE(IsBlue(page.At(kSwitchMiddleX, RowMiddleY(0)))) << "Hide all Soft Keys";
    for (int row : {1, 2, 3}) EXPECT_TRUE(IsBlue(page.At(kSwitchMiddleX, RowMiddleY(row)))) << "curtain " << row;
    EXPECT_TRUE(IsBlue(page.At(kBoxX, RowMiddleY(4) - 14))) << "Curtain Opacity's on box";
    EXPECT_FALSE(IsBlue(page.At(kBoxX, RowMiddleY(5) - 14))) << "Text Shadow's off box";

    Tap(kSwitchX, 347);
    EXPECT_FALSE(IsBlue(phone.Screenshot("switched").At(kSwitchMiddleX, RowMiddleY(3))));
    phone.Must({"trace", "clear"});
    SaveAndRestart();

    EXPECT_EQ(phone.RegGet(kSuiteKey, "BottomCurtain"), "REG_BINARY 00");
    for (const char* on : {"TopmostCurtain", "TopCurtain"}) EXPECT_EQ(phone.RegGet(kSuiteKey, on), "REG_BINARY 01");
    EXPECT_EQ(phone.RegGet(kSuiteKey, "NoSoftKey"), "REG_BINARY 00");
    EXPECT_EQ(phone.RegGet(kSuiteKey, "CurtainAlpha"), "REG_BINARY 0f");
    EXPECT_EQ(phone.RegGet(kSuiteKey, "TextShadow"), "REG_BINARY 00");
    const std::vector<std::string> exported = Utf16Lines(ProgramFile("kelvo Settings.reg"));
    EXPECT_TRUE(Has(exported, "\"BottomCurtain\"=hex:00"));
    EXPECT_TRUE(Has(exported, "[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo\\Exceptions]"));
    EXPECT_TRUE(Has(phone.Messages("KelvoSettings.exe", "Tarnel2"), "0x0010 0 0 post"));
    EXPECT_NE(ProcessId("Tarnel2.exe"), "");
    EXPECT_NE(ProcessId("Tarnel2.exe"), service);
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty());

    Lock();
    EXPECT_NE(phone.Screenshot("c").At(kCurtainX, kCurtainY), withCurtain) << "plain wallpaper";
    Unlock();
}

TEST_F(SettingsPages, TheOwnerLineSwitchedOnAtTheEndOfAFlungPage)
{
    auto ownerPixels = [](const shot::Image& shot) {
        int light = 0;
        for (int y = 610; y < 640; ++y)
            for (int x = 240; x < 480; ++x) {
                const uint32_t rgb = shot.At(x, y);
                light += Channel(rgb, 16) > 170 && Channel(rgb, 16) < 225 && Channel(rgb, 0) > 170;
            }
        return light;
    };
    Lock();
    const int before = ownerPixels(phone.Screenshot("owner-before"));
    Unlock();

    phone.Must({"reg", "set", "HKCU\\ControlPanel\\Owner", "Name", "sz", "Kelvo Phone"});
    StartSettings();
    phone.Must({"tap", "200", "272", "--ms", "150"});
    phone.Advance(500);
    phone.Must({"drag", "240", "500", "240", "150", "--ms", "150"});
    phone.Advance(3000);
    // At its end the list lies 929 up: Owner Information, row 9, below
    // five two-row choices, three switches and the two-row weather source,
    // hit from y 90.
    const int ownerY = 90 - 929 + 5 * 2 * kRowHeight + 3 * kRowHeight + 2 * kRowHeight + 26;
    EXPECT_FALSE(IsBlue(phone.Screenshot("information-end").At(kSwitchMiddleX, ownerY - 5 + 13)));
    Tap(kSwitchX, ownerY);
    EXPECT_TRUE(IsBlue(phone.Screenshot("owner-on").At(kSwitchMiddleX, ownerY - 5 + 13)));
    SaveAndRestart();
    EXPECT_EQ(phone.RegGet(kSuiteKey, "ShowOwnerInfo"), "REG_BINARY 01");

    Lock();
    EXPECT_GT(ownerPixels(phone.Screenshot("owner-after")), before + 20) << "the owner line";
}

TEST_F(SettingsPages, TheWallpaperRowAsksTheBrowserThatEndsWithIt)
{
    StartSettings();
    // "Wallpaper", the sixth entry; its portrait row, held.
    phone.Must({"tap", "200", "503", "--ms", "150"});
    phone.Advance(500);
    phone.Must({"trace", "clear"});
    phone.Must({"tap", std::to_string(kSwitchX), "116", "--ms", "150"});
    phone.Advance(3000);
    const std::string browser = ProcessId("KelvoC.exe");
    ASSERT_NE(browser, "") << phone.Must({"ps"});
    EXPECT_NE(phone.Window("KelvoC").find("foreground"), std::string::npos) << phone.Window("KelvoC");

    // Back in front (a second start shows the first), the row again: one
    // message to the same process.
    phone.Must({"run", kSettings});
    phone.Advance(1500);
    ASSERT_NE(phone.Window("KelvoSettings").find("foreground"), std::string::npos);
    phone.Must({"trace", "clear"});
    phone.Must({"tap", std::to_string(kSwitchX), "116", "--ms", "150"});
    phone.Advance(3000);
    EXPECT_TRUE(Has(phone.Messages("KelvoSettings.exe", "KelvoC"), "0x8062 0 0 post"));
    EXPECT_EQ(ProcessId("KelvoC.exe"), browser);
    EXPECT_EQ(phone.Lines("ps", {"KelvoC.exe"}).size(), 1u);

    phone.Must({"run", kSettings});
    phone.Advance(1500);
    phone.Must({"key", "VK_F4"});
    phone.Advance(3000);
    EXPECT_TRUE(phone.Lines("ps", {"KelvoSettings.exe"}).empty());
    EXPECT_TRUE(phone.Lines("ps", {"KelvoC.exe"}).empty());
    const std::vector<std::string> told = phone.Messages("KelvoC.exe", "Tarnel2");
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& m) { return m.rfind("0x8033", 0) == 0; }));
    const std::vector<std::string> log = Utf16Lines(ProgramFile("kelvoc.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("quit"), std::string::npos) << log.back();
}

}  // namespace
