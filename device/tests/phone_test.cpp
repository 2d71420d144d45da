// The phone program stand-in booted with the shell: its hidden "MSCprog"
// window, the keys and messages it writes down, the call log and a second
// start that bring it up, and a close that only hides it. Other programs
// (the lock screen) are played by the test. An offered call gets the
// incoming dialog with its soft-key bar and skin, a dialled or answered one
// the "Phone" dialog; the whole phone is also started
// with the real kelvo-device once, which installs and boots it.
#include "device/tests/device_command.h"
#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/telephony.h"
#include "platform/text.h"
#include "platform/tests/device_fixture.h"
#include "platform/window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs the startup with just the shell and the phone program, so tests find cprog.exe already
// running instead of starting it.
fixture::DeviceSetup Booting()
{
    fixture::DeviceSetup setup;
    setup.runStartup = true;
    setup.programs = {"shell.exe", "cprog.exe"};
    return setup;
}

// Holds the booted device and a second program, "kelvo", from which the tests post and send
// messages, so the phone program gets them from another process.
class PhoneProgram : public testing::Test {
protected:
    // The final Idle lets the startup settle, so each test begins with the phone program's window
    // in place.
    PhoneProgram() : d(Booting()), kelvo(d.Start("kelvo")) { d.Idle(); }

    // What the phone programs wrote on stdout, the first one's first.
    std::string Log()
    {
        // Waits until the programs have handled what was posted to them; otherwise their last
        // lines might not be in the files yet.
        d.Idle();
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(d.root() + "/.device/logs"))
            if (entry.path().filename().string().rfind("cprog.exe.", 0) == 0) files.push_back(entry.path().string());
        // Directory entries come in no fixed order. Sorting the paths as text makes the joined log
        // the same on each run.
        std::sort(files.begin(), files.end());
        std::string log;
        for (const std::string& file : files) {
            std::ifstream in(file);
            log.append(std::istreambuf_iterator<char>(in), {});
        }
        return log;
    }
    // Looks up the window by class alone and gives null when there is none. UseDriver comes first
    // because the test calls the window function itself, outside any Program::Run.
    HWND Phone()
    {
        d.UseDriver();
        return FindWindow(suite::kPhoneWindowClass, nullptr);
    }
    // The `windows` line of the phone program's window.
    std::string Listed()
    {
        d.Idle();
        std::string windows = d.Control({"windows"});
        // The spaces on both sides keep the class name from matching inside a longer word.
        size_t at = windows.find(" MSCprog ");
        if (at == std::string::npos) return "";
        // rfind gives npos when the window is on the first line, and npos + 1 wraps to 0, the
        // start of the text.
        size_t start = windows.rfind('\n', at) + 1;
        return windows.substr(start, windows.find('\n', at) - start);
    }

    fixture::Device d;
    fixture::Program& kelvo;
};

TEST_F(PhoneProgram, RunsFromBootOutOfSight)
{
    std::string line = Listed();
    EXPECT_NE(line.find(" MSCprog \"Phone\" cprog.exe hidden "), std::string::npos) << line;
    // The whole log is compared, so any further line written during the boot fails the test.
    EXPECT_EQ(Log(), "phone program started with \"\", window MSCprog hidden\n");
}

TEST_F(PhoneProgram, WritesDownTheDialKeysItIsPosted)
{
    HWND phone = Phone();
    // Drops the messages traced during the boot; the trace comparison below then has only those
    // posted here.
    d.Control({"trace", "clear"});
    kelvo.Run([&] {
        for (WPARAM key : {'1', '*', '#'}) PostMessage(phone, suite::WM_PhoneDialKey, key, 0);
        // WM_APP is 0x8000, so this is message 0x8123. The program has no name for it and logs its
        // number and both parameters in hex.
        PostMessage(phone, WM_APP + 0x123, 5, 6);
    });
    EXPECT_EQ(Log(),
              "phone program started with \"\", window MSCprog hidden\n"
              "MSCprog WM_PhoneDialKey '1'\nMSCprog WM_PhoneDialKey '*'\nMSCprog WM_PhoneDialKey '#'\n"
              "MSCprog message 0x8123 wParam 0x5 lParam 0x6\n");
    std::string trace = d.Control({"trace"}), toPhone;
    // Goes through the trace line by line and keeps those that name the window. The search may run
    // past the current line, so a hit counts only if it lies before `end`; with none left npos
    // fails that test too.
    for (size_t start = 0, end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1)
        if (trace.find(" MSCprog ", start) < end) toPhone += trace.substr(start, end - start + 1);
    // The trace shows the keys as decimal character codes: '1' is 49, '*' is 42 and '#' is 35.
    EXPECT_EQ(toPhone,
              "0 kelvo.exe MSCprog 0x8003 49 0 post\n0 kelvo.exe MSCprog 0x8003 42 0 post\n"
              "0 kelvo.exe MSCprog 0x8003 35 0 post\n0 kelvo.exe MSCprog 0x8123 5 6 post\n");
    EXPECT_NE(Listed().find(" hidden "), std::string::npos) << "keys alone do not bring it up";
}

