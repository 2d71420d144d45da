// The service window's protocol as a table: a state and a message (or a
// registry change a watch turns into one) give the messages kelvo and a
// registered client receive, the registry and the service's state after.
#include "foundation/messages.h"
#include "service/call_state.h"
#include "service/lock_control.h"
#include "service/tests/service_fixture.h"

#include <algorithm>

using namespace service_test;
using fixture::Seen;

namespace {

using namespace suite;

// Runs the service against two recording windows, gives it a posted message or a registry change,
// and compares what the windows received and what the globals `service` and `settings` hold
// afterwards. ServiceWithKelvo builds the scene and empties the recorder, K and C write the
// expected entries, and ByReceiver takes out the order between programs, which is not fixed. Tests
// that need several steps use the same scene without the table. The dialling tests at the end run
// no service and call DialerMayCall directly. Played lends a case the device and the window
// handles, and must not outlive the scene it came from.
struct Played {
    fixture::Device& device;
    HWND kelvo;
    HWND client;
    HWND serviceWindow;
};

// The service running with kelvo ("kelvo") and the settings program
// ("client", registered) played by recording windows.
class ServiceWithKelvo {
public:
    // The order of the steps matters: the stored values and both windows have to exist before the
    // service starts, because it reads its settings and looks for a running kelvo at its start.
    // The client registers afterwards, since that needs the service's window.
    explicit ServiceWithKelvo(const std::vector<std::vector<std::string>>& stored = {},
                              fixture::DeviceSetup setup = WithSuite())
        : device_(setup)
    {
        SuiteKeyExists(device_);
        for (const auto& command : stored) device_.Control(command);
        kelvo_ = PlayWindow(device_.Start("kelvo"), kKelvoWindow, "kelvo");
        client_ = PlayWindow(device_.Start("settings"), kSettingsWindow, "client");
        run_ = std::make_unique<ServiceRun>(device_);
        // Lets the service finish starting, so that service.serviceWindow is set before a message
        // is posted to it.
        device_.Idle();
        device_.UseDriver();
        PostMessage(service.serviceWindow, WM_RegisterClient, reinterpret_cast<WPARAM>(client_), 0);
        // Throws away what the start and the registration caused, so a test sees only messages
        // from its own stimulus.
        device_.Take();
    }
    // Runs also for tests that have already called Stop, so a second Stop has to be harmless.
    ~ServiceWithKelvo() { run_->Stop(); }

    Played played() { return Played{device_, kelvo_, client_, service.serviceWindow}; }
    fixture::Device& device() { return device_; }
    ServiceRun& run() { return *run_; }
    // Returns the recorded messages after SuiteMessages has filtered them; a call also empties the
    // recorder, so two calls in a row split the messages by time.
    std::vector<Seen> Take() { return SuiteMessages(device_.Take()); }
    void Post(UINT message, WPARAM wParam)
    {
        device_.UseDriver();
        PostMessage(service.serviceWindow, message, wParam, 0);
    }

private:
    // Declared before run_, and so destroyed after it: the run was made with this device and must
    // not be left without it.
    fixture::Device device_;
    HWND kelvo_ = nullptr;
    HWND client_ = nullptr;
    std::unique_ptr<ServiceRun> run_;
};

// An expected message for kelvo. The lParam is compared as text, and in relayed messages it is the
// display-off flag, so K(m, 7, 1) expects "1" there.
Seen K(UINT message, WPARAM wParam, LPARAM screenOff = 0)
{
    return Seen{"kelvo", "kelvo", message, wParam, std::to_string(screenOff)};
}
// An expected message for the registered client, which gets 0 as the lParam of a relay even while
// the display is off.
Seen C(UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return Seen{"settings", "client", message, wParam, std::to_string(lParam)};
}

// Each receiver's messages in the order it got them; programs run side by
// side, so the order across receivers is not fixed.
std::vector<Seen> ByReceiver(std::vector<Seen> seen)
{
    // The sort compares the window names alone and is stable, so messages to one window keep their
    // order. K1, C1, K2, C2 becomes C1, C2, K1, K2, since "client" sorts before "kelvo".
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.window < b.window; });
    return seen;
}

constexpr const char* kSuite = "HKCU\\Software\\Holvane\\Kelvo";
constexpr const char* kPhone = "HKLM\\System\\State\\Phone";
constexpr const char* kHardware = "HKLM\\System\\State\\Hardware";

// One row of the table. stored is written before the service starts, state changes the running
// service, and a null state or after is skipped. expected is the full list: a message too many
// fails the case just as a missing one does. name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct ProtocolCase {
    const char* name;
    Commands stored;                        // suite values before the service starts
    std::function<void()> state;            // the service's state before the stimulus
    std::function<void(Played&)> stimulus;  // a message or a registry change
    int advanceMs;                          // the clock after it
    std::vector<Seen> expected;             // what kelvo and the client received
    std::function<bool(Played&)> after;     // state and registry after
};

// Returns a stimulus and posts nothing yet. The table is built before there is a service, so the
// window is taken from Played when the case runs, and the message and wParam are captured by
// value.
std::function<void(Played&)> PostOf(UINT message, WPARAM wParam = 0)
{
    return [=](Played& p) {
        p.device.UseDriver();
        PostMessage(p.serviceWindow, message, wParam, 0);
    };
}

