// The power manager and the small devices as a program sees them: the
// broadcasts a registered queue receives for each way the state moves, the
// display that follows, the battery, the LEDs on the manual clock, the wave
// volumes and tones, and the radio library taken by ordinal.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/led.h"
#include "platform/power.h"
#include "platform/radio.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/wave.h"

#include <cstring>

using fixture::Device;

namespace {

// One record read back from a notification queue: a transition with its
// state's name, a power information change with its battery fields.
struct Broadcast {
    DWORD message;
    DWORD flags;
    // Empty for kinds that carry no data, such as PBT_RESUME.
    std::string detail;
    // Compares all three fields, so a list of expected broadcasts checks kinds, flags, names and
    // order in one EXPECT_EQ.
    bool operator==(const Broadcast&) const = default;
};

// GoogleTest prints a failed comparison through this. The stream is set back to decimal so that
// later numbers do not come out in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Broadcast& b)
{
    return out << "{0x" << std::hex << b.message << ", 0x" << b.flags << std::dec << ", " << b.detail << "}";
}

Broadcast Transition(DWORD flags, const std::string& name) { return {PBT_TRANSITION, flags, name}; }
const Broadcast kResume{PBT_RESUME, 0, ""};

// A queue of the driver program registered for the given kinds.
class Listener {
public:
    // The default of 44 bytes leaves 32 after the 12 of the header, enough for the longest state
    // name here: "backlightoff" and its null take 26. A maxMessages of 0 sets no limit on the
    // count.
    explicit Listener(DWORD kinds, DWORD messageSize = 44, DWORD maxMessages = 0)
    {
        // The last field, TRUE, opens the reading end; a writing end is refused for power
        // notifications, as a test below shows.
        MSGQUEUEOPTIONS options{sizeof options, 0, maxMessages, messageSize, TRUE};
        queue_ = CreateMsgQueue(nullptr, &options);
        EXPECT_NE(queue_, nullptr);
        notifications_ = RequestPowerNotifications(queue_, kinds);
        EXPECT_NE(notifications_, nullptr);
    }
    ~Listener()
    {
        // The registration is ended before the queue it writes to is closed. When a test has
        // already stopped it, this second stop returns an error, which is ignored.
        StopPowerNotifications(notifications_);
        CloseMsgQueue(queue_);
    }
    HANDLE notifications() const { return notifications_; }

