// The stand-ins that show how they were started: the messaging program's
// command lines, and the recording program under the name it was copied
// to, each shown in front and written to its output, a second start handed
// to the running one.
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/tests/device_fixture.h"
#include "platform/window.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

fixture::DeviceSetup WithStandIns()
{
    fixture::DeviceSetup setup;
    setup.programs = {"tmail.exe", "recorder.exe"};
    return setup;
}

// Everything a program of that file name wrote.
std::string OutputOf(const fixture::Device& d, const std::string& program)
{
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(d.root() + "/.device/logs")) {
        // The dot after the program name is part of the match, so "tmail.exe" takes in
        // "tmail.exe.1" but not "tmail.exe2.1". Searching back from position 0 tests the start of
        // the name only.
        if (entry.path().filename().string().rfind(program + ".", 0) != 0) continue;
        std::ifstream in(entry.path());
        // Directory order is unspecified, so text from several files may not be in the order of
        // the starts. Look for substrings in the result, not for sequence.
        all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
}

// A failed ASSERT in here returns from this helper only; the calling test carries on with its next
// line.
void Start(fixture::Device& d, const char16_t* program, const char16_t* arguments)
{
    d.UseDriver();
    // CreateProcess takes a writable command line, hence the copy of the constant argument.
    std::u16string line = arguments;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcess(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    CloseHandle(pi.hProcess);
    d.Advance(500);
}

TEST(StandIns, TheMessagingProgramShowsItsOptionsAndTakesASecondStart)
{
    fixture::Device d(WithStandIns());
    Start(d, u"tmail.exe", u"-service \"SMS\" -open \"inbox\"");
    Start(d, u"tmail.exe", u"-service \"SMS\" -to \"+15551234\" -body \"Busy.\"");
    const std::string out = OutputOf(d, "tmail.exe");
    // The outer quotes are put around the whole command line and its own quotes stay unescaped, so
    // the text ends in two quotes.
    EXPECT_NE(out.find("tmail options \"-service \"SMS\" -open \"inbox\"\""), std::string::npos) << out;
    EXPECT_NE(out.find("handed to the running one"), std::string::npos) << out;
    EXPECT_NE(out.find("tmail options \"-service \"SMS\" -to \"+15551234\" -body \"Busy.\"\""), std::string::npos)
        << out;
    d.UseDriver();
    HWND messaging = FindWindow(u"tmail", nullptr);
    // Stops the test here, since the title check below needs a real window.
    ASSERT_NE(messaging, nullptr);
    EXPECT_EQ(GetForegroundWindow(), messaging);
    WCHAR title[40] = {};
    GetWindowText(messaging, title, 40);
    EXPECT_EQ(std::u16string(title), u"Messaging");
}

TEST(StandIns, TheRecorderShowsThePathAndCommandLineItWasStartedWith)
{
    fixture::Device d(WithStandIns());
    std::filesystem::create_directories(d.root() + "/Program Files/FlexMail");
    // copy_file makes no parent directories, so the folder has to exist first.
    std::filesystem::copy_file(d.root() + "/Windows/recorder.exe", d.root() + "/Program Files/FlexMail/flexmail.exe");
    Start(d, u"\\Program Files\\FlexMail\\flexmail.exe", u"-inbox");
    const std::string out = OutputOf(d, "flexmail.exe");
    EXPECT_NE(out.find("flexmail started as \\Program Files\\FlexMail\\flexmail.exe with \"-inbox\""),
              std::string::npos)
        << out;
    d.UseDriver();
    // The window class is expected to follow the copied file's name, not "recorder".
    HWND window = FindWindow(u"flexmail", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetForegroundWindow(), window);
}

}  // namespace