// Takes any device command, not just a registry write; the rotation cases pass a rotate command
// through it.
std::function<void(Played&)> Write(std::vector<std::string> command)
{
    return [command](Played& p) { p.device.Control(command); };
}

// Runs a before b. Nesting gives longer chains, as in the overlay case, which posts three messages
// in order.
std::function<void(Played&)> Both(std::function<void(Played&)> a, std::function<void(Played&)> b)
{
    return [a, b](Played& p) {
        a(p);
        b(p);
    };
}

// With this option a count of new messages can also repeat the lock or show a preview. An SMS
// count of 3 gives WM_RepeatLock in addition to the count, a count of 0 gives the count alone.
const Commands kLockNotification = {Set(kSuite, "LockNotification", "binary", "01")};
// Written straight into the service, because a posted WM_Locked would be answered with
// WM_TarnelLocked and add a message to the expected list.
const std::function<void()> kLocked = [] { service.lockScreenUp = 1; };
const std::function<void()> kDisplayOff = [] { service.displayOff = 1; };

// Rows read: name, stored values, state, stimulus, clock step, expected messages, check. Bluetooth
// 0x15 is 0x10 + 4 + 1, and each of the three bits comes out as its own message. The mail storages
// add up: a holds 2, b has no count until 5 is written, and 7 is relayed. Two album writes within
// the batch time give one message, while two wallpaper writes give two. The rows use
// kLockNotification, kLocked and kDisplayOff, so those must stay defined above the table in this
// file to be initialised first.
const ProtocolCase kProtocol[] = {
    // Relays to kelvo and the clients; kelvo's lParam is the display-off flag.
    {"SignalStrengthIsRelayed", {}, nullptr, Write(Set(kPhone, "Signal Strength Raw", "dword", "55")), 0,
     {K(WM_CHANGE_PHONESIGNALSTRENGTH, 55), C(WM_CHANGE_PHONESIGNALSTRENGTH, 55)}, nullptr},
    {"RelayCarriesTheDisplayOffFlagToKelvoOnly", {}, kDisplayOff,
     Write(Set(kPhone, "Signal Strength Raw", "dword", "7")), 0,
     {K(WM_CHANGE_PHONESIGNALSTRENGTH, 7, 1), C(WM_CHANGE_PHONESIGNALSTRENGTH, 7)}, nullptr},
    {"OperatorNameIsRelayed", {}, nullptr, Write(Set(kPhone, "Current Operator Name", "sz", "Holvane Mobile")), 0,
     {K(WM_CHANGE_SN_PHONEOPERATORNAME, 0), C(WM_CHANGE_SN_PHONEOPERATORNAME, 0)}, nullptr},
    {"PhoneStatusRadioBitIsRelayedAsTheOperator", {}, nullptr, Write(Set(kPhone, "Status", "dword", "0x10")), 0,
     {K(WM_CHANGE_SN_PHONEOPERATORNAME, 0x10), C(WM_CHANGE_SN_PHONEOPERATORNAME, 0x10)}, nullptr},
    {"NetworkTypeIsRelayedAsItsNumber", {}, nullptr, Write(Set(kPhone, "Cellular System Connected", "dword", "0x41")),
     0, {K(WM_CHANGE_CELLSYSTEMCONNECTED, 7), C(WM_CHANGE_CELLSYSTEMCONNECTED, 7)},
     [](Played&) { return service.counters.networkType == 7; }},
    {"BluetoothBitsGoToTheirThreeWatches", {}, nullptr, Write(Set(kHardware, "Bluetooth", "dword", "0x15")), 0,
     {K(WM_CHANGE_BT_MSHEADPHONE, 0x10), C(WM_CHANGE_BT_MSHEADPHONE, 0x10), K(WM_CHANGE_SN_BLUETOOTH, 1),
      C(WM_CHANGE_SN_BLUETOOTH, 1), K(WM_CHANGE_BT_MSHEADPHONE, 4), C(WM_CHANGE_BT_MSHEADPHONE, 4)},
     [](Played&) { return service.bluetoothOn == 1; }},
    {"WifiIsRelayed", {}, nullptr, Write(Set(kHardware, "Wifi", "dword", "2")), 0,
     {K(WM_CHANGE_SN_WIFI, 2), C(WM_CHANGE_SN_WIFI, 2)}, nullptr},
    {"HeadsetIsRelayed", {}, nullptr, Write(Set(kHardware, "Headset", "dword", "1")), 0,
     {K(WM_CHANGE_HEADPHONE, 1), C(WM_CHANGE_HEADPHONE, 1)}, nullptr},
    {"BluetoothHeadphoneProfileIsMasked", {}, nullptr,
     Write(Set("HKLM\\SOFTWARE\\WIDCOMM\\BTConfig\\Platform\\PowerMode", "ActiveProfileMask", "dword", "0x0f")), 0,
     {K(WM_CHANGE_BT_HEADPHONE, 9), C(WM_CHANGE_BT_HEADPHONE, 9)}, nullptr},
    {"RingerIsRelayed", {}, nullptr,
     Write(Set("HKCU\\ControlPanel\\Notifications\\ShellOverrides", "Mode", "dword", "1")), 0,
     {K(WM_CHANGE_SN_PHONERINGER, 1), C(WM_CHANGE_SN_PHONERINGER, 1)}, nullptr},
    {"ConnectionsAreCountedAndRelayed", {}, nullptr,
     Write(Set("HKLM\\System\\State\\Connections", "Count", "dword", "2")), 0,
     {K(WM_CHANGE_CONNECTIONSCOUNT, 2), C(WM_CHANGE_CONNECTIONSCOUNT, 2)},
     [](Played&) { return service.counters.connectionsCount == 2; }},

    // Posted to kelvo only.
    {"NextAlarmGoesToKelvo", {}, nullptr, Write(Set("HKCU\\System\\State\\Shell\\Alarms", "Next", "sz", "7:00")), 0,
     {K(WM_CHANGE_NEXTALARM, 0)}, nullptr},
    {"MusicTitleGoesToKelvo", {}, nullptr, Write(Set("HKCU\\Software\\Holvane\\Tunara", "CurrentTitle", "sz", "Song")),
     0, {K(WM_CHANGE_MUSICTITLE, 0)}, nullptr},
    {"AlbumChangesAreBatched", {}, nullptr,
     Both(Write(Set("HKCU\\Software\\Holvane\\Tunara", "CurrentAlbum", "sz", "A")),
          Write(Set("HKCU\\Software\\Holvane\\Tunara", "CurrentAlbum", "sz", "B"))),
     500, {K(WM_CHANGE_MUSICALBUM, 0)}, nullptr},
    {"MusicStatusAndVolumeAreKept", {}, nullptr,
     Both(Write(Set("HKCU\\Software\\Holvane\\Tunara", "Status", "dword", "1")),
          Write(Set("HKCU\\Software\\Holvane\\Tunara", "MusicVolume", "dword", "40"))),
     0, {K(WM_CHANGE_MUSICSTATUS, 1), K(WM_CHANGE_MUSICVOLUME, 40)},
     [](Played&) { return service.counters.musicStatus == 1 && service.counters.musicVolume == 40; }},
    {"UserWeatherGoesToKelvo", {}, nullptr, Write(Set(kSuite, "UserWeather", "sz", "t=21")), 0,
     {K(WM_CHANGE_USERWEATHER, 0)}, nullptr},
    {"BothWallpapersGoToKelvo", {}, nullptr,
     Both(Write(Set(kSuite, "Wallpaper", "sz", "a.jpg")), Write(Set(kSuite, "WallpaperL", "sz", "b.jpg"))), 0,
     {K(WM_CHANGE_WALLPAPERPATH, 0), K(WM_CHANGE_WALLPAPERPATH, 0)}, nullptr},
    {"OwnerInfoGoesToKelvo", {}, nullptr, Write(Set("HKCU\\ControlPanel\\Owner", "Name", "sz", "Ann")), 0,
     {K(WM_CHANGE_OWNERINFO, 0)}, nullptr},
    {"ActiveSyncIsKept", {}, nullptr, Write(Set("HKLM\\System\\State\\ActiveSync", "Synchronizing", "dword", "1")), 0,
     {K(WM_CHANGE_ACTIVESYNC, 1)}, [](Played&) { return service.counters.activeSyncSyncing == 1; }},
    {"MessengerCountIsKept", {}, nullptr,
     Write(Set("HKLM\\Services\\Windows Live\\Plugins\\Messaging\\IMCall", "UnreadCount", "dword", "3")), 0,
     {K(WM_CHANGE_WLMUNREAD, 3)}, [](Played&) { return service.counters.messengerUnread == 3; }},
    {"TasksAreKept", {}, nullptr, Write(Set("HKCU\\System\\State\\Tasks", "Active", "dword", "4")), 0,
     {K(WM_CHANGE_TASKSACTIVE, 4)}, [](Played&) { return service.counters.tasksActive == 4; }},
    {"MailStoragesAreAddedUp", {Set("HKCU\\Software\\WebIS\\Mail2\\Storages\\a", "TotalUnreadMessages", "dword", "2"),
                                Set("HKCU\\Software\\WebIS\\Mail2\\Storages\\b", "Name", "sz", "no count")},
     nullptr, Write(Set("HKCU\\Software\\WebIS\\Mail2\\Storages\\b", "TotalUnreadMessages", "dword", "5")), 0,
     {K(WM_CHANGE_FLEXMAILUNREAD, 7)}, [](Played&) { return service.counters.flexMailUnread == 7; }},

    // Kept by the service alone.
    {"DeviceLockIsKeptNotRelayed", {}, nullptr, Write(Set("HKLM\\System\\State", "Lock", "dword", "0x101")), 0, {},
     [](Played&) { return service.deviceLock == 1; }},
    {"AppointmentChangesAreDebounced", {}, nullptr,
     Write(Set("HKCU\\System\\State\\Appointments", "Current", "sz", "x")), 0, {}, nullptr},

    // Counters and the repeat-lock rule.
    {"MissedCallsRepeatTheLock", {}, nullptr, Write(Set("HKCU\\System\\State\\Phone", "Missed Call Count", "dword", "2")),
     0, {K(WM_CHANGE_PHONEMISSEDCALLS, 2), K(WM_RepeatLock, 0)},
     [](Played&) { return service.counters.missedCalls == 2; }},
    {"MissedCallsDuringACallDoNotRepeatTheLock", {}, [] { service.talking = 1; },
     PostOf(WM_CHANGE_PHONEMISSEDCALLS, 2), 0, {K(WM_CHANGE_PHONEMISSEDCALLS, 2)}, nullptr},
    {"SmsCountWithoutLockNotificationIsOnlyPosted", {}, nullptr,
     Write(Set("HKCU\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "3")), 0,
     {K(WM_CHANGE_MESSAGINGSMSUNREAD, 3)}, [](Played&) { return service.counters.smsUnread == 3; }},
    {"SmsCountWithLockNotificationRepeatsTheLock", kLockNotification, nullptr, PostOf(WM_CHANGE_MESSAGINGSMSUNREAD, 3),
     200, {K(WM_CHANGE_MESSAGINGSMSUNREAD, 3), K(WM_RepeatLock, 0)}, nullptr},
    {"SmsPreviewWhileLocked",
     {Set(kSuite, "LockNotification", "binary", "01"), Set(kSuite, "ShowSMSPreview", "binary", "01")}, kLocked,
     PostOf(WM_CHANGE_MESSAGINGSMSUNREAD, 1), 200, {K(WM_ShowMessage, 0), K(WM_CHANGE_MESSAGINGSMSUNREAD, 1)}, nullptr},
    {"SmsCountOfZeroDoesNotRepeatTheLock", kLockNotification, nullptr, PostOf(WM_CHANGE_MESSAGINGSMSUNREAD, 0), 0,
     {K(WM_CHANGE_MESSAGINGSMSUNREAD, 0)}, nullptr},
    {"KoreanPatchWatchesTheMachineCount", {Set(kSuite, "KoreanSMSpatch", "binary", "01")}, nullptr,
     Write(Set("HKLM\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "2")), 0,
     {K(WM_CHANGE_MESSAGINGSMSUNREAD, 2)}, nullptr},
    {"NegativeMmsCountIsOnlyStored", {}, nullptr, PostOf(WM_CHANGE_MESSAGINGMMSUNREAD, 0xFFFFFFFF), 0, {},
     [](Played&) { return service.counters.mmsUnread == 0xFFFFFFFF; }},
    {"MmsCountIsPosted", {}, nullptr, PostOf(WM_CHANGE_MESSAGINGMMSUNREAD, 2), 0, {K(WM_CHANGE_MESSAGINGMMSUNREAD, 2)},
     nullptr},
    {"VoicemailCountIsPosted", {}, nullptr,
     Write(Set("HKCU\\System\\State\\Messages\\VMail\\Total\\Unread", "Count", "dword", "1")), 0,
     {K(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 1)}, nullptr},
    {"EmailCountWithoutLockNotificationIsPosted", {}, nullptr,
     Write(Set("HKCU\\System\\State\\Messages\\TotalEmail\\Unread", "Count", "dword", "2")), 0,
     {K(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 2)}, [](Played&) { return service.counters.emailUnread == 2; }},
    {"EmailCountWithLockNotificationWaitsForThePreview", kLockNotification, nullptr,
     PostOf(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 2), 0, {K(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 2)}, nullptr},
    {"EmailPreviewAfterThreeSeconds",
     {Set(kSuite, "LockNotification", "binary", "01"), Set(kSuite, "ShowEmailPreview", "binary", "01")}, kLocked,
     PostOf(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 1), 3000,
     {K(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 1), K(WM_ShowMessage, 2)}, nullptr},
    {"RemindersAreCountedASecondLater", {}, nullptr,
     Write(Set("HKCU\\System\\State\\Shell\\Reminders\\r1", "Subject", "sz", "Call")), 1000,
     {}, nullptr},
    {"ReminderCountReachesKelvo", {Set("HKCU\\System\\State\\Shell\\Reminders\\r1", "Subject", "sz", "Call")},
     nullptr, Write(Set("HKCU\\System\\State\\Shell\\Reminders", "Active", "dword", "1")), 1000,
     {K(WM_CHANGE_REMINDER, 1)}, [](Played&) { return service.reminderTick != 0; }},
    {"ReminderWhileLockedWithLockNotificationShowsIt",
     {Set(kSuite, "LockNotification", "binary", "01"),
      Set("HKCU\\System\\State\\Shell\\Reminders\\r1", "Subject", "sz", "Call")},
     kLocked, PostOf(WM_CHANGE_REMINDER), 0, {K(WM_ShowNotification, 1), K(WM_CHANGE_REMINDER, 1)},
     [](Played&) { return service.reminderTick == 0; }},

    // Lock bookkeeping.
    {"LockedIsAnswered", {}, nullptr, PostOf(WM_Locked), 0, {K(WM_TarnelLocked, 1)},
     [](Played&) { return service.lockScreenUp == 1; }},
    {"UnlockedIsAnswered", {}, kLocked, PostOf(WM_Unlocked), 0, {K(WM_TarnelLocked, 0)},
     [](Played&) { return service.lockScreenUp == 0; }},
    {"StylusOutUnlocksAfterTheWakeUpDelay", {}, kLocked,
     Write(Set("HKCU\\ControlPanel\\Keybd", "StylusOutStatus", "dword", "1")), 1500, {K(WM_Unlocked, 0)},
     [](Played&) { return service.stylusOut == 1 && service.delayedUnlockPending == 0; }},
    {"StylusOutWhileUnlockedOnlyClearsTheChargerFlag", {}, [] { service.delayedUnlockCharger = 1; },
     PostOf(WM_CHANGE_STYLUSOUT, 1), 1500, {}, [](Played&) { return service.delayedUnlockCharger == 0; }},
    {"RotationUnlocksWithUnlockOnRotate", {Set(kSuite, "UnlockOnRotate", "binary", "01")}, kLocked,
     Write({"rotate", "90"}), 1500, {K(WM_Unlocked, 0)}, nullptr},
    {"RotationWithoutUnlockOnRotateDoesNothing", {}, kLocked, Write({"rotate", "90"}), 1500, {}, nullptr},

    // Requests of the other programs.
    {"BatteryToTheAskingWindow", {}, [] { service.batteryLevel = 80; service.acOnline = 1; },
     [](Played& p) {
         // Written out instead of using PostOf, because the client's handle does not exist yet
         // when the table is built. The answer carries the level 80 as wParam and the charger
         // state 1 as lParam, and goes to the asking window alone, so nothing is expected at
         // kelvo.
         p.device.UseDriver();
         PostMessage(p.serviceWindow, WM_RequestBattery, reinterpret_cast<WPARAM>(p.client), 0);
     },
     0, {C(WM_UpdateBattery, 80, 1)}, nullptr},
    {"BatteryToNoWindowPostsNothing", {}, nullptr, PostOf(WM_RequestBattery, 0), 0, {}, nullptr},
    {"BatteryBroadcast", {}, [] { service.batteryLevel = 55; }, PostOf(WM_BroadcastBattery), 0,
     {K(WM_UpdateBattery, 55), C(WM_UpdateBattery, 55)}, nullptr},
    {"StatusRequestRepostsEveryCounter", {},
     [] {
         // The counters get different values, so a counter posted under the wrong message would
         // show. Tasks and ActiveSync share the value 1 but are told apart by their messages. The
         // expected list is also in posting order, which ByReceiver keeps for kelvo.
         service.counters.tasksActive = 1;
         service.counters.missedCalls = 2;
         service.counters.smsUnread = 3;
         service.counters.mmsUnread = 4;
         service.counters.voicemailUnread = 5;
         service.counters.emailUnread = 6;
         service.counters.flexMailUnread = 7;
         service.counters.messengerUnread = 8;
         service.counters.remindersActive = 9;
         service.counters.activeSyncSyncing = 1;
         service.counters.musicVolume = 30;
     },
     PostOf(WM_RequestStatus), 0,
     {K(WM_CHANGE_TASKSACTIVE, 1), K(WM_CHANGE_PHONEMISSEDCALLS, 2), K(WM_CHANGE_MESSAGINGSMSUNREAD, 3),
      K(WM_CHANGE_MESSAGINGMMSUNREAD, 4), K(WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 5),
      K(WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 6), K(WM_CHANGE_FLEXMAILUNREAD, 7), K(WM_CHANGE_WLMUNREAD, 8),
      K(WM_CHANGE_REMINDER, 9), K(WM_CHANGE_ACTIVESYNC, 1), K(WM_CHANGE_MUSICVOLUME, 30)},
     nullptr},
    {"PropNameIsForwardedOncePerCall", {}, [] { service.incoming = 1; },
     Both(PostOf(WM_CHANGE_INCOMINGPROPNAME), PostOf(WM_CHANGE_INCOMINGPROPNAME)), 0,
     {K(WM_CHANGE_INCOMINGPROPNAME, 0)}, nullptr},
    {"PropNameOutsideACallIsDropped", {}, nullptr, PostOf(WM_CHANGE_INCOMINGPROPNAME), 0, {}, nullptr},
    {"CallerNameOnlyForAnUnknownCaller", {}, [] { service.incoming = 1; }, PostOf(WM_CHANGE_INCOMINGNAME), 0, {},
     nullptr},
    {"CallerNameForAnUnknownCallerIsForwarded", {},
     [] {
         service.incoming = 1;
         // This flag makes the difference to the row before, where the same message arrives during
         // an incoming call and is dropped.
         service.unknownCallerPosted = 1;
     },
     PostOf(WM_CHANGE_INCOMINGNAME), 0, {K(WM_CHANGE_INCOMINGNAME, 0)}, nullptr},
    {"NoCallerScreenToResume", {}, nullptr, PostOf(WM_ResumeCaller), 0, {}, nullptr},
    {"OverlayDialerAndSliderFlags", {}, nullptr,
     Both(Both(PostOf(WM_VolumeControl, 1), PostOf(WM_DialerActive, 1)), PostOf(WM_PowerOffSlider, 0)), 0, {},
     [](Played&) {
         // The slider's message is posted with 0 and its flag must still become 1, whereas the
         // volume overlay and the dialer are posted with 1.
         return service.volumeOverlayShown == 1 && service.dialerActive == 1 && service.powerOffSliderShown == 1;
     }},
    {"WallpaperTimerStopped", {Set(kSuite, "WallpaperChangeTime", "binary", "05")}, nullptr,
     PostOf(WM_StopWallpaperTimer), 0, {}, [](Played&) { return settings.wallpaperChangeTime == 0; }},
    {"ShutDownWithAMissingProgramChangesNothing", {Set(kSuite, "ShutDownEXE", "sz", "\\Windows\\none.exe")}, kLocked,
     PostOf(WM_ShutDown), 0, {}, [](Played&) { return service.lockScreenUp == 1; }},
    // A shut-down program that does not power off leaves the phone locked.
    {"ShutDownWhileLockedKeepsTheLock", {Set(kSuite, "ShutDownEXE", "sz", "\\Program Files\\Kelvo\\kelvo.exe")},
     kLocked, PostOf(WM_ShutDown), 500, {}, [](Played&) { return service.lockScreenUp == 1; }},
    {"CalendarStoreChangesAreDebounced", {}, nullptr, PostOf(PIM_ITEM_CHANGED_REMOTE), 3500,
     {K(WM_UPDATEAPPOINTMENT, 0)}, nullptr},
};

// GoogleTest finds this by argument type and prints the name of a failing case; without it the
// struct would be shown as raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }

class Protocol : public ::testing::TestWithParam<ProtocolCase> {};

// Plays one row from start to end. The messages are taken before the check of the state, so by
// then the service has dealt with the stimulus and the check reads the settled values.
TEST_P(Protocol, MessagesOutRegistryAndState)
{
    const ProtocolCase& c = GetParam();
    ServiceWithKelvo suite(c.stored);
    Played played = suite.played();
    // Comes after the service's start, so that the start cannot overwrite the values, and before
    // the stimulus that depends on them.
    if (c.state) c.state();
    c.stimulus(played);
    // The clock stands still unless a row moves it, so a row with 0 expects just what is sent at
    // once. The SMS repeat lock, for one, is listed with 200 ms and would be missing without them.
    if (c.advanceMs > 0) suite.device().Advance(c.advanceMs);
    // Both sides go through ByReceiver, so a row may list its messages in any mix of receivers as
    // long as the order for each receiver is right.
    EXPECT_EQ(ByReceiver(suite.Take()), ByReceiver(c.expected));
    if (c.after) {
        EXPECT_TRUE(c.after(played));
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceWindow, Protocol, ::testing::ValuesIn(kProtocol),
                         [](const ::testing::TestParamInfo<ProtocolCase>& info) { return info.param.name; });

// Follows the caller screen through a resume: the screen counts as active and already posted, and
// the request must still post it to kelvo again, with the service's window as wParam and 1 as
// lParam.
TEST(ServiceWindow, ResumedCallerScreenIsPostedAgain)
{
    ServiceWithKelvo suite;
    service.callerScreenActive = 1;
    service.callerScreenPosted = 1;
    service.callKind = CallIncomingLocked;
    suite.Post(WM_ResumeCaller, 0);
    EXPECT_EQ(suite.Take(), (std::vector<Seen>{Seen{"kelvo", "kelvo", WM_RunCaller,
                                                    reinterpret_cast<WPARAM>(service.serviceWindow), "1"}}));
    // The extended style is compared as a whole, so a bit added or lost anywhere in it fails the
    // test.
    EXPECT_EQ(GetWindowLong(suite.played().kelvo, GWL_EXSTYLE), 0x60000008);
    // Once per call: a second run finds the screen posted.
    service.callerScreenActive = 0;
    // Calls the function directly instead of posting a message. The posted flag is still set from
    // the resume, which is what must hold it back here.
    RunCaller(1);
    EXPECT_EQ(suite.Take(), std::vector<Seen>{});
}

// The played window exists before the service starts, so this covers the case of a running kelvo:
// it is adopted, shown and brought to the front. Showing it is not locking, so lockScreenUp stays
// 0.
TEST(ServiceWindow, StartsKelvoHiddenOrShowsTheRunningOne)
{
    ServiceWithKelvo suite;
    EXPECT_EQ(service.kelvoWindow, suite.played().kelvo);
    EXPECT_TRUE(IsWindowVisible(suite.played().kelvo));
    EXPECT_EQ(GetForegroundWindow(), suite.played().kelvo);
    EXPECT_EQ(service.lockScreenUp, 0);
}

// There are ten slots. The settings client holds slot 0, c0 to c8 take slots 1 to 9, and c9 finds
// none free and is left out without harm to the others.
TEST(ServiceWindow, EleventhClientIsIgnored)
{
    ServiceWithKelvo suite;
    fixture::Program& more = suite.device().Start("more");
    std::vector<HWND> clients;
    for (int i = 0; i < 10; ++i) clients.push_back(more.NewWindow("c" + std::to_string(i)));
    for (HWND client : clients) suite.Post(WM_RegisterClient, reinterpret_cast<WPARAM>(client));
    suite.device().Idle();
    // The settings client holds the first slot: nine of the ten fit.
    EXPECT_EQ(service.clientWindows[9], clients[8]);
    // The broadcast shows who is really registered: nine new clients, the settings client and
    // kelvo make 11 messages.
    suite.Post(WM_BroadcastBattery, 0);
    std::vector<Seen> seen = ByReceiver(suite.Take());
    // An ASSERT and not an EXPECT, because the lines below index into the list and need it to have
    // this length.
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0].window, "client");
    EXPECT_EQ(seen[1].window, "kelvo");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(seen[2 + i].window, "more.c" + std::to_string(i));
}

// A window may hold several slots. Registered twice, the client is in slots 0 and 1; one
// unregister empties slot 0 and leaves slot 1 where it is, without moving it up.
TEST(ServiceWindow, UnregisteringEmptiesOnlyTheFirstSlotThatHoldsIt)
{
    ServiceWithKelvo suite;
    HWND client = suite.played().client;
    suite.Post(WM_RegisterClient, reinterpret_cast<WPARAM>(client));
    suite.Post(WM_UnregisterClient, reinterpret_cast<WPARAM>(client));
    suite.device().Idle();
    EXPECT_EQ(service.clientWindows[0], nullptr);
    EXPECT_EQ(service.clientWindows[1], client);
}

TEST(ServiceWindow, OnlyLiveWindowsTakeASlotAndGoneOnesAreFreed)
{
    ServiceWithKelvo suite;
    // Not the handle of a window. Had it been accepted it would take slot 1, and the real window
    // registered next would end up in slot 2.
    suite.Post(WM_RegisterClient, 0x12345678);
    fixture::Program& browser = suite.device().Start("browser");
    HWND gone = browser.NewWindow("gone");
    suite.Post(WM_RegisterClient, reinterpret_cast<WPARAM>(gone));
    suite.device().Idle();
    EXPECT_EQ(service.clientWindows[1], gone);
    browser.Run([&] { DestroyWindow(gone); });
    // The broadcast makes the service go through its clients, and the slot of the destroyed window
    // is found empty after it.
    suite.Post(WM_BroadcastBattery, 0);
    suite.device().Idle();
    EXPECT_EQ(service.clientWindows[1], nullptr);
    EXPECT_EQ(service.clientWindows[2], nullptr);
}

TEST(ServiceWindow, RefreshSettingClosesKelvoAndStartsItAgainHidden)
{
    // AutoStart begins as 01 and is changed behind the running service, so the 0 checked further
    // down shows that the refresh read the settings again.
    ServiceWithKelvo suite({Set(kSuite, "AutoStart", "binary", "01")});
    suite.device().Control(Set(kSuite, "AutoStart", "binary", "00"));
    suite.Post(WM_RefreshSetting, 0);
    EXPECT_EQ(suite.Take(), (std::vector<Seen>{K(WM_CLOSE, 0)}));
    EXPECT_EQ(settings.autoStart, 0);
    EXPECT_EQ(service.kelvoWindow, nullptr);
    EXPECT_EQ(service.lockScreenUp, 0);
    // Uses the handle kept by the scene, because the service has already set its own to null. The
    // window is gone because it acted on the WM_CLOSE.
    EXPECT_FALSE(IsWindow(suite.played().kelvo));
    // 800 ms later kelvo is started again (the suite folder holds no real
    // program here), and the launch guard lifts a second after that.
    suite.device().Advance(800);
    // The guard is up from the launch at 800 ms until 1800 ms after the refresh.
    EXPECT_EQ(service.launchingKelvo, 1);
    suite.device().Advance(1000);
    EXPECT_EQ(service.launchingKelvo, 0);
}

// The option decides which of two registry counts is watched. The machine's count of 4 is written
// before the refresh and must be picked up from the value as it stands, without a further change.
TEST(ServiceWindow, RefreshSettingMovesTheSmsWatch)
{
    ServiceWithKelvo suite;
    suite.device().Control(Set(kSuite, "KoreanSMSpatch", "binary", "01"));
    suite.device().Control(Set("HKLM\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "4"));
    suite.Post(WM_RefreshSetting, 0);
    suite.device().Advance(800);
    EXPECT_EQ(service.counters.smsUnread, 4u);
    // The user's count was the watched one until the refresh. Writing 9 there must change nothing
    // now, which shows that the old watch has ended and not just that a new one was added.
    suite.device().Control(Set("HKCU\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "9"));
    suite.device().Idle();
    EXPECT_EQ(service.counters.smsUnread, 4u);
    // A change under the new key has to arrive as well, so the 4 seen before was not a single read
    // at the refresh.
    suite.device().Control(Set("HKLM\\System\\State\\Messages\\SMS\\Unread", "Count", "dword", "5"));
    suite.device().Idle();
    EXPECT_EQ(service.counters.smsUnread, 5u);
}

// Here WM_CLOSE carries 1 as wParam and the service puts up a message box before it ends. The
// service must still be running while the box is up, and both are gone once the clock has moved
// 2000 ms.
TEST(ServiceWindow, CloseWithMessageShowsTheBoxForTwoSeconds)
{
    ServiceWithKelvo suite;
    suite.Post(WM_CLOSE, 1);
    suite.device().Idle();
    std::string boxes = suite.device().Control({"dialog", "list"});
    EXPECT_NE(boxes.find("\"Tarnel2 Message\" \"Tarnel2 & Kelvo are closing...\""), std::string::npos) << boxes;
    EXPECT_FALSE(suite.run().finished());
    suite.device().Advance(2000);
    EXPECT_EQ(suite.device().Control({"dialog", "list"}), "");
    EXPECT_TRUE(suite.run().finished());
    // The window has to be gone along with the run, since other programs find the service by this
    // class and title.
    EXPECT_EQ(FindWindow(kServiceWindow, kServiceWindow), nullptr);
}

// Traces the boot by the clock: nothing at 2999 ms, the lock at 3000, the request for the PIN at
// 4000, and nothing more up to 7000. This relies on the scene's set-up not moving the clock, since
// the delay counts from the service's start.
TEST(ServiceWindow, BootWithPinLocksAfterTheDelayAndAsksForThePin)
{
    ServiceWithKelvo suite(
        {Set(kSuite, "PasswordLock", "binary", "01"), Set(kSuite, "DelayBootUpMS", "dword", "3000")});
    suite.device().Advance(2999);
    EXPECT_EQ(suite.Take(), std::vector<Seen>{});
    suite.device().Advance(1);
    // The client gets nothing here; the lock is announced to kelvo alone.
    EXPECT_EQ(suite.Take(), (std::vector<Seen>{K(WM_TarnelLocked, 1)}));
    EXPECT_EQ(service.lockScreenUp, 1);
    suite.device().Advance(1000);
    EXPECT_EQ(suite.Take(), (std::vector<Seen>{K(WM_LOCK_PASSWORD, 0)}));
    suite.device().Advance(3000);
    EXPECT_EQ(suite.Take(), std::vector<Seen>{});
}

TEST(ServiceWindow, LogHoldsOnlyTheUnconditionalLinesWithoutDebugOn)
{
    ServiceWithKelvo suite;
    suite.Post(WM_Locked, 0);
    // The log is read after the stop, so that it is complete and its last line can be checked.
    suite.run().Stop();
    std::string log = suite.run().Log();
    // The search text starts at the tab, so whatever the line has in front of it does not matter.
    EXPECT_NE(log.find("\tTarnel2 v2.00\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tBoot Tick 0\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Locked"), std::string::npos) << log;
    // The last six characters are the four of "quit" and the line end of two.
    EXPECT_EQ(log.substr(log.size() - 6), "quit\r\n");
}

// The counterpart of the test above: the same WM_Locked is posted, and with DebugOn stored before
// the start its line must now be in the log.
TEST(ServiceWindow, LogWithDebugOnHasTheProtocolLines)
{
    ServiceWithKelvo suite({Set(kSuite, "DebugOn", "binary", "01")});
    suite.Post(WM_Locked, 0);
    suite.run().Stop();
    std::string log = suite.run().Log();
    EXPECT_NE(log.find("\tLocked 0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tKelvo path: \\Program Files\\Kelvo\\kelvo.exe\r\n"), std::string::npos) << log;
}

// dialerActive is the state DialerMayCall finds and number is what the user dialled; call says
// whether it has to be let through.
struct DialCase {
    const char* name;
    BYTE dialerActive;
    const char16_t* number;
    bool call;
};

// The phone in these cases lists 112 and 999. The whole number has to match, so 11 is refused
// although 112 begins with it. The phone's own list replaces the common numbers, so 911 is refused
// here, and with the dialer closed even 112 is.
const DialCase kDials[] = {
    {"EmergencyNumberFromTheDialer", 1, u"112", true},
    {"SecondNumberOfTheList", 1, u"999", true},
    {"DialerClosed", 0, u"112", false},
    {"NumberNotOnTheList", 1, u"0800123456", false},
    {"DefaultNumberNotOnThisPhonesList", 1, u"911", false},
    {"PrefixOfAnEmergencyNumber", 1, u"11", false},
    {"Empty", 1, u"", false},
};

void PrintTo(const DialCase& c, std::ostream* out) { *out << c.name; }

class Dial : public ::testing::TestWithParam<DialCase> {};

TEST_P(Dial, OnlyEmergencyNumbersWhileTheDialerIsOpen)
{
    // The plus sign separates the numbers of the list in the profile.
    fixture::Device device(fixture::OnProfile("vga,emergency=112+999"));
    service.dialerActive = GetParam().dialerActive;
    EXPECT_EQ(DialerMayCall(GetParam().number), GetParam().call);
    // `service` is a global that outlives the test, and no service run is made here that could set
    // it up anew, so the flag is put back by hand.
    service.dialerActive = 0;
}

TEST(ServiceWindow, UnreadableEmergencyListFallsBackToTheCommonNumbers)
{
    // A list longer than the helper's buffer cannot be read.
    std::string list;
    // Builds 100 numbers of ten digits with 99 plus signs between them, 1099 characters in all;
    // the first number gets no sign in front.
    for (int i = 0; i < 100; ++i) list += (i ? "+" : "") + std::string("1234567890");
    fixture::Device device(fixture::OnProfile("vga,emergency=" + list));
    service.dialerActive = 1;
    EXPECT_TRUE(DialerMayCall(u"112"));
    EXPECT_TRUE(DialerMayCall(u"911"));
    // This number is on the phone's list, but the list could not be read, so it must be refused:
    // the common numbers stand in for the list and are not added to a part of it.
    EXPECT_FALSE(DialerMayCall(u"1234567890"));
    service.dialerActive = 0;
}

// Shares the prefix ServiceWindow with the protocol table; the names stay apart because the
// fixture's name, Dial or Protocol, follows it.
INSTANTIATE_TEST_SUITE_P(ServiceWindow, Dial, ::testing::ValuesIn(kDials),
                         [](const ::testing::TestParamInfo<DialCase>& info) { return info.param.name; });

}  // namespace