    // Every record waiting, oldest first.
    std::vector<Broadcast> Take()
    {
        std::vector<Broadcast> seen;
        // Larger than the message sizes the listeners here ask for, so a record is read whole.
        uint8_t buffer[64];
        DWORD size = 0, flags = 0;
        // The timeout of 0 makes the read fail at once when nothing is waiting, which ends the
        // loop. A broadcast still on its way would be missed, so the transition tests let the
        // device go idle first.
        while (ReadMsgQueue(queue_, buffer, sizeof buffer, &size, 0, &flags)) {
            POWER_BROADCAST header;
            // Copied and not cast, since a byte array need not be aligned for the structure. The
            // bytes after the header are interpreted below according to the kind.
            std::memcpy(&header, buffer, kPowerBroadcastHeaderSize);
            Broadcast b{header.Message, header.Flags, ""};
            EXPECT_EQ(size, kPowerBroadcastHeaderSize + header.Length);
            if (header.Message == PBT_TRANSITION) {
                std::u16string name;
                // Length counts bytes and a character has two, so the index moves by two and the
                // condition keeps the second byte inside the data.
                for (DWORD i = 0; i + 1 < header.Length; i += 2) {
                    // The name starts right after the 12 header bytes, low byte first. Nulls are
                    // left out, so the terminator does not become part of the name.
                    char16_t c = static_cast<char16_t>(buffer[12 + i] | buffer[13 + i] << 8);
                    if (c != 0) name += c;
                }
                b.detail = Utf8FromWide(name);
            } else if (header.Message == PBT_POWERINFOCHANGE) {
                POWER_BROADCAST_POWER_INFO info;
                std::memcpy(&info, buffer + kPowerBroadcastHeaderSize, sizeof info);
                // Turned into text such as "ac 1 percent 30 flag 10", so that one string field
                // serves both this kind and the state names.
                b.detail = "ac " + std::to_string(info.bACLineStatus) + " percent " +
                           std::to_string(info.bBatteryLifePercent) + " flag " + std::to_string(info.bBatteryFlag);
            }
            seen.push_back(b);
        }
        return seen;
    }

private:
    HANDLE queue_ = nullptr;
    HANDLE notifications_ = nullptr;
};

void SetSeconds(Device& d, const std::string& key, const std::string& value, int seconds)
{
    // Goes through the reg command, as a user's change would, so the power manager has to notice
    // the new timeout by itself.
    d.Control({"reg", "set", key, value, "dword", std::to_string(seconds)});
}
// Sets the timeout that counts on battery power; the one for external power is a separate value,
// ACTimeout, under the same key.
void Backlight(Device& d, int seconds) { SetSeconds(d, "HKCU\\ControlPanel\\BackLight", "BatteryTimeout", seconds); }
void Timeout(Device& d, const std::string& value, int seconds)
{
    SetSeconds(d, "HKLM\\System\\CurrentControlSet\\Control\\Power\\Timeouts", value, seconds);
}
void HoldUnattended(Device& d)
{
    // The request is counted for the program that makes it, so it must come from the driver; the
    // status then lists driver.exe as the holder.
    d.UseDriver();
    EXPECT_TRUE(PowerPolicyNotify(PPN_UNATTENDEDMODE, TRUE));
}

// Returns one line of the status without its newline, or an empty string when there is none. The
// text is looked for right after a newline, so it matches at the start of a line and not in the
// middle of one; the very first line of the output is therefore not found.
std::string StatusLine(Device& d, const std::string& start)
{
    std::string status = d.Control({"status"});
    size_t at = status.find("\n" + start);
    if (at == std::string::npos) return "";
    // The length leaves out the newline found at at. If the line is the last and has no newline,
    // the length becomes huge and substr stops at the end.
    return status.substr(at + 1, status.find('\n', at + 1) - at - 1);
}

std::string PowerLine(Device& d)
{
    // The rest of the line, from " since" on, changes with the time and is cut off. If it is not
    // there, find gives npos and the line stays whole.
    std::string line = StatusLine(d, "power ");
    return line.substr(0, line.find(" since"));
}

// ---- the transitions ---------------------------------------------------------------

struct TransitionCase {
    const char* name;
    // Runs after the listener is registered, so whatever it causes is seen from the first step.
    std::function<void(Device&)> script;
    // The full list in order; a missing, extra or swapped broadcast fails the case.
    std::vector<Broadcast> broadcasts;
    // Not the same as the backlight: in the backlightoff state the display is still on.
    bool displayOn;
    const char* state;  // the status line's "power ..." part
};
void PrintTo(const TransitionCase& c, std::ostream* out) { *out << c.name; }

const Broadcast kOn = Transition(POWER_STATE_ON, "on");
const Broadcast kSuspend = Transition(POWER_STATE_SUSPEND, "suspend");
const Broadcast kUnattended = Transition(POWER_STATE_UNATTENDED, "unattended");
// The state's name and its flag differ in wording: "backlightoff" is broadcast with
// POWER_STATE_IDLE, while "useridle" has a flag of its own.
const Broadcast kBacklightOff = Transition(POWER_STATE_IDLE, "backlightoff");
const Broadcast kUserIdle = Transition(POWER_STATE_USERIDLE, "useridle");
// Sent with no state flag at all, so a program can tell it by the name alone.
const Broadcast kResuming = Transition(0, "resuming");
// Carries both flags, so a program that tests for POWER_STATE_ON sees this wake too.
const Broadcast kPassword = Transition(POWER_STATE_ON | POWER_STATE_PASSWORD, "password");

// The scripts work on the manual clock, which moves by Advance. Times such as 29999 and 30000
// therefore test the exact edge of a timeout.
std::vector<TransitionCase> TransitionCases()
{
    return {
        {"PressSuspendsWhenNobodyHoldsUnattendedMode",
         [](Device& d) { d.Control({"power"}); },
         {kSuspend},
         false,
         "power suspend"},
        {"PressTurnsTheDisplayOffUnattendedWhenHeld",
         [](Device& d) {
             // The hold has to come before the press, which decides between suspend and unattended
             // by whether someone holds it.
             HoldUnattended(d);
             d.Control({"power"});
         },
         {kUnattended},
         false,
         "power unattended"},
        {"SecondPressTurnsItOnAgain",
         [](Device& d) {
             HoldUnattended(d);
             d.Control({"power"});
             d.Control({"power"});
         },
         {kUnattended, kOn},
         true,
         "power on"},
        {"WakeFromSuspendResumesFirst",
         [](Device& d) {
             // The first press suspends and the second wakes. The wake passes through "resuming"
             // and PBT_RESUME before the device is on.
             d.Control({"power"});
             d.Control({"power"});
         },
         {kSuspend, kResuming, kResume, kOn},
         true,
         "power on"},
        {"WakeIntoThePasswordState",
         [](Device& d) {
             d.Control({"power"});
             d.Control({"power", "--password"});
         },
         {kSuspend, kResuming, kResume, kPassword},
         true,
         "power password"},
        {"UnattendedWakeIntoThePasswordState",
         [](Device& d) {
             // The device was not suspended here, so the wake goes straight to the password state,
             // without the resuming steps of the case above.
             HoldUnattended(d);
             d.Control({"power"});
             d.Control({"power", "--password"});
         },
         {kUnattended, kPassword},
         true,
         "power password"},
        {"InjectedPowerKeyPresses",
         [](Device& d) {
             d.UseDriver();
             // It is the key going down that counts; the case after this one sends the release
             // alone and nothing moves.
             keybd_event(VK_OFF, 0, KEYEVENTF_SILENT, 0);
             keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
             // Injected keys are handled by the device later, so it has to settle before the
             // broadcasts are read.
             d.Idle();
         },
         {kSuspend},
         false,
         "power suspend"},
        {"PowerKeyUpAloneDoesNothing",
         [](Device& d) {
             d.UseDriver();
             keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP, 0);
             d.Idle();
         },
         {},
         true,
         "power on"},
        {"BacklightGoesOffAfterItsTimeout",
         [](Device& d) {
             Backlight(d, 30);
             // 30 seconds are 30000 ms, so the timeout is reached exactly at the end of this step.
             d.Advance(30000);
         },
         {kBacklightOff},
         true,
         "power backlightoff"},
        {"TimeoutsFollowOneAnother",
         [](Device& d) {
             Backlight(d, 30);
             Timeout(d, "BattUserIdle", 60);
             Timeout(d, "BattSuspendTimeout", 90);
             // All three timeouts count from the last input and not from one another: at 30, 60
             // and 90 seconds. One step over the whole span must still give the three broadcasts
             // in that order.
             d.Advance(90000);
         },
         {kBacklightOff, kUserIdle, kSuspend},
         false,
         "power suspend"},
        {"SuspendTimeoutWhileUnattendedIsHeld",
         [](Device& d) {
             HoldUnattended(d);
             // While unattended mode is held, the suspend timeout leads to the unattended state,
             // just as the button does.
             Timeout(d, "BattSuspendTimeout", 10);
             d.Advance(10000);
         },
         {kUnattended},
         false,
         "power unattended"},
        {"ReleasedUnattendedModeLetsItSuspend",
         [](Device& d) {
             HoldUnattended(d);
             d.Control({"power"});
             Timeout(d, "BattSuspendTimeout", 10);
             d.UseDriver();
             // Releasing the hold does not suspend at once. The suspend comes when the 10 seconds
             // have run out.
             PowerPolicyNotify(PPN_UNATTENDEDMODE, FALSE);
             d.Advance(10000);
         },
         {kUnattended, kSuspend},
         false,
         "power suspend"},
        {"TapWakesTheBacklight",
         [](Device& d) {
             Backlight(d, 30);
             d.Advance(30000);
             d.Control({"tap", "5", "5"});
         },
         {kBacklightOff, kOn},
         true,
         "power on"},
        {"PressWakesTheBacklight",
         [](Device& d) {
             Backlight(d, 30);
             d.Advance(30000);
             d.Control({"power"});
         },
         {kBacklightOff, kOn},
         true,
         "power on"},
        {"InputRestartsTheCount",
         [](Device& d) {
             Backlight(d, 30);
             d.Advance(20000);
             d.Control({"key", "VK_TSOFT1"});
             // The key at 20000 ms starts the count again, so the backlight would go off at 50000.
             // This step ends at 49999, one millisecond before.
             d.Advance(29999);
         },
         {},
         true,
         "power on"},
        {"TapWhileUnattendedDoesNotWake",
         [](Device& d) {
             HoldUnattended(d);
             d.Control({"power"});
             // With the display off in unattended mode a tap is no reason to wake; compare the tap
             // on a dimmed screen above.
             d.Control({"tap", "5", "5"});
         },
         {kUnattended},
         false,
         "power unattended"},
        {"IdleTimerResetPutsTheSuspendOff",
         [](Device& d) {
             Timeout(d, "BattSuspendTimeout", 60);
             d.Advance(50000);
             d.UseDriver();
             SystemIdleTimerReset();
             // The reset at 50000 ms moves the suspend to 110000, and the step stops at 109999.
             // Without the reset the device would have suspended at 60000.
             d.Advance(59999);
         },
         {},
         true,
         "power on"},
        {"IdleTimerResetLeavesTheBacklightTimeout",
         [](Device& d) {
             Backlight(d, 30);
             d.Advance(20000);
             d.UseDriver();
             SystemIdleTimerReset();
             // 20000 + 10000 ms reach the backlight's timeout as if there had been no reset, since
             // the reset moves the suspend count and not this one.
             d.Advance(10000);
         },
         {kBacklightOff},
         true,
         "power backlightoff"},
        {"ExternalPowerTakesTheAcTimeouts",
         [](Device& d) {
             // Puts the device on external power, so the 30 seconds for battery are passed over
             // and the 120 count. The step below ends one millisecond short of them.
             d.Control({"reg", "set", "HKLM\\System\\State\\Battery", "AC Line Status", "dword", "1"});
             Backlight(d, 30);
             SetSeconds(d, "HKCU\\ControlPanel\\BackLight", "ACTimeout", 120);
             d.Advance(119999);
         },
         {},
         true,
         "power on"},
        {"ProgramSetsTheIdleState",
         [](Device& d) {
             HoldUnattended(d);
             d.Control({"power"});
             d.UseDriver();
             // The state is chosen by its flag when the name is null. Moving from unattended to
             // idle turns the display back on, though the backlight stays off.
             EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_IDLE, POWER_FORCE), 0u);
         },
         {kUnattended, kBacklightOff},
         true,
         "power backlightoff"},
        {"ProgramSuspendsByName",
         [](Device& d) {
             d.UseDriver();
             // The state is found by its name whatever the case of the letters; the broadcast
             // spells it "suspend".
             EXPECT_EQ(SetSystemPowerState(u"Suspend", 0, POWER_FORCE), 0u);
         },
         {kSuspend},
         false,
         "power suspend"},
    };
}

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, BroadcastAndDisplay)
{
    Device d;
    // The queue is made by the driver program, so this has to precede the listener.
    d.UseDriver();
    // Registered before the script runs, and for the two kinds that the cases list.
    Listener listener(PBT_TRANSITION | PBT_RESUME);
    GetParam().script(d);
    // Lets the work the script started finish, as broadcasts not yet in the queue would be missed
    // by Take.
    d.Idle();
    d.UseDriver();
    EXPECT_EQ(listener.Take(), GetParam().broadcasts);
    EXPECT_EQ(StatusLine(d, "display "), GetParam().displayOn ? "display on" : "display off");
    EXPECT_EQ(PowerLine(d), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Power, Transitions, ::testing::ValuesIn(TransitionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Power, StatusShowsIdleTimeAndWhoHoldsUnattendedMode)
{
    Device d;
    HoldUnattended(d);
    // Nothing touches the device meanwhile, so the idle time is exactly the 1500 ms the clock was
    // moved.
    d.Advance(1500);
    EXPECT_NE(StatusLine(d, "power ").find("backlight on, idle 1500 ms"), std::string::npos);
    EXPECT_EQ(StatusLine(d, "unattended "), "unattended 1 (driver.exe)");
    // With unattended mode held the press leaves the device running but dark, which the status
    // shows as "backlight off".
    d.Control({"power"});
    EXPECT_NE(StatusLine(d, "power ").find("backlight off"), std::string::npos);
}

TEST(Power, PasswordOptionIsOnlyForAWake)
{
    Device d;
    d.UseDriver();
    std::string out;
    // The device is on, so this press would not wake it and the option has nothing to apply to.
    // Control is called directly because a failure is expected.
    EXPECT_FALSE(testing_platform::Control({"power", "--password"}, out));
    EXPECT_NE(out.find("--password is for a press that wakes it"), std::string::npos) << out;
    EXPECT_FALSE(testing_platform::Control({"power", "now"}, out));
    EXPECT_EQ(out, "usage: power [--password]");
}

TEST(Power, UnknownStatesAndPoliciesAreRefused)
{
    Device d;
    d.UseDriver();
    // Two different refusals: a name the power manager does not know is an invalid parameter,
    // while the reset flag is known but not supported.
    EXPECT_EQ(SetSystemPowerState(u"hibernate", 0, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetSystemPowerState(nullptr, POWER_STATE_RESET, 0), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(PowerPolicyNotify(1, 0));
    // A refused request must leave the state as it was.
    EXPECT_EQ(PowerLine(d), "power on");
}

// ---- the queues -----------------------------------------------------------------

TEST(PowerNotifications, OnlyTheKindsAskedFor)
{
    Device d;
    d.UseDriver();
    Listener transitions(PBT_TRANSITION);
    Listener everything(POWER_NOTIFY_ALL);
    d.Control({"power"});
    d.Control({"power"});
    d.UseDriver();
    // PBT_RESUME is a kind of its own, so the first listener misses it even though it belongs to
    // the same wake. The other three records are transitions.
    EXPECT_EQ(transitions.Take(), (std::vector<Broadcast>{kSuspend, kResuming, kOn}));
    EXPECT_EQ(everything.Take(), (std::vector<Broadcast>{kSuspend, kResuming, kResume, kOn}));
}

TEST(PowerNotifications, StoppedOrClosedQueuesGetNothing)
{
    Device d;
    d.UseDriver();
    Listener stopped(POWER_NOTIFY_ALL);
    EXPECT_EQ(StopPowerNotifications(stopped.notifications()), 0u);
    // The first stop ended the registration, so the same handle is no longer valid.
    EXPECT_EQ(StopPowerNotifications(stopped.notifications()), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    MSGQUEUEOPTIONS options{sizeof options, 0, 0, 44, TRUE};
    HANDLE closed = CreateMsgQueue(nullptr, &options);
    ASSERT_NE(RequestPowerNotifications(closed, POWER_NOTIFY_ALL), nullptr);
    // Closed while still registered, on purpose: the press that follows must get by with a queue
    // that has gone away.
    CloseMsgQueue(closed);
    d.Control({"power"});
    d.UseDriver();
    // Only the registration was stopped. The queue itself is still open and can be read, so
    // finding it empty shows that nothing was sent.
    EXPECT_TRUE(stopped.Take().empty());
}

TEST(PowerNotifications, OnlyReadQueuesAreTaken)
{
    Device d;
    d.UseDriver();
    // FALSE opens the writing end. The power manager writes the records itself, so a program has
    // to hand it the end it reads from.
    MSGQUEUEOPTIONS options{sizeof options, 0, 0, 44, FALSE};
    HANDLE writer = CreateMsgQueue(nullptr, &options);
    EXPECT_EQ(RequestPowerNotifications(writer, POWER_NOTIFY_ALL), nullptr);
    EXPECT_EQ(RequestPowerNotifications(nullptr, POWER_NOTIFY_ALL), nullptr);
    CloseMsgQueue(writer);
}

TEST(PowerNotifications, AFullOrSmallQueueLosesOnlyWhatDoesNotFit)
{
    Device d;
    d.UseDriver();
    // Room for a single record and nobody reading in between: "suspend" fills the queue, and the
    // two transitions of the wake are dropped.
    Listener one(PBT_TRANSITION, 44, 1);
    // 12 bytes of header and "suspend" fit in 28; "resuming" does not.
    Listener small(PBT_TRANSITION, 28);
    d.Control({"power"});
    d.Control({"power"});
    d.UseDriver();
    EXPECT_EQ(one.Take(), (std::vector<Broadcast>{kSuspend}));
    // "suspend" with its null is 16 bytes and makes 28 with the header, "resuming" makes 30. "on"
    // needs 18 and still arrives, so a record that does not fit does not end the registration.
    EXPECT_EQ(small.Take(), (std::vector<Broadcast>{kSuspend, kOn}));
}

// ---- the battery ----------------------------------------------------------------------

struct BatteryCase {
    const char* name;
    // Both parts are text because they go to the reg command as written. A value not listed is not
    // set, so the case also tests what is assumed for it.
    std::vector<std::pair<const char*, const char*>> values;  // value name, DWORD
    BYTE acLineStatus;
    BYTE percent;
    BYTE flag;
};
void PrintTo(const BatteryCase& c, std::ostream* out) { *out << c.name; }

class Battery : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(Battery, StatusAsTheBrokerPublishesIt)
{
    Device d;
    for (const auto& [value, data] : GetParam().values)
        d.Control({"reg", "set", "HKLM\\System\\State\\Battery", value, "dword", data});
    d.UseDriver();
    SYSTEM_POWER_STATUS_EX2 status{};
    // The return value is the number of bytes filled in, here the whole structure.
    ASSERT_EQ(GetSystemPowerStatusEx2(&status, sizeof status, TRUE), sizeof status);
    EXPECT_EQ(status.ACLineStatus, GetParam().acLineStatus);
    EXPECT_EQ(status.BatteryLifePercent, GetParam().percent);
    EXPECT_EQ(status.BatteryFlag, GetParam().flag);
    // No case sets a remaining time, so it has to read as unknown and not as zero.
    EXPECT_EQ(status.BatteryLifeTime, BATTERY_LIFE_UNKNOWN);
}

// With nothing published the battery counts as full and off the charger. The charging flag needs
// both the charger and a level below full: 50 percent has it and 100 does not. 250 percent and a
// line status of 2 are out of range, so level, line and flag all become unknown.
INSTANTIATE_TEST_SUITE_P(
    Power, Battery,
    ::testing::Values(
        BatteryCase{"NothingPublishedYet", {}, AC_LINE_OFFLINE, 100, BATTERY_FLAG_HIGH},
        BatteryCase{"LowOnBattery", {{"Main Battery Percent", "20"}}, AC_LINE_OFFLINE, 20, BATTERY_FLAG_LOW},
        BatteryCase{"CriticalOnBattery", {{"Main Battery Percent", "5"}}, AC_LINE_OFFLINE, 5, BATTERY_FLAG_CRITICAL},
        BatteryCase{"ChargingOnTheCharger",
                    {{"Main Battery Percent", "50"}, {"AC Line Status", "1"}},
                    AC_LINE_ONLINE,
                    50,
                    BATTERY_FLAG_HIGH | BATTERY_FLAG_CHARGING},
        BatteryCase{"FullOnTheCharger", {{"AC Line Status", "1"}}, AC_LINE_ONLINE, 100, BATTERY_FLAG_HIGH},
        BatteryCase{"StrangeValuesAreUnknown",
                    {{"Main Battery Percent", "250"}, {"AC Line Status", "2"}},
                    AC_LINE_UNKNOWN,
                    BATTERY_PERCENTAGE_UNKNOWN,
                    BATTERY_FLAG_UNKNOWN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Power, ShortStatusBufferGetsTheFirstBytes)
{
    Device d;
    d.UseDriver();
    SYSTEM_POWER_STATUS_EX2 status;
    // A pattern that a fill would not produce by chance, so bytes the call leaves alone can be
    // recognised.
    std::memset(&status, 0xEE, sizeof status);
    // Three bytes cover the line status, the battery flag and the percentage. Reserved1 is the
    // fourth and must keep its 0xEE.
    EXPECT_EQ(GetSystemPowerStatusEx2(&status, 3, FALSE), 3u);
    EXPECT_EQ(status.BatteryLifePercent, 100);
    EXPECT_EQ(status.Reserved1, 0xEE);
    EXPECT_EQ(GetSystemPowerStatusEx2(nullptr, sizeof status, FALSE), 0u);
}

TEST(PowerNotifications, ChargerAndLevelChangesAreBroadcastOnce)
{
    Device d;
    d.UseDriver();
    Listener listener(PBT_POWERINFOCHANGE | PBT_POWERSTATUSCHANGE);
    // The level changes and the charger does not, so a single PBT_POWERINFOCHANGE follows and no
    // PBT_POWERSTATUSCHANGE.
    d.Control({"battery", "40"});
    // The level and the charger written by one command: one broadcast.
    d.Control({"battery", "30", "--ac", "on"});
    // The same values again are no change and add no record.
    d.Control({"battery", "30", "--ac", "on"});
    d.UseDriver();
    // The change of the charger is told before the new figures. The flag 10 is low, 2, with
    // charging, 8; at 40 percent it is 1, high.
    EXPECT_EQ(listener.Take(), (std::vector<Broadcast>{
                                   {PBT_POWERINFOCHANGE, 0, "ac 0 percent 40 flag 1"},
                                   {PBT_POWERSTATUSCHANGE, 0, ""},
                                   {PBT_POWERINFOCHANGE, 0, "ac 1 percent 30 flag 10"},
                               }));
}

// ---- LEDs -------------------------------------------------------------------------------

BOOL Led(UINT led, INT offOnBlink, LONG totalCycleTime = 0)
{
    // The four fields after the cycle time are left at zero. A totalCycleTime of 0 keeps the LED
    // on until it is switched off; another value turns it off after that many milliseconds on the
    // manual clock.
    NLED_SETTINGS_INFO settings{led, offOnBlink, totalCycleTime, 0, 0, 0, 0};
    return NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
}

TEST(Leds, TheLastOneVibrates)
{
    Device d;
    d.UseDriver();
    NLED_COUNT_INFO count{};
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
    EXPECT_EQ(count.cLeds, 2u);
    // LEDs are numbered from 0, so with two of them the last is number 1. The test takes the
    // number from the count, as a program looking for the vibrator does.
    ASSERT_TRUE(Led(count.cLeds - 1, LED_ON));
    d.Advance(120);
    EXPECT_EQ(StatusLine(d, "vibration"), "vibration on for 120 ms");
    d.Advance(30);
    // Reading the status ran a command, so the driver has to be chosen again before the next
    // direct call.
    d.UseDriver();
    ASSERT_TRUE(Led(count.cLeds - 1, LED_OFF));
    // The time it was on adds up over both steps: 120 + 30 = 150 ms.
    EXPECT_EQ(StatusLine(d, "vibration"), "vibration off (last on 150 ms)");
    EXPECT_EQ(StatusLine(d, "led 0"), "led 0 off");
}

TEST(Leds, OnForATotalCycleTimeGoesOffByItself)
{
    Device d;
    d.UseDriver();
    ASSERT_TRUE(Led(1, LED_ON, 150));
    // One millisecond before the end it is still on; the next step reaches the 150 exactly.
    d.Advance(149);
    EXPECT_EQ(StatusLine(d, "vibration"), "vibration on for 149 ms of 150");
    d.Advance(1);
    EXPECT_EQ(StatusLine(d, "vibration"), "vibration off (last on 150 ms)");
    std::string trace = d.Control({"trace"});
    // Trace lines start with the clock in milliseconds, so the two entries at 0 and 150 show when
    // it was switched as well as that it was.
    EXPECT_NE(trace.find("0 device note vibration on\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("150 device note vibration off after 150 ms\n"), std::string::npos) << trace;
}

TEST(Leds, SettingsReadBackAndBadOnesAreRefused)
{
    Device d;
    d.UseDriver();
    ASSERT_TRUE(Led(0, LED_BLINK, 1000));
    NLED_SETTINGS_INFO settings{};
    // The caller fills in which LED it asks about; the call fills in the rest.
    settings.LedNum = 0;
    ASSERT_TRUE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &settings));
    EXPECT_EQ(settings.OffOnBlink, LED_BLINK);
    EXPECT_EQ(settings.TotalCycleTime, 1000);
    EXPECT_EQ(StatusLine(d, "led 0"), "led 0 blinking for 0 ms");
    d.UseDriver();
    // LEDs 0 and 1 exist, so 2 is the first number past the end. On the next line the LED is valid
    // and the mode, 3, is not one of off, on and blinking.
    EXPECT_FALSE(Led(2, LED_ON));
    EXPECT_FALSE(Led(1, 3));
    settings.LedNum = 7;
    EXPECT_FALSE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID, &settings));
    // The structure is not even looked at for its LED here: this kind of request is neither the
    // count nor the settings.
    EXPECT_FALSE(NLedGetDeviceInfo(1, &settings));
}

// ---- wave output ----------------------------------------------------------------------------

DWORD DeviceVolume()
{
    DWORD volume = 0;
    // A null stream means the device's own volume, which is separate from the volume of an open
    // stream.
    EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    return volume;
}

// What a stream's callback saw, on the stream's own thread.
struct CallbackLog {
    // The callback writes from the stream's thread while the test reads from its own, so both take
    // this lock.
    std::mutex lock;
    std::vector<std::pair<UINT, WAVEHDR*>> seen;
    std::vector<std::pair<UINT, WAVEHDR*>> Take()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Hands over what was seen and leaves the list empty, so each check covers the messages
        // since the one before.
        return std::exchange(seen, {});
    }
};

void RecordingCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // waveOutOpen was given the log's address as its instance value, and it comes back here
    // unchanged. The log has to outlive the stream for that reason.
    auto* log = reinterpret_cast<CallbackLog*>(instance);
    std::lock_guard<std::mutex> guard(log->lock);
    // For WOM_DONE the first parameter is the finished buffer; for open and close the tests expect
    // null.
    log->seen.emplace_back(message, reinterpret_cast<WAVEHDR*>(param1));
}

WAVEFORMAT_MIDI MidiFormat()
{
    WAVEFORMAT_MIDI format{};
    format.wfx.wFormatTag = WAVE_FORMAT_MIDI;
    format.wfx.nChannels = 1;
    // The size of one message, so a buffer's length must be a multiple of it. One test hands in a
    // message and a half to see that refused.
    format.wfx.nBlockAlign = sizeof(WAVEFORMAT_MIDI_MESSAGE);
    format.wfx.cbSize = WAVEFORMAT_MIDI_EXTRASIZE;
    // 100000 microseconds over 10 ticks make 10 ms a tick, so the tone's five ticks last 50 ms.
    format.USecPerQuarterNote = 100000;
    format.TicksPerQuarterNote = 10;
    return format;
}

// The dialer's tone: both generators on, both off five ticks (50 ms) later.
struct Tone {
    // Each message has the ticks since the one before it, then the command with the frequency in
    // its low 16 bits. 770 is 0x302, so the first command is 0x207F0302. The last message has 0
    // ticks, so both generators stop together at tick 5.
    WAVEFORMAT_MIDI_MESSAGE messages[4];
    WAVEHDR header{};
    Tone(DWORD low, DWORD high)
        : messages{{0, 0x207F0000u + low}, {0, 0x207F0000u + high}, {5, 0x307F0000u + low}, {0, 0x307F0000u + high}}
    {
        // The header points into this same object. A copy would still point at the original's
        // messages, so a Tone is passed by reference and has to live until it is done playing.
        header.lpData = reinterpret_cast<LPSTR>(messages);
        // In bytes: four messages of 8 make 32.
        header.dwBufferLength = sizeof messages;
    }
};

class Wave : public ::testing::Test {
protected:
    void SetUp() override
    {
        d_.UseDriver();
        WAVEFORMAT_MIDI format = MidiFormat();
        // Opened with the recording callback and this fixture's log, so the tests can see when a
        // buffer is returned.
        ASSERT_EQ(waveOutOpen(&stream_, WAVE_MAPPER, &format.wfx, reinterpret_cast<DWORD_PTR>(&RecordingCallback),
                              reinterpret_cast<DWORD_PTR>(&log_), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        d_.Idle();
        // Takes the WOM_OPEN out of the log, so that the tests compare against their own messages
        // alone. It comes on the stream's thread, hence the Idle before it.
        ASSERT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_OPEN, nullptr}}));
        d_.UseDriver();
    }
    void TearDown() override
    {
        d_.UseDriver();
        // A stream with buffers queued refuses to close, so it is reset first. When the test has
        // closed it already, both calls fail and the results are ignored. This runs before log_ is
        // destroyed.
        waveOutReset(stream_);
        waveOutClose(stream_);
    }
    void Play(Tone& tone)
    {
        d_.UseDriver();
        // A buffer has to be prepared before it is written. After the write it belongs to the
        // stream until WHDR_DONE is set, so the tone must not go out of scope before that.
        ASSERT_EQ(waveOutPrepareHeader(stream_, &tone.header, sizeof tone.header), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(stream_, &tone.header, sizeof tone.header), MMSYSERR_NOERROR);
    }
    // Picks the tone and wave entries out of the trace, in order, without their newlines. Other
    // entries, such as those of the LEDs, are passed over.
    std::vector<std::string> Notes()
    {
        std::vector<std::string> notes;
        std::string trace = d_.Control({"trace"});
        // Ends when no further newline is found, so text after the last newline is not looked at.
        for (size_t start = 0, end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = trace.substr(start, end - start);
            if (line.find(" note tone ") != std::string::npos || line.find(" note wave ") != std::string::npos)
                notes.push_back(line);
        }
        return notes;
    }

    Device d_;
    HWAVEOUT stream_ = nullptr;
    CallbackLog log_;
};

TEST_F(Wave, ToneIsTracedAndDoneAfterItsLength)
{
    Tone tone(770, 1336);
    Play(tone);
    // One millisecond before the end of the 50 the buffer is still in the queue and the callback
    // has not been called.
    d_.Advance(49);
    EXPECT_TRUE(log_.Take().empty());
    // Masked to the two flags in question, because the header also carries the mark of having been
    // prepared.
    EXPECT_EQ(tone.header.dwFlags & (WHDR_INQUEUE | WHDR_DONE), static_cast<DWORD>(WHDR_INQUEUE));
    d_.Advance(1);
    EXPECT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_DONE, &tone.header}}));
    EXPECT_EQ(tone.header.dwFlags & (WHDR_INQUEUE | WHDR_DONE), static_cast<DWORD>(WHDR_DONE));
    // The entry is stamped with the start of the tone, 0, and not its end. 0x99999999 is the
    // volume of the device before anyone sets it.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"0 driver.exe note tone 770+1336 Hz 50 ms volume 0x99999999"}));
    d_.UseDriver();
    EXPECT_EQ(waveOutUnprepareHeader(stream_, &tone.header, sizeof tone.header), MMSYSERR_NOERROR);
    // The queue is empty by now, so the close succeeds and the callback gets WOM_CLOSE.
    EXPECT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
    d_.Idle();
    EXPECT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_CLOSE, nullptr}}));
}

