// The lock decisions as a table: a power event the device's power manager
// reports (the power button, a timed blank, a wake, a wake into the
// password state, the charger) or a stylus or rotation change, the options
// and the phone's state, give a lock, an unlock or nothing, each at its
// moment on the device clock.
#include "platform/time.h"
#include "service/tests/service_fixture.h"

#include <algorithm>

using namespace service_test;

namespace {

using namespace suite;

constexpr const char* kSuite = kSuiteKeyPath;
constexpr const char* kPhone = "HKLM\\System\\State\\Phone";
constexpr const char* kBacklight = "HKCU\\ControlPanel\\BackLight";

// What the lock screen sees happen.
enum class Outcome {
    Lock,           // kelvo is shown and in front
    LockWithSound,  // and 500 ms later it is asked for its lock sound
    Unlock,         // kelvo is asked to unlock
    Nothing,
};

// What the phone is doing when the event comes.
enum class State {
    Unlocked,
    Locked,
    Call,
    ExceptionInFront,
    ExceptionBehind,
    Music,
    VolumeOverlay,   // kelvo's volume overlay is open
    PowerOffSlider,  // kelvo's power-off slider is open
    DisplayOff,      // the service already counts the display as off
};

using Event = void (*)(LockablePhone&);

// The power button turns the display off: unattended, since the service
// keeps the device in unattended mode.
void PowerButton(LockablePhone& phone) { phone.device().Control({"power"}); }

// The display goes off, and comes on again once the service is done with
// the press.
void PressTwice(LockablePhone& phone)
{
    PowerButton(phone);
    phone.device().Advance(3000);
    phone.KelvoMessages();
    PowerButton(phone);
}

void PasswordWake(LockablePhone& phone)
{
    PowerButton(phone);
    phone.device().Advance(3000);
    phone.KelvoMessages();
    phone.device().Control({"power", "--password"});
}

// The backlight time-out of one second runs out after the last key.
void IdleBlank(LockablePhone& phone)
{
    phone.device().Control(Set(kBacklight, "BatteryTimeout", "dword", "1"));
    phone.device().Control({"key", "VK_TLEFT"});
    phone.device().Advance(1000);
}

void ChargerIn(LockablePhone& phone) { phone.device().Control({"battery", "80", "--ac", "on"}); }
// A line status that is neither on nor off line.
void ChargerUnknown(LockablePhone& phone)
{
    phone.device().Control(Set("HKLM\\System\\State\\Battery", "AC Line Status", "dword", "2"));
}
void StylusOut(LockablePhone& phone) { phone.device().Control({"stylus", "out"}); }
void StylusIn(LockablePhone& phone) { phone.device().Control({"stylus", "in"}); }
void Rotate(LockablePhone& phone) { phone.device().Control({"rotate", "90"}); }

struct DecisionCase {
    const char* name;
    Event event;
    Commands options;
    State state;
    Outcome outcome;
    int atMs;  // after the event; before it the outcome has not happened
};

std::vector<std::string> Option(const char* name, const char* byte) { return Set(kSuite, name, "binary", byte); }

const Commands kAutoStartOff = {Option("AutoStart", "00")};

const DecisionCase kDecisions[] = {
    // The power button.
    {"PowerButtonLocks", PowerButton, {}, State::Unlocked, Outcome::Lock, 0},
    {"PowerButtonWithoutAutoStart", PowerButton, kAutoStartOff, State::Unlocked, Outcome::Nothing, 0},
    {"PowerButtonDuringACall", PowerButton, {}, State::Call, Outcome::Nothing, 0},
    {"PowerButtonOverAnExceptionProgram", PowerButton, {}, State::ExceptionInFront, Outcome::Nothing, 0},
    {"PowerButtonWithAnExceptionProgramBehind", PowerButton, {}, State::ExceptionBehind, Outcome::Lock, 0},
    {"PowerButtonWithAnExceptionProgramBehindWhenAnyCounts",
     PowerButton,
     {Option("ExceptionEXEisFG", "00")},
     State::ExceptionBehind,
     Outcome::Nothing,
     0},
    {"PowerButtonWhileMusicPlays", PowerButton, {}, State::Music, Outcome::Nothing, 0},
    {"PowerButtonWhileLocked", PowerButton, {}, State::Locked, Outcome::Nothing, 0},
    {"PowerButtonClosesTheVolumeOverlayFirst", PowerButton, {}, State::VolumeOverlay, Outcome::Lock, 500},
    {"PowerButtonClosesThePowerOffSliderFirst", PowerButton, {}, State::PowerOffSlider, Outcome::Lock, 500},
    {"PowerButtonWhileTheDisplayCountsAsOff", PowerButton, {}, State::DisplayOff, Outcome::Nothing, 0},

    // The display going dark by itself.
    {"IdleBlankLocksAfterTheWakeUpDelay", IdleBlank, {}, State::Unlocked, Outcome::Lock, 500},
    {"IdleBlankWithALongerDelay",
     IdleBlank,
     {Set(kSuite, "WakeUpDelayMS", "dword", "1200")},
     State::Unlocked,
     Outcome::Lock,
     1200},
    {"IdleBlankWithoutBlankStart", IdleBlank, {Option("BlankStart", "00")}, State::Unlocked, Outcome::Nothing, 0},
    {"IdleBlankDuringACall", IdleBlank, {}, State::Call, Outcome::Nothing, 0},
    {"IdleBlankOverAnExceptionProgram", IdleBlank, {}, State::ExceptionInFront, Outcome::Nothing, 0},

    // The display coming on: with "AutoStart" the delayed wake locks.
    {"WakeWithoutAutoStart", PressTwice, kAutoStartOff, State::Unlocked, Outcome::Nothing, 0},
    {"WakeAfterMusicLocksAfterTheDelay", PressTwice, {}, State::Music, Outcome::Lock, 500},
    {"WakeAfterMusicDuringACall", PressTwice, {}, State::Call, Outcome::Nothing, 0},

    // A wake into the password state: "IdleStart" on battery, "ACIdleStart" on the charger.
    {"PasswordWakeLocks", PasswordWake, kAutoStartOff, State::Unlocked, Outcome::Lock, 0},
    {"PasswordWakeWithoutIdleStart",
     PasswordWake,
     {Option("AutoStart", "00"), Option("IdleStart", "00")},
     State::Unlocked,
     Outcome::Nothing,
     0},
    {"PasswordWakeOnTheChargerWithoutACIdleStart",
     PasswordWake,
     {Option("AutoStart", "00"), {"battery", "90", "--ac", "on"}},
     State::Unlocked,
     Outcome::Nothing,
     0},
    {"PasswordWakeOnTheChargerWithACIdleStart",
     PasswordWake,
     {Option("AutoStart", "00"),
      Option("ACIdleStart", "01"),
      Option("IdleStart", "00"),
      {"battery", "90", "--ac", "on"}},
     State::Unlocked,
     Outcome::Lock,
     0},
    {"PasswordWakeOverAnExceptionProgram", PasswordWake, kAutoStartOff, State::ExceptionInFront, Outcome::Nothing, 0},

    // The charger, by "ActionOnAC".
    {"ChargerUnlocksAfterTheDelayAndASecond", ChargerIn, {}, State::Locked, Outcome::Unlock, 1500},
    {"ChargerWhileUnlocked", ChargerIn, {}, State::Unlocked, Outcome::Nothing, 0},
    {"ChargerLocksWithActionTwo", ChargerIn, {Option("ActionOnAC", "02")}, State::Unlocked, Outcome::LockWithSound, 0},
    {"ChargerDoesNothingWithActionZero", ChargerIn, {Option("ActionOnAC", "00")}, State::Locked, Outcome::Nothing, 0},
    {"UnknownLineStatusIsNoCharger",
     ChargerUnknown,
     {Option("ActionOnAC", "02")},
     State::Unlocked,
     Outcome::Nothing,
     0},

    // The stylus and the screen.
    {"StylusOutUnlocks", StylusOut, {}, State::Locked, Outcome::Unlock, 1500},
    {"StylusOutWithoutStylusOutUnlock",
     StylusOut,
     {Option("StylusOutUnlock", "00")},
     State::Locked,
     Outcome::Nothing,
     0},
    {"StylusInLocksWithStylusInLock",
     StylusIn,
     {Option("StylusInLock", "01"), {"stylus", "out"}},
     State::Unlocked,
     Outcome::LockWithSound,
     0},
    {"StylusInWithoutStylusInLock", StylusIn, {{"stylus", "out"}}, State::Unlocked, Outcome::Nothing, 0},
    {"RotationUnlocksWithUnlockOnRotate",
     Rotate,
     {Option("UnlockOnRotate", "01")},
     State::Locked,
     Outcome::Unlock,
     1500},
    {"RotationWithoutUnlockOnRotate", Rotate, {}, State::Locked, Outcome::Nothing, 0},
};

void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

void Enter(LockablePhone& phone, State state)
{
    switch (state) {
    case State::Unlocked: break;
    case State::Locked: phone.Lock(); break;
    case State::Call: phone.device().Control(Set(kPhone, "Active Call Count", "dword", "1")); break;
    case State::ExceptionInFront: phone.StartInFront("SDDialer"); break;
    case State::ExceptionBehind:
        phone.StartInFront("SDDialer");
        phone.FrontHome();
        break;
    case State::Music: phone.StartInFront("tunara"); break;
    case State::VolumeOverlay: phone.Post(WM_VolumeControl, 1); break;
    case State::PowerOffSlider: phone.Post(WM_PowerOffSlider, 0); break;
    case State::DisplayOff: service.displayOff = 1; break;
    }
    phone.KelvoMessages();
}

bool Has(const std::vector<UINT>& messages, UINT message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

class Decisions : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Decisions, LockUnlockOrNothingAtTheirMoment)
{
    const DecisionCase& c = GetParam();
    LockablePhone phone(c.options);
    Enter(phone, c.state);
    bool wasInFront = phone.KelvoInFront();
    c.event(phone);
    if (c.atMs > 0) {
        phone.device().Advance(c.atMs - 1);
        EXPECT_EQ(phone.KelvoInFront(), wasInFront) << "too early";
        EXPECT_FALSE(Has(phone.KelvoMessages(), WM_Unlocked)) << "too early";
        phone.device().Advance(1);
    }
    switch (c.outcome) {
    case Outcome::Lock: EXPECT_TRUE(phone.KelvoInFront()); break;
    case Outcome::LockWithSound:
        EXPECT_TRUE(phone.KelvoInFront());
        phone.device().Advance(499);
        EXPECT_FALSE(Has(phone.KelvoMessages(), WM_PlayLockSound));
        phone.device().Advance(1);
        EXPECT_TRUE(Has(phone.KelvoMessages(), WM_PlayLockSound));
        break;
    case Outcome::Unlock: EXPECT_TRUE(Has(phone.KelvoMessages(), WM_Unlocked)); break;
    case Outcome::Nothing:
        phone.device().Advance(3000);
        EXPECT_EQ(phone.KelvoInFront(), wasInFront);
        EXPECT_FALSE(Has(phone.KelvoMessages(), WM_Unlocked));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(PowerThread, Decisions, ::testing::ValuesIn(kDecisions),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

// The thread hands each reading to the window thread, which keeps it and
// tells kelvo: the level and the charger as the power manager reported them.
TEST(PowerThread, TheBatteryReachesTheWindowThreadAndKelvo)
{
    LockablePhone phone;
    phone.device().Control({"battery", "42", "--ac", "on"});
    phone.device().Idle();
    std::vector<fixture::Seen> told;
    for (const fixture::Seen& s : SuiteMessages(phone.device().Take()))
        if (s.window == "kelvo" && s.message == WM_UpdateBattery) told.push_back(s);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().wParam, 42u);
    EXPECT_EQ(told.back().lParam, "1");
    EXPECT_EQ(service.batteryLevel, 42);
    EXPECT_EQ(service.acOnline, 1);
}

}  // namespace

// ---- the moments around a wake ---------------------------------------------------

namespace {

int Count(const std::string& log, const std::string& part)
{
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
}

TEST(PowerThread, DisplayOnWithinTwoSecondsOfTheLastIsIgnoredAndRestartsTheWindow)
{
    LockablePhone phone({Option("DebugOn", "01"), Option("AutoStart", "00")});
    fixture::Device& d = phone.device();
    PowerButton(phone);
    d.Advance(1000);
    PowerButton(phone);  // on
    d.Advance(500);
    PowerButton(phone);
    d.Advance(1499);
    PowerButton(phone);  // on, 1999 ms after the last: ignored
    d.Advance(500);
    PowerButton(phone);
    d.Advance(1500);
    PowerButton(phone);  // on, 2000 ms after the ignored one
    d.Advance(1000);
    phone.run().Stop();
    std::string log = phone.run().Log();
    EXPECT_EQ(Count(log, " ignored ("), 1) << log;
    EXPECT_EQ(Count(log, "Power State: 0x10000 on LCDOff=1"), 3) << log;
}

struct GapCase {
    const char* name;
    int gapMs;
    bool locks;
};
void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class AfterACall : public ::testing::TestWithParam<GapCase> {};

// The call ended while the display was off; it comes on gapMs later.
TEST_P(AfterACall, TheDisplayComingOnLocksOnlyOnceTheCallIsPast)
{
    LockablePhone phone;
    fixture::Device& d = phone.device();
    d.Control(Set(kPhone, "Active Call Count", "dword", "1"));
    PowerButton(phone);
    d.Advance(3000);
    d.Control(Set(kPhone, "Active Call Count", "dword", "0"));
    d.UseDriver();
    service.lastDisconnectTick = GetTickCount();
    d.Advance(GetParam().gapMs);
    PowerButton(phone);
    d.Advance(500);
    EXPECT_EQ(phone.KelvoInFront(), GetParam().locks);
}

INSTANTIATE_TEST_SUITE_P(PowerThread, AfterACall,
                         ::testing::Values(GapCase{"At1499ms", 1499, false}, GapCase{"At1500ms", 1500, true}),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

class AfterAnUnlock : public ::testing::TestWithParam<GapCase> {};

// Unlocked while the display was off; it comes on gapMs later.
TEST_P(AfterAnUnlock, TheDisplayComingOnLocksOnlyAfterTheWakeUpDelayAndThreeSeconds)
{
    LockablePhone phone;
    fixture::Device& d = phone.device();
    phone.Lock();
    PowerButton(phone);
    d.Advance(3000);
    phone.Post(WM_Unlocked, 0);
    phone.kelvoProgram().Run([&] { ShowWindow(phone.kelvo(), SW_HIDE); });
    phone.FrontHome();
    d.Advance(GetParam().gapMs);
    PowerButton(phone);
    d.Advance(500);
    EXPECT_EQ(phone.KelvoInFront(), GetParam().locks);
}

INSTANTIATE_TEST_SUITE_P(PowerThread, AfterAnUnlock,
                         ::testing::Values(GapCase{"At3499ms", 3499, false}, GapCase{"At3500ms", 3500, true}),
                         [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST(PowerThread, PowerButtonRejectsAnIncomingCallInsteadOfLocking)
{
    LockablePhone phone({Option("CallerID", "01")});
    service.incoming = 1;
    PowerButton(phone);
    EXPECT_EQ(phone.KelvoMessages(), std::vector<UINT>{WM_PowerButtonHangUp});
    phone.device().Advance(3000);
    EXPECT_FALSE(phone.KelvoInFront());
    service.incoming = 0;
}

// A locked phone is not held in unattended mode: its power button suspends.
// kelvo in front before it reported its lock is told to go dark.
TEST(PowerThread, PowerButtonWithKelvoInFrontTurnsItsBacklightOff)
{
    LockablePhone phone;
    phone.Front(phone.kelvoProgram(), phone.kelvo());
    phone.KelvoMessages();
    PowerButton(phone);
    phone.device().Advance(1200);
    EXPECT_EQ(phone.KelvoMessages(), (std::vector<UINT>{WM_BACKLIGHT_OFF_NOANIM, WM_StopAllTimer}));
}

TEST(PowerThread, PasswordWakeWhileLockedTurnsKelvosBacklightOff)
{
    LockablePhone phone({Option("AutoStart", "00")});
    phone.Lock();
    PowerButton(phone);
    phone.device().Advance(3000);
    phone.KelvoMessages();
    phone.device().Control({"power", "--password"});
    EXPECT_EQ(phone.KelvoMessages(), std::vector<UINT>{WM_BACKLIGHT_OFF});
}

TEST(PowerThread, MusicPlaysOnWithTheBacklightOffAndTheDeviceNotHeld)
{
    LockablePhone phone;
    phone.StartInFront("tunara");
    PowerButton(phone);
    phone.device().Advance(3000);
    std::string status = phone.device().Control({"status"});
    EXPECT_NE(status.find("\npower backlightoff since"), std::string::npos) << status;
    EXPECT_NE(status.find("\nunattended 0\n"), std::string::npos) << status;
    EXPECT_FALSE(phone.KelvoInFront());
}

// The thread ends at its stop event, also in the middle of a wait: the
// window's end needs no time to pass.
TEST(PowerThread, StopsAtOnceWhileWaitingTheWakeUpDelay)
{
    LockablePhone phone({Option("AutoStart", "00"), Set(kSuite, "WakeUpDelayMS", "dword", "60000")});
    PowerButton(phone);
    phone.device().Advance(3000);
    PowerButton(phone);
    phone.device().Advance(100);
    phone.Post(WM_CLOSE, 0);
    phone.device().Idle();
    EXPECT_TRUE(phone.run().finished());
}

}  // namespace
