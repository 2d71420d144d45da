// kelvo.exe as a real process on the device: the command-line switches with
// and without a running instance, the start without the service, the
// install test, the start beside the service on each display profile, the
// hidden start, a second start, and the display that cannot be opened.
#include "lockscreen/tests/lock_fixture.h"

#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"

#include <filesystem>
#include <fstream>

using fixture::Device;
using fixture::DeviceSetup;
using fixture::Program;
using fixture::Seen;

namespace {

// The device's own view of the paths, with backslashes, as CreateProcess takes them. Installed
// fills the same two places through host paths under the device root, so both spellings must stay
// in step.
constexpr const char16_t* InstalledKelvo = u"\\Program Files\\Kelvo\\kelvo.exe";
constexpr const char16_t* CardKelvo = u"\\Storage Card\\kelvo.exe";

// kelvo installed as the phone has it, with a stand-in for the service's
// executable beside it, and a copy on the storage card.
DeviceSetup Installed(const std::string& profile = "vga")
{
    DeviceSetup setup = fixture::OnProfile(profile);
    // Wrapping this callback is how a test adds files of its own: the Theme test keeps a copy and
    // calls it first, because the program folder has to exist before anything is copied into it.
    setup.prepare = [](const std::string& root) {
        namespace fs = std::filesystem;
        const fs::path bin = KELVO_BUILD_BIN;
        fs::create_directories(root + "/Program Files/Kelvo");
        fs::create_directories(root + "/Storage Card");
        fs::copy_file(bin / "kelvo.exe", root + "/Program Files/Kelvo/kelvo.exe");
        fs::copy_file(bin / "testpeer.exe", root + "/Program Files/Kelvo/Tarnel2.exe");
        fs::copy_file(bin / "kelvo.exe", root + "/Storage Card/kelvo.exe");
    };
    return setup;
}

// Runs the device through the lock screen's slide-in or slide-away: each of
// its steps waits on the device clock.
void StepThroughTransition(Device& device) { device.Advance(8 * TransitionStepTime); }

// Starts kelvo and returns without waiting for it. The process handle stays open until ExitCodeOf
// closes it, so a test hands each result there once, directly or through Close.
PROCESS_INFORMATION StartKelvo(Device& device, const char16_t* path, const char16_t* arguments)
{
    device.UseDriver();
    PROCESS_INFORMATION pi{};
    // CreateProcess takes a writable command line, so the literal is copied into a local string.
    // It holds the switches alone; the program is named by path.
    std::u16string line = arguments;
    EXPECT_TRUE(CreateProcess(path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    return pi;
}

// Waits for the process to end, then closes its handle, so pi must not be used afterwards. The
// wait has no limit: a kelvo that stays open behind a box or a missed WM_CLOSE hangs the test
// instead of failing it.
DWORD ExitCodeOf(Device& device, PROCESS_INFORMATION& pi)
{
    device.UseDriver();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    // No test expects 99, so a failed GetExitCodeProcess shows up as a mismatch and not as a false
    // 0.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}

// Take hands over what was recorded since the last call and empties the record, so two calls in
// one test see separate spans of time. Messages recorded for other windows in the same span are
// dropped here.
std::vector<Seen> SeenBy(Device& device, const std::string& window)
{
    std::vector<Seen> seen;
    for (const Seen& s : device.Take())
        if (s.window == window) seen.push_back(s);
    return seen;
}

// What the service's stand-in executable printed, one text per start.
std::vector<std::string> ServiceStarts(const Device& device)
{
    std::vector<std::string> starts;
    // With an error code given, a log folder that does not exist yields an empty range and no
    // exception. That is the normal result when no service was started.
    std::error_code noLogs;
    for (const auto& entry : std::filesystem::directory_iterator(device.root() + "/.device/logs", noLogs))
        if (entry.path().filename().string().rfind("Tarnel2.exe.", 0) == 0) {
            std::ifstream in(entry.path());
            starts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    return starts;
}

// One command line and the messages it must turn into when an instance is already running.
struct Forwarding {
    const char* name;
    const char16_t* arguments;
    std::vector<std::pair<UINT, WPARAM>> running;  // what the running instance receives
};

class SecondInstance : public ::testing::TestWithParam<Forwarding> {};

// The running instance is only a recorder window with kelvo's class and title, which is enough for
// the started process to find it, pass its command on and end with 0.
TEST_P(SecondInstance, ForwardsAndEnds)
{
    Device device(Installed());
    Program& first = device.Start("first");
    // The window has to exist before StartKelvo; otherwise the process takes the path of a first
    // start, which the WithoutService tests cover.
    lockfixture::NamedRecorder(device, first, suite::kKelvoWindow, "Kelvo");
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, GetParam().arguments);
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    std::vector<std::pair<UINT, WPARAM>> received;
    for (const Seen& s : SeenBy(device, "Kelvo")) {
        // The recorder keeps lParam as text, hence the comparison with a string.
        EXPECT_EQ(s.lParam, "0");
        received.emplace_back(s.message, s.wParam);
    }
    // Comparing the whole list checks the order as well and rejects any additional message.
    EXPECT_EQ(received, GetParam().running);
    // No service runs in this test, yet none is started: forwarding to the running instance ends
    // the process before that step.
    EXPECT_TRUE(ServiceStarts(device).empty());
}

// What a running instance gets for a command line without a volume or power-off switch. The order
// counts: it is activated, told to lock by WM_SETFOCUS, then asked for the sound.
const std::vector<std::pair<UINT, WPARAM>> ShowAndLock = {
    {WM_ACTIVATE, 1}, {WM_SETFOCUS, 0}, {suite::WM_PlayLockSound, 0}};

// The switch is matched on its first three characters without regard to case: "-vCx" still counts
// as "-vc", while "-v" is too short and falls to the default. "-hide" has no meaning for an
// instance that already runs, so it shows and locks too.
INSTANTIATE_TEST_SUITE_P(CommandLine, SecondInstance,
                         ::testing::Values(Forwarding{"Volume", u"-vc", {{suite::WM_VolumeControl, 1}}},
                                           Forwarding{"VolumeUpperCase", u"-VC", {{suite::WM_VolumeControl, 1}}},
                                           Forwarding{"VolumeLongerWord", u"-vCx", {{suite::WM_VolumeControl, 1}}},
                                           Forwarding{"PowerOff", u"-po", {{suite::WM_PowerOffSlider, 0}}},
                                           Forwarding{"PowerOffMixedCase", u"-Po", {{suite::WM_PowerOffSlider, 0}}},
                                           Forwarding{"HideIsAnyOtherText", u"-hide", ShowAndLock},
                                           Forwarding{"Nothing", u"", ShowAndLock},
                                           Forwarding{"OtherText", u"-v", ShowAndLock}),
                         [](const ::testing::TestParamInfo<Forwarding>& info) { return std::string(info.param.name); });

class WithoutService : public ::testing::TestWithParam<const char16_t*> {};

// With no service window to be found, kelvo starts the service's executable and ends itself. The
// service gets "-show" whatever switch kelvo was given, even for "-HIDE".
TEST_P(WithoutService, StartsTheServiceAndEnds)
{
    Device device(Installed());
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, GetParam());
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    // Kelvo can end before the program it started has printed its line, so the device has to
    // settle before the logs are read.
    device.Idle();
    // One text in the list means one start; a second start would add a second log.
    EXPECT_EQ(ServiceStarts(device), std::vector<std::string>{"started -show\n"});
    device.UseDriver();
    EXPECT_EQ(FindWindow(suite::kKelvoWindow, suite::kKelvoWindow), nullptr);
}

// A switch with no instance running is a normal start.
INSTANTIATE_TEST_SUITE_P(CommandLine, WithoutService, ::testing::Values(u"", u"-vc", u"-PO", u"-HIDE"));

// The box comes first and the service is closed after it is answered, so the recorder is read
// twice: it must be empty while the box is up and hold a single WM_CLOSE once OK is pressed.
TEST(Install, FromTheStorageCardAsksToReinstallAndClosesTheService)
{
    Device device(Installed());
    Program& service = device.Start("service");
    lockfixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
    PROCESS_INFORMATION pi = StartKelvo(device, CardKelvo, u"");
    // StartKelvo does not wait for the box, so the device is left to settle before the boxes are
    // listed.
    device.Idle();
    std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Kelvo\" \"Please reinstall Kelvo to device.\""), std::string::npos) << boxes;
    EXPECT_TRUE(SeenBy(device, "Tarnel2").empty());
    device.Control({"dialog", "press", "ok"});
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    std::vector<Seen> seen = SeenBy(device, "Tarnel2");
    // An assertion that stops the test, because the next line indexes the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_TRUE(ServiceStarts(device).empty());
}

// Started from its program folder without a service, kelvo would launch one. From the card it
// shows the box and ends, although the service's executable is installed.
TEST(Install, FromTheStorageCardWithoutTheServiceStartsNothing)
{
    Device device(Installed());
    PROCESS_INFORMATION pi = StartKelvo(device, CardKelvo, u"");
    device.Idle();
    device.Control({"dialog", "press", "ok"});
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    EXPECT_TRUE(ServiceStarts(device).empty());
}

// kelvo beside the service, on each display profile.
struct DisplayCase {
    // The display, with comma-separated parts that take away a way of drawing, such as
    // "vga,no-ddraw". The size below is what the lock window must cover.
    const char* profile;
    int width;
    int height;
};

// The service is a recorder window that exists before a test body runs. Without it a started kelvo
// would launch the service's executable and end, and there would be no lock window to look at.
class BesideTheService : public ::testing::TestWithParam<DisplayCase> {
protected:
    BesideTheService() : device(Installed(GetParam().profile)), service(device.Start("service"))
    {
        serviceWindow = lockfixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
    }
    // Looks the window up anew on each call and leaves the test's thread acting as the driver,
    // which the window calls after it in the tests rely on. Null when kelvo has no window.
    HWND KelvoWindow()
    {
        device.UseDriver();
        return FindWindow(suite::kKelvoWindow, suite::kKelvoWindow);
    }
    // Ends kelvo through its window and waits for the process. The window must exist: a message
    // posted to a null window reaches no kelvo, and the wait would not return.
    void Close(PROCESS_INFORMATION& pi)
    {
        device.UseDriver();
        PostMessage(KelvoWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    }
    // The order of these members matters: service is bound to a program that device creates, so
    // device must be initialised first.
    Device device;
    Program& service;
    HWND serviceWindow = nullptr;
};

TEST_P(BesideTheService, ShowsLocksAndEndsOnClose)
{
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"");
    StepThroughTransition(device);
    HWND kelvo = KelvoWindow();
    ASSERT_NE(kelvo, nullptr);
    EXPECT_TRUE(IsWindowVisible(kelvo));
    EXPECT_EQ(GetForegroundWindow(), kelvo);
    RECT rect{};
    GetWindowRect(kelvo, &rect);
    EXPECT_EQ(rect.right - rect.left, GetParam().width);
    EXPECT_EQ(rect.bottom - rect.top, GetParam().height);

