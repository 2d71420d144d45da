// The power manager end to end: a phone started with kelvo-device on a
// manual clock, its power button pressed through the commands, checked
// through `status`, the screenshot, the trace and the registry.
#include "device/tests/device_command.h"
#include "platform/tests/screenshot_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using devicecmd::Result;

// Each test gets a fresh root directory with its own device. State in it, such as the registry,
// lasts across a stop and start within one test and goes at its end.
class PoweredPhone : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kelvo-power.XXXXXX";
        root_ = mkdtemp(pattern);
        // If this fails GoogleTest skips the test body but still calls TearDown, so the directory
        // is removed in that case too.
        ASSERT_EQ(Run({"start", "--clock", "manual"}).exitCode, 0);
        ASSERT_EQ(Run({"idle"}).exitCode, 0);
    }
    void TearDown() override
    {
        // Comes before the removal so that the device no longer uses the directory.
        Run({"stop"});
        std::system(("rm -rf " + root_).c_str());
    }

    Result Run(const std::vector<std::string>& args) { return devicecmd::Run(root_, args); }

    // The status line that starts with the word.
    std::string Line(const std::string& word)
    {
        // The added line break lets the first status line be found the same way as the others, by
        // the break before it.
        std::string status = "\n" + Run({"status"}).output;
        // The space after the word makes it match as a whole: "power" does not find a line that
        // starts with "powered".
        size_t at = status.find("\n" + word + " ");
        if (at == std::string::npos) return "";
        // `at` is the break before the line, so the text starts at at + 1 and runs to the next
        // break; that leaves end - at - 1 characters.
        return status.substr(at + 1, status.find('\n', at + 1) - at - 1);
    }
    // Cuts the line before " since", so the result does not depend on the time: just "power on" or
    // "power suspend". A line without that word is returned whole.
    std::string PowerState()
    {
        std::string line = Line("power");
        return line.substr(0, line.find(" since"));
    }

    // The colour in the middle of the screen as a screenshot shows it.
    uint32_t Middle()
    {
        std::string file = root_ + "/shot.png";
        if (Run({"screenshot", file}).exitCode != 0) return 0xFFFFFFFF;
        // A picture with no width is treated like a failed command and gives 0xFFFFFFFF; a dark
        // screen gives 0.
        shot::Image image = shot::Read(file);
        return image.width == 0 ? 0xFFFFFFFF : image.At(image.width / 2, image.height / 2);
    }

    std::string root_;
};

