// KelvoC.exe as a real process on the device: its start beside the service,
// a second start, the close that ends it, and a display that cannot be set
// up in either mode.
#include "browser/tests/browser_fixture.h"

#include "platform/process.h"
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using fixture::Device;
using fixture::DeviceSetup;
using fixture::Program;
using fixture::Seen;

// These tests launch the installed program with CreateProcess and watch it from outside: through
// its window, its exit code, the messages a recorder window in the service receives, and its log
// file. The fixture installs the program, starts the service and switches the log on before any
// test body runs. Direct platform calls are preceded by device.UseDriver, so that they are made as
// the driver.
constexpr const char16_t* kInstalledBrowser = u"\\Program Files\\Kelvo\\KelvoC.exe";

DeviceSetup InstalledSetup(const std::string& profile = "vga")
{
    DeviceSetup setup = fixture::OnProfile(profile);
    // The device hands its root folder to this callback, so the files are put in place as part of
    // the device's setup. Nothing is captured: the vga theme is installed whatever profile was
    // asked for.
    setup.prepare = [](const std::string& root) {
        namespace fs = std::filesystem;
        const fs::path folder = root + "/Program Files/Kelvo";
        fs::create_directories(folder);
        fs::create_directories(root + "/My Documents/My Pictures");
        // The target folder must exist already, and the built program must be in KELVO_BUILD_BIN;
        // otherwise copy_file throws.
        fs::copy_file(fs::path(KELVO_BUILD_BIN) / "KelvoC.exe", folder / "KelvoC.exe");
        fixture::InstallTheme(folder.string(), "vga");
    };
    return setup;
}

class BrowserProcess : public ::testing::Test {
protected:
    explicit BrowserProcess(const std::string& profile = "vga")
        : device(InstalledSetup(profile)), service(device.Start("service"))
    {
        serviceWindow = fixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
        // The DebugOn value is written before a program is run, because the tests read its log
        // afterwards.
        BYTE on = 1;
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegSetValueEx(key, u"DebugOn", 0, REG_BINARY, &on, 1);
        RegCloseKey(key);
    }
    PROCESS_INFORMATION Run(const char16_t* arguments = u"")
    {
        device.UseDriver();
        PROCESS_INFORMATION pi{};
        // CreateProcess wants a writable command line, so the constant text is copied first.
        std::u16string line = arguments;
        EXPECT_TRUE(
            CreateProcess(kInstalledBrowser, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        return pi;
    }
    // Waits without a time limit, so the caller must have made the program end first. It also
    // closes the process handle and can be called only once for each start.
    DWORD ExitCodeOf(PROCESS_INFORMATION& pi)
    {
        device.UseDriver();
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        // The start value differs from the expected 0, so a failed query cannot pass as a clean
        // exit.
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        return code;
    }
    // Null means that no browser window exists.
    HWND BrowserWindow()
    {
        device.UseDriver();
        return FindWindow(suite::kBrowserWindow, suite::kBrowserWindow);
    }
    // Gives the messages since the last call, oldest first: after the close only
    // WM_UnregisterClient is left to see.
    std::vector<UINT> ServiceSaw()
    {
        std::vector<UINT> seen;
        for (const Seen& s : device.Take())
            if (s.window == "Tarnel2") seen.push_back(s.message);
        return seen;
    }
    std::string Log()
    {
        const std::string bytes = browserfixture::ReadBytes(device.root() + "/Program Files/Kelvo/kelvoc.log");
        std::string text;
        // The log holds two bytes per character, low byte first. A pair such as 71 00 becomes q,
        // and a character with a high byte becomes a question mark. An odd last byte is skipped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
        return text;
    }

    // The device is declared before the service because the service is started on it, and members
    // are initialised in this order.
    Device device;
    Program& service;
    HWND serviceWindow = nullptr;
};

TEST_F(BrowserProcess, StartsRegistersAndEndsOnClose)
{
    PROCESS_INFORMATION pi = Run();
    device.Advance(1000);
    HWND window = BrowserWindow();
    ASSERT_NE(window, nullptr);
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow(), window);
    const std::vector<UINT> start = ServiceSaw();
    // The whole list is compared, so an extra message or another order fails too.
    EXPECT_EQ(start, (std::vector<UINT>{suite::WM_RequestBattery, suite::WM_RegisterClient}));
    device.UseDriver();
    PostMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeOf(pi), 0u);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_UnregisterClient});
    const std::string log = Log();
    EXPECT_NE(log.find("SetAllTimer"), std::string::npos) << log;
    // The searched text is six characters long, so finding it at size - 6 means the log ends with
    // it.
    EXPECT_EQ(log.rfind("quit\r\n"), log.size() - 6) << log;
}

TEST_F(BrowserProcess, ASecondStartShowsTheRunningOneWithItsOwnPath)
{
    // The folder really exists, so a missing folder cannot be why the path goes unused.
    std::filesystem::create_directories(device.root() + "/Storage Card/Other");
    PROCESS_INFORMATION first = Run();
    device.Advance(1000);
    HWND window = BrowserWindow();
    device.UseDriver();
    // With the first window minimised, its return to the foreground must come from the second
    // start.
    ShowWindow(window, SW_MINIMIZE);
    device.Idle();
    PROCESS_INFORMATION second = Run(u"\\Storage Card\\Other");
    EXPECT_EQ(ExitCodeOf(second), 0u);
    device.Advance(500);
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(Log().find("Other"), std::string::npos) << "the new path is not applied";
    PostMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeOf(first), 0u);
}

// The profile takes away both DirectDraw and the raw frame buffer, so neither mode is left to fall
// back on.
class NoDisplay : public BrowserProcess {
protected:
    NoDisplay() : BrowserProcess("vga,no-ddraw,no-rawfb") {}
};

TEST_F(NoDisplay, EndsTheProgramWithABoxNamingTheModesTried)
{
    PROCESS_INFORMATION pi = Run();
    device.Idle();
    const std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"KelvoC\""), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("DirectDraw, then raw frame buffer"), std::string::npos) << boxes;
    // The program waits in its box, so the button has to be pressed before its exit code can be
    // awaited.
    device.Control({"dialog", "press", "ok"});
    EXPECT_EQ(ExitCodeOf(pi), 0u);
    EXPECT_EQ(BrowserWindow(), nullptr);
    EXPECT_NE(Log().find("could not be set up"), std::string::npos);
}

}  // namespace
