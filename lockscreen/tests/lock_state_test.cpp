// The lock and unlock state machine as a table of (state, event) -> (state,
// messages to the service, stored lock time), the PIN rule at its edges and
// across clock changes, the front left to a call, and the handovers of the
// unlock.
#include "lockscreen/tests/lock_fixture.h"

#include "foundation/helpers.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/panels/music_player.h"
#include "platform/time.h"

#include <filesystem>

using lockfixture::LockScreen;

namespace {

// Drives the lock and unlock logic from outside, by posting the messages the service would post
// and waiting until the lock screen is idle. The outcome is then read from four places: the lock
// state, the window's visibility, the messages the service's window recorded, and the lock time in
// the registry. Reading the recorded messages also empties them, so tests do it once after their
// set-up to discard what that caused. Tests of the PIN rule turn the PIN on before they lock, and
// move the device's clock between lock and unlock. Later fixtures add a music player, a phone
// program or a program to run at unlock.
constexpr UINT Locked = suite::WM_Locked;
constexpr UINT Unlocked = suite::WM_Unlocked;
// What the registry holds once an unlock has gone through: the usual eight bytes of the lock time,
// all zero.
const std::vector<BYTE> NoLockTime(8, 0);

// A state to start from.
enum class Start { UnlockedHidden, Locked, PinPad, EmergencyDialer, PowerOff, IncomingCall };

// One row: the state before, the message with its wParam, and what must hold afterwards.
// serviceSees is the exact sequence, so an empty list means the service must hear nothing.
struct Transition {
    const char* name;
    Start start;
    UINT message;
    WPARAM wParam;
    bool lockedAfter;
    bool visibleAfter;
    ScreenMode modeAfter;
    std::vector<UINT> serviceSees;
    bool lockTimeKept;  // else the stored time is 0 afterwards
};

class StateMachine : public LockScreen, public ::testing::WithParamInterface<Transition> {
protected:
    // Reaches a state by a real lock followed by overwriting the screen mode. The screen belonging
    // to that mode is not opened, so the rows test the decision made from the mode alone.
    void Enter(Start start)
    {
        // The fixture already starts out hidden and unlocked. This start also has no entry in the
        // map below, where at() would throw.
        if (start == Start::UnlockedHidden) return;
        FromService(WM_SETFOCUS, 0);
        ASSERT_TRUE(State().lockScreenActive);
        static const std::map<Start, ScreenMode> modes = {{Start::Locked, ModeLock},
                                                          {Start::PinPad, ModePassword},
                                                          {Start::EmergencyDialer, ModeEmergencyDialer},
                                                          {Start::PowerOff, ModeShutDown},
                                                          {Start::IncomingCall, ModeIncomingCall}};
        OnKelvo([&] { lockState.screenMode = modes.at(start); });
        // Discards the Locked message of the set-up, which would otherwise be counted as an answer
        // to the event under test.
        ServiceSaw();
    }
};

TEST_P(StateMachine, Moves)
{
    const Transition& t = GetParam();
    Enter(t.start);
    // Read after Enter, so that it holds the time stored by the set-up's lock and a later change
    // can be noticed.
    std::vector<BYTE> before = LastLockTimeBytes();
    FromService(t.message, t.wParam);
    LockState after = State();
    EXPECT_EQ(after.lockScreenActive != 0, t.lockedAfter);
    EXPECT_EQ(KelvoVisible(), t.visibleAfter);
    EXPECT_EQ(after.screenMode, t.modeAfter);
    EXPECT_EQ(ServiceSaw(), t.serviceSees);
    // Three outcomes: an unlock clears the stored time, an event on a locked screen leaves it byte
    // for byte, and a fresh lock writes a new one. For the last, the length alone is checked,
    // because the value depends on the device's clock.
    if (!t.lockTimeKept) {
        EXPECT_EQ(LastLockTimeBytes(), NoLockTime);
    } else if (t.start != Start::UnlockedHidden) {
        EXPECT_EQ(LastLockTimeBytes(), before);
    } else {
        EXPECT_EQ(LastLockTimeBytes().size(), 8u);
    }
}

// A refused unlock shows as a row where mode, visibility and lock time stay as they were and the
// service hears nothing; this holds for the PIN pad, emergency dialer, power-off slider and
// incoming call. WM_Relock differs from an unlock: the lock flag goes, but the window stays
// visible, the time is kept and no message is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, StateMachine,
    ::testing::Values(
        Transition{"FocusZeroLocks", Start::UnlockedHidden, WM_SETFOCUS, 0, true, true, ModeLock, {Locked}, true},
        Transition{
            "FocusWhileLockedKeepsTheFirstLockTime", Start::Locked, WM_SETFOCUS, 0, true, true, ModeLock, {}, true},
        Transition{"ServiceUnlock", Start::Locked, Unlocked, 0, false, false, ModeLock, {Unlocked}, false},
        Transition{"ChargerUnlock", Start::Locked, Unlocked, 1, false, false, ModeLock, {Unlocked}, false},
        Transition{"NoUnlockPastThePinPad", Start::PinPad, Unlocked, 0, true, true, ModePassword, {}, true},
        Transition{"NoUnlockPastTheEmergencyDialer",
                   Start::EmergencyDialer,
                   Unlocked,
                   0,
                   true,
                   true,
                   ModeEmergencyDialer,
                   {},
                   true},
        Transition{"NoUnlockPastThePowerOffSlider", Start::PowerOff, Unlocked, 0, true, true, ModeShutDown, {}, true},
        Transition{"NoUnlockDuringACall", Start::IncomingCall, Unlocked, 0, true, true, ModeIncomingCall, {}, true},
        Transition{"RelockOnlyForgetsTheLock", Start::Locked, suite::WM_Relock, 0, false, true, ModeLock, {}, true}),
    [](const ::testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

// The wParam of the focus message selects the action: 0 locks, while 1 brings the window up and
// leaves the lock state and the service untouched.
TEST_F(LockScreen, FocusOneShowsWithoutLocking)
{
    FromService(WM_SETFOCUS, 1);
    EXPECT_TRUE(KelvoVisible());
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{});
}

// With wParam 2 the window must already be in front. Here it is still hidden, so the message has
// no effect.
TEST_F(LockScreen, DelayedWakeUpNeedsTheFront)
{
    FromService(WM_SETFOCUS, 2);
    EXPECT_FALSE(KelvoVisible());
    EXPECT_FALSE(State().lockScreenActive);
}

// One row: the phone status in the registry, the wParam of the focus message, and whether the lock
// screen may end up in front.
struct FocusDuringACall {
    const char* name;
    DWORD phoneStatus;
    WPARAM focus;
    bool kelvoInFront;
};

// The phone program's call screen holds the front when a focus message that
// was queued before it took the front reaches the locked lock screen.
class CallScreenFocus : public LockScreen, public ::testing::WithParamInterface<FocusDuringACall> {
protected:
    // Member initialisers run after the base constructor, so the device is ready to start another
    // program here.
    fixture::Program& phone = device.Start("phone");
};

TEST_P(CallScreenFocus, TakesTheFrontOnlyWhenItMay)
{
    device.Control(
        {"reg", "set", "HKLM\\System\\State\\Phone", "Status", "dword", std::to_string(GetParam().phoneStatus)});
    // The lock flag is set directly instead of by a focus message, so the focus message posted
    // further down is the first one the lock screen handles.
    OnKelvo([&] {
        ShowWindow(kelvoWindow, SW_SHOW);
        lockState.lockScreenActive = 1;
    });
    // Created after the lock screen was shown, so the new window takes the front. The assertion
    // below makes sure of it, since otherwise the rows expecting no change would prove nothing.
    HWND callScreen = phone.NewWindow("call");
    device.UseDriver();
    ASSERT_EQ(GetForegroundWindow(), callScreen);
    FromService(WM_SETFOCUS, GetParam().focus);
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow() == kelvoWindow, GetParam().kelvoInFront);
}

