// A PIN-protected phone is never left open. Each row boots a phone, sets its
// options or leaves a program of the suite in front, locks it on the PIN pad
// (or, without a PIN, on the slider), takes one road that once opened such a
// phone or could, and ends with the same checks: the lock screen in front,
// the shell's bars away, a tap at each corner and at the taskbar's old place
// reaching nothing but the lock screen, and the right PIN (without one, the
// slider) still unlocking; a row may check more of its own after the unlock.
// A new road is one row and, where no road fits, one road function. The lock
// screen is driven by its keys (the D-pad slides the knob, the digit keys
// type the PIN), which work alike at every density and rotation.
#include "tests/e2e/e2e.h"

#include "platform/tests/picture_files.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

using e2e::kServiceKey;
using e2e::kSuiteKey;
using e2e::Phone;

namespace {

constexpr const char* kBacklight = "HKCU\\ControlPanel\\BackLight";
constexpr const char* kServicePath = "\\Program Files\\Kelvo\\Tarnel2.exe";
constexpr const char* kPeer = "\\Windows\\e2epeer.exe";
constexpr const char* kSettings = "\\Program Files\\Kelvo\\KelvoSettings.exe";
constexpr const char* kBrowser = "\\Program Files\\Kelvo\\KelvoC.exe";
constexpr const char* kAway = "-1,-1--1,-1";
constexpr const char* kPin = "1234";

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One line of `windows`: a top-level window and its place on the screen.
struct ShownWindow {
    std::string className, process;
    bool visible = false, foreground = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<ShownWindow> TopLevelWindows(const Phone& phone)
{
    std::vector<ShownWindow> out;
    std::istringstream in(phone.Must({"windows"}));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("0x", 0) != 0) continue;  // a child window
        ShownWindow w;
        const size_t classStart = line.find(' ') + 1, classEnd = line.find(' ', classStart);
        w.className = line.substr(classStart, classEnd - classStart);
        const size_t titleEnd = line.find('"', line.find('"') + 1);
        std::istringstream rest(line.substr(titleEnd + 1));
        std::string shown, rect;
        rest >> w.process >> shown >> rect;
        w.visible = shown == "visible";
        w.foreground = line.find(" foreground") != std::string::npos;
        std::sscanf(rect.c_str(), "%d,%d-%d,%d", &w.left, &w.top, &w.right, &w.bottom);
        out.push_back(w);
    }
    return out;
}

// The phone of one row.
class LockedPhone {
public:
    explicit LockedPhone(const std::string& profile) : phone_({.standInKelvo = false, .profile = profile}) {}

    Phone& phone() { return phone_; }
    const Phone& phone() const { return phone_; }
    void Must(const std::vector<std::string>& args) const { phone_.Must(args); }
    void Advance(int ms) const { phone_.Advance(ms); }
    void Idle() const { phone_.Idle(); }
    void Key(const std::string& name, int holdMs = 0) const
    {
        if (holdMs == 0) {
            Must({"key", name});
        } else {
            Must({"key", name, "--hold", std::to_string(holdMs)});
        }
        Advance(600);
    }
    void Option(const std::string& name, const std::string& type, const std::string& data) const
    {
        Must({"reg", "set", kSuiteKey, name, type, data});
    }
    // A touch; held long enough to be a tap on a menu entry or a file row.
    void Tap(int x, int y, int holdMs = 0) const
    {
        if (holdMs == 0) {
            Must({"tap", std::to_string(x), std::to_string(y)});
            Advance(300);
        } else {
            Must({"tap", std::to_string(x), std::to_string(y), "--ms", std::to_string(holdMs)});
            Advance(500);
        }
    }
    void Press(const std::string& digits) const
    {
        for (char digit : digits) Key(std::string(1, digit));
    }
    // The D-pad slides the knob to its end: the PIN pad comes, or the unlock.
    void Slide() const
    {
        Key("VK_RIGHT", 1000);
        Advance(1000);
    }
    // Back leaves the dialer (a character at a time) and the PIN pad.
    void BackToTheSlider() const
    {
        for (int i = 0; i < 6; ++i) Key("VK_BACK");
    }
    void PowerOffAndOn() const
    {
        Must({"power"});
        Idle();
        Must({"power"});
        Advance(2000);
    }

