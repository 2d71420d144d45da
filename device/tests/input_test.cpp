// The stylus and the keys end to end: a phone started with kelvo-device on a
// manual clock, pressed only through its commands and checked through the
// trace of messages and the registry.
#include "device/tests/device_command.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using devicecmd::Result;

// Drives a phone from outside: Run starts the built command on the test's temporary root and gives
// back its exit code and output. SetUp starts the phone, lets it settle and presses away the first
// dialogs, so that the desktop is in front when a test begins. The tap, key and drag tests clear
// the trace, send their input and compare the posts to the desktop by message, wParam and lParam.
class Phone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X, so this must be a writable array.
        char pattern[] = "/tmp/kelvo-input.XXXXXX";
        root_ = mkdtemp(pattern);
        ASSERT_EQ(Run({"start", "--clock", "manual"}).exitCode, 0);
        ASSERT_EQ(Run({"idle"}).exitCode, 0);
        // The suite's service shows its first-start boxes at the first boot.
        while (Run({"dialog", "press", "OK"}).exitCode == 0) Run({"idle"});
    }
    void TearDown() override
    {
        Run({"stop"});
        std::system(("rm -rf " + root_).c_str());
    }

    Result Run(const std::vector<std::string>& args) { return devicecmd::Run(root_, args); }

    // The trace lines of posts to the desktop, which covers the screen
    // between the shell's taskbar and soft-key bar.
    std::vector<std::string> PostsToDesktop()
    {
        std::vector<std::string> lines;
        std::string trace = Run({"trace"}).output;
        for (size_t start = 0, end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = trace.substr(start, end - start);
            size_t at = line.find(" DesktopExplorerWindow ");
            // 23 is the length of the class name with its two spaces, so what stays is message,
            // wParam, lParam and the word post, such as "0x0100 115 1 post".
            if (at != std::string::npos && line.ends_with(" post")) lines.push_back(line.substr(at + 23));
        }
        return lines;
    }

    std::string root_;
};

TEST_F(Phone, TapAndKeyReachTheWindowInFront)
{
    Run({"trace", "clear"});
    ASSERT_EQ(Run({"tap", "10", "200"}).exitCode, 0);
    ASSERT_EQ(Run({"key", "VK_TEND"}).exitCode, 0);
    // A mouse lParam holds y in the high word and x in the low one: 200 * 65536 + 10 = 13107210.
    unsigned point = 200u << 16 | 10u;
    // The key's release carries 0xC0000001: a repeat count of 1 with bits 30 and 31 set, for a key
    // that was down and is going up.
    EXPECT_EQ(PostsToDesktop(), (std::vector<std::string>{
                                    "0x0201 1 " + std::to_string(point) + " post",
                                    "0x0202 0 " + std::to_string(point) + " post",
                                    "0x0100 115 1 post",
                                    "0x0101 115 " + std::to_string(0xC0000001u) + " post",
                                }));
}

TEST_F(Phone, DragOnTheManualClockTakesItsTime)
{
    Run({"trace", "clear"});
    ASSERT_EQ(Run({"drag", "0", "100", "30", "160", "--ms", "60"}).exitCode, 0);
    std::vector<std::string> posts = PostsToDesktop();
    ASSERT_EQ(posts.size(), 5u);  // down, three moves, up
    // The first of three moves is a third of the way: x 30 / 3 = 10, y 100 + 60 / 3 = 120.
    EXPECT_EQ(posts[1], "0x0200 1 " + std::to_string(120u << 16 | 10u) + " post");
    // The test never sets the clock: the drag itself moves the manual clock on by its 60 ms.
    EXPECT_NE(Run({"clock"}).output.find("tick 60 ms"), std::string::npos);
}

TEST_F(Phone, TurnedScreenTakesTurnedAndPanelPoints)
{
    ASSERT_EQ(Run({"rotate", "90"}).exitCode, 0);
    Run({"trace", "clear"});
    // 600,200 is only on the screen turned; panel 200,20 shows at 619,200.
    ASSERT_EQ(Run({"tap", "600", "200"}).exitCode, 0);
    ASSERT_EQ(Run({"tap", "200", "20", "--panel"}).exitCode, 0);
    // Turned, the screen is 640 wide and the panel's y counts back from its right edge: 639 - 20 =
    // 619, with the panel's x, 200, as y.
    std::string turned = std::to_string(200u << 16 | 600u), panel = std::to_string(200u << 16 | 619u);
    EXPECT_EQ(PostsToDesktop(), (std::vector<std::string>{
                                    "0x0201 1 " + turned + " post",
                                    "0x0202 0 " + turned + " post",
                                    "0x0201 1 " + panel + " post",
                                    "0x0202 0 " + panel + " post",
                                }));
    Result outside = Run({"tap", "10", "600"});
    EXPECT_NE(outside.output.find("outside the screen (640x480)"), std::string::npos) << outside.output;
}

TEST_F(Phone, StylusValueFollowsTheCommand)
{
    EXPECT_EQ(Run({"stylus"}).output, "in\n");
    ASSERT_EQ(Run({"stylus", "out"}).exitCode, 0);
    EXPECT_EQ(Run({"reg", "get", "HKCU\\ControlPanel\\Keybd", "StylusOutStatus"}).output, "REG_DWORD 1\n");
    EXPECT_EQ(Run({"--json", "stylus"}).output, "{\"stylus\": \"out\"}\n");
}

TEST_F(Phone, BadInputCommandsSayWhatIsWrong)
{
    Result outside = Run({"tap", "9999", "1"});
    EXPECT_NE(outside.exitCode, 0);
    EXPECT_NE(outside.output.find("outside the screen (480x640)"), std::string::npos) << outside.output;
    Result unknown = Run({"key", "VK_NOPE"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_NE(unknown.output.find("unknown key VK_NOPE"), std::string::npos) << unknown.output;
}

}  // namespace