// With wParam 0 the lock screen takes the front when the status is 0 and holds back for the other
// two values. With wParam 1 it comes forward even during the call.
INSTANTIATE_TEST_SUITE_P(Table, CallScreenFocus,
                         ::testing::Values(FocusDuringACall{"WhileTalking", 0x20000000, 0, false},
                                           FocusDuringACall{"WhileRinging", 0x10000, 0, false},
                                           FocusDuringACall{"AfterTheCall", 0, 0, true},
                                           FocusDuringACall{"ServiceAsksDuringTheCall", 0x20000000, 1, true}),
                         [](const ::testing::TestParamInfo<FocusDuringACall>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LockScreen, LockTimeIsLocalSecondsSince1601)
{
    device.Control({"clock", "set", "2009-01-01T00:00:00"});
    FromService(WM_SETFOCUS, 0);
    // The eight bytes are little-endian: 0x2FF6C9880 is 12875241600, which is 149019 days of 86400
    // seconds from the start of 1601 to the start of 2009.
    EXPECT_EQ(LastLockTimeBytes(), (std::vector<BYTE>{0x80, 0x98, 0x6C, 0xFF, 0x02, 0x00, 0x00, 0x00}));
}

// The PIN rule with PasswordTime 300, unlocking a number of seconds after the lock.
struct PinEdge {
    // Seconds the device's clock is moved on between the lock and the unlock request.
    int seconds;
    bool padWanted;
};

class PinRule : public LockScreen, public ::testing::WithParamInterface<PinEdge> {};

// Locks, lets the given time pass and asks for an unlock. Either the pad appears, the screen stays
// locked and the service hears nothing, or the unlock goes through and the service gets Unlocked.
TEST_P(PinRule, AsksOnlyPastPasswordTime)
{
    SetPin("2468", 300);
    FromService(WM_SETFOCUS, 0);
    // The display goes dark while the phone waits: no frames meanwhile.
    FromService(suite::WM_StopAllTimer);
    ServiceSaw();
    // Advance takes milliseconds.
    device.Advance(GetParam().seconds * 1000);
    FromService(Unlocked, 0);
    LockState after = State();
    if (GetParam().padWanted) {
        EXPECT_EQ(after.screenMode, ModePassword);
        EXPECT_TRUE(after.lockScreenActive);
        EXPECT_EQ(ServiceSaw(), std::vector<UINT>{});
    } else {
        EXPECT_EQ(after.screenMode, ModeLock);
        EXPECT_FALSE(after.lockScreenActive);
        EXPECT_EQ(ServiceSaw(), std::vector<UINT>{Unlocked});
    }
}

// The limit itself still belongs to the free period: after exactly 300 seconds no PIN is asked,
// after 301 it is.
INSTANTIATE_TEST_SUITE_P(
    Edges, PinRule, ::testing::Values(PinEdge{0, false}, PinEdge{200, false}, PinEdge{300, false}, PinEdge{301, true}),
    [](const ::testing::TestParamInfo<PinEdge>& info) { return "After" + std::to_string(info.param.seconds) + "s"; });

TEST_F(LockScreen, PinOffNeverAsks)
{
    FromService(WM_SETFOCUS, 0);
    FromService(suite::WM_StopAllTimer);
    // One second more than a day, far past any waiting time used here, to show that elapsed time
    // alone does not bring up the pad.
    device.Advance(86401 * 1000);
    FromService(Unlocked, 0);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_FALSE(State().lockScreenActive);
}

// A clock, time-zone or daylight change never skips the PIN.
struct ClockChange {
    const char* name;
    const char* setTo;  // the clock after the lock at 2010-06-01T12:00:00
    int waitSeconds;
};

class PinAcrossClockChanges : public LockScreen, public ::testing::WithParamInterface<ClockChange> {};

// The lock happens at 12:00:00 and the clock is then set back, so the present time lies before the
// stored one. Subtracting the two would give a negative age, and the PIN must be asked all the
// same.
TEST_P(PinAcrossClockChanges, StillAsks)
{
    SetPin("2468", 300);
    device.Control({"clock", "set", "2010-06-01T12:00:00"});
    FromService(WM_SETFOCUS, 0);
    FromService(suite::WM_StopAllTimer);
    device.Control({"clock", "set", GetParam().setTo});
    device.Advance(GetParam().waitSeconds * 1000);
    FromService(Unlocked, 0);
    EXPECT_EQ(State().screenMode, ModePassword);
}

// In the first row the clock reads 11:05:01 at the unlock, in the third 11:56:40, which is 200
// seconds short of the lock time although 400 have passed. In the second no time passes at all,
// and a lock time in the future is enough to ask.
INSTANTIATE_TEST_SUITE_P(
    Table, PinAcrossClockChanges,
    ::testing::Values(ClockChange{"BackAnHourThenPastPasswordTime", "2010-06-01T11:00:00", 301},
                      ClockChange{"BackAnHourLockTimeInTheFuture", "2010-06-01T11:00:00", 0},
                      ClockChange{"BackTenMinutesThenPastPasswordTime", "2010-06-01T11:50:00", 400}),
    [](const ::testing::TestParamInfo<ClockChange>& info) { return std::string(info.param.name); });

// WM_LOCK_PASSWORD locks and makes the next unlock ask for the PIN, whatever PasswordTime allows.
// The unlock follows at once, well inside the 300 seconds.
TEST_F(LockScreen, ForcedPinIsAskedWithinTheSameSecond)
{
    SetPin("2468", 300);
    FromService(suite::WM_LOCK_PASSWORD);
    EXPECT_TRUE(State().lockScreenActive);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{Locked});
    FromService(Unlocked, 0);
    EXPECT_EQ(State().screenMode, ModePassword);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{});
}