TEST_F(PhoneProgram, ComesToTheFrontForTheCallLog)
{
    HWND phone = Phone();
    kelvo.Run([&] { PostMessage(phone, suite::WM_PhoneShowCallLog, 0, 0); });
    // Listed idles before it reads, so the posted message has been handled by the time the line is
    // taken.
    std::string line = Listed();
    EXPECT_NE(line.find(" visible "), std::string::npos) << line;
    EXPECT_NE(line.find(" foreground"), std::string::npos) << line;
    EXPECT_NE(Log().find("MSCprog WM_PhoneShowCallLog: the call log\n"), std::string::npos);

    // Closed, it goes out of sight and keeps running.
    kelvo.Run([&] { PostMessage(phone, WM_CLOSE, 0, 0); });
    EXPECT_NE(Listed().find(" hidden "), std::string::npos);
    EXPECT_NE(Log().find("MSCprog hidden on WM_CLOSE\n"), std::string::npos);
    // The same handle as before the close: the window was hidden, not destroyed and made again.
    EXPECT_EQ(Phone(), phone);
}

TEST_F(PhoneProgram, ASecondStartHandsOverToTheRunningOne)
{
    d.Control({"run", "\\Windows\\cprog.exe", "-voicemail"});
    d.Idle();
    std::string processes = d.Control({"ps"});
    size_t first = processes.find(" cprog.exe ");
    ASSERT_NE(first, std::string::npos);
    // Searching on from just behind the first match shows that only one cprog.exe process is left.
    EXPECT_EQ(processes.find(" cprog.exe ", first + 1), std::string::npos) << "the second one ended: " << processes;
    std::string line = Listed();
    EXPECT_NE(line.find(" visible "), std::string::npos) << line;
    EXPECT_NE(line.find(" foreground"), std::string::npos) << line;
    // Log joins the files of both starts, so these checks hold whichever process wrote a line.
    std::string log = Log();
    EXPECT_NE(log.find("cprog.exe started again with \"-voicemail\": handed to the running phone program\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("MSCprog shown: started again\n"), std::string::npos) << log;
}

// ---- the call screens ------------------------------------------------------------

// A window of the phone program by class and title, found as the service finds it.
HWND PhoneWindowNamed(fixture::Device& d, const char16_t* className, const char16_t* title)
{
    d.Idle();
    d.UseDriver();
    return FindWindow(className, title);
}

std::string TextOf(fixture::Device& d, HWND window)
{
    d.UseDriver();
    // Zeroed, so a window without text gives "". Text longer than 259 characters is cut to leave
    // room for the terminator.
    WCHAR text[260] = {};
    GetWindowText(window, text, 260);
    return Utf8FromWide(text);
}

// Gives the first direct child of that class. A null parent would search the top-level windows
// instead, so callers check the dialog handle first.
HWND ChildOfClass(fixture::Device& d, HWND parent, const char16_t* className)
{
    d.UseDriver();
    return FindWindowEx(parent, nullptr, className, nullptr);
}

TEST_F(PhoneProgram, AnOfferedCallGetsTheIncomingDialogAfterItsDelay)
{
    d.Control({"call", "incoming", "5551234", "--name", "Anna", "--id-after", "100"});
    // Pins the delay to the millisecond: no dialog after 199 ms, and the dialog after one more, at
    // 200 ms.
    d.Advance(199);
    EXPECT_EQ(PhoneWindowNamed(d, u"Dialog", u"Phone - Incoming..."), nullptr);
    d.Advance(1);
    HWND dialog = PhoneWindowNamed(d, u"Dialog", u"Phone - Incoming...");
    ASSERT_NE(dialog, nullptr);
    d.UseDriver();
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetForegroundWindow(), dialog);
    DWORD phonePid = 0, barPid = 0;
    GetWindowThreadProcessId(dialog, &phonePid);
    HWND bar = nullptr;
    // Other processes can own windows of this class too. The loop walks the top-level ones, each
    // search continuing after the last hit, and keeps the one whose process also owns the dialog.
    for (HWND w = FindWindowEx(nullptr, nullptr, u"menu_worker", u""); w != nullptr;
         w = FindWindowEx(nullptr, w, u"menu_worker", u"")) {
        GetWindowThreadProcessId(w, &barPid);
        if (barPid == phonePid) bar = w;
    }
    ASSERT_NE(bar, nullptr) << "a soft-key bar of the phone's own";
    EXPECT_NE(FindWindow(u"MS_SOFTKEY_CE_1.0", nullptr), nullptr);
    HWND skin = FindWindow(u"Dialog", u"");
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(GetWindowLong(skin, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Soft key 1 answers: the call shows in the "Phone" dialog with the caller.
    kelvo.Run([&] { SendMessage(bar, WM_COMMAND, 1, 0); });
    // SendMessage returns once the bar has handled the command; Idle lets whatever that set off
    // finish before the state is checked.
    d.Idle();
    EXPECT_NE(d.Control({"call", "status"}).find("connected 5551234 \"Anna\""), std::string::npos);
    EXPECT_EQ(PhoneWindowNamed(d, u"Dialog", u"Phone - Incoming..."), nullptr) << "the incoming dialog went";
    HWND call = PhoneWindowNamed(d, u"Dialog", u"Phone");
    ASSERT_NE(call, nullptr);
    // The name and the number share one control, separated by a line break.
    EXPECT_EQ(TextOf(d, ChildOfClass(d, call, u"MS_PHONE_CALLERIDINFO")), "Anna\r\n5551234");
    // 83000 ms are 83 seconds, one minute and 23 seconds, hence 00:01:23 below. The clock moves by
    // this step alone, so the text can be compared exactly.
    d.Advance(83000);
    HWND elapsed = ChildOfClass(d, call, u"MS_PHONE_ELAPSEDTIME");
    EXPECT_EQ(TextOf(d, elapsed), "00:01:23");
    d.Control({"call", "end"});
    // A counter still running after the call's end would read 00:01:28 here.
    d.Advance(5000);
    EXPECT_EQ(TextOf(d, elapsed), "00:01:23") << "kept with the last duration";
    d.UseDriver();
    // The dialog is hidden but still exists, which is why its elapsed time could be read after the
    // call ended.
    EXPECT_FALSE(IsWindowVisible(call));
}

TEST_F(PhoneProgram, SoftKeyTwoRejectsAndTheCallLogZeroesTheMissedCalls)
{
    // With a delay of 0 the dialog comes without moving the clock, so Idle is enough.
    d.Control({"call", "incoming", "5551234", "--dialog-after", "0"});
    d.Idle();
    d.UseDriver();
    HWND dialog = FindWindow(u"Dialog", u"Phone - Incoming...");
    ASSERT_NE(dialog, nullptr);
    DWORD phonePid = 0;
    GetWindowThreadProcessId(dialog, &phonePid);
    HWND bar = nullptr;
    // The same search by process as in the test above, to find the phone program's own bar.
    for (HWND w = FindWindowEx(nullptr, nullptr, u"menu_worker", u""); w != nullptr;
         w = FindWindowEx(nullptr, w, u"menu_worker", u"")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == phonePid) bar = w;
    }
    kelvo.Run([&] { SendMessage(bar, WM_COMMAND, 2, 0); });
    d.Idle();
    EXPECT_EQ(d.Control({"call", "status"}), "no calls\n");
    // A call rejected by the soft key counts as missed. This also gives the call log a non-zero
    // count to clear below.
    EXPECT_EQ(d.Control({"reg", "get", "HKCU\\System\\State\\Phone", "Missed Call Count"}), "REG_DWORD 1\n");
    HWND phone = Phone();
    kelvo.Run([&] { PostMessage(phone, suite::WM_PhoneShowCallLog, 0, 0); });
    d.Idle();
    EXPECT_EQ(d.Control({"reg", "get", "HKCU\\System\\State\\Phone", "Missed Call Count"}), "REG_DWORD 0\n");
}

TEST_F(PhoneProgram, ShowsTheCallsItDialsButNotThoseOfOtherPrograms)
{
    d.Control({"call", "outgoing", "5550000"});
    HWND call = PhoneWindowNamed(d, u"Dialog", u"Phone");
    ASSERT_NE(call, nullptr);
    d.UseDriver();
    EXPECT_TRUE(IsWindowVisible(call));
    // An outgoing call has no name here, but the line break stays: the first line is empty and the
    // number is on the second.
    EXPECT_EQ(TextOf(d, ChildOfClass(d, call, u"MS_PHONE_CALLERIDINFO")), "\r\n5550000");
    d.Control({"call", "end"});
    d.Idle();
    d.UseDriver();
    // `call` stays a valid window after the call ends, so the last check can use the same handle.
    EXPECT_FALSE(IsWindowVisible(call));

    LONG placed = 0;
    kelvo.Run([&] {
        HLINEAPP app = 0;
        HLINE line = 0;
        HCALL own = 0;
        DWORD devices = 0, version = 0;
        // The hidden window option reports through a callback, so one is passed although it does
        // nothing.
        LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW};
        lineInitializeEx(
            &app, nullptr, [](DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}, u"test", &devices, &version,
            &params);
        // Opened without any privilege for incoming calls, which is enough to place one.
        lineOpen(app, 0, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_NONE, 0, nullptr);
        placed = lineMakeCall(line, &own, u"112", 0, nullptr);
        // Ends this program's use of the line before the lambda returns, so `app` and `line` need
        // not outlive it.
        lineShutdown(app);
    });
    // lineMakeCall is asynchronous: a positive value is the request's id, a negative one an error.
    // Without this check the test could pass with no call made at all.
    EXPECT_GT(placed, 0);
    d.Idle();
    d.UseDriver();
    EXPECT_FALSE(IsWindowVisible(call)) << "another program's call";
}

// ---- the whole phone through kelvo-device ---------------------------------------

// kelvo-device on the root; its output, stdout and stderr.
std::string Device(const std::string& root, const std::vector<std::string>& args, int* exitCode = nullptr)
{
    devicecmd::Result result = devicecmd::Run(root, args);
    // Callers that only need the output leave the pointer null.
    if (exitCode != nullptr) *exitCode = result.exitCode;
    return result.output;
}

TEST(PhoneBoot, StartInstallsAndBootsThePhoneProgramBesideTheShell)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/kelvo-phone.XXXXXX";
    std::string root = mkdtemp(pattern);
    int exitCode = -1;
    Device(root, {"start", "--clock", "manual", "--headless"}, &exitCode);
    // An ASSERT, since without a running device each later check would fail for the same reason.
    ASSERT_EQ(exitCode, 0);
    Device(root, {"idle"});
    EXPECT_TRUE(std::filesystem::exists(root + "/Windows/cprog.exe"));
    std::string windows = Device(root, {"windows"});
    EXPECT_NE(windows.find(" MSCprog \"Phone\" cprog.exe hidden "), std::string::npos) << windows;
    EXPECT_NE(windows.find(" WinCENotify \"WinCENotify\" shell.exe hidden "), std::string::npos) << windows;

    // A notification through the command shows in the bubble.
    EXPECT_EQ(Device(root, {"notify", "add", "email", "--title", "Mail", "--text", "Report"}), "1\n");
    Device(root, {"idle"});
    windows = Device(root, {"windows"});
    EXPECT_NE(windows.find(" WinCENotify \"WinCENotify\" shell.exe visible "), std::string::npos) << windows;
    EXPECT_NE(Device(root, {"trace"}).find(" device WinCENotify 0x004E 1 0 post\n"), std::string::npos);
    // The 1 is the number that `notify add` printed above.
    Device(root, {"notify", "remove", "email", "1"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // Removing it a second time has to fail with a message and a non-zero exit code, which shows
    // that the first removal took effect.
    EXPECT_NE(Device(root, {"notify", "remove", "email", "1"}, &exitCode).find("kelvo-device: no notification 1"),
              std::string::npos);
    EXPECT_NE(exitCode, 0);
    // Stopped before its directory is deleted, so the device is not running on files that vanish.
    Device(root, {"stop"});
    std::filesystem::remove_all(root);
}

}  // namespace
