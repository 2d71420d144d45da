// Programs as real processes on the device: command lines, exit codes,
// waits, their own path, the snapshot, ending them, message boxes answered
// through the control interface, the start-up list, and registry writes
// that survive a killed program and a restarted device.
#include "platform/tests/device_fixture.h"
#include "platform/tests/screenshot_reader.h"
#include "platform/error.h"
#include "platform/window.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <filesystem>
#include <fstream>

using fixture::Device;
using fixture::DeviceSetup;

namespace {

// StartPeer needs the program named here, so a test that calls it builds its Device from this
// setup, as it is or with more options set.
DeviceSetup WithPeer()
{
    DeviceSetup setup;
    setup.programs = {"testpeer.exe"};
    return setup;
}

// Returns while the peer is still starting, so a test that looks for the peer's window calls Idle
// first. The caller owns pi.hProcess and closes it, as a rule through ExitCodeOf. A failed start
// is recorded, but the test goes on.
PROCESS_INFORMATION StartPeer(const char16_t* arguments)
{
    PROCESS_INFORMATION pi{};
    // CreateProcess takes the command line as a writable buffer, so the text is copied into a
    // string that lives through the call.
    std::u16string args = arguments;
    EXPECT_TRUE(CreateProcess(u"\\Windows\\testpeer.exe", args.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &pi));
    return pi;
}

// Blocks with no time limit until the process ends, so whatever makes it end must already be under
// way. The handle is closed here while pi keeps its old value: call this once per process, and
// afterwards use pi only for its dwProcessId.
DWORD ExitCodeOf(PROCESS_INFORMATION& pi)
{
    // The wait has to come first, since a running process reports STILL_ACTIVE instead of its exit
    // code.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    CloseHandle(pi.hProcess);
    return code;
}

// The file name carries the process id, which keeps several runs of the peer apart. A file that
// does not open reads as an empty string. Wait for the process to end before calling, or the text
// may still be growing.
std::string LogOf(const Device& device, DWORD pid)
{
    std::ifstream in(device.root() + "/.device/logs/testpeer.exe." + std::to_string(pid) + ".log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Processes, CommandLineAndExitCode)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"exit 7");
    EXPECT_EQ(ExitCodeOf(pi), 7u);
}

TEST(Processes, ShellExecuteWithoutCaseKeepsTheHandle)
{
    Device device(WithPeer());
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Asks for the new process's handle in info.hProcess; it then belongs to the test and has to
    // be closed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"\\WINDOWS\\TestPeer.EXE";
    info.lpParameters = u"exit 5";
    info.nShow = SW_SHOW;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // Wraps the bare handle so that ExitCodeOf can wait on it and close it.
    PROCESS_INFORMATION pi{info.hProcess, nullptr, 0, 0};
    EXPECT_EQ(ExitCodeOf(pi), 5u);
}

TEST(Processes, WebAddressOpensTheBrowserTitledWithIt)
{
    DeviceSetup setup;
    setup.programs = {"iexplore.exe"};
    Device device(setup);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = u"HTTPS://example.invalid/page?a=1&b=2";
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // Closing the handle does not end the browser, which is still in the listings below.
    CloseHandle(info.hProcess);
    device.Idle();
    const std::string ps = device.Control({"ps"});
    // Two pairs of quotes are expected: the listing puts one around the command line, and the
    // address has a pair of its own so that it stays one argument.
    EXPECT_NE(ps.find("iexplore.exe \"\"HTTPS://example.invalid/page?a=1&b=2\"\""), std::string::npos) << ps;
    const std::string windows = device.Control({"windows"});
    EXPECT_NE(windows.find("WebBrowser \"HTTPS://example.invalid/page?a=1&b=2\""), std::string::npos) << windows;
    EXPECT_NE(windows.find("foreground"), std::string::npos) << windows;

    // Text that would leave the quotes, or the line, starts nothing.
    for (const char16_t* address : {u"http://a.invalid/\" -x", u"http://a.invalid/\r\nb"}) {
        // The first address carries a quote that would close the argument and add -x; the second
        // carries a line break.
        info.lpFile = address;
        EXPECT_FALSE(ShellExecuteEx(&info));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    device.Idle();
    // Comparing the whole list with the earlier one shows both that nothing was started and that
    // the browser still runs.
    EXPECT_EQ(device.Control({"ps"}), ps);
}

TEST(Processes, ProgramKnowsItsOwnDevicePath)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"module");
    DWORD pid = pi.dwProcessId;
    EXPECT_EQ(ExitCodeOf(pi), 0u);
    // ExitCodeOf has waited for the peer, so its log is complete. The path is the device's own,
    // not that of the host folder under device.root().
    EXPECT_EQ(LogOf(device, pid), "module \\Windows\\testpeer.exe\n");
}

TEST(Processes, MissingOrEscapingPathsFail)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(
        CreateProcess(u"\\Windows\\nothing.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The .. steps would climb out of the device's root to a program of the host, so the start has
    // to fail.
    EXPECT_FALSE(CreateProcess(u"\\Windows\\..\\..\\bin\\sh", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &pi));
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // This setup installs no browser, so the web address has nothing to open it and fails.
    info.lpFile = u"http://example.invalid/";
    EXPECT_FALSE(ShellExecuteEx(&info));
}

TEST(Processes, ABareNameIsFoundInWindowsAndEveryStartIsTraced)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi{};
    std::u16string args = u"exit 3";
    ASSERT_TRUE(
        CreateProcess(u"testpeer.exe", args.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(ExitCodeOf(pi), 3u);
    EXPECT_FALSE(CreateProcess(u"nothing.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    const std::string trace = device.Control({"trace"});
    // The traces hold full paths although the calls gave bare names. The failed start shows an
    // empty command line and error 2, which is ERROR_FILE_NOT_FOUND.
    EXPECT_NE(trace.find("driver.exe note start \\Windows\\testpeer.exe \"exit 3\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("driver.exe note failed start \\Windows\\nothing.exe \"\": error 2"), std::string::npos)
        << trace;
}

TEST(Processes, SnapshotWindowsAndTermination)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"wait Peer Window");
    device.Idle();
    HWND peer = FindWindow(u"testpeer", u"Peer Window");
    ASSERT_NE(peer, nullptr);
    DWORD owner = 0;
    GetWindowThreadProcessId(peer, &owner);
    EXPECT_EQ(owner, pi.dwProcessId);

    // The snapshot through the library loaded by name, as the service does.
    HMODULE toolhelp = LoadLibrary(u"toolhelp.dll");
    ASSERT_NE(toolhelp, nullptr);
    auto snapshot = reinterpret_cast<HANDLE (*)(DWORD, DWORD)>(GetProcAddress(toolhelp, u"CreateToolhelp32Snapshot"));
    auto first = reinterpret_cast<BOOL (*)(HANDLE, PROCESSENTRY32*)>(GetProcAddress(toolhelp, u"Process32First"));
    auto next = reinterpret_cast<BOOL (*)(HANDLE, PROCESSENTRY32*)>(GetProcAddress(toolhelp, u"Process32Next"));
    ASSERT_TRUE(snapshot && first && next);
    HANDLE s = snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Process32First checks dwSize to learn which structure the caller has, so it is set before
    // the walk.
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL ok = first(s, &entry); ok; ok = next(s, &entry))
        found |= std::u16string(entry.szExeFile) == u"testpeer.exe" && entry.th32ProcessID == pi.dwProcessId;
    CloseToolhelp32Snapshot(s);
    FreeLibrary(toolhelp);
    EXPECT_TRUE(found);

    DWORD code = 0;
    // Read before the kill: STILL_ACTIVE here shows that the 42 below comes from TerminateProcess.
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
    EXPECT_EQ(ExitCodeOf(pi), 42u);
    // Its windows went with it, and a send to them fails.
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(SendMessage(peer, WM_APP, 0, 0), 0);
}

TEST(Processes, AProgramFoundByItsWindowCanBeWaitedOn)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"wait Watched");
    device.Idle();
    DWORD owner = 0;
    GetWindowThreadProcessId(FindWindow(nullptr, u"Watched"), &owner);
    // A second handle, reached from the window's title by way of its process id and independent of
    // pi.hProcess.
    HANDLE watched = OpenProcess(SYNCHRONIZE, FALSE, owner);
    ASSERT_NE(watched, nullptr);
    EXPECT_EQ(WaitForSingleObject(watched, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
    EXPECT_EQ(WaitForSingleObject(watched, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(watched, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(watched);
    // An ended program, or none, has no process to open.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, owner), nullptr);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), nullptr);
    // Kept open until here, so the failed OpenProcess above holds even while a handle to the ended
    // process exists.
    CloseHandle(pi.hProcess);
}

TEST(Processes, ClosingTheProgramsWindowEndsIt)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"wait Closable");
    device.Idle();
    HWND peer = FindWindow(nullptr, u"Closable");
    ASSERT_NE(peer, nullptr);
    // Posted and not sent, so the test does not wait inside the peer's handling of the close. The
    // 3 below is the peer's own exit code for this way out.
    PostMessage(peer, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeOf(pi), 3u);
}

TEST(Processes, MessageBoxIsAnsweredThroughTheControlInterface)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"box");
    device.Idle();
    std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Peer\" \"Continue?\" testpeer.exe [Yes No]"), std::string::npos) << boxes;
    HWND box = FindWindow(u"Dialog", u"Peer");
    EXPECT_NE(box, nullptr);
    EXPECT_EQ(GetForegroundWindow(), box);
    device.Control({"dialog", "press", "yes"});
    // The peer exits with the value its message box returned, so the exit code carries the answer.
    EXPECT_EQ(ExitCodeOf(pi), static_cast<DWORD>(IDYES));
}