// The stored time is moved back by PasswordTime: a lock at 00:05:00 less 300 seconds gives
// midnight, hence the same bytes as in LockTimeIsLocalSecondsSince1601.
TEST_F(LockScreen, ForcedPinStoresTheLockTimePasswordTimeAgo)
{
    SetPin("2468", 300);
    device.Control({"clock", "set", "2009-01-01T00:05:00"});
    FromService(suite::WM_LOCK_PASSWORD);
    EXPECT_EQ(LastLockTimeBytes(), (std::vector<BYTE>{0x80, 0x98, 0x6C, 0xFF, 0x02, 0x00, 0x00, 0x00}));
}

// No PIN has been set, so the message must not even lock the screen.
TEST_F(LockScreen, ForcedPinWithThePinOffDoesNothing)
{
    FromService(suite::WM_LOCK_PASSWORD);
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{});
}

// Follows a forced PIN to its end: the pad comes up, the PIN is accepted, the unlock goes through,
// and both PIN flags are cleared so that they cannot carry over to the next lock.
TEST_F(LockScreen, AcceptedPinUnlocksAndIsForgotten)
{
    SetPin("2468", 0);
    FromService(suite::WM_LOCK_PASSWORD);
    FromService(Unlocked, 0);
    ASSERT_EQ(State().screenMode, ModePassword);
    ServiceSaw();
    OnKelvo([] {
        // Stands in for the pad accepting the digits. The mode has to return to ModeLock first,
        // because an unlock is refused while the pad is showing, and pinAccepted then keeps the
        // forced PIN from being asked again.
        lockState.screenMode = ModeLock;
        lockState.pinAccepted = 1;
        RequestUnlock(UnlockCause::User);
    });
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_FALSE(State().pinAccepted);
    EXPECT_FALSE(State().pinForced);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{Unlocked});
}