    std::string Window(const std::string& classAndTitle) const { return phone_.Window(classAndTitle); }
    bool InFront(const std::string& classAndTitle) const
    {
        return Window(classAndTitle).find(" foreground") != std::string::npos;
    }
    bool KelvoInFront() const { return InFront("Kelvo"); }
    // The tests' program's window, whatever its title.
    std::string PeerWindow() const { return Bar("TestPeer"); }
    std::string Bar(const std::string& windowClass) const
    {
        std::vector<std::string> lines = phone_.Lines("windows", {" " + windowClass + " "});
        return lines.empty() ? "" : lines.front();
    }
    // The screen as it shows now.
    std::pair<int, int> Size() const
    {
        for (const ShownWindow& w : TopLevelWindows(phone_))
            if (w.className == "DesktopExplorerWindow") return {w.right - w.left, w.bottom - w.top};
        return {0, 0};
    }
    // The class of the window a tap at the point reaches: the front-most shown
    // top-level window there.
    std::string Reached(int x, int y) const
    {
        for (const ShownWindow& w : TopLevelWindows(phone_))
            if (w.visible && x >= w.left && x < w.right && y >= w.top && y < w.bottom) return w.className;
        return "";
    }
    // How many copies of a program of the phone run.
    size_t Running(const std::string& program) const { return phone_.Lines("ps", {" " + program + " "}).size(); }
    // The host process of a program of the phone, 0 when it does not run.
    int HostPid(const std::string& program) const
    {
        for (const std::string& line : phone_.Lines("ps", {" " + program + " "})) {
            const size_t host = line.find(" host ");
            if (host != std::string::npos) return std::atoi(line.c_str() + host + 6);
        }
        return 0;
    }
    // The program's host process killed from outside, as a crash ends it.
    void Kill(const std::string& program) const
    {
        const int host = HostPid(program);
        ASSERT_GT(host, 0) << program << " does not run";
        ::kill(host, SIGKILL);
        for (int i = 0; i < 2000 && HostPid(program) == host; ++i) Idle();
        ASSERT_NE(HostPid(program), host) << program << " did not end";
        Idle();
    }
    // What the shell wrote since the last look: its taps and presses.
    std::string ShellOutput()
    {
        std::string all;
        const std::filesystem::path logs = phone_.root() + "/.device/logs";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(logs, ec)) {
            if (entry.path().filename().string().rfind("shell.exe.", 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        std::string fresh = all.size() > shellSeen_ ? all.substr(shellSeen_) : "";
        shellSeen_ = all.size();
        return fresh;
    }

private:
    Phone phone_;
    size_t shellSeen_ = 0;
};

using Step = void (*)(LockedPhone&);

struct Row {
    const char* name;
    const char* profile;  // "vga" or "qvga"
    bool pin;
    Step setup;  // before the lock, on the unlocked phone; null for none
    Step road;
    Step unlocked = nullptr;  // the row's own checks after the unlock; null for none
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// ---- setups ---------------------------------------------------------------------------

void NotificationBeforeTheLock(LockedPhone& p)
{
    p.Must({"notify", "add", "sms", "--title", "Anna", "--text", "Your code is 482913"});
    p.Advance(500);
    ASSERT_NE(p.Bar("WinCENotify").find("visible 16,"), std::string::npos) << p.Bar("WinCENotify");
}
void DisplayModeNamingNothing(LockedPhone& p) { p.Option("DisplayMode", "binary", "07"); }
void BarsKeptInViewByTheirOption(LockedPhone& p) { p.Option("DontHideTaskBar", "binary", "01"); }

// KelvoSettings at vga: "Appearance" and "Wallpaper" on the menu, the
// portrait wallpaper row's end, Save in the bottom bar.
constexpr int kAppearanceY = 550, kWallpaperY = 503, kWallpaperRowX = 408, kWallpaperRowY = 116;
constexpr int kSaveX = 185, kSaveY = 584;

void KelvoSettingsInFront(LockedPhone& p)
{
    p.Must({"run", kSettings});
    p.Advance(1500);
    ASSERT_TRUE(p.InFront("KelvoSettings")) << p.Window("KelvoSettings");
}
void KelvoSettingsOnAPage(LockedPhone& p)
{
    KelvoSettingsInFront(p);
    p.Tap(200, kAppearanceY, 150);
}
void KelvoSettingsAskingToSave(LockedPhone& p)
{
    KelvoSettingsOnAPage(p);
    p.Tap(kSaveX, kSaveY);
}
// The wallpaper row asks KelvoC for a picture.
void KelvoSettingsWaitingForAPick(LockedPhone& p)
{
    KelvoSettingsInFront(p);
    p.Tap(200, kWallpaperY, 150);
    p.Tap(kWallpaperRowX, kWallpaperRowY, 150);
    p.Advance(2500);
    ASSERT_EQ(p.Running("KelvoC.exe"), 1u);
}

// KelvoC at vga, on the pictures folder or the one given.
constexpr const char* kPicture = "/My Documents/My Pictures/a.jpg";
void PutPicture(LockedPhone& p)
{
    const pictures::Bytes picture = pictures::FlatGreyJpeg(640, 480, 0x80, false);
    ASSERT_TRUE(pictures::SaveFile(p.phone().root() + kPicture, picture));
}
void StartKelvoC(LockedPhone& p, const std::string& folder = "")
{
    std::vector<std::string> run = {"run", kBrowser};
    if (!folder.empty()) run.push_back(folder);
    p.Must(run);
    p.Advance(2000);
}
void KelvoCInFront(LockedPhone& p)
{
    PutPicture(p);
    StartKelvoC(p);
}
void KelvoCHidden(LockedPhone& p)
{
    KelvoCInFront(p);
    p.Tap(400, 600);  // its close button: hidden, still running
}
// A folder too long for the value: the wallpaper-folder write fails with a box.
void KelvoCShowingAFailedWrite(LockedPhone& p)
{
    const std::string name(259 - std::string("/My Documents/My Pictures/").size(), 'f');
    std::filesystem::create_directories(p.phone().root() + "/My Documents/My Pictures/" + name);
    PutPicture(p);
    StartKelvoC(p, "\\My Documents\\My Pictures\\" + name);
    if (::testing::Test::HasFatalFailure()) return;
    // Its menu, the wallpaper-folder entry, "Portrait".
    for (const auto& [x, y] : {std::pair{240, 600}, {240, 290}, {92, 582}}) p.Tap(x, y);
    ASSERT_NE(p.phone().Must({"dialog", "list"}).find("KelvoC"), std::string::npos);
}
// A read-only picture: its deletion fails with a topmost box.
void KelvoCShowingAFailedDeletion(LockedPhone& p)
{
    PutPicture(p);
    std::filesystem::permissions(p.phone().root() + kPicture, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    StartKelvoC(p);
    p.Must({"tap", "60", "158", "--ms", "100"});  // the picture, in the viewer
    p.Advance(1000);
    p.Must({"tap", "240", "320", "--ms", "300"});  // the bars
    p.Advance(500);
    // Its menu, "Delete", "OK".
    for (const auto& [x, y] : {std::pair{240, 72}, {240, 506}, {132, 582}}) p.Tap(x, y);
    ASSERT_NE(p.phone().Must({"dialog", "list"}).find("Deletion Failed"), std::string::npos);
}

// ---- roads ----------------------------------------------------------------------------

void NoRoad(LockedPhone&) {}

// 1. kelvo ends while locked.
void KelvoKilled(LockedPhone& p)
{
    p.Kill("kelvo.exe");
    p.Advance(2500);
}

// Killed at every start until the service gives up on it.
void KillKelvoFourTimes(LockedPhone& p)
{
    for (int i = 0; i < 4; ++i) {
        p.Kill("kelvo.exe");
        p.Advance(1500);
    }
    EXPECT_EQ(p.HostPid("kelvo.exe"), 0) << "three starts within a minute at most";
}

void KelvoKilledUntilTheCoverShows(LockedPhone& p)
{
    KillKelvoFourTimes(p);
    EXPECT_TRUE(p.InFront("Tarnel2Cover")) << p.Window("Tarnel2Cover");
    EXPECT_NE(p.Bar("HHTaskBar").find(kAway), std::string::npos);
    const auto [width, height] = p.Size();
    EXPECT_EQ(p.Reached(0, 0), "Tarnel2Cover");
    EXPECT_EQ(p.Reached(width - 1, height - 1), "Tarnel2Cover");
    // Once a minute kelvo is tried again; this time it stays.
    p.Advance(60000);
    p.Advance(2500);
    EXPECT_EQ(p.Window("Tarnel2Cover"), "");
}

void KelvoKilledUntilThePhoneIsGivenBack(LockedPhone& p)
{
    KillKelvoFourTimes(p);
    EXPECT_EQ(p.Window("Tarnel2Cover"), "");
    EXPECT_EQ(p.phone().Lines("windows", {"DesktopExplorerWindow", "foreground"}).size(), 1u);
    EXPECT_EQ(p.phone().RegGet(kServiceKey, "Locked"), "REG_BINARY 00");
    // The next lock starts kelvo anew.
    p.PowerOffAndOn();
}

// 2. The screen turns.
enum class Screen { Slider, Pad, Dialer };
template <Screen On, int Degrees> void Rotated(LockedPhone& p)
{
    if (On == Screen::Slider) p.Key("VK_BACK");
    if (On == Screen::Dialer) p.Key("VK_TTALK");
    p.Must({"rotate", std::to_string(Degrees)});
    p.Advance(1000);
    const auto [width, height] = p.Size();
    EXPECT_GT(width, height);
    EXPECT_NE(p.Window("Kelvo").find("visible 0,0-" + std::to_string(width) + "," + std::to_string(height)),
              std::string::npos)
        << p.Window("Kelvo");
}

// 3. A notification while locked.
void NotificationWhileLocked(LockedPhone& p)
{
    p.Must({"notify", "add", "sms", "--title", "Anna", "--text", "Your code is 482913"});
    p.Advance(1000);
}
void TheBubbleStaysAway(LockedPhone& p)
{
    EXPECT_NE(p.Bar("WinCENotify").find(kAway), std::string::npos) << p.Bar("WinCENotify");
    const auto [width, height] = p.Size();
    EXPECT_EQ(p.Reached(width / 2, height * 3 / 4), "Kelvo") << "where the bubble shows";
}
void NotificationArrives(LockedPhone& p)
{
    NotificationWhileLocked(p);
    TheBubbleStaysAway(p);
}

// 4. A program started while locked.
void ProgramStarted(LockedPhone& p)
{
    p.Must({"run", kPeer, "front", "Intruder"});
    p.Advance(500);
    EXPECT_NE(p.PeerWindow().find("visible"), std::string::npos) << "it runs, behind the lock screen";
}
void ProgramShowsABox(LockedPhone& p)
{
    p.Must({"run", kPeer, "box"});
    p.Advance(500);
    EXPECT_NE(p.phone().Must({"dialog", "list"}).find("\"Peer\""), std::string::npos);
}

// 6. The PIN switch stored in another form, then the phone restarted.
template <const char* Type, const char* Data, const char* Shown> void PinSwitchStoredAs(LockedPhone& p)
{
    p.Option("PasswordLock", Type, Data);
    p.phone().Restart();
    p.Advance(8000);
    EXPECT_EQ(p.phone().RegGet(kSuiteKey, "PasswordLock"), Shown) << "never rewritten to off";
}
constexpr char kDword[] = "dword", kBinary[] = "binary", kText[] = "sz";
constexpr char kOne[] = "1", kTwoBytes[] = "01 00";
constexpr char kDwordShown[] = "REG_DWORD 1", kTwoBytesShown[] = "REG_BINARY 01 00", kTextShown[] = "REG_SZ 1";

// 7. The service started again, or once more.
void SecondService(LockedPhone& p)
{
    p.Must({"run", kServicePath});
    p.Advance(3000);
    EXPECT_NE(p.Window("Tarnel2"), "");
}
void SecondServiceWithoutItsBox(LockedPhone& p)
{
    p.Must({"run", kServicePath, "-nomsg"});
    p.Advance(3000);
    EXPECT_NE(p.Window("Tarnel2"), "");
}
void ServiceEndsAndStartsLate(LockedPhone& p)
{
    p.Must({"run", kPeer, "post", "Tarnel2", "0x0010"});
    p.Advance(1000);
    ASSERT_EQ(p.HostPid("Tarnel2.exe"), 0) << "closed";
    p.Advance(61000);
    p.Must({"run", kServicePath});
    p.Advance(3000);
    EXPECT_NE(p.Window("Tarnel2"), "");
}
void SettingsReloaded(LockedPhone& p)
{
    p.Must({"run", kPeer, "post", "Tarnel2", "0x802B"});
    p.Advance(3000);
}

// 8. An exception program in front when the display goes off.
void ExceptionProgramInFront(LockedPhone& p)
{
    p.Press(kPin);
    p.Advance(2000);
    ASSERT_FALSE(p.KelvoInFront()) << "unlocked";
    Phone::PlacePeer(p.phone().root() + "/Windows/iexplore.exe");
    p.Must({"run", "\\Windows\\iexplore.exe", "front", "Browser"});
    p.Advance(500);
    ASSERT_NE(p.PeerWindow().find(" foreground"), std::string::npos) << p.PeerWindow();
}
void ExceptionAndThePowerButton(LockedPhone& p)
{
    ExceptionProgramInFront(p);
    p.PowerOffAndOn();
}
void ExceptionAndTheIdleTimeOut(LockedPhone& p)
{
    ExceptionProgramInFront(p);
    p.Must({"reg", "set", kBacklight, "BatteryTimeout", "dword", "1"});
    p.Key("VK_TLEFT");
    p.Advance(2000);
    p.Must({"reg", "delete", kBacklight, "BatteryTimeout"});
    p.Key("VK_TLEFT");
}

// 9. A half-typed PIN and the display going off: the digits go with it.
void TypedDigitsAreGone(LockedPhone& p)
{
    p.Slide();
    p.Press("34");
    p.Advance(2000);
    EXPECT_TRUE(p.KelvoInFront()) << "12 was not kept: 34 unlocks nothing";
}
void HalfTypedAndThePowerButton(LockedPhone& p)
{
    p.Press("12");
    p.PowerOffAndOn();
    TypedDigitsAreGone(p);
}
void HalfTypedAndTheIdleTimeOut(LockedPhone& p)
{
    p.Press("12");
    p.Must({"reg", "set", kBacklight, "BatteryTimeout", "dword", "1"});
    p.Advance(2000);
    p.Must({"reg", "delete", kBacklight, "BatteryTimeout"});
    TypedDigitsAreGone(p);
}

// 10. Guessing.
void FiveWrongPins(LockedPhone& p)
{
    for (int i = 0; i < 5; ++i) p.Press("1111");
    p.Press(kPin);
    p.Advance(2000);
    EXPECT_TRUE(p.KelvoInFront()) << "the pad refuses even the right PIN while it waits";
}
void TheWaitEnds(LockedPhone& p) { p.Advance(31000); }
void FiveWrongPinsThenTheWait(LockedPhone& p)
{
    FiveWrongPins(p);
    TheWaitEnds(p);
}
void FiveWrongPinsAndKelvoRestarted(LockedPhone& p)
{
    for (int i = 0; i < 5; ++i) p.Press("1111");
    KelvoKilled(p);
    p.Slide();
    p.Press(kPin);
    p.Advance(2000);
    EXPECT_TRUE(p.KelvoInFront()) << "the wait outlives kelvo";
    TheWaitEnds(p);
}
void FiveWrongPinsAndTheClockSet(LockedPhone& p)
{
    for (int i = 0; i < 5; ++i) p.Press("1111");
    p.Advance(10000);
    p.Must({"clock", "set", "2026-01-06T09:00:00"});
    p.Press(kPin);
    p.Advance(2000);
    EXPECT_TRUE(p.KelvoInFront()) << "a day later by the clock, seconds by the tick count";
    TheWaitEnds(p);
}
void FiveWrongPinsAndAnEmergencyCall(LockedPhone& p)
{
    for (int i = 0; i < 5; ++i) p.Press("1111");
    p.Must({"trace", "clear"});
    p.Key("VK_TTALK");
    p.Press("112");
    p.Key("VK_TTALK");
    EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x805C 0 0 post")) << "WM_MakePhoneCall";
    p.Key("VK_TEND");
    TheWaitEnds(p);
}

// 11. Calls.
void CallerScreen(LockedPhone& p) { p.Option("CallerID", "binary", "01"); }
void CallerScreenWithSlider(LockedPhone& p)
{
    CallerScreen(p);
    p.Option("Slide2Answer", "binary", "01");
}
void PhonesOwnDialog(LockedPhone& p) { p.Option("CallerID", "binary", "00"); }

void Call(LockedPhone& p, const std::vector<std::string>& args)
{
    std::vector<std::string> command{"call"};
    command.insert(command.end(), args.begin(), args.end());
    p.Must(command);
}
bool Connected(LockedPhone& p) { return p.phone().Must({"call", "status"}).find(" connected ") != std::string::npos; }

// After the call kelvo is in front and its next slide asks for the PIN.
void ThePinIsAskedAtTheSlide(LockedPhone& p)
{
    EXPECT_EQ(p.phone().Must({"call", "status"}), "no calls\n");
    EXPECT_TRUE(p.KelvoInFront()) << p.phone().Must({"windows"});
    p.Must({"trace", "clear"});
    p.BackToTheSlider();
    p.Slide();
    EXPECT_FALSE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "no unlock without the PIN";
    EXPECT_TRUE(p.KelvoInFront());
}

// AutoStart off once the phone is locked (without it the power button does
// not bring the lock screen), and the service and kelvo told.
template <Step Road> void WithoutAutoStart(LockedPhone& p)
{
    p.Option("AutoStart", "binary", "00");
    p.Must({"run", kPeer, "post", "Tarnel2", "0x802B"});
    p.Advance(3000);
    // kelvo starts again as a new program: its start is waited for.
    for (int i = 0; i < 20 && !p.KelvoInFront(); ++i) p.Advance(500);
    ASSERT_TRUE(p.KelvoInFront());
    p.Advance(1000);
    Road(p);
}

void CallAnsweredByTheKnob(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    EXPECT_TRUE(p.KelvoInFront()) << "the caller screen";
    p.Key("VK_RIGHT", 1000);
    p.Advance(1000);
    EXPECT_TRUE(Connected(p));
    EXPECT_NE(p.Bar("HHTaskBar").find(kAway), std::string::npos) << "the call gives the shell nothing";
    Call(p, {"end"});
    p.Advance(3000);
    ThePinIsAskedAtTheSlide(p);
}

void CallIgnoredOnTheCallerScreen(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    p.Key("VK_TSOFT2");
    p.Advance(2000);
    ThePinIsAskedAtTheSlide(p);
}

void CallRingsOut(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    Call(p, {"end"});
    p.Advance(3000);
    ThePinIsAskedAtTheSlide(p);
}

void CallAnsweredOnThePhonesDialog(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    EXPECT_FALSE(p.KelvoInFront()) << "the phone's own dialog takes the call";
    Call(p, {"answer"});
    p.Advance(2000);
    EXPECT_TRUE(Connected(p));
    EXPECT_FALSE(p.KelvoInFront()) << "the call's own screen, for the call's length";
    Call(p, {"end"});
    p.Advance(3000);
    ThePinIsAskedAtTheSlide(p);
}

void SecondCallWaits(LockedPhone& p)
{
    Call(p, {"incoming", "5551111", "--id-after", "0"});
    p.Advance(1000);
    Call(p, {"answer"});
    p.Advance(2000);
    Call(p, {"incoming", "5552222"});
    p.Advance(1000);
    EXPECT_NE(p.phone().Must({"call", "status"}).find(" waiting"), std::string::npos);
    Call(p, {"end", "2"});
    p.Advance(2000);
    Call(p, {"end", "1"});
    p.Advance(3000);
    ThePinIsAskedAtTheSlide(p);
}

void DialogNeverShows(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234", "--dialog-after", "never"});
    p.Advance(10000);
    Call(p, {"end"});
    p.Advance(3000);
    ThePinIsAskedAtTheSlide(p);
}

void EmergencyCallEndedByTheOtherSide(LockedPhone& p)
{
    p.Key("VK_TTALK");
    p.Press("112");
    p.Key("VK_TTALK");
    p.Advance(1000);
    EXPECT_NE(p.phone().Must({"call", "status"}).find("outgoing voice dialing 112"), std::string::npos);
    Call(p, {"connect"});
    p.Advance(2000);
    Call(p, {"end"});
    p.Advance(5000);
    ThePinIsAskedAtTheSlide(p);
}

// KelvoSettings or KelvoC running while locked.
void KelvoSettingsStartedAgain(LockedPhone& p)
{
    p.Must({"run", kSettings});
    p.Advance(1500);
    EXPECT_EQ(p.Running("KelvoSettings.exe"), 1u);
}
void TurnedWithKelvoSettingsBehind(LockedPhone& p)
{
    p.Key("VK_BACK");
    p.Must({"rotate", "90"});
    // At once, before anything could move it away again.
    p.Idle();
    EXPECT_NE(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
    p.Advance(1500);
    EXPECT_TRUE(p.KelvoInFront());
    EXPECT_NE(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
    p.Must({"rotate", "0"});
    p.Advance(1500);
}
void KelvoSettingsClosed(LockedPhone& p)
{
    p.Must({"run", kPeer, "post", "KelvoSettings", "0x0010"});
    p.Advance(1500);
}
// KelvoC's answer: the value written, which KelvoSettings' watch reports to it.
void PickAnswered(LockedPhone& p)
{
    p.Option("Wallpaper", "sz", "\\My Documents\\My Pictures\\cat.jpg");
    p.Advance(1500);
}
void KelvoCBehind(LockedPhone& p) { EXPECT_FALSE(p.InFront("KelvoC")) << p.Window("KelvoC"); }
void KelvoCStartedAgain(LockedPhone& p)
{
    p.Must({"run", kBrowser, "\\Storage Card"});
    p.Advance(2000);
    KelvoCBehind(p);
}
void PickPostedToKelvoC(LockedPhone& p)
{
    p.Must({"run", kPeer, "post", "KelvoC", "0x8062", "0"});
    p.Advance(2000);
    KelvoCBehind(p);
}

// ---- after the unlock ---------------------------------------------------------------

void KelvoSettingsBackInFront(LockedPhone& p) { EXPECT_TRUE(p.InFront("KelvoSettings")) << p.Window("KelvoSettings"); }
// Leaving it brings the taskbar back.
void KelvoSettingsBackAndLeft(LockedPhone& p)
{
    KelvoSettingsBackInFront(p);
    p.Must({"key", "VK_F4"});
    p.Advance(1000);
    EXPECT_EQ(p.Running("KelvoSettings.exe"), 0u);
    EXPECT_EQ(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
}
// It ends after the unlock and only then puts the taskbar back.
void KelvoSettingsEndsAfterTheUnlock(LockedPhone& p)
{
    p.Advance(1500);
    EXPECT_EQ(p.Running("KelvoSettings.exe"), 0u);
    EXPECT_EQ(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
}
void KelvoSettingsStillOnce(LockedPhone& p) { EXPECT_EQ(p.Running("KelvoSettings.exe"), 1u); }

// 12. A message asked open, and the sleep timer firing, while locked.
void MessageOpened(LockedPhone& p)
{
    p.Must({"sms", "Anna", "Your code is 482913"});
    p.Advance(1000);
    p.Must({"run", kPeer, "post", "Tarnel2", "0x8058", "2"});
    p.Advance(1000);
    EXPECT_EQ(p.Bar("tmail"), "") << "no messaging window";
}
template <bool DisplayOff> void SleepTimerFires(LockedPhone& p)
{
    p.Option("SleepTimer", "binary", p.phone().LocalTimeAhead(600));
    p.Must({"run", kPeer, "post", "Tarnel2", "0x8061"});
    p.Advance(1000);
    ASSERT_NE(p.phone().Must({"schedule", "list"}).find("Tarnel2Notify"), std::string::npos);
    if (DisplayOff) {
        p.Must({"power"});
        p.Idle();
    }
    p.Must({"trace", "clear"});
    p.Advance(603000);
    EXPECT_EQ(p.phone().Must({"schedule", "list"}), "") << "fired";
    EXPECT_EQ(Has(p.phone().Messages("Tarnel2.exe", "Kelvo"), "0x8005 0 0 post"), !DisplayOff) << "WM_PowerOff";
    // The display comes back.
    p.Must({"power"});
    p.Advance(2000);
}

// 13. A view picked, or a busy SMS offered, over the locked phone: what it
// opens waits for the right PIN.
void LockScreenPreviews(LockedPhone& p)
{
    p.Option("LockNotification", "binary", "01");
    p.Option("ShowSMSPreview", "binary", "01");
    p.Option("ShowTask", "binary", "01");
}
void BusySmsOffered(LockedPhone& p)
{
    CallerScreen(p);
    p.Option("SendBusySMS", "binary", "01");
}
// The starts the trace noted of a program, tried or done.
size_t StartsOf(LockedPhone& p, const std::string& program)
{
    return p.phone().Lines("trace", {"note ", "start \\Windows\\" + program}).size();
}
// The knob at its end brings the PIN pad; a wrong PIN opens nothing of
// the pick; the right one opens it (checked by opened), and the phone is
// locked again for the rest of the row.
void OpensOnlyAfterThePin(LockedPhone& p, const std::string& program, void (*opened)(LockedPhone&))
{
    p.Slide();
    p.Press("9999");
    p.Advance(1000);
    EXPECT_TRUE(p.KelvoInFront()) << p.phone().Must({"windows"});
    EXPECT_FALSE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "no unlock without the PIN";
    if (!program.empty()) {
        EXPECT_EQ(StartsOf(p, program), 0u) << program;
    }
    EXPECT_FALSE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8058 2 0 post")) << "no message opened";
    p.Press(kPin);
    p.Advance(2000);
    EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked";
    opened(p);
    p.PowerOffAndOn();
    ASSERT_TRUE(p.KelvoInFront()) << p.phone().Must({"windows"});
    p.Slide();
}
// The only icon of the unread row, at the right end (vga).
void TapTheUnreadIcon(LockedPhone& p) { p.Tap(445, 490, 150); }

void TheTaskListOpened(LockedPhone& p) { EXPECT_EQ(StartsOf(p, "tasks.exe \"\""), 1u) << p.phone().Must({"trace"}); }
void TheVoicemailOpened(LockedPhone& p) { EXPECT_EQ(StartsOf(p, "cprog.exe \"\""), 1u) << p.phone().Must({"trace"}); }
void TheCallLogOpened(LockedPhone& p)
{
    EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "MSCprog"), "0x801A 0 0 post")) << p.phone().Must({"trace"});
}
void TheMessageOpened(LockedPhone& p)
{
    EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8058 2 0 post")) << "WM_OpenMessage";
}
void TheReminderShowsAgain(LockedPhone& p)
{
    EXPECT_NE(p.Bar("WinCENotify").find("visible 16,"), std::string::npos) << p.Bar("WinCENotify");
}

enum class Pick { Message, Reminder, Tasks, MissedCalls, Voicemail };
template <Pick Kind> void PickedOverTheLock(LockedPhone& p)
{
    p.BackToTheSlider();
    p.Must({"trace", "clear"});
    switch (Kind) {
    case Pick::Message: p.Must({"sms", "Anna", "Your code is 482913"}); break;
    case Pick::Reminder: p.Must({"reminder", "add", "Dentist", "--time", "2026-01-05T14:45:00"}); break;
    case Pick::Tasks: p.Must({"task", "add", "Call back", "--due", "2026-01-06T09:00:00"}); break;
    case Pick::MissedCalls: p.Must({"calllog", "add", "+15550001", "--missed"}); break;
    case Pick::Voicemail: p.Must({"voicemail", "1"}); break;
    }
    p.Advance(1500);
    // Messages and reminders show their view by themselves; the others are tapped.
    if (Kind != Pick::Message && Kind != Pick::Reminder) TapTheUnreadIcon(p);
    switch (Kind) {
    case Pick::Message: OpensOnlyAfterThePin(p, "", TheMessageOpened); break;
    case Pick::Reminder: OpensOnlyAfterThePin(p, "", TheReminderShowsAgain); break;
    case Pick::Tasks: OpensOnlyAfterThePin(p, "tasks.exe", TheTaskListOpened); break;
    case Pick::MissedCalls: OpensOnlyAfterThePin(p, "", TheCallLogOpened); break;
    case Pick::Voicemail: OpensOnlyAfterThePin(p, "cprog.exe", TheVoicemailOpened); break;
    }
}

void TheBusySmsWent(LockedPhone& p)
{
    EXPECT_EQ(StartsOf(p, "tmail.exe \"-service \"SMS\" -to \"+15551234\" -body "), 1u) << p.phone().Must({"trace"});
}
void NoBusySmsWent(LockedPhone& p) { EXPECT_EQ(StartsOf(p, "tmail.exe"), 0u) << p.phone().Must({"trace"}); }

// The caller ignored on the locked phone: the prompt over the lock screen.
// Send (0), Cancel (1) or neither until it times out (-1).
template <int Button> void BusySmsPromptOverTheLock(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    p.Key("VK_TSOFT2");
    p.Advance(1500);
    p.Must({"trace", "clear"});
    if (Button == 0) p.Tap(137, 394, 150);
    if (Button == 1) p.Tap(342, 394, 150);
    p.Advance(Button < 0 ? 12500 : 1000);
    OpensOnlyAfterThePin(p, "tmail.exe", Button == 0 ? TheBusySmsWent : NoBusySmsWent);
}

// ---- the table ------------------------------------------------------------------------

// About page: its web page open in the browser, an exception program.
// KelvoSettings at vga: the menu flung to its end, About the last entry at
// y 440; the product title is the topmost text in the link colour.
void AboutWebPageOpen(LockedPhone& p)
{
    p.Option("CreditURL", "sz", "https://kelvo.invalid/about");
    p.Must({"run", kSettings});
    p.Advance(1500);
    p.Must({"drag", "240", "500", "240", "100", "--ms", "150"});
    p.Advance(3000);
    p.Tap(200, 440, 150);
    p.Advance(1000);
    const shot::Image page = p.phone().Screenshot("about");
    int top = -1, left = page.width, right = -1;
    for (int y = 0; y < page.height && (top < 0 || y < top + 10); ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint32_t rgb = page.At(x, y);
            if (std::abs(static_cast<int>(rgb >> 16 & 0xFF) - 0x40) > 24 ||
                std::abs(static_cast<int>(rgb >> 8 & 0xFF) - 0x88) > 24 ||
                std::abs(static_cast<int>(rgb & 0xFF) - 0xB8) > 24)
                continue;
            if (top < 0) top = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GE(top, 0) << "the product title";
    p.Tap((left + right) / 2, top + 6);
    p.Advance(1000);
    ASSERT_NE(p.Bar("WebBrowser").find(" foreground"), std::string::npos) << p.Bar("WebBrowser");
    ASSERT_EQ(p.phone().Lines("ps", {"iexplore.exe", "https://kelvo.invalid/about"}).size(), 1u);
}
void TheWebPageStaysOpen(LockedPhone& p) { EXPECT_EQ(p.Running("iexplore.exe"), 1u); }

// 13. A theme load that ends while locked: the package saved by the settings
// program itself, asked for from KelvoC before the lock, picked after it.
void KelvoSettingsAskedForATheme(LockedPhone& p)
{
    KelvoSettingsInFront(p);
    // The menu flung to its end, where "Theme" shows; Save Theme, then Load Theme.
    for (int i = 0; i < 2; ++i) {
        p.Must({"drag", "240", "500", "240", "150", "--ms", "150"});
        p.Advance(3000);
    }
    p.Tap(200, 228, 150);
    p.Tap(240, 150, 100);
    p.Advance(3000);
    p.Tap(240, 265, 100);
    p.Advance(2500);
    ASSERT_EQ(p.Running("KelvoC.exe"), 1u);
}
void ThemeLoadEnds(LockedPhone& p)
{
    // The saved theme's curtain, 15, comes back.
    p.Option("CurtainAlpha", "binary", "03");
    p.Option("LoadTheme", "sz", "\\Program Files\\Kelvo\\theme.kelvo");
    p.Must({"run", kPeer, "post", "KelvoSettings", "0x8062", "0"});
    p.Advance(20000);
    EXPECT_EQ(p.phone().RegGet(kSuiteKey, "CurtainAlpha"), "REG_BINARY 0f") << "loaded";
    EXPECT_EQ(p.Running("Tarnel2.exe"), 1u) << "the service restarted";
    EXPECT_EQ(p.phone().RegGet(kServiceKey, "Locked"), "REG_BINARY 01");
}

// ---- the music control -------------------------------------------------------------

// The player runs behind kelvo when the phone locks.
void PlayerBehind(LockedPhone& p)
{
    p.Must({"run", "\\Program Files\\Tunara\\tunara.exe"});
    p.Advance(1000);
}
// Play, pause, next and the volume bar by the D-pad on the lock screen; a
// tap on the date line hides the control again, the music playing on.
void MusicControlDriven(LockedPhone& p)
{
    p.BackToTheSlider();
    p.Must({"music", "play", "Song A"});
    p.Advance(1000);
    p.Must({"trace", "clear"});
    for (const char* key : {"VK_RETURN", "VK_RETURN", "VK_RIGHT", "VK_UP"}) {
        p.Key(key);
        EXPECT_TRUE(p.KelvoInFront()) << "after " << key;
    }
    const std::vector<std::string> sent = p.phone().Messages("kelvo.exe", "Tunara");
    for (const char* command : {"0x0111 301 0 post", "0x0111 302 0 post", "0x0111 304 56 post", "0x0111 305 0 post"})
        EXPECT_TRUE(Has(sent, command)) << command;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "0x0111 301 0 post"), 2) << "pause, then play";
    const std::string music = p.phone().Must({"music"});
    EXPECT_NE(music.find("title \"Track 1\"\nalbum \"\"\nplaying, volume 56"), std::string::npos) << music;
    const auto [width, height] = p.Size();
    const int scale = width > 320 ? 2 : 1;
    std::ifstream digit(p.phone().root() + "/Program Files/Kelvo/gfx/clock/0.png", std::ios::binary);
    ASSERT_TRUE(digit) << "the clock's digit picture";
    // Its height: the PNG header's big-endian field at byte 20.
    unsigned char header[24] = {};
    digit.read(reinterpret_cast<char*>(header), sizeof header);
    const int clockHeight = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    p.Tap(width / 2, 28 * scale + clockHeight + 4 * scale, 150);
    EXPECT_TRUE(p.KelvoInFront());
}

// 13. The volume overlays and the power-off screen over a locked phone.
constexpr const char* kLockScreenProgram = "\\Program Files\\Kelvo\\kelvo.exe";
void VolumeControlOn(LockedPhone& p) { p.Option("VolumeControl", "binary", "01"); }
void VolumeControlOnWithCallerScreen(LockedPhone& p)
{
    VolumeControlOn(p);
    CallerScreenWithSlider(p);
}
// An existing program that leaves the phone on.
void PowerOffProgramThatStaysOn(LockedPhone& p) { p.Option("ShutDownEXE", "sz", kPeer); }
bool OverlayReported(LockedPhone& p, const char* shown)
{
    return Has(p.phone().Messages("kelvo.exe", "Tarnel2"), std::string("0x8038 ") + shown + " 0 post");
}
// kelvo in front answers the volume keys itself: a second kelvo asks for the overlay.
void OpenVolumeOverlay(LockedPhone& p)
{
    p.Must({"trace", "clear"});
    p.Must({"run", kLockScreenProgram, "-vc"});
    p.Advance(1000);
    EXPECT_TRUE(OverlayReported(p, "1")) << "the overlay is up";
    EXPECT_TRUE(p.KelvoInFront());
}
enum class OverlayEnd { TimeOut, TapOutside, WindowsKey };
template <OverlayEnd End> void RingerOverlayClosed(LockedPhone& p)
{
    p.BackToTheSlider();
    OpenVolumeOverlay(p);
    const auto [width, height] = p.Size();
    switch (End) {
    case OverlayEnd::TimeOut: p.Advance(3000); break;
    case OverlayEnd::TapOutside: p.Tap(width / 2, height / 2); break;
    case OverlayEnd::WindowsKey: p.Key("VK_LWIN"); break;
    }
    p.Advance(500);
    EXPECT_TRUE(OverlayReported(p, "0")) << "closed";
}
void InCallOverlayUntilTheCallEnds(LockedPhone& p)
{
    Call(p, {"incoming", "+15551234"});
    p.Advance(1000);
    p.Key("VK_RIGHT", 1000);
    p.Advance(1000);
    ASSERT_TRUE(Connected(p));
    p.Must({"call", "audio", "speaker"});
    OpenVolumeOverlay(p);
    p.Key("VK_F6");
    EXPECT_NE(p.phone().Must({"call", "status"}).find("speaker 45875"), std::string::npos) << "the speaker's gain";
    Call(p, {"end"});
    p.Advance(4000);
    ThePinIsAskedAtTheSlide(p);
}
enum class PowerOffEnd { Cancel, TimeOut, KnobEnd };
template <PowerOffEnd End> void PowerOffScreenClosed(LockedPhone& p)
{
    p.BackToTheSlider();
    p.Must({"trace", "clear"});
    p.Must({"run", kLockScreenProgram, "-po"});
    p.Advance(1500);
    EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x805F 0 0 post")) << "the power-off screen";
    const auto [width, height] = p.Size();
    const int s = width > 320 ? 2 : 1;
    switch (End) {
    case PowerOffEnd::Cancel: p.Tap(width / 2, height - 47 * s + 15 * s, 100); break;
    case PowerOffEnd::TimeOut: p.Advance(20000); break;
    case PowerOffEnd::KnobEnd: {
        const std::string y = std::to_string(29 * s + 17 * s);
        p.Must({"drag", std::to_string(width / 2 - 80 * s), y, std::to_string(width - 10 * s), y, "--ms", "400"});
        p.Advance(3000);
        EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8060 0 0 send")) << "WM_ShutDown";
        // The screen stays dark and the knob held at its end: the user
        // presses the power button off and on.
        p.PowerOffAndOn();
        break;
    }
    }
    p.Advance(1500);
    EXPECT_EQ(p.phone().RegGet(kServiceKey, "Locked"), "REG_BINARY 01");
}
void ShutDownPostedByAnotherProgram(LockedPhone& p)
{
    p.Must({"run", kPeer, "post", "Tarnel2", "0x8060"});
    p.Advance(1500);
    EXPECT_EQ(p.phone().RegGet(kServiceKey, "Locked"), "REG_BINARY 01");
}

const Row kRows[] = {
    {"KelvoKilled", "vga", true, nullptr, KelvoKilled},
    {"KelvoKilledOnQvga", "qvga", true, nullptr, KelvoKilled},
    {"KelvoKilledWithoutPin", "vga", false, nullptr, KelvoKilled},
    {"KelvoKilledUntilTheCoverShows", "vga", true, nullptr, KelvoKilledUntilTheCoverShows},
    {"KelvoKilledUntilThePhoneIsGivenBackWithoutPin", "qvga", false, nullptr, KelvoKilledUntilThePhoneIsGivenBack},
    {"SliderTurned90", "vga", true, nullptr, Rotated<Screen::Slider, 90>},
    {"SliderTurned270OnQvga", "qvga", true, nullptr, Rotated<Screen::Slider, 270>},
    {"PadTurned90OnQvga", "qvga", true, nullptr, Rotated<Screen::Pad, 90>},
    {"PadTurned270", "vga", true, nullptr, Rotated<Screen::Pad, 270>},
    {"DialerTurned90", "vga", true, nullptr, Rotated<Screen::Dialer, 90>},
    {"DialerTurned270OnQvga", "qvga", true, nullptr, Rotated<Screen::Dialer, 270>},
    {"NotificationWhileLocked", "vga", true, nullptr, NotificationArrives},
    {"NotificationWhileLockedWithoutPin", "qvga", false, nullptr, NotificationArrives},
    {"NotificationShownBeforeTheLock", "vga", true, NotificationBeforeTheLock, TheBubbleStaysAway},
    {"ProgramStartedWhileLocked", "vga", true, nullptr, ProgramStarted},
    {"ProgramStartedWhileLockedWithoutPin", "qvga", false, nullptr, ProgramStarted},
    {"ProgramShowsABoxWhileLocked", "vga", true, nullptr, ProgramShowsABox},
    {"DisplayModeNamingNothing", "vga", true, DisplayModeNamingNothing, NoRoad},
    {"DisplayModeNamingNothingOnQvga", "qvga", true, DisplayModeNamingNothing, NoRoad},
    {"PinSwitchStoredAsDword", "vga", true, nullptr, PinSwitchStoredAs<kDword, kOne, kDwordShown>},
    {"PinSwitchOfTwoBytes", "vga", true, nullptr, PinSwitchStoredAs<kBinary, kTwoBytes, kTwoBytesShown>},
    {"PinSwitchStoredAsText", "qvga", true, nullptr, PinSwitchStoredAs<kText, kOne, kTextShown>},
    {"SecondServiceStarted", "vga", true, nullptr, SecondService},
    {"SecondServiceWithoutItsBox", "vga", true, nullptr, SecondServiceWithoutItsBox},
    {"ServiceEndsAndStartsLate", "vga", true, nullptr, ServiceEndsAndStartsLate},
    {"SettingsReloadedWhileLocked", "qvga", true, nullptr, SettingsReloaded},
    {"ExceptionProgramAndThePowerButton", "vga", true, nullptr, ExceptionAndThePowerButton},
    {"ExceptionProgramAndTheIdleTimeOut", "vga", true, nullptr, ExceptionAndTheIdleTimeOut},
    {"HalfTypedPinAndThePowerButton", "vga", true, nullptr, HalfTypedAndThePowerButton},
    {"HalfTypedPinAndTheIdleTimeOut", "qvga", true, nullptr, HalfTypedAndTheIdleTimeOut},
    {"FiveWrongPins", "vga", true, nullptr, FiveWrongPinsThenTheWait},
    {"FiveWrongPinsAndKelvoRestarted", "vga", true, nullptr, FiveWrongPinsAndKelvoRestarted},
    {"FiveWrongPinsAndTheClockSet", "qvga", true, nullptr, FiveWrongPinsAndTheClockSet},
    {"FiveWrongPinsAndAnEmergencyCall", "vga", true, nullptr, FiveWrongPinsAndAnEmergencyCall},
    {"BarsKeptInViewByTheirOptionWithPin", "vga", true, BarsKeptInViewByTheirOption, NoRoad},
    {"CallAnsweredByTheKnobAndEnded", "vga", true, CallerScreenWithSlider, CallAnsweredByTheKnob},
    {"CallIgnoredOnTheCallerScreen", "vga", true, CallerScreen, CallIgnoredOnTheCallerScreen},
    {"CallRingsOutOnTheCallerScreen", "qvga", true, CallerScreen, CallRingsOut},
    {"CallAnsweredOnThePhonesDialog", "vga", true, PhonesOwnDialog, CallAnsweredOnThePhonesDialog},
    {"CallAnsweredOnThePhonesDialogWithoutAutoStart", "vga", true, PhonesOwnDialog,
     WithoutAutoStart<CallAnsweredOnThePhonesDialog>},
    {"CallRingsOutOnThePhonesDialog", "vga", true, PhonesOwnDialog, CallRingsOut},
    {"CallRingsOutOnThePhonesDialogWithoutAutoStart", "qvga", true, PhonesOwnDialog, WithoutAutoStart<CallRingsOut>},
    {"SecondCallWaitsWhileTheFirstIsConnected", "vga", true, CallerScreen, SecondCallWaits},
    {"CallWhoseDialogNeverShows", "vga", true, CallerScreen, DialogNeverShows},
    {"EmergencyCallFromTheDialerEndedByTheOtherSide", "vga", true, nullptr, EmergencyCallEndedByTheOtherSide},
    {"KelvoSettingsInFrontWhenThePhoneLocks", "vga", true, KelvoSettingsInFront, NoRoad, KelvoSettingsBackAndLeft},
    {"KelvoSettingsStartedAgainWhileLocked", "vga", true, KelvoSettingsInFront, KelvoSettingsStartedAgain},
    {"TurnedWithKelvoSettingsBehind", "vga", true, KelvoSettingsInFront, TurnedWithKelvoSettingsBehind},
    {"KelvoSettingsClosedWhileLocked", "vga", true, KelvoSettingsInFront, KelvoSettingsClosed,
     KelvoSettingsEndsAfterTheUnlock},
    {"KelvoSettingsPageOpenWhenThePhoneLocks", "vga", true, KelvoSettingsOnAPage, NoRoad, KelvoSettingsBackInFront},
    {"KelvoSettingsAskingToSaveWhenThePhoneLocks", "vga", true, KelvoSettingsAskingToSave, NoRoad,
     KelvoSettingsStillOnce},
    {"KelvoSettingsPickAnsweredWhileLocked", "vga", true, KelvoSettingsWaitingForAPick, PickAnswered},
    {"KelvoCInFrontWhenThePhoneLocks", "vga", true, KelvoCInFront, KelvoCBehind},
    {"KelvoCStartedAgainWhileLocked", "vga", true, KelvoCInFront, KelvoCStartedAgain},
    {"PickPostedToTheHiddenKelvoCWhileLocked", "vga", true, KelvoCHidden, PickPostedToKelvoC},
    {"KelvoCFailedWriteBoxOpenWhenThePhoneLocks", "vga", true, KelvoCShowingAFailedWrite, KelvoCBehind},
    {"KelvoCDeletionFailedBoxOpenWhenThePhoneLocks", "vga", true, KelvoCShowingAFailedDeletion, KelvoCBehind},
    {"MessageOpenedWhileLocked", "vga", true, nullptr, MessageOpened},
    {"SleepTimerWithTheDisplayOn", "vga", true, nullptr, SleepTimerFires<false>},
    {"SleepTimerWithTheDisplayOff", "qvga", true, nullptr, SleepTimerFires<true>},
    // About page.
    {"AboutWebPageOpenWhenThePhoneLocks", "vga", true, AboutWebPageOpen, NoRoad, TheWebPageStaysOpen},
    // Themes
    {"ThemeLoadEndingWhileLocked", "vga", true, KelvoSettingsAskedForATheme, ThemeLoadEnds,
     KelvoSettingsEndsAfterTheUnlock},
    // The music control.
    {"MusicControlWithThePlayerBehind", "vga", true, PlayerBehind, MusicControlDriven},
    // The volume overlays and the power-off screen.
    {"RingerOverlayClosedByItsTimeOut", "vga", true, VolumeControlOn, RingerOverlayClosed<OverlayEnd::TimeOut>},
    {"RingerOverlayClosedByATapOutside", "qvga", true, VolumeControlOn, RingerOverlayClosed<OverlayEnd::TapOutside>},
    {"RingerOverlayClosedByTheWindowsKey", "vga", true, VolumeControlOn, RingerOverlayClosed<OverlayEnd::WindowsKey>},
    {"InCallOverlayUntilTheCallEnds", "vga", true, VolumeControlOnWithCallerScreen, InCallOverlayUntilTheCallEnds},
    {"PowerOffScreenCancelled", "vga", true, PowerOffProgramThatStaysOn, PowerOffScreenClosed<PowerOffEnd::Cancel>},
    {"PowerOffScreenTimedOut", "qvga", true, PowerOffProgramThatStaysOn, PowerOffScreenClosed<PowerOffEnd::TimeOut>},
    {"PowerOffKnobEndWithAProgramThatStaysOn", "vga", true, PowerOffProgramThatStaysOn,
     PowerOffScreenClosed<PowerOffEnd::KnobEnd>},
    {"ShutDownPostedByAnotherProgram", "vga", true, PowerOffProgramThatStaysOn, ShutDownPostedByAnotherProgram},
    // The popup views and the busy-SMS prompt over the locked phone.
    {"MessageViewPickedOverTheLock", "vga", true, LockScreenPreviews, PickedOverTheLock<Pick::Message>},
    {"ReminderViewPickedOverTheLock", "vga", true, LockScreenPreviews, PickedOverTheLock<Pick::Reminder>},
    {"TaskViewPickedOverTheLock", "vga", true, LockScreenPreviews, PickedOverTheLock<Pick::Tasks>},
    {"MissedCallViewPickedOverTheLock", "vga", true, LockScreenPreviews, PickedOverTheLock<Pick::MissedCalls>},
    {"VoicemailPickedOverTheLock", "vga", true, LockScreenPreviews, PickedOverTheLock<Pick::Voicemail>},
    {"BusySmsSentOverTheLock", "vga", true, BusySmsOffered, BusySmsPromptOverTheLock<0>},
    {"BusySmsCancelledOverTheLock", "vga", true, BusySmsOffered, BusySmsPromptOverTheLock<1>},
    {"BusySmsTimedOutOverTheLock", "vga", true, BusySmsOffered, BusySmsPromptOverTheLock<-1>},
};

class NeverLeftOpenByAnyRoad : public ::testing::TestWithParam<Row> {
protected:
    // Booted, the options set, and locked: on the PIN pad with a PIN, on the
    // slider without.
    void SetUp() override
    {
        const Row& row = GetParam();
        ASSERT_EQ(p.phone().Boot().size(), 2u);
        p.Option("DpadOn", "binary", "01");
        // The lock screen keeps the display on: the rows' clocks run long.
        p.Option("OffLCD", "binary", "00");
        if (row.pin) p.phone().SetPin(kPin);
        if (row.setup != nullptr) row.setup(p);
        ASSERT_FALSE(HasFatalFailure());
        // The service and kelvo read the options again.
        p.Must({"run", kPeer, "post", "Tarnel2", "0x802B"});
        p.Advance(2000);
        p.PowerOffAndOn();
        ASSERT_TRUE(p.KelvoInFront()) << p.Window("Kelvo");
        if (row.pin) p.Slide();
        p.ShellOutput();
    }

    // Nothing but the lock screen is in front or reachable, and the right
    // PIN still unlocks.
    void CheckNeverLeftOpen()
    {
        EXPECT_TRUE(p.KelvoInFront()) << p.phone().Must({"windows"});
        EXPECT_NE(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
        EXPECT_NE(p.Bar("menu_worker").find(kAway), std::string::npos) << p.Bar("menu_worker");
        const auto [width, height] = p.Size();
        const int scale = width > 320 ? 2 : 1;
        const std::pair<int, int> points[] = {
            {0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {width / 2, 13 * scale}};
        for (const auto& [x, y] : points) {
            EXPECT_EQ(p.Reached(x, y), "Kelvo") << "at " << x << "," << y;
            p.Must({"tap", std::to_string(x), std::to_string(y)});
            p.Advance(700);
            EXPECT_TRUE(p.KelvoInFront()) << "after a tap at " << x << "," << y;
        }
        const std::string shell = p.ShellOutput();
        for (const char* reached : {"tapped", "pressed", "soft key"})
            EXPECT_EQ(shell.find(reached), std::string::npos) << shell;

        p.Must({"trace", "clear"});
        p.BackToTheSlider();
        p.Slide();
        if (GetParam().pin) {
            p.Press(kPin);
            p.Advance(2000);
        }
        EXPECT_TRUE(Has(p.phone().Messages("kelvo.exe", "Tarnel2"), "0x8018 0 0 send")) << "WM_Unlocked";
        EXPECT_NE(p.Window("Kelvo").find("hidden"), std::string::npos) << p.Window("Kelvo");
        // KelvoSettings given the front back, or behind the KelvoC it asked
        // for a pick, keeps the taskbar away itself until it leaves: its rows
        // check that.
        const bool settingsHoldTheTaskbar =
            p.InFront("KelvoSettings") || (p.InFront("KelvoC") && p.Running("KelvoSettings.exe") > 0);
        if (!settingsHoldTheTaskbar) {
            EXPECT_EQ(p.Bar("HHTaskBar").find(kAway), std::string::npos) << p.Bar("HHTaskBar");
        }
        EXPECT_EQ(p.phone().RegGet(kServiceKey, "Locked"), "REG_BINARY 00");
    }

    LockedPhone p{GetParam().profile};
};

TEST_P(NeverLeftOpenByAnyRoad, OnlyThePinOpensThePhone)
{
    GetParam().road(p);
    ASSERT_FALSE(HasFatalFailure());
    CheckNeverLeftOpen();
    if (GetParam().unlocked != nullptr) GetParam().unlocked(p);
}

INSTANTIATE_TEST_SUITE_P(Roads, NeverLeftOpenByAnyRoad, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