    std::vector<Seen> seen = SeenBy(device, "Tarnel2");
    std::vector<UINT> messages;
    for (const Seen& s : seen) messages.push_back(s.message);
    // Kelvo asks for the battery and the status at start and reports the lock last. The hidden
    // start below sends the first two alone.
    EXPECT_EQ(messages, (std::vector<UINT>{suite::WM_BroadcastBattery, suite::WM_RequestStatus, suite::WM_Locked}));
    ASSERT_EQ(seen.size(), 3u);
    // The status request carries the screen's size, width in wParam and height in lParam.
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(GetParam().width));
    EXPECT_EQ(seen[1].lParam, std::to_string(GetParam().height));

    device.UseDriver();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, 0, &key), ERROR_SUCCESS);
    BYTE lockTime[8] = {};
    DWORD size = sizeof lockTime;
    EXPECT_EQ(RegQueryValueEx(key, u"LastLockTime", nullptr, nullptr, lockTime, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    // The buffer starts as zeros, so a value other than zero here must have come from the
    // registry.
    EXPECT_NE(lockTime[4], 0);

    // The log's last line is written as the program ends, so kelvo is closed before the file is
    // read.
    Close(pi);
    // The log beside the program, closed with its last line.
    std::ifstream in(device.root() + "/Program Files/Kelvo/kelvo.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Six UTF-16 characters, "quit" and a line end, make 12 bytes. The length is given because the
    // text contains zero bytes, at which a plain literal would be cut.
    const std::string quit("q\0u\0i\0t\0\r\0\n\0", 12);
    // Stops the test on a short log; the unsigned subtraction below would otherwise wrap.
    ASSERT_GE(log.size(), quit.size());
    EXPECT_EQ(log.substr(log.size() - quit.size()), quit);
}

// After "-hide" the window exists but stays invisible, and no WM_Locked is sent. The service's
// WM_SETFOCUS is what starts the slide-in and the report.
TEST_P(BesideTheService, HiddenStartWaitsForTheServiceToLock)
{
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"-hide");
    device.Idle();
    HWND kelvo = KelvoWindow();
    ASSERT_NE(kelvo, nullptr);
    EXPECT_FALSE(IsWindowVisible(kelvo));
    std::vector<UINT> messages;
    for (const Seen& s : SeenBy(device, "Tarnel2")) messages.push_back(s.message);
    EXPECT_EQ(messages, (std::vector<UINT>{suite::WM_BroadcastBattery, suite::WM_RequestStatus}));

    // Posted from the service's program and not from the driver, so the message comes from where
    // it would on the phone.
    service.Run([&] { PostMessage(kelvo, WM_SETFOCUS, 0, 0); });
    StepThroughTransition(device);
    EXPECT_TRUE(IsWindowVisible(kelvo));
    messages.clear();
    for (const Seen& s : SeenBy(device, "Tarnel2")) messages.push_back(s.message);
    EXPECT_EQ(messages, std::vector<UINT>{suite::WM_Locked});
    Close(pi);
}

// Here both instances are real processes, unlike in SecondInstance: the messages the second one
// forwards must really make the hidden first one lock.
TEST_P(BesideTheService, ASecondStartMakesTheFirstLock)
{
    PROCESS_INFORMATION first = StartKelvo(device, InstalledKelvo, u"-hide");
    device.Idle();
    // Drops the first instance's start-up messages, so the list checked below holds the lock
    // alone.
    device.Take();
    PROCESS_INFORMATION second = StartKelvo(device, InstalledKelvo, u"");
    EXPECT_EQ(ExitCodeOf(device, second), 0u);
    StepThroughTransition(device);
    std::vector<UINT> messages;
    for (const Seen& s : SeenBy(device, "Tarnel2")) messages.push_back(s.message);
    EXPECT_EQ(messages, std::vector<UINT>{suite::WM_Locked});
    EXPECT_TRUE(IsWindowVisible(KelvoWindow()));
    Close(first);
}

// Unlocking hides the window but does not end the program: it reports WM_Unlocked back to the
// service and still has to be closed at the end.
TEST_P(BesideTheService, TheServiceUnlocksIt)
{
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"");
    StepThroughTransition(device);
    device.Take();
    HWND kelvo = KelvoWindow();
    service.Run([&] { PostMessage(kelvo, suite::WM_Unlocked, 0, 0); });
    StepThroughTransition(device);
    EXPECT_FALSE(IsWindowVisible(kelvo));
    std::vector<UINT> messages;
    for (const Seen& s : SeenBy(device, "Tarnel2")) messages.push_back(s.message);
    EXPECT_EQ(messages, std::vector<UINT>{suite::WM_Unlocked});
    Close(pi);
}