// The unlock must wait for the service to finish with Unlocked before it hides the window. The
// reaction runs while the service handles the message and notes whether the window is still
// visible; if it did not run, the flag would stay false and the test would fail.
TEST_F(LockScreen, ServiceHandlesUnlockedBeforeTheWindowHides)
{
    FromService(WM_SETFOCUS, 0);
    bool visibleDuringUnlocked = false;
    device.React(serviceWindow, Unlocked, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        visibleDuringUnlocked = IsWindowVisible(kelvoWindow) != 0;
        return 0;
    });
    OnKelvo([] { RequestUnlock(UnlockCause::User); });
    EXPECT_TRUE(visibleDuringUnlocked);
    EXPECT_FALSE(KelvoVisible());
}

class MusicHandover : public LockScreen {
protected:
    MusicHandover()
        : player(device.Start("player")),
          playerWindow(lockfixture::NamedRecorder(device, player, suite::kMusicPlayerWindow, "Tunara"))
    {
    }
    // Returns whole records, not just message numbers, because a test checks wParam too. Take
    // empties the records of the other windows as well, so the service's messages are lost to a
    // later ServiceSaw.
    std::vector<fixture::Seen> PlayerSaw()
    {
        std::vector<fixture::Seen> seen;
        for (const fixture::Seen& s : device.Take())
            if (s.window == "Tunara") seen.push_back(s);
        return seen;
    }
    fixture::Program& player;
    HWND playerWindow;
};

