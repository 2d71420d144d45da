// A PIN-protected phone is never left open by the content browser: on each
// road that has KelvoC running when the phone locks, or asks it to show
// itself while locked, kelvo stays in front, the shell's bars stay away,
// taps at the screen's corners and at the taskbar's place reach no shell
// window, and the right PIN still unlocks.
//
// The service does not keep its lock record yet: each road writes it as the
// service will at the lock.
#include "tests/e2e/e2e.h"

#include "platform/tests/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

using e2e::Phone;

namespace {

constexpr const char* kServiceKey = "HKCU\\Software\\Holvane\\Tarnel2";
constexpr const char* kBrowser = "\\Program Files\\Kelvo\\KelvoC.exe";
constexpr const char* kAway = "-1,-1--1,-1";

// The knob at rest and at its end, and the PIN pad's keys, on the 480x640 screen.
constexpr int kKnobStartX = 88, kKnobEndX = 392, kKnobY = 580;
constexpr int kKeyWidth = 160, kKeyHeight = 80, kPadKeypadY = 640 - kKeyHeight;
constexpr int kPositionOfDigit[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};

struct Road {
    const char* name;
    std::function<void(const Phone&)> travel;
};

void Lock(const Phone& phone)
{
    phone.Must({"power"});
    phone.Idle();
    phone.Must({"power"});
    phone.Advance(2000);
    phone.Must({"reg", "set", kServiceKey, "Locked", "binary", "01"});
    phone.Idle();
}

void StartBrowser(const Phone& phone, const std::string& path = "")
{
    if (path.empty()) phone.Must({"run", kBrowser});
    else phone.Must({"run", kBrowser, path});
    phone.Advance(2000);
}

void Tap(const Phone& phone, int x, int y)
{
    phone.Must({"tap", std::to_string(x), std::to_string(y)});
    phone.Advance(500);
}

const Road kRoads[] = {
    {"LocksWhileTheBrowserIsInFront",
     [](const Phone& phone) {
         StartBrowser(phone);
         Lock(phone);
     }},
    {"StartedAgainWhileLocked",
     [](const Phone& phone) {
         StartBrowser(phone);
         Lock(phone);
         phone.Must({"run", kBrowser, "\\Storage Card"});
         phone.Advance(2000);
     }},
    {"PickPostedToTheHiddenBrowserWhileLocked",
     [](const Phone& phone) {
         StartBrowser(phone);
         Tap(phone, 400, 600);  // its close button: hidden, still running
         Lock(phone);
         phone.Must({"run", "\\Windows\\e2epeer.exe", "post", "KelvoC", "0x8062", "0"});
         phone.Advance(2000);
     }},
    {"LocksWhileTheFailedFolderWriteBoxIsOpen",
     [](const Phone& phone) {
         // A folder too long for the value: the write fails with a box.
         const std::string name(259 - std::string("/My Documents/My Pictures/").size(), 'f');
         std::filesystem::create_directories(phone.root() + "/My Documents/My Pictures/" + name);
         StartBrowser(phone, "\\My Documents\\My Pictures\\" + name);
         Tap(phone, 240, 600);  // menu
         Tap(phone, 240, 290);  // "Set as Kelvo Wallpaper Folder"
         Tap(phone, 92, 582);   // "Portrait"
         ASSERT_NE(phone.Must({"dialog", "list"}).find("KelvoC"), std::string::npos);
         Lock(phone);
     }},
    {"LocksWhileTheDeletionFailedBoxIsOpen",
     [](const Phone& phone) {
         // A read-only picture: its deletion fails with a topmost box.
         std::filesystem::permissions(phone.root() + "/My Documents/My Pictures/a.jpg",
                                      std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
         StartBrowser(phone);
         phone.Must({"tap", "60", "158", "--ms", "100"});
         phone.Advance(1000);
         phone.Must({"tap", "240", "320", "--ms", "300"});  // the bars
         phone.Advance(500);
         Tap(phone, 240, 72);   // menu
         Tap(phone, 240, 506);  // "Delete"
         Tap(phone, 132, 582);  // "OK"
         ASSERT_NE(phone.Must({"dialog", "list"}).find("Deletion Failed"), std::string::npos);
         Lock(phone);
     }},
};

class NeverLeftOpen : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(phone.Boot().size(), 2u);
        phone.SetPin("1234");
        const pictures::Bytes picture = pictures::FlatGreyJpeg(640, 480, 0x80, false);
        ASSERT_TRUE(pictures::SaveFile(phone.root() + "/My Documents/My Pictures/a.jpg", picture));
        phone.Idle();
    }
    std::string Bar(const std::string& windowClass) const
    {
        const std::vector<std::string> lines = phone.Lines("windows", {" " + windowClass + " "});
        return lines.empty() ? "" : lines.front();
    }
    bool KelvoInFront() const { return phone.Window("Kelvo").find("foreground") != std::string::npos; }
    // What the shell wrote down of the taps it was given.
    int ShellTaps() const
    {
        phone.Idle();
        int taps = 0;
        for (const auto& entry : std::filesystem::directory_iterator(phone.root() + "/.device/logs")) {
            if (entry.path().filename().string().rfind("shell.exe.", 0) != 0) continue;
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);)
                taps += line.find("tapped") != std::string::npos || line.find("pressed") != std::string::npos;
        }
        return taps;
    }
    void TypePin(const std::string& digits) const
    {
        for (char digit : digits) {
            const int position = kPositionOfDigit[digit - '0'];
            const int x = (position % 3) * kKeyWidth + kKeyWidth / 2;
            const int y = kPadKeypadY - (position / 3) * kKeyHeight + kKeyHeight / 2;
            phone.Must({"tap", std::to_string(x), std::to_string(y)});
            phone.Advance(700);
        }
    }

    Phone phone{{.standInKelvo = false}};
};

TEST_P(NeverLeftOpen, KelvoStaysInFrontAndOnlyThePinOpens)
{
    GetParam().travel(phone);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(KelvoInFront()) << phone.Must({"windows"});
    EXPECT_NE(Bar("HHTaskBar").find(kAway), std::string::npos) << Bar("HHTaskBar");
    EXPECT_NE(Bar("menu_worker").find(kAway), std::string::npos) << Bar("menu_worker");
    const int tapsBefore = ShellTaps();
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{479, 0}, std::pair{0, 639}, std::pair{479, 639}, std::pair{240, 20}}) {
        phone.Must({"tap", std::to_string(x), std::to_string(y)});
        phone.Advance(300);
        EXPECT_TRUE(KelvoInFront()) << "after a tap at " << x << "," << y;
    }
    EXPECT_EQ(ShellTaps(), tapsBefore) << "no tap reached the desktop or the shell's bars";
    EXPECT_EQ(phone.Lines("windows", {" KelvoC ", "foreground"}).size(), 0u);

    phone.Must({"trace", "clear"});
    phone.Must({"drag", std::to_string(kKnobStartX), std::to_string(kKnobY), std::to_string(kKnobEndX),
                std::to_string(kKnobY), "--ms", "300"});
    phone.Advance(1000);
    TypePin("1234");
    const std::vector<std::string> sent = phone.Messages("kelvo.exe", "Tarnel2");
    EXPECT_NE(std::find(sent.begin(), sent.end(), "0x8018 0 0 send"), sent.end()) << "WM_Unlocked: the PIN opens";
    EXPECT_NE(phone.Window("Kelvo").find("hidden"), std::string::npos) << phone.Window("Kelvo");
}

INSTANTIATE_TEST_SUITE_P(Browser, NeverLeftOpen, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return info.param.name; });

}  // namespace