// Close is not used here, as it would wait for the end straight after WM_CLOSE. The two later
// messages may find the window already gone, so their results are not checked; what counts is that
// kelvo still ends with 0.
TEST_P(BesideTheService, MessagesQueuedAfterCloseEndCleanly)
{
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"");
    StepThroughTransition(device);
    HWND kelvo = KelvoWindow();
    PostMessage(kelvo, WM_CLOSE, 0, 0);
    PostMessage(kelvo, WM_SETFOCUS, 1, 0);
    PostMessage(kelvo, suite::WM_CHANGE_SN_WIFI, 2, 0);
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
}

// The last two profiles each lack one of the two ways to the display, and the screen must come out
// the same. The Display test below takes both away.
INSTANTIATE_TEST_SUITE_P(Profiles, BesideTheService,
                         ::testing::Values(DisplayCase{"vga", 480, 640}, DisplayCase{"qvga", 240, 320},
                                           DisplayCase{"vga,no-ddraw", 480, 640},
                                           DisplayCase{"qvga,no-rawfb", 240, 320}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             std::string name = info.param.profile;
                             // Test names may hold letters, digits and underscores, so
                             // "vga,no-ddraw" becomes "vga_no_ddraw".
                             for (char& c : name)
                                 if (c == ',' || c == '-') c = '_';
                             return name;
                         });