TEST(Processes, MessageBoxIsDrawnAndAnsweredByTouch)
{
    Device device(WithPeer());
    PROCESS_INFORMATION pi = StartPeer(u"box");
    device.Idle();
    HWND box = FindWindow(u"Dialog", u"Peer");
    ASSERT_NE(box, nullptr);
    RECT r{};
    GetWindowRect(box, &r);
    std::string file = device.root() + "/box.png";
    device.Control({"screenshot", file});
    shot::Image image = shot::Read(file);
    ASSERT_GT(image.width, 0);
    // Two buttons in the box's bottom strip, "Yes" on the left: accent blue.
    int buttonY = r.bottom - 12 * 2 - 15 * 2;
    // A quarter of the width is the middle of the left half: a box from 40 to 440 gives 140. The
    // row above is 24 + 30 = 54 pixels up from the bottom edge.
    int yesX = r.left + (r.right - r.left) / 4;
    // On a 565 screen the three channels are 8, 32 and 27, which widen to 0x42, 0x82 and 0xDE; for
    // red, (8 << 3) + (8 >> 2) is 66.
    EXPECT_EQ(image.At(yesX, buttonY), 0x4282DEu)
        << std::hex << image.At(yesX, buttonY);  // the accent blue on a 565 screen
    device.Control({"tap", std::to_string(yesX), std::to_string(buttonY)});
    EXPECT_EQ(ExitCodeOf(pi), static_cast<DWORD>(IDYES));
}