TEST_F(MusicHandover, UnlockOverTheMusicPanelFocusesThePlayerBeforeHiding)
{
    FromService(WM_SETFOCUS, 0);
    // Setting the flag is enough for the unlock to treat the music panel as open.
    OnKelvo([] { musicPanel.active = 1; });
    PlayerSaw();
    bool visibleDuringFocus = false;
    device.React(playerWindow, WM_SETFOCUS, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        visibleDuringFocus = IsWindowVisible(kelvoWindow) != 0;
        return 0;
    });
    OnKelvo([] { RequestUnlock(UnlockCause::User); });
    std::vector<fixture::Seen> seen = PlayerSaw();
    // An assertion, because the lines below index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(seen[0].wParam, 1u);
    EXPECT_TRUE(visibleDuringFocus);
    EXPECT_FALSE(KelvoVisible());
}

// The player's window does not answer for a minute of device time. The unlock must give up after
// kMusicPlayerAnswerMs and still hide the lock screen.
TEST_F(MusicHandover, AHungPlayerHoldsTheUnlockTwoSecondsAtMost)
{
    FromService(WM_SETFOCUS, 0);
    OnKelvo([] { musicPanel.active = 1; });
    device.React(playerWindow, WM_SETFOCUS, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        Sleep(60000);
        return 0;
    });
    DWORD before = 0, after = 0;
    // Both readings are taken on the lock screen's thread, the second right after RequestUnlock
    // returns, so the difference covers the wait inside it. Unsigned subtraction stays right if
    // the tick count wraps.
    kelvo.Run([&] { before = GetTickCount(); });
    OnKelvo([&] {
        RequestUnlock(UnlockCause::User);
        after = GetTickCount();
    });
    EXPECT_FALSE(KelvoVisible());
    EXPECT_GE(after - before, kMusicPlayerAnswerMs);
    // The extra second leaves room for the rest of the unlock and for the clock steps taken while
    // settling.
    EXPECT_LT(after - before, kMusicPlayerAnswerMs + 1000);
    // Lets the sleeping reaction run out before the fixture is taken down.
    device.Advance(60000);
}

// With NoTunara set, the player gets no message at the unlock even though the music panel is
// active.
TEST_F(MusicHandover, NoTunaraLeavesThePlayerAlone)
{
    FromService(WM_SETFOCUS, 0);
    OnKelvo([] {
        musicPanel.active = 1;
        lockSettings.NoTunara = 1;
    });
    PlayerSaw();
    OnKelvo([] { RequestUnlock(UnlockCause::User); });
    EXPECT_TRUE(PlayerSaw().empty());
}

