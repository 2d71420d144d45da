// KelvoSettings.exe as a real process on a phone with the shell stand-in:
// the start with its menu in front and the taskbar away, the service's
// messages, one instance, the display mode of the command line, the end
// keys and the log; and with the service's lock record set by the test:
// never shown or in front, the taskbar left away, the exit waiting for the
// unlock.
#include "foundation/lock_record.h"
#include "foundation/messages.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/tests/device_fixture.h"
#include "platform/text.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using fixture::Device;
using fixture::Program;
using fixture::Seen;

namespace {

// Runs the installed settings program as a process on a test device and judges it from outside, by
// the window list, the messages sent to a recorder in the service's place, the exit code and the
// log file. Installed lays out the program folder, and the SettingsProgram fixture adds the
// service and a second program and launches the process. The tests then press keys, tap or change
// the lock record, advance the device clock and look again. Reading the service's messages also
// empties the list, so each reading covers only what came since the last.
constexpr const char16_t* InstalledSettings = u"\\Program Files\\Kelvo\\KelvoSettings.exe";
// The rectangle of a taskbar moved away, as the window list prints it: left,top-right,bottom with
// each of the four at -1. A full screen window reads 0,0-480,640 in the same form.
constexpr const char* Away = "-1,-1--1,-1";
constexpr const char* LockRecordKey = "HKCU\\Software\\Holvane\\Tarnel2";
// Enough for the start-up slide's sixteen steps.
constexpr int StartMs = 1500;

fixture::DeviceSetup Installed(const std::string& profile)
{
    fixture::DeviceSetup setup = fixture::OnProfile(profile);
    setup.programs = {"shell.exe"};
    setup.runStartup = true;
    // True unless the profile begins with qvga, so a profile with options after it, such as
    // vga,no-ddraw,no-rawfb, still gets the dpi192 pictures.
    const bool doubleDensity = profile.rfind("qvga", 0) != 0;
    // The flag is captured by value because this runs after Installed has returned.
    setup.prepare = [doubleDensity](const std::string& root) {
        namespace fs = std::filesystem;
        const fs::path bin = KELVO_BUILD_BIN, source = KELVO_SOURCE_DIR;
        const fs::path folder = root + "/Program Files/Kelvo";
        // The folder has to exist before the copies, as copy_file does not create the folders
        // above its target.
        fs::create_directories(folder);
        fs::copy(source / "gfx" / (doubleDensity ? "dpi192" : "dpi96"), folder / "gfx", fs::copy_options::recursive);
        fs::copy_file(source / "lang" / "lang.ini", folder / "lang.ini");
        fs::copy_file(bin / "KelvoSettings.exe", folder / "KelvoSettings.exe");
        // The test peer is installed under the service's file name.
        fs::copy_file(bin / "testpeer.exe", folder / "Tarnel2.exe");
    };
    return setup;
}

class SettingsProgram : public ::testing::Test {
protected:
    explicit SettingsProgram(const std::string& profile = "vga")
        : device(Installed(profile)), service(device.Start("service")), other(device.Start("other"))
    {
        serviceWindow = fixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
        device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "DebugOn", "binary", "01"});
        device.Idle();
        // Throws away what was recorded during the set-up, so that a test's first reading holds
        // only messages from its own steps.
        device.Take();
    }
    ~SettingsProgram() override
    {
        // Ends the processes a test left running, as a failed test or one that never closes the
        // program does. The device still exists here, since members are destroyed only after this
        // body. The wait of 0 ms only asks whether the process has ended.
        for (PROCESS_INFORMATION& pi : started) {
            device.UseDriver();
            if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
        }
    }

    PROCESS_INFORMATION& Start(const char16_t* arguments = u"")
    {
        device.UseDriver();
        PROCESS_INFORMATION pi{};
        // CreateProcess needs a buffer it may write to, hence the copy. The program's path is
        // passed separately, so this line holds the arguments alone and a switch can stand at its
        // very start, which the DisplayModes cases depend on.
        std::u16string line = arguments;
        EXPECT_TRUE(
            CreateProcess(InstalledSettings, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        started.push_back(pi);
        device.Advance(StartMs);
        return started.back();
    }
    bool Ended(PROCESS_INFORMATION& pi)
    {
        // Lets the programs finish their pending work first, so a process that is just closing is
        // not reported as running.
        device.Idle();
        device.UseDriver();
        return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
    }
    DWORD ExitCode(PROCESS_INFORMATION& pi)
    {
        device.UseDriver();
        // The tests expect 0, so a call that fails and leaves this untouched cannot pass for a
        // clean exit.
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    // The line `windows` prints for the window of a class, or "".
    std::string WindowLine(const std::string& className)
    {
        device.Idle();
        std::istringstream lines(device.Control({"windows"}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string hwnd, found;
            // The second word is compared whole, so a class name that is only the beginning of
            // another does not match. If several windows share the class, the first one listed is
            // taken.
            words >> hwnd >> found;
            if (found == className) return line;
        }
        return "";
    }
    bool Foreground(const std::string& className)
    {
        return WindowLine(className).find(" foreground") != std::string::npos;
    }
    // False for a hidden window and also when there is no such window. Tests that expect a hidden
    // window therefore check as well that the process has not ended.
    bool Visible(const std::string& className) { return WindowLine(className).find(" visible ") != std::string::npos; }
    bool TaskbarAway() { return WindowLine("HHTaskBar").find(Away) != std::string::npos; }
    HWND SettingsWindow()
    {
        device.UseDriver();
        return FindWindow(suite::kSettingsWindow, suite::kSettingsWindow);
    }
    std::vector<Seen> ServiceSaw()
    {
        std::vector<Seen> seen;
        // Take empties the list for all windows, so messages recorded for others are dropped here.
        for (const Seen& s : device.Take())
            if (s.window == "Tarnel2") seen.push_back(s);
        return seen;
    }
    std::string Log()
    {
        device.Idle();
        std::ifstream in(device.root() + "/Program Files/Kelvo/kelvo Settings.log", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        // The log holds two bytes for each character, low byte first, and only the first of each
        // pair is kept: 'q' is stored as 71 00 in hexadecimal and comes back as 'q'. This serves
        // plain ASCII text, and an odd byte at the end is ignored.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];
        return text;
    }
    void RecordLock(bool locked)
    {
        // The test plays the service's part here by writing the record itself; the Idle after it
        // gives the programs time to react.
        device.Control({"reg", "set", LockRecordKey, "Locked", "binary", locked ? "01" : "00"});
        device.Idle();
    }
    // Another program's window brought in front, as the lock screen is.
    void OtherInFront()
    {
        // Created at the first call and reused afterwards, so repeated calls bring the same window
        // forward.
        if (otherWindow == nullptr) otherWindow = other.NewWindow("front", 0);
        // Run inside the other program, so that the window is shown and brought forward by its
        // owner.
        other.Run([this] {
            ShowWindow(otherWindow, SW_SHOW);
            SetForegroundWindow(otherWindow);
        });
        device.Idle();
    }

    // Must stay ahead of the two programs: members are built in the order they are declared, and
    // both references come from device.Start.
    Device device;
    Program& service;
    Program& other;
    HWND serviceWindow = nullptr;
    HWND otherWindow = nullptr;
    std::deque<PROCESS_INFORMATION> started;  // references to its elements stay valid
};

TEST_F(SettingsProgram, StartsInFrontWithTheTaskbarAwayAndRegistersWithTheService)
{
    Start();
    EXPECT_TRUE(Foreground("KelvoSettings")) << WindowLine("KelvoSettings");
    EXPECT_NE(WindowLine("KelvoSettings").find("0,0-480,640"), std::string::npos);
    EXPECT_TRUE(TaskbarAway()) << WindowLine("HHTaskBar");
    // The program sends its own window handle as wParam, which tells the service whom to answer.
    const WPARAM window = reinterpret_cast<WPARAM>(SettingsWindow());
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Seen& s : ServiceSaw()) seen.emplace_back(s.message, s.wParam);
    // The whole list is compared, so an extra message or another order fails too.
    const std::vector<std::pair<UINT, WPARAM>> expected = {{suite::WM_RequestBattery, window},
                                                           {suite::WM_RegisterClient, window}};
    EXPECT_EQ(seen, expected);
    // The wait cursor while it starts, the arrow once the menu shows.
    EXPECT_NE(device.Control({"status"}).find("cursor arrow"), std::string::npos);
    const std::string log = Log();
    // Each line is searched for on its own, so their order in the log is not checked.
    for (const char* line : {"WM5.2 A=0 D=2", "sysWidth=480 sysHeight=640", "Start loading gfx", "gfx loaded",
                             "General (9)", "SetAllTimer", "Hide TaskBar"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(SettingsProgram, ASecondStartBringsTheFirstToTheFrontAndEnds)
{
    PROCESS_INFORMATION& first = Start();
    OtherInFront();
    // If the first instance were still in front, the last check would pass without the second
    // start doing anything.
    ASSERT_FALSE(Foreground("KelvoSettings"));
    // The reference to the first process stays usable although another is added to the list.
    PROCESS_INFORMATION& second = Start();
    EXPECT_TRUE(Ended(second));
    EXPECT_EQ(ExitCode(second), 0u);
    EXPECT_FALSE(Ended(first));
    EXPECT_TRUE(Foreground("KelvoSettings"));
}

struct EndKey {
    const char* name;
};

class EndKeys : public SettingsProgram, public ::testing::WithParamInterface<EndKey> {};

TEST_P(EndKeys, EndTheProgramAndBringTheTaskbarBack)
{
    PROCESS_INFORMATION& pi = Start();
    // Drops the messages of the start, so that the list read after the key holds the unregistering
    // alone.
    ServiceSaw();
    device.Control({"key", GetParam().name});
    device.Advance(1000);
    EXPECT_TRUE(Ended(pi));
    EXPECT_EQ(ExitCode(pi), 0u);
    EXPECT_FALSE(TaskbarAway()) << WindowLine("HHTaskBar");
    std::vector<UINT> seen;
    for (const Seen& s : ServiceSaw()) seen.push_back(s.message);
    EXPECT_EQ(seen, std::vector<UINT>{suite::WM_UnregisterClient});
    // The log's lines carry the time and the text, "quit" last.
    const std::string log = Log();
    EXPECT_EQ(log.substr(log.size() - 6), "quit\r\n") << log;
    // The key comes after the 1500 ms that Start lets pass, so its line is stamped one full second
    // after 09:00:00.
    EXPECT_NE(log.find("09:00:01 \tWM_KEYDOWN "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Keys, EndKeys, ::testing::Values(EndKey{"VK_F4"}, EndKey{"VK_F3"}, EndKey{"VK_LWIN"}),
                         [](const ::testing::TestParamInfo<EndKey>& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    const char16_t* arguments;
    const char* logged;
};

class DisplayModes : public SettingsProgram, public ::testing::WithParamInterface<ModeCase> {};

// The stored mode is the raw frame buffer; the switches replace it for one
// run, GDI running as DirectDraw.
TEST_P(DisplayModes, TheCommandLineReplacesTheStoredMode)
{
    // Stores a mode that logs D=1, so a D=2 in the log can only come from the switch.
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "DisplayMode", "binary", "00"});
    Start(GetParam().arguments);
    EXPECT_NE(Log().find(GetParam().logged), std::string::npos) << Log();
}

// Case does not matter and words after the switch are ignored, but the switch has to come first:
// with x -ddraw the stored mode stays and D=1 is logged.
INSTANTIATE_TEST_SUITE_P(CommandLine, DisplayModes,
                         ::testing::Values(ModeCase{"None", u"", "A=0 D=1"},
                                           ModeCase{"DirectDraw", u"-ddraw", "A=0 D=2"},
                                           ModeCase{"DirectDrawUpperCase", u"-DDRAW x", "A=0 D=2"},
                                           ModeCase{"Gdi", u"-gdi", "A=0 D=2"},
                                           ModeCase{"NotAtTheStart", u"x -ddraw", "A=0 D=1"}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

class NoDisplay : public SettingsProgram {
protected:
    // Both back ends are taken away, so falling back from one to the other cannot help either.
    NoDisplay() : SettingsProgram("vga,no-ddraw,no-rawfb") {}
};

TEST_F(NoDisplay, EndsWithABoxThatSaysSoAndNamesTheMode)
{
    PROCESS_INFORMATION& pi = Start();
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(
        boxes.find("\"Kelvo\" \"The display could not be set up in DirectDraw mode, nor with the other back end."),
        std::string::npos)
        << boxes;
    // The program waits in its message box, so it ends only once OK is pressed, and still with
    // exit code 0.
    device.Control({"dialog", "press", "OK"});
    EXPECT_TRUE(Ended(pi));
    EXPECT_EQ(ExitCode(pi), 0u);
}

// The bottom bar at vga, above the shell's soft-key bar (from y 588), and
// the confirmation's Yes.
constexpr int BarY = 584, SaveX = 185, DefaultX = 305, CancelX = 435;
constexpr int YesX = 130, YesY = 570;

class Leaving : public SettingsProgram {
protected:
    void Tap(int x, int y)
    {
        device.Control({"tap", std::to_string(x), std::to_string(y)});
        // Gives the page time to answer, as the confirmation has to be up before its Yes can be
        // tapped.
        device.Advance(300);
    }
    std::string Boxes() { return device.Control({"dialog", "list"}); }
};

TEST_F(Leaving, CancelLeavesWithoutANotice)
{
    // CallerID is on as in the test below, so the missing notice is due to Cancel and not to a
    // setting that was off anyway.
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "CallerID", "binary", "01"});
    PROCESS_INFORMATION& pi = Start();
    Tap(CancelX, BarY);
    Tap(YesX, YesY);
    device.Advance(1000);
    EXPECT_EQ(Boxes(), "");
    EXPECT_TRUE(Ended(pi));
    EXPECT_EQ(WindowLine("KelvoSettings"), "");
}

// The Default button turns CallerID off; saving it so asks for a soft reset.
TEST_F(Leaving, SavingCallerIdOffShowsTheNoticeThenLeaves)
{
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Kelvo", "CallerID", "binary", "01"});
    PROCESS_INFORMATION& pi = Start();
    // Default and Save each ask for confirmation, so each is followed by a tap on Yes. Default
    // changes the setting on the page, and Save then stores it.
    Tap(DefaultX, BarY);
    Tap(YesX, YesY);
    Tap(SaveX, BarY);
    Tap(YesX, YesY);
    device.Advance(1000);
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("\"Kelvo\" \"As you've just disabled the CallerID of Kelvo, please soft-reset the device."),
              std::string::npos)
        << boxes;
    // The process lives on behind the notice until OK is pressed.
    EXPECT_FALSE(Ended(pi));
    device.Control({"dialog", "press", "OK"});
    device.Advance(1000);
    EXPECT_TRUE(Ended(pi));
    EXPECT_EQ(Boxes(), "");
    std::vector<UINT> seen;
    for (const Seen& s : ServiceSaw()) seen.push_back(s.message);
    // Only the presence of WM_CLOSE is checked, as other messages reach the service around it.
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_CLOSE)), seen.end());
}

// ---- while the service's lock record says the phone is locked ----

TEST_F(SettingsProgram, AStartWhileLockedWaitsHiddenForTheUnlock)
{
    // Locked before the start, so the program finds the record already set when it first looks.
    RecordLock(true);
    OtherInFront();
    PROCESS_INFORMATION& pi = Start();
    EXPECT_FALSE(Ended(pi));
    EXPECT_FALSE(Visible("KelvoSettings")) << WindowLine("KelvoSettings");
    EXPECT_FALSE(Foreground("KelvoSettings"));
    EXPECT_FALSE(TaskbarAway());
    // The unlock alone must bring the window up, without another start. A full StartMs is allowed,
    // as the window appears only now.
    RecordLock(false);
    device.Advance(StartMs);
    EXPECT_TRUE(Foreground("KelvoSettings")) << WindowLine("KelvoSettings");
    EXPECT_TRUE(TaskbarAway());
}

TEST_F(SettingsProgram, WhileLockedNeitherASecondStartNorAFocusBringsItBack)
{
    Start();
    OtherInFront();
    RecordLock(true);
    PROCESS_INFORMATION& second = Start();
    // The second instance ends as it does on an unlocked phone, although it may not bring the
    // first one forward.
    EXPECT_TRUE(Ended(second));
    device.UseDriver();
    // Posted straight to the window, so the program gets the focus message without really having
    // the focus, and must not use it to come forward.
    PostMessage(SettingsWindow(), WM_SETFOCUS, 0, 0);
    device.Advance(200);
    EXPECT_FALSE(Foreground("KelvoSettings"));
    EXPECT_TRUE(Foreground("Recorder")) << WindowLine("Recorder");
}

TEST_F(SettingsProgram, LeavingTheFrontWhileLockedLeavesTheTaskbarAway)
{
    Start();
    // The checks below say that the taskbar stays away, which means nothing unless it was away
    // before.
    ASSERT_TRUE(TaskbarAway());
    // The lock is recorded before the other window comes forward, so the program already finds it
    // set when it loses the front.
    RecordLock(true);
    OtherInFront();
    device.Advance(200);
    EXPECT_TRUE(TaskbarAway()) << WindowLine("HHTaskBar");
    // A rotation behind the lock screen leaves it away too.
    device.Control({"rotate", "90"});
    device.Advance(1000);
    EXPECT_TRUE(TaskbarAway()) << WindowLine("HHTaskBar");
}

TEST_F(SettingsProgram, AnExitWhileLockedWaitsForTheUnlockToBringTheTaskbarBack)
{
    PROCESS_INFORMATION& pi = Start();
    RecordLock(true);
    OtherInFront();
    device.UseDriver();
    // Posted from outside because the other program is in front. The process hides its window but
    // stays alive, since it still has to put the taskbar back.
    PostMessage(SettingsWindow(), WM_CLOSE, 0, 0);
    device.Advance(1000);
    EXPECT_FALSE(Ended(pi));
    EXPECT_FALSE(Visible("KelvoSettings"));
    EXPECT_TRUE(TaskbarAway());
    // Nothing but the unlock happens here, so the ending and the returned taskbar both follow from
    // it.
    RecordLock(false);
    device.Advance(1000);
    EXPECT_TRUE(Ended(pi));
    EXPECT_FALSE(TaskbarAway()) << WindowLine("HHTaskBar");
}

}  // namespace