TEST_F(Wave, TonesInARowEachPlayTheirWholeLength)
{
    Tone first(697, 1209), second(941, 1477);
    Play(first);
    // Written while the first tone is still playing, so it waits in the queue. The trace below
    // shows it starting at 50, where the first one ends, and being done at 100.
    Play(second);
    d_.Advance(50);
    EXPECT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_DONE, &first.header}}));
    d_.Advance(50);
    EXPECT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_DONE, &second.header}}));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"0 driver.exe note tone 697+1209 Hz 50 ms volume 0x99999999",
                                                 "50 driver.exe note tone 941+1477 Hz 50 ms volume 0x99999999"}));
}

TEST_F(Wave, StreamVolumeLeavesTheDeviceVolume)
{
    DWORD volume = 0;
    // A new stream starts with the device's volume.
    ASSERT_EQ(waveOutGetVolume(stream_, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x99999999u);
    // Changes this stream alone. The tone is traced with the new value and the device still reads
    // the old one at the end.
    ASSERT_EQ(waveOutSetVolume(stream_, 0x4CCC4CCC), MMSYSERR_NOERROR);
    Tone tone(770, 1336);
    Play(tone);
    d_.Advance(50);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"0 driver.exe note tone 770+1336 Hz 50 ms volume 0x4CCC4CCC"}));
    d_.UseDriver();
    EXPECT_EQ(DeviceVolume(), 0x99999999u);
}