// The program's log as text, without its time and memory columns.
std::string LogText(const Device& device)
{
    std::ifstream in(device.root() + "/Program Files/Kelvo/kelvo.log", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text;
    // The log is UTF-16 with the low byte first. Characters whose high byte is zero keep their low
    // byte and others become '?', which is enough to search for plain text. An odd byte at the end
    // is left out.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

TEST(Theme, TheProgramLoadsItsPicturesTextsAndWallpaper)
{
    DeviceSetup setup = Installed("qvga");
    // The capture copies the earlier callback before the assignment replaces it, so the new one
    // can call it.
    setup.prepare = [prepare = setup.prepare](const std::string& root) {
        prepare(root);
        namespace fs = std::filesystem;
        fs::copy(fs::path(KELVO_SOURCE_DIR) / "gfx" / "dpi96", root + "/Program Files/Kelvo/gfx",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(KELVO_SOURCE_DIR) / "lang" / "lang.ini", root + "/Program Files/Kelvo/lang.ini");
    };
    Device device(setup);
    Program& service = device.Start("service");
    lockfixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
    device.UseDriver();
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    BYTE on = 1;
    // Written before kelvo is started, so that the setting is in place when the program comes up.
    RegSetValueEx(key, u"DebugOn", 0, REG_BINARY, &on, 1);
    RegCloseKey(key);
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"");
    StepThroughTransition(device);
    device.UseDriver();
    PostMessage(FindWindow(suite::kKelvoWindow, suite::kKelvoWindow), WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    // Read after the process has ended, when the log is complete.
    const std::string log = LogText(device);
    // CX and CY are the qvga screen's 240 by 320, so the wallpaper's size is checked along with
    // its path.
    for (const char* line : {"Start loading gfx", "gfx loaded", "Wallpaper: \\Program Files\\Kelvo\\gfx\\wallpaper.jpg",
                             "WP FC=0 WD=0 CX=240 CY=320", "PA 0 CA 0", "PasswordTime 0"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// With both ways to the display gone, kelvo shows a box and ends once it is answered. The exit
// code is 0 here too, so the box is the sign of the failure.
TEST(Display, ThatCannotBeOpenedEndsTheProgramWithABox)
{
    Device device(Installed("vga,no-ddraw,no-rawfb"));
    Program& service = device.Start("service");
    lockfixture::NamedRecorder(device, service, suite::kServiceWindow, "Tarnel2");
    PROCESS_INFORMATION pi = StartKelvo(device, InstalledKelvo, u"");
    device.Idle();
    std::string boxes = device.Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Kelvo\" \"The display could not be set up (display mode 1).\""), std::string::npos)
        << boxes;
    // Behind the box the lock screen's window covers the whole screen.
    std::string windows = device.Control({"windows"});
    EXPECT_NE(windows.find("Kelvo \"Kelvo\" kelvo.exe visible 0,0-480,640"), std::string::npos) << windows;
    device.Control({"dialog", "press", "ok"});
    EXPECT_EQ(ExitCodeOf(device, pi), 0u);
    std::vector<UINT> messages;
    for (const Seen& s : SeenBy(device, "Tarnel2")) messages.push_back(s.message);
    // Not even the battery request went out: the display is set up before kelvo first speaks to
    // the service.
    EXPECT_TRUE(messages.empty());
}

}  // namespace