TEST_F(PoweredPhone, PowerButtonDarkensTheScreenAndBringsItBack)
{
    // The music player paints the whole screen.
    ASSERT_EQ(Run({"run", "\\Program Files\\Tunara\\tunara.exe"}).exitCode, 0);
    ASSERT_EQ(Run({"idle"}).exitCode, 0);
    // Remembered so that the end of the test can ask for the very same colour, not just a lit
    // screen.
    uint32_t lit = Middle();
    EXPECT_NE(lit, 0u);
    ASSERT_EQ(Run({"power"}).exitCode, 0);
    // Suspended, or kept running dark when the suite holds unattended mode.
    std::string off = Line("unattended") == "unattended 0" ? "power suspend" : "power unattended";
    EXPECT_EQ(PowerState(), off);
    EXPECT_EQ(Line("display"), "display off");
    EXPECT_EQ(Middle(), 0u);
    ASSERT_EQ(Run({"power"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power on");
    EXPECT_EQ(Line("display"), "display on");
    EXPECT_EQ(Middle(), lit);
}

TEST_F(PoweredPhone, PowerOffProgramSwitchesThePhoneOffUntilARestart)
{
    ASSERT_EQ(Run({"run", "\\Program Files\\Tunara\\tunara.exe"}).exitCode, 0);
    ASSERT_EQ(Run({"idle"}).exitCode, 0);
    // Shows that the screen was lit before, so the 0 further down comes from switching off.
    ASSERT_NE(Middle(), 0u);
    ASSERT_EQ(Run({"run", "\\Windows\\poweroff.exe"}).exitCode, 0);
    ASSERT_EQ(Run({"idle"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power off");
    EXPECT_EQ(Line("display"), "display off");
    EXPECT_EQ(Middle(), 0u);
    // Neither the power button, the stylus, a key nor the time wakes it.
    ASSERT_EQ(Run({"power"}).exitCode, 0);
    ASSERT_EQ(Run({"tap", "100", "100"}).exitCode, 0);
    ASSERT_EQ(Run({"key", "VK_F6"}).exitCode, 0);
    // 600000 ms are ten minutes on the manual clock, and pass without waiting.
    ASSERT_EQ(Run({"clock", "advance", "600000"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power off");
    EXPECT_EQ(Middle(), 0u);
    // A stop and start on the same root is the one thing in this test that brings the phone back
    // on.
    ASSERT_EQ(Run({"stop"}).exitCode, 0);
    ASSERT_EQ(Run({"start", "--clock", "manual"}).exitCode, 0);
    ASSERT_EQ(Run({"idle"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power on");
}

TEST_F(PoweredPhone, PowerKeyIsThePowerButton)
{
    // Empties the trace so that the notes found below come from this key press.
    Run({"trace", "clear"});
    ASSERT_EQ(Run({"key", "VK_OFF"}).exitCode, 0);
    EXPECT_EQ(Line("display"), "display off");
    std::string trace = Run({"trace"}).output;
    // The two notes must follow each other directly. The second is built from PowerState, so the
    // test holds whether the press suspends the phone or leaves it running unattended.
    EXPECT_NE(trace.find("0 device note power button\n0 device note " + PowerState() + "\n"), std::string::npos)
        << trace;
}

TEST_F(PoweredPhone, BacklightTimeoutOnTheDeviceClock)
{
    // The registry value is in seconds: 30 here means 30000 ms on the clock.
    ASSERT_EQ(Run({"reg", "set", "HKCU\\ControlPanel\\BackLight", "BatteryTimeout", "dword", "30"}).exitCode, 0);
    // One millisecond short of the timeout the phone is still fully on; the next step of 1 ms
    // reaches 30000 and turns the backlight off.
    ASSERT_EQ(Run({"clock", "advance", "29999"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power on");
    ASSERT_EQ(Run({"clock", "advance", "1"}).exitCode, 0);
    EXPECT_EQ(PowerState(), "power backlightoff");
    EXPECT_NE(Line("power").find("backlight off, idle 30000 ms"), std::string::npos) << Line("power");
    // Only the backlight goes out at this timeout; the display itself stays on.
    EXPECT_EQ(Line("display"), "display on");
    // A tap counts as activity: it lights the backlight again and sets the idle time back to 0, as
    // the JSON status shows.
    ASSERT_EQ(Run({"tap", "100", "100"}).exitCode, 0);
    EXPECT_NE(Run({"--json", "status"})
                  .output.find("\"power\": {\"state\": \"on\", \"display\": \"on\", "
                               "\"backlight\": \"on\", \"idleMs\": 0"),
              std::string::npos);
}

TEST_F(PoweredPhone, FirstBootHasTheVolumeAndTheNotificationOptions)
{
    // 2576980377 is 0x99999999, the same level in the upper and the lower 16 bits.
    EXPECT_EQ(Run({"reg", "get", "HKCU\\ControlPanel\\Volume", "Volume"}).output, "REG_DWORD 2576980377\n");
    for (const char* notificationClass :
         {"{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}", "{A877D65B-239C-47a7-9304-0D347F580408}",
          "{A877D660-239C-47a7-9304-0D347F580408}", "{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
          "{A877D65A-239C-47a7-9304-0D347F580408}"}) {
        // Nothing has written these keys in this test, so the 9 is what the first boot put there.
        EXPECT_EQ(Run({"reg", "get", std::string("HKCU\\ControlPanel\\Notifications\\") + notificationClass, "Options"})
                      .output,
                  "REG_DWORD 9\n")
            << notificationClass;
    }
    // A value a program changed stays through the next start.
    Run({"reg", "set", "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", "Options", "dword",
         "1"});
    Run({"stop"});
    ASSERT_EQ(Run({"start", "--clock", "manual"}).exitCode, 0);
    // Still the 1 set above: the second start does not put the first boot's 9 back over it.
    EXPECT_EQ(
        Run({"reg", "get", "HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", "Options"})
            .output,
        "REG_DWORD 1\n");
}

TEST_F(PoweredPhone, BadPowerCommandsSayWhatIsWrong)
{
    // The phone is on after SetUp, so this press would turn it off and a password has no use.
    Result password = Run({"power", "--password"});
    EXPECT_NE(password.exitCode, 0);
    EXPECT_NE(password.output.find("the phone is on: --password is for a press that wakes it"), std::string::npos)
        << password.output;
    // A word the command does not know is answered with its usage line and a non-zero exit code.
    Result extra = Run({"power", "twice"});
    EXPECT_NE(extra.exitCode, 0);
    EXPECT_NE(extra.output.find("usage: power [--password]"), std::string::npos) << extra.output;
}

}  // namespace