TEST(Processes, StartupListRunsAtBoot)
{
    DeviceSetup setup = WithPeer();
    setup.runStartup = true;
    // The shortcut has to be in place before the device boots, so it is written from this hook and
    // not after the Device is built.
    setup.prepare = [](const std::string& root) {
        std::filesystem::create_directories(root + "/Windows/StartUp");
        // The 23 is the length of the quoted path alone: 21 characters and two quotes. Change it
        // together with the path; the arguments after it are not counted.
        std::ofstream(root + "/Windows/StartUp/peer.lnk") << "23#\"\\Windows\\testpeer.exe\" wait Booted";
    };
    Device device(setup);
    device.Idle();
    EXPECT_NE(FindWindow(nullptr, u"Booted"), nullptr);
}

TEST(Processes, ProgramStartsProgram)
{
    Device device(WithPeer());
    // The first peer starts a second one with exit 9 and ends with its child's code, so the 9 has
    // passed through both.
    PROCESS_INFORMATION pi = StartPeer(u"spawn \\Windows\\testpeer.exe exit 9");
    EXPECT_EQ(ExitCodeOf(pi), 9u);
}

// Every value a killed program was told it wrote is there after a restart.
TEST(Durability, AcknowledgedWritesSurviveAKillAndARestart)
{
    // A real clock: the writer runs flat out and is never idle.
    DeviceSetup setup = WithPeer();
    setup.manualClock = false;
    Device device(setup);
    PROCESS_INFORMATION pi = StartPeer(u"write");
    HKEY key = nullptr;
    // Let it get well into its writes: wait on the registry itself.
    DWORD value = 0, size = 4;
    // Waits until v300 can be read, which puts the writer some 300 values in. The key is opened
    // anew on each pass because it may not exist yet.
    for (;;) {
        if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\PeerTest", 0, 0, &key) == ERROR_SUCCESS) {
            LONG error = RegQueryValueEx(key, u"v300", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
            if (error == ERROR_SUCCESS) break;
        }
        WaitForSingleObject(pi.hProcess, 5);
    }
    ASSERT_TRUE(TerminateProcess(pi.hProcess, 1));
    // Called for its wait and for closing the handle; the log is read only once the writer is
    // gone.
    ExitCodeOf(pi);
    std::string log = LogOf(device, pi.dwProcessId);
    size_t last = log.rfind("ack ");
    ASSERT_NE(last, std::string::npos);
    // stoi stops at the end of the number: a last line of "ack 412" gives 412.
    int acknowledged = std::stoi(log.substr(last + 4));
    ASSERT_GT(acknowledged, 100);

    std::string root = device.root();
    // The first server must be down before another one opens the same root. What the second server
    // knows can then come only from the files.
    device.StopServer();
    dev::DeviceOptions options;
    options.root = root;
    // The root is to be read as the first device left it, without a new installation or start-up
    // programs.
    options.install = false;
    options.runStartup = false;
    dev::TestDevice again(options);
    ASSERT_TRUE(again.ok());
    // Makes the test a client of the second server; the registry calls up to DisconnectProgram go
    // there.
    ProcessContext* reader = testing_platform::ConnectProgram(again.socketPath(), root + "/Windows/reader.exe");
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\PeerTest", 0, 0, &key), ERROR_SUCCESS);
    int missing = 0;
    // The bound is inclusive, as the last acknowledged number was itself written: 412 means 413
    // values, v0 to v412. Later values may or may not exist and are not looked at.
    for (int i = 0; i <= acknowledged; ++i) {
        std::u16string name = u"v" + WideFromUtf8(std::to_string(i));
        // RegQueryValueEx writes the size it found into this variable, so it is set again on each
        // turn.
        size = 4;
        if (RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            value != static_cast<DWORD>(i))
            ++missing;
    }
    RegCloseKey(key);
    testing_platform::DisconnectProgram(reader);
    EXPECT_EQ(missing, 0);
}

}  // namespace