TEST_F(MusicHandover, APendingViewWinsOverThePlayer)
{
    FromService(WM_SETFOCUS, 0);
    OnKelvo([] {
        musicPanel.active = 1;
        // A view waiting to be opened after the unlock will want the front itself, so the player
        // is not given the focus.
        lockState.pendingView = PendingMessage;
    });
    PlayerSaw();
    OnKelvo([] { RequestUnlock(UnlockCause::User); });
    EXPECT_TRUE(PlayerSaw().empty());
}

}  // namespace

namespace {

// A free function, because its result is passed to the base constructor, before the members of
// UnlockProgram exist. The named program is then found in the device's \Windows folder.
fixture::DeviceSetup WithAProgram()
{
    fixture::DeviceSetup setup;
    setup.programs = {"testpeer.exe"};
    return setup;
}

class UnlockProgram : public LockScreen {
protected:
    UnlockProgram() : LockScreen(WithAProgram()) {}
    // Stores the path under the suite's key, from the test's own program. The size is in bytes,
    // two for each UTF-16 character, without the terminating zero.
    void SetUnlockProgram(const char16_t* path)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        RegSetValueEx(key, u"UnlockRunEXE", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                      static_cast<DWORD>(std::char_traits<char16_t>::length(path) * 2));
        RegCloseKey(key);
    }
    // Counts the starts by the log files whose names begin with "testpeer.exe.", so it depends on
    // the file name and not on the folder the program ran from.
    int ProgramRuns()
    {
        device.Idle();
        int runs = 0;
        // With an error code, a missing log folder gives an empty range and a count of 0; without
        // it the iterator would throw.
        std::error_code noLogs;
        for (const auto& entry : std::filesystem::directory_iterator(device.root() + "/.device/logs", noLogs))
            runs += entry.path().filename().string().rfind("testpeer.exe.", 0) == 0;
        return runs;
    }
};

TEST_F(UnlockProgram, RunsAfterTheUnlock)
{
    SetUnlockProgram(u"\\Windows\\testpeer.exe");
    FromService(WM_SETFOCUS, 0);
    bool started = true;
    // RunUnlockProgram is called directly, so the test covers reading the value and starting the
    // program. The return value and the log must agree.
    OnKelvo([&] { started = RunUnlockProgram(); });
    EXPECT_TRUE(started);
    EXPECT_EQ(ProgramRuns(), 1);
}

// A path of more than 130 characters is read whole.
TEST_F(UnlockProgram, ALongPathRuns)
{
    // The same place is written twice, with forward slashes for the host's file system and with
    // backslashes for the device. The device path has 15 + 150 + 13 = 178 characters.
    const std::string folder = "/Program Files/" + std::string(150, 'p');
    std::filesystem::create_directories(device.root() + folder);
    std::filesystem::copy_file(device.root() + "/Windows/testpeer.exe", device.root() + folder + "/testpeer.exe");
    std::u16string path = u"\\Program Files\\" + std::u16string(150, u'p') + u"\\testpeer.exe";
    SetUnlockProgram(path.c_str());
    bool started = false;
    OnKelvo([&] { started = RunUnlockProgram(); });
    EXPECT_TRUE(started);
    EXPECT_EQ(ProgramRuns(), 1);
}

TEST_F(UnlockProgram, AMissingFileStartsNothing)
{
    SetUnlockProgram(u"\\Windows\\missing.exe");
    // Starts as true so that the check passes only if the call really returned false.
    bool started = true;
    OnKelvo([&] { started = RunUnlockProgram(); });
    EXPECT_FALSE(started);
    EXPECT_EQ(ProgramRuns(), 0);
}

}  // namespace