TEST_F(Wave, DeviceVolumeIsKeptInTheRegistry)
{
    ASSERT_EQ(waveOutSetVolume(nullptr, 0xFFFF0000u), MMSYSERR_NOERROR);
    EXPECT_EQ(DeviceVolume(), 0xFFFF0000u);
    // The reg command prints decimal, and 4294901760 is 0xFFFF0000.
    EXPECT_EQ(d_.Control({"reg", "get", "HKCU\\ControlPanel\\Volume", "Volume"}), "REG_DWORD 4294901760\n");
    // Changed behind the wave calls' back: the next read has to see it, so the volume must come
    // from the registry and not from a kept copy.
    d_.Control({"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "dword", "0x1000"});
    d_.UseDriver();
    EXPECT_EQ(DeviceVolume(), 0x1000u);
    // A stream opened now starts at the device's volume.
    WAVEFORMAT_MIDI format = MidiFormat();
    HWAVEOUT other = nullptr;
    // Uses device number 0 and no callback, while the fixture's stream is opened through
    // WAVE_MAPPER.
    ASSERT_EQ(waveOutOpen(&other, 0, &format.wfx, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(other, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x1000u);
    EXPECT_EQ(waveOutClose(other), MMSYSERR_NOERROR);
}

TEST_F(Wave, CloseWaitsForTheQueueOrAReset)
{
    Tone tone(852, 1336);
    Play(tone);
    // The refusal leaves the stream open and the buffer playing, since the reset below still
    // returns the buffer.
    EXPECT_EQ(waveOutClose(stream_), static_cast<MMRESULT>(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutUnprepareHeader(stream_, &tone.header, sizeof tone.header),
              static_cast<MMRESULT>(WAVERR_STILLPLAYING));
    // Gives the queued buffer back at once: WOM_DONE arrives though the clock has not moved.
    EXPECT_EQ(waveOutReset(stream_), MMSYSERR_NOERROR);
    d_.Idle();
    EXPECT_EQ(log_.Take(), (std::vector<std::pair<UINT, WAVEHDR*>>{{WOM_DONE, &tone.header}}));
    d_.UseDriver();
    EXPECT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
    // After a successful close the handle is no longer valid and a second close says so.
    EXPECT_EQ(waveOutClose(stream_), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
}

TEST_F(Wave, BadBuffersAndFormatsAreRefused)
{
    Tone tone(770, 1336);
    // The first write comes before the header was prepared; the same header is then prepared, so
    // that the next refusal is due to its length.
    EXPECT_EQ(waveOutWrite(stream_, &tone.header, sizeof tone.header), static_cast<MMRESULT>(WAVERR_UNPREPARED));
    ASSERT_EQ(waveOutPrepareHeader(stream_, &tone.header, sizeof tone.header), MMSYSERR_NOERROR);
    tone.header.dwBufferLength = 12;  // one message and a half
    EXPECT_EQ(waveOutWrite(stream_, &tone.header, sizeof tone.header), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    // A refused buffer must not be marked as queued, or its owner would wait for a WOM_DONE that
    // does not come.
    EXPECT_EQ(tone.header.dwFlags & WHDR_INQUEUE, 0u);
    WAVEFORMAT_MIDI format = MidiFormat();
    // Without ticks in a quarter note a tick has no length, so the format cannot be played.
    format.TicksPerQuarterNote = 0;
    HWAVEOUT other = nullptr;
    EXPECT_EQ(waveOutOpen(&other, 0, &format.wfx, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(WAVERR_BADFORMAT));
    format = MidiFormat();
    // The tempo fields lie behind the plain format, and a size of 0 says that they are not there,
    // even with the MIDI tag set.
    format.wfx.cbSize = 0;
    EXPECT_EQ(waveOutOpen(&other, 0, &format.wfx, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(WAVERR_BADFORMAT));
    format = MidiFormat();
    // The format is good again from here on, so the two refusals are due to the device number and
    // to the flags.
    EXPECT_EQ(waveOutOpen(&other, 3, &format.wfx, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(waveOutOpen(&other, 0, &format.wfx, 0, 0, 0x50000), static_cast<MMRESULT>(MMSYSERR_INVALFLAG));
}

TEST(WavePcm, PlaysForItsLength)
{
    Device d;
    d.UseDriver();
    // One channel of 16 bits at 8000 samples a second: 2 bytes a sample, 16000 a second. The 4000
    // bytes below last 4000 / 16000 of a second, 250 ms.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    HWAVEOUT stream = nullptr;
    ASSERT_EQ(waveOutOpen(&stream, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    std::vector<char> samples(4000);  // a quarter of a second
    WAVEHDR header{};
    header.lpData = samples.data();
    header.dwBufferLength = static_cast<DWORD>(samples.size());
    ASSERT_EQ(waveOutPrepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(stream, &header, sizeof header), MMSYSERR_NOERROR);
    // The clock stops one millisecond short, and the step after it finishes the buffer.
    d.Advance(249);
    EXPECT_EQ(header.dwFlags & WHDR_DONE, 0u);
    d.Advance(1);
    EXPECT_EQ(header.dwFlags & WHDR_DONE, static_cast<DWORD>(WHDR_DONE));
    // Sampled sound is traced as "wave" with its length, where the MIDI tones are traced with
    // their frequencies.
    EXPECT_NE(d.Control({"trace"}).find("0 driver.exe note wave 250 ms volume 0x99999999"), std::string::npos);
    d.UseDriver();
    EXPECT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
}

// ---- radios ----------------------------------------------------------------------------------

using GetDevices = HRESULT (*)(RDD**, DWORD);
using ChangeState = HRESULT (*)(RDD*, DWORD, SAVEACTION);
using FreeList = HRESULT (*)(RDD*);

class Radios : public ::testing::Test {
protected:
    void SetUp() override
    {
        d_.UseDriver();
        library_ = LoadLibrary(u"ossvcs.dll");
        ASSERT_NE(library_, nullptr);
        // MAKEINTRESOURCE puts the number where the name would go, so the function is found by its
        // ordinal. Nothing checks the type it is cast to; the alias has to match the function's
        // real signature.
        get_ = reinterpret_cast<GetDevices>(GetProcAddress(library_, MAKEINTRESOURCE(276)));
        change_ = reinterpret_cast<ChangeState>(GetProcAddress(library_, MAKEINTRESOURCE(273)));
        free_ = reinterpret_cast<FreeList>(GetProcAddress(library_, MAKEINTRESOURCE(280)));
        ASSERT_TRUE(get_ != nullptr && change_ != nullptr && free_ != nullptr);
    }
    void TearDown() override { FreeLibrary(library_); }

    // Walks the list for the first radio of the type and returns null if there is none. The result
    // points into the list, so it is gone once the list is freed.
    RDD* Find(RDD* list, RADIODEVTYPE type)
    {
        for (RDD* device = list; device != nullptr; device = device->pNext)
            if (device->DeviceType == type) return device;
        return nullptr;
    }
    // Runs a command, so a test has to choose the driver again before its next direct call. The
    // result has the form "REG_DWORD 33" with a newline.
    std::string Hardware(const std::string& value)
    {
        return d_.Control({"reg", "get", "HKLM\\System\\State\\Hardware", value});
    }

    Device d_;
    HMODULE library_ = nullptr;
    GetDevices get_ = nullptr;
    ChangeState change_ = nullptr;
    FreeList free_ = nullptr;
};

TEST_F(Radios, ListsThePhonesRadios)
{
    RDD* list = nullptr;
    ASSERT_EQ(get_(&list, 0), S_OK);
    std::vector<std::string> names;
    for (RDD* device = list; device != nullptr; device = device->pNext)
        names.push_back(Utf8FromWide(device->pszDeviceName) + (device->dwState ? " on" : " off"));
    EXPECT_EQ(names, (std::vector<std::string>{"Phone on", "Bluetooth off", "Wi-Fi off"}));
    // The list was allocated by the library and goes back to it through its own function.
    EXPECT_EQ(free_(list), S_OK);
}

TEST_F(Radios, BluetoothSwitchesInTheHardwareValue)
{
    // A bit that is not the power bit, set beforehand to see that switching on keeps it.
    d_.Control({"reg", "set", "HKLM\\System\\State\\Hardware", "Bluetooth", "dword", "0x20"});
    d_.UseDriver();
    RDD* list = nullptr;
    ASSERT_EQ(get_(&list, 0), S_OK);
    RDD* bluetooth = Find(list, RADIODEVICES_BLUETOOTH);
    ASSERT_NE(bluetooth, nullptr);
    ASSERT_EQ(change_(bluetooth, 1, RADIODEVICES_PRE_SAVE), S_OK);
    // The caller's own entry is brought up to date too, so the list need not be fetched again.
    EXPECT_EQ(bluetooth->dwState, 1u);
    // 0x20 was there and 0x01 was added: 0x21 is 33.
    EXPECT_EQ(Hardware("Bluetooth"), "REG_DWORD 33\n");
    // 0x15 is 0x10 + 0x04 + 0x01, written after the list was fetched. The switch below has to work
    // on the current value and clears all three bits.
    d_.Control({"reg", "set", "HKLM\\System\\State\\Hardware", "Bluetooth", "dword", "0x15"});
    d_.UseDriver();
    // Off takes the audio profiles with it and leaves the other bits.
    ASSERT_EQ(change_(bluetooth, 0, RADIODEVICES_PRE_SAVE), S_OK);
    EXPECT_EQ(Hardware("Bluetooth"), "REG_DWORD 0\n");
    EXPECT_NE(d_.Control({"trace"}).find("device note radio Bluetooth off"), std::string::npos);
    EXPECT_EQ(StatusLine(d_, "radios "), "radios Phone on, Bluetooth off, Wi-Fi off");
    d_.UseDriver();
    EXPECT_EQ(free_(list), S_OK);
}

TEST_F(Radios, FailuresAreReported)
{
    d_.Control({"reg", "set", "HKLM\\System\\State\\Phone", "Status", "dword", "0x20000000"});
    d_.UseDriver();
    RDD* list = nullptr;
    ASSERT_EQ(get_(&list, 0), S_OK);
    // The phone radio stays on during a call.
    EXPECT_EQ(change_(Find(list, RADIODEVICES_PHONE), 0, RADIODEVICES_PRE_SAVE), E_FAIL);
    // A refused change leaves the state in the list as it was.
    EXPECT_EQ(Find(list, RADIODEVICES_PHONE)->dwState, 1u);
    // The states are 0 and 1; 2 is refused as an argument, while a change that cannot be carried
    // out gives E_FAIL.
    EXPECT_EQ(change_(Find(list, RADIODEVICES_BLUETOOTH), 2, RADIODEVICES_PRE_SAVE), E_INVALIDARG);
    // A copy that still has the Bluetooth type but gets another name below. The change is refused,
    // so the type alone does not identify a radio.
    RDD stranger = *Find(list, RADIODEVICES_BLUETOOTH);
    WCHAR name[] = u"Infrared";
    stranger.pszDeviceName = name;
    EXPECT_EQ(change_(&stranger, 1, RADIODEVICES_PRE_SAVE), E_FAIL);
    // The copy lies on the stack and was not handed out by the library, so it is not accepted for
    // freeing.
    EXPECT_EQ(free_(&stranger), E_INVALIDARG);
    EXPECT_EQ(free_(list), S_OK);
    // The list is already gone, and a second release is refused as well, so the library has to
    // know which lists are still out.
    EXPECT_EQ(free_(list), E_INVALIDARG);
}

}  // namespace
