// The music player stand-in as the suite drives it: its WM_COMMAND numbers,
// WM_SETFOCUS with wParam 1 and WM_CLOSE from another program, the device's
// `music` command, and the registry key it keeps current.
#include "platform/tests/device_fixture.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window.h"

using fixture::Device;

namespace {

// Under HKEY_CURRENT_USER. The player publishes its state here, and it also takes the title that
// the music command requests from this key.
constexpr const char16_t* kKey = u"Software\\Holvane\\Tunara";

struct PlayerState {
    std::string title;
    // 0 while playing and 1 otherwise: paused and stopped both give 1, so a stopped player is
    // recognised by its empty title.
    DWORD status;
    DWORD volume;
    // Lets the tests compare title, status and volume in one step, so a command that changes the
    // wrong one of them fails too.
    bool operator==(const PlayerState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlayerState& s)
{
    return out << "{\"" << s.title << "\", status " << s.status << ", volume " << s.volume << "}";
}

PlayerState Published()
{
    WCHAR title[MAX_PATH] = {};
    // 99 is a status and volume no test expects, so a value missing from the registry shows up as
    // a mismatch. A missing title cannot be told from an empty one, as the buffer starts out
    // zeroed.
    PlayerState s{"", 99, 99};
    RegistryGetString(HKEY_CURRENT_USER, kKey, u"CurrentTitle", title, MAX_PATH);
    RegistryGetDWORD(HKEY_CURRENT_USER, kKey, u"Status", &s.status);
    RegistryGetDWORD(HKEY_CURRENT_USER, kKey, u"MusicVolume", &s.volume);
    s.title = Utf8FromWide(title);
    return s;
}

class Player : public ::testing::Test {
protected:
    Player() : d_(WithThePlayer()) {}
    // Static because it runs while d_ is still being built, before the fixture's other members
    // exist.
    static fixture::DeviceSetup WithThePlayer()
    {
        fixture::DeviceSetup setup;
        setup.programs = {"tunara.exe"};
        return setup;
    }
    ~Player() override
    {
        // A test that never started the player has no handles to close. This body runs before d_
        // is destroyed, so the device still exists for the calls below.
        if (process_.hProcess == nullptr) return;
        d_.UseDriver();
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    void Start()
    {
        d_.UseDriver();
        ASSERT_TRUE(CreateProcess(u"\\Windows\\tunara.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  nullptr, &process_));
        // CreateProcess returns before the new program has its window. Idle lets it get that far,
        // so that FindWindow can find it.
        d_.Idle();
        d_.UseDriver();
        player_ = FindWindow(u"Tunara", u"Tunara");
        ASSERT_NE(player_, nullptr);
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // PostMessage returns at once, so Idle waits until the player has handled the message. The
        // driver is chosen again at the end because the tests read the registry straight
        // afterwards.
        d_.UseDriver();
        PostMessage(player_, message, wParam, lParam);
        d_.Idle();
        d_.UseDriver();
    }

    Device d_;
    PROCESS_INFORMATION process_{};
    HWND player_ = nullptr;
};

struct CommandCase {
    const char* name;
    // Pairs of wParam and lParam; the second carries the volume for 304 and is 0 for the others.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    PlayerState after;
};
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class Commands : public Player, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, ChangeThePublishedState)
{
    Start();
    // The state at start is checked first, so a case that expects no change cannot pass just
    // because nothing was ever published.
    EXPECT_EQ(Published(), (PlayerState{"", 1, 50}));
    for (const auto& [command, lParam] : GetParam().commands) Post(WM_COMMAND, command, lParam);
    EXPECT_EQ(Published(), GetParam().after);
}

// 301 switches between playing and paused, 302 and 303 step through three tracks and 304 sets the
// volume. Going back from Track 1 wraps to Track 3. With nothing loaded, 302 gives Track 1, not
// Track 2, and leaves it paused. Volumes are held to 0..100, so 150 becomes 100 and -5 becomes 0,
// while 305 leaves the 80 set before it.
INSTANTIATE_TEST_SUITE_P(
    Tunara, Commands,
    ::testing::Values(CommandCase{"PlayStartsTheFirstTrack", {{301, 0}}, {"Track 1", 0, 50}},
                      CommandCase{"PlayAgainPauses", {{301, 0}, {301, 0}}, {"Track 1", 1, 50}},
                      CommandCase{"NextTwice", {{301, 0}, {302, 0}, {302, 0}}, {"Track 3", 0, 50}},
                      CommandCase{"PreviousWrapsAround", {{301, 0}, {303, 0}}, {"Track 3", 0, 50}},
                      CommandCase{"NextWhileNothingPlaysLoadsPaused", {{302, 0}}, {"Track 1", 1, 50}},
                      CommandCase{"VolumeSet", {{304, 80}, {305, 0}}, {"", 1, 80}},
                      CommandCase{"VolumeKeptWithinRange", {{304, 150}}, {"", 1, 100}},
                      CommandCase{"VolumeNotBelowNothing", {{304, -5}}, {"", 1, 0}},
                      CommandCase{"StopEmptiesTheTitle", {{301, 0}, {306, 0}}, {"", 1, 50}},
                      CommandCase{"UnknownCommandChangesNothing", {{301, 0}, {399, 0}}, {"Track 1", 0, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Player, VolumeOfTheLastRunIsKept)
{
    // Written before the player starts, as this checks what it reads at startup; 70 differs from
    // the default of 50.
    d_.Control({"reg", "set", "HKCU\\Software\\Holvane\\Tunara", "MusicVolume", "dword", "70"});
    Start();
    EXPECT_EQ(Published(), (PlayerState{"", 1, 70}));
}

TEST_F(Player, SetFocusOneBringsItToTheFront)
{
    Start();
    fixture::Program& other = d_.Start("other");
    HWND front = other.NewWindow("front");
    // Another window has to be in front first, or the player could be there already and the check
    // would prove nothing.
    other.Run([&] { SetForegroundWindow(front); });
    d_.UseDriver();
    ASSERT_EQ(GetForegroundWindow(), front);
    // Only the lock screen's hand-over (wParam 1) moves it.
    SendMessage(player_, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetForegroundWindow(), front);
    SendMessage(player_, WM_SETFOCUS, 1, 0);
    d_.Idle();
    d_.UseDriver();
    EXPECT_EQ(GetForegroundWindow(), player_);
}

TEST_F(Player, CloseEndsItAndEmptiesTheTitle)
{
    Start();
    Post(WM_COMMAND, 301, 0);
    Post(WM_CLOSE, 0, 0);
    EXPECT_EQ(FindWindow(u"Tunara", u"Tunara"), nullptr);
    // Closing during Track 1 leaves the same values as a fresh start, so nothing reads as still
    // playing once the player is gone.
    EXPECT_EQ(Published(), (PlayerState{"", 1, 50}));
    // The window can be gone before the process has ended, and until it has, the exit code is only
    // a "still active" value.
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    EXPECT_TRUE(GetExitCodeProcess(process_.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(Player, ShowsInTheProcessSnapshotAsMusic)
{
    Start();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the record's size is set beforehand.
    entry.dwSize = sizeof entry;
    std::vector<std::string> names;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        names.push_back(Utf8FromWide(entry.szExeFile));
    CloseToolhelp32Snapshot(snapshot);
    EXPECT_NE(std::find(names.begin(), names.end(), "tunara.exe"), names.end());
}

TEST_F(Player, MusicCommandPlaysAndPauses)
{
    Start();
    // The words of the title are separate arguments up to --album and are joined with a space,
    // giving "Slow River".
    d_.Control({"music", "play", "Slow", "River", "--album", "\\My Documents\\river.jpg"});
    d_.UseDriver();
    EXPECT_EQ(Published(), (PlayerState{"Slow River", 0, 50}));
    WCHAR album[MAX_PATH] = {};
    RegistryGetString(HKEY_CURRENT_USER, kKey, u"CurrentAlbum", album, MAX_PATH);
    EXPECT_EQ(Utf8FromWide(album), "\\My Documents\\river.jpg");
    // The request is gone once taken.
    EXPECT_TRUE(FAILED(RegistryGetString(HKEY_CURRENT_USER, kKey, u"RequestedTitle", album, MAX_PATH)));
    d_.Control({"music", "pause"});
    // A second pause changes nothing, unlike the player's button 301, which would start playing
    // again.
    d_.Control({"music", "pause"});
    EXPECT_EQ(d_.Control({"music"}),
              "player running\ntitle \"Slow River\"\nalbum \"\\My Documents\\river.jpg\"\npaused, volume 50\n");
    // The player's own play button goes on with the same title.
    Post(WM_COMMAND, 301, 0);
    EXPECT_EQ(Published(), (PlayerState{"Slow River", 0, 50}));
}

TEST_F(Player, MusicCommandStopsAndSetsTheVolume)
{
    Start();
    d_.Control({"music", "play", "Slow", "River", "--album", "\\My Documents\\river.jpg"});
    // A new volume leaves the title and the playing state as they are.
    d_.Control({"music", "volume", "80"});
    d_.UseDriver();
    EXPECT_EQ(Published(), (PlayerState{"Slow River", 0, 80}));
    d_.Control({"music", "stop"});
    // Stopping clears the album along with the title and keeps the volume. The command says
    // "stopped" here and "paused" for a title on hold, though Status is 1 for both.
    EXPECT_EQ(d_.Control({"music"}), "player running\ntitle \"\"\nalbum \"\"\nstopped, volume 80\n");
    d_.UseDriver();
    EXPECT_EQ(Published(), (PlayerState{"", 1, 80}));
    std::string out;
    // Only plain decimal numbers from 0 to 100 are taken: 101 and -1 are just outside, and
    // trailing letters or a hex form are refused, not read in part.
    for (const char* bad : {"101", "-1", "", "5x", "0x10"})
        EXPECT_FALSE(testing_platform::Control({"music", "volume", bad}, out)) << bad;
    EXPECT_FALSE(testing_platform::Control({"music", "volume"}, out));
    EXPECT_FALSE(testing_platform::Control({"music", "stop", "now"}, out));
    // Holds the answer to the last refused command alone, as each call replaces the text.
    EXPECT_EQ(out, "usage: music [play TITLE [--album PATH] | pause | stop | volume 0..100]");
}

TEST_F(Player, MusicCommandWithoutThePlayer)
{
    // The player has published nothing yet, so the command shows empty texts and volume 0, not the
    // player's default of 50.
    EXPECT_EQ(d_.Control({"music"}), "player not running\ntitle \"\"\nalbum \"\"\nstopped, volume 0\n");
    d_.UseDriver();
    std::string out;
    EXPECT_FALSE(testing_platform::Control({"music", "pause"}, out));
    EXPECT_EQ(out, "the music player is not running (no window \"Tunara\")");
    // From here the player is running, so the refusals below come from the arguments themselves:
    // play without a title, and a word the command does not know.
    Start();
    EXPECT_FALSE(testing_platform::Control({"music", "play"}, out));
    EXPECT_FALSE(testing_platform::Control({"music", "rewind"}, out));
    EXPECT_EQ(out, "usage: music [play TITLE [--album PATH] | pause | stop | volume 0..100]");
}

}  // namespace
