// The window procedure: the service's relays land in the lock screen's
// state, a count that drops to 0 takes back only its own pick, the timers
// keep the lock in front as often as they should, and the knob moves on the
// animation timer.
#include "lockscreen/tests/lock_fixture.h"

#include "lockscreen/core/lock_state.h"
#include "foundation/status.h"
#include "lockscreen/core/pad_texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"

#include <algorithm>
#include <iterator>

using lockfixture::LockScreen;

namespace {

// Read on the lock screen's thread, from the states the relays land in and
// the status bar's glyphs.
struct Observed {
    StatusBarState statusBar;
    MusicPanelState music;
    UnreadRowState unread;
    CallScreenState call;
    // The copy in the test runs to the end of statusIcons, so this array must be at least as long
    // as that one. The readers below use places 1 to 4.
    BYTE icons[5];
    BYTE network;
};
using Reader = int (*)(const Observed&);

// One row: the message goes in with wParam, then read picks a single int out of the snapshot to
// compare with expected. The name becomes part of the test's name, so it must be unique in the
// table and hold only letters, digits or underscores.
struct Relay {
    const char* name;
    UINT message;
    WPARAM wParam;
    Reader read;
    int expected;
};

class Relays : public LockScreen, public ::testing::WithParamInterface<Relay> {};

TEST_P(Relays, LandInTheState)
{
    FromService(GetParam().message, GetParam().wParam);
    Observed seen{};
    // One Run takes the whole snapshot, so the fields belong to the same moment and the reader can
    // work on the copy from the test's own thread.
    kelvo.Run([&] {
        seen.statusBar = statusBar;
        seen.music = musicPanel;
        seen.unread = unreadRow;
        seen.call = callScreen;
        std::copy(std::begin(statusIcons), std::end(statusIcons), seen.icons);
        seen.network = networkType;
    });
    EXPECT_EQ(GetParam().read(seen), GetParam().expected);
}

int Bluetooth(const Observed& s) { return s.icons[1]; }
int Wifi(const Observed& s) { return s.icons[2]; }
int Headset(const Observed& s) { return s.icons[3]; }
int Data(const Observed& s) { return s.icons[4]; }
// The slot is a template argument, not a parameter, so that each instance is a plain function that
// fits Reader. The cast brings the unsigned count to the int that the table compares.
template <UnreadSlot slot> int Count(const Observed& s) { return static_cast<int>(s.unread.counts[slot]); }

// Rows for the same glyph differ in their bits. Bluetooth 0x15 gives 4 while 0x14, which lacks
// only bit 0, gives 0. For the Bluetooth audio relay 0x14 gives 9, 0x10 alone gives 8 and 0x01
// gives 0. The lambdas spell out "-> int" because a lambda converts only to a function pointer
// with exactly its own return type, and a deduced BYTE would not fit Reader.
INSTANTIATE_TEST_SUITE_P(
    Table, Relays,
    ::testing::Values(Relay{"BluetoothOn", suite::WM_CHANGE_SN_BLUETOOTH, 0x15, Bluetooth, 4},
                      Relay{"BluetoothOff", suite::WM_CHANGE_SN_BLUETOOTH, 0x14, Bluetooth, 0},
                      Relay{"WifiOn", suite::WM_CHANGE_SN_WIFI, 0x02, Wifi, 5},
                      Relay{"WifiOtherBit", suite::WM_CHANGE_SN_WIFI, 0x01, Wifi, 0},
                      Relay{"WiredHeadset", suite::WM_CHANGE_HEADPHONE, 1, Headset, 6},
                      Relay{"BluetoothHeadphone", suite::WM_CHANGE_BT_HEADPHONE, 9, Headset, 8},
                      Relay{"BluetoothAudioBothBits", suite::WM_CHANGE_BT_MSHEADPHONE, 0x14, Headset, 9},
                      Relay{"BluetoothAudioHandsFree", suite::WM_CHANGE_BT_MSHEADPHONE, 0x10, Headset, 8},
                      Relay{"BluetoothAudioNone", suite::WM_CHANGE_BT_MSHEADPHONE, 0x01, Headset, 0},
                      Relay{"DataConnections", suite::WM_CHANGE_CONNECTIONSCOUNT, 2, Data, 7},
                      Relay{"CellularSystem", suite::WM_CHANGE_CELLSYSTEMCONNECTED, 5,
                            [](const Observed& s) -> int { return s.network; }, 5},
                      Relay{"ActiveSync", suite::WM_CHANGE_ACTIVESYNC, 1,
                            [](const Observed& s) -> int { return s.statusBar.activeSyncState; }, 1},
                      Relay{"MusicStatus", suite::WM_CHANGE_MUSICSTATUS, 0,
                            [](const Observed& s) -> int { return static_cast<int>(s.music.status); }, 0},
                      Relay{"MusicVolume", suite::WM_CHANGE_MUSICVOLUME, 40,
                            [](const Observed& s) -> int { return s.music.volume; }, 40},
                      Relay{"MissedCalls", suite::WM_CHANGE_PHONEMISSEDCALLS, 3, Count<SlotMissedCalls>, 3},
                      Relay{"Voicemail", suite::WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 1, Count<SlotVoicemail>, 1},
                      Relay{"Sms", suite::WM_CHANGE_MESSAGINGSMSUNREAD, 4, Count<SlotSms>, 4},
                      Relay{"MmsOnlyWithShowMms", suite::WM_CHANGE_MESSAGINGMMSUNREAD, 2, Count<SlotMms>, 0},
                      Relay{"Email", suite::WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 7, Count<SlotEmail>, 7},
                      Relay{"FlexMail", suite::WM_CHANGE_FLEXMAILUNREAD, 5, Count<SlotFlexMail>, 5},
                      Relay{"WindowsLive", suite::WM_CHANGE_WLMUNREAD, 6, Count<SlotWindowsLive>, 6},
                      Relay{"Reminders", suite::WM_CHANGE_REMINDER, 2, Count<SlotReminder>, 2},
                      Relay{"Tasks", suite::WM_CHANGE_TASKSACTIVE, 9, Count<SlotTasks>, 9},
                      Relay{"BusySmsNeedsTheOption", suite::WM_PowerButtonHangUp, 0,
                            [](const Observed& s) -> int { return s.call.busySmsOffered; }, 0}),
    [](const ::testing::TestParamInfo<Relay>& info) { return std::string(info.param.name); });

// The counterpart of the row MmsOnlyWithShowMms: the same message with the same count of 2 leaves
// 0 there, and lands as 2 here once the setting is on. The setting has to be in place before the
// relay arrives.
TEST_F(LockScreen, MmsCountsWithShowMms)
{
    OnKelvo([] { lockSettings.ShowMMS = 1; });
    FromService(suite::WM_CHANGE_MESSAGINGMMSUNREAD, 2);
    EXPECT_EQ(Read(unreadRow).counts[SlotMms], 2u);
}

// A count that goes to 0 on the lock screen takes back only its own pick.
struct DroppedCount {
    const char* name;
    PendingView picked;
    // Tells apart the picks that share PendingMessage. The reminder and tasks rows set it to
    // MessageSms, so ReminderPickStaysForSms also proves that a matching kind alone does not let
    // the SMS count clear another view's pick.
    MessageKind kind;
    UINT message;
    // PendingNone where the count owns the pick, otherwise the same value as picked.
    PendingView pickedAfter;
};

class CountToZero : public LockScreen, public ::testing::WithParamInterface<DroppedCount> {};

TEST_P(CountToZero, ClearsOnlyThatSlotsPick)
{
    const DroppedCount& c = GetParam();
    // The pick is written straight into the state on the lock screen's thread, so the relay of 0
    // is the only message that can change it. The mode is checked as well, because a dropped count
    // must not leave the lock screen.
    OnKelvo([&] {
        lockState.pendingView = c.picked;
        lockState.messageKind = c.kind;
    });
    FromService(c.message, 0);
    EXPECT_EQ(State().pendingView, c.pickedAfter);
    EXPECT_EQ(State().screenMode, ModeLock);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountToZero,
    ::testing::Values(
        DroppedCount{"SmsPickGoes", PendingMessage, MessageSms, suite::WM_CHANGE_MESSAGINGSMSUNREAD, PendingNone},
        DroppedCount{"MmsPickStaysForSms", PendingMessage, MessageMms, suite::WM_CHANGE_MESSAGINGSMSUNREAD,
                     PendingMessage},
        DroppedCount{"EmailPickGoes", PendingMessage, MessageEmail, suite::WM_CHANGE_MESSAGINGTOTALEMAILUNREAD,
                     PendingNone},
        DroppedCount{"SmsPickStaysForEmail", PendingMessage, MessageSms, suite::WM_CHANGE_MESSAGINGTOTALEMAILUNREAD,
                     PendingMessage},
        DroppedCount{"ReminderPickStaysForSms", PendingReminder, MessageSms, suite::WM_CHANGE_MESSAGINGSMSUNREAD,
                     PendingReminder},
        DroppedCount{"ReminderPickGoes", PendingReminder, MessageSms, suite::WM_CHANGE_REMINDER, PendingNone},
        DroppedCount{"TasksPickStaysForReminders", PendingTasks, MessageSms, suite::WM_CHANGE_REMINDER, PendingTasks}),
    [](const ::testing::TestParamInfo<DroppedCount>& info) { return std::string(info.param.name); });

// The timers that keep the lock in front: how many times it is shown again.
struct KeepInFront {
    const char* name;
    UINT message;
    WPARAM wParam;
    // Deliberately longer than the expected showings need. For RepeatLock 400 * 12 is 4800 ms,
    // room for 12 steps of 400 ms, yet 9 showings are expected; a timer that failed to stop by
    // itself would give a higher count.
    int advanceMs;
    int showings;
};

class InFront : public LockScreen, public ::testing::WithParamInterface<KeepInFront> {};

TEST_P(InFront, ShowsTheLockAgainAsOftenAsItShould)
{
    FromService(WM_SETFOCUS, 0);
    // Throws away what the service heard because of the focus message, so that the count below
    // starts with the message under test.
    ServiceSaw();
    FromService(GetParam().message, GetParam().wParam);
    device.Advance(GetParam().advanceMs);
    std::vector<UINT> seen = ServiceSaw();
    // The service hears WM_Locked for a showing, so the showings are counted by that message and
    // others in the list are ignored.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_Locked)), GetParam().showings);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InFront,
    ::testing::Values(KeepInFront{"RepeatLockNineTimes", suite::WM_RepeatLock, 0, 400 * 12, 9},
                      KeepInFront{"ReminderWithoutCountSixTimes", suite::WM_ShowNotification, 0, 500 * 10, 6},
                      KeepInFront{"ReminderViewSixTimes", suite::WM_ShowNotification, 1, 500 * 10, 6},
                      KeepInFront{"MessageViewSixTimes", suite::WM_ShowMessage, 0, 500 * 10, 6}),
    [](const ::testing::TestParamInfo<KeepInFront>& info) { return std::string(info.param.name); });

// Unlike the InFront tests, no WM_SETFOCUS comes first, and 5000 ms of timers then send the
// service nothing. The message itself is still handled: wParam 1 leaves MessageMms as the kind.
TEST_F(LockScreen, ViewTimersStopWhenUnlocked)
{
    FromService(suite::WM_ShowMessage, 1);
    device.Advance(5000);
    EXPECT_TRUE(ServiceSaw().empty());
    EXPECT_EQ(State().messageKind, MessageMms);
}

TEST_F(LockScreen, DpadSlidesTheKnobToTheEndAndUnlocks)
{
    OnKelvo([] { lockSettings.DpadOn = 1; });
    FromService(WM_SETFOCUS, 0);
    ServiceSaw();
    // 0x27 is the right arrow key. The press only starts the slide; the unlock comes later, from
    // the animation timer.
    FromService(WM_KEYDOWN, 0x27);
    EXPECT_TRUE(Read(slider).autoSlide);
    // Twelve frames of 66 ms, 792 ms in all, are enough for the whole slide. Afterwards the
    // service must have heard WM_Unlocked once and nothing else, and the knob must be back at its
    // start.
    device.Advance(66 * 12);
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_EQ(ServiceSaw(), std::vector<UINT>{suite::WM_Unlocked});
    EXPECT_EQ(lockLayout.knobX, lockLayout.knobStartX);
}

// Same key and same 792 ms as the test above, but DpadOn is not set here, so the lock must still
// be active at the end.
TEST_F(LockScreen, WithoutDpadTheRightKeyDoesNothing)
{
    FromService(WM_SETFOCUS, 0);
    FromService(WM_KEYDOWN, 0x27);
    device.Advance(66 * 12);
    EXPECT_TRUE(State().lockScreenActive);
}

TEST_F(LockScreen, AReleasedKnobSpringsBackByItsStep)
{
    FromService(WM_SETFOCUS, 0);
    int positions[3];
    // The slide-in laid the screen out for this phone; the knob's rest is the fixture's.
    OnKelvo([] {
        lockLayout.knobStartX = 40;
        lockLayout.knobX = 150;
    });
    // One frame per turn, with the knob read in between. Each frame takes 32 off: 150 becomes 118,
    // then 86, then 54.
    for (int& x : positions) {
        device.Advance(66);
        kelvo.Run([&] { x = lockLayout.knobX; });
    }
    EXPECT_EQ(positions[0], 118);
    EXPECT_EQ(positions[1], 86);
    EXPECT_EQ(positions[2], 54);
    // A further full step from 54 would give 22, beyond the rest position of 40. The knob must
    // stop at 40 instead and stay there through the remaining frames.
    device.Advance(66 * 3);
    kelvo.Run([&] { positions[0] = lockLayout.knobX; });
    EXPECT_EQ(positions[0], 40);
}

TEST_F(LockScreen, AnswerWaitsForTheNextTurn)
{
    FromService(WM_SETFOCUS, 0);
    ServiceSaw();
    OnKelvo([] { AnswerAtEnd(); });
    // Take is used instead of ServiceSaw because the check needs wParam too, and ServiceSaw gives
    // only message numbers.
    std::vector<fixture::Seen> seen = device.Take();
    // Must be an ASSERT: seen[0] is read next, and that would be out of bounds on an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(suite::WM_PhoneKey));
    EXPECT_EQ(seen[0].wParam, 0x70u);
    EXPECT_FALSE(Read(slider).knobFrozen);
    EXPECT_EQ(lockLayout.knobX, lockLayout.knobEndX);
}

TEST_F(LockScreen, EndCallerResetsTheSliderOnlyOnTheCallScreens)
{
    for (ScreenMode mode : {ModeDialing, ModeEmergencyDialer}) {
        OnKelvo([&] {
            lockState.screenMode = mode;
            // The knob and the shine are both moved off their reset values first, otherwise a
            // reset could not be told from no change.
            lockLayout.knobX = 300;
            slider.shineStep = ShineStepHeld;
        });
        FromService(suite::WM_EndCaller, 0);
        bool reset = false;
        // True only if both the knob and the shine went back, which is expected for ModeDialing
        // and not for ModeEmergencyDialer.
        kelvo.Run([&] { reset = lockLayout.knobX == lockLayout.knobStartX && slider.shineStep == 0; });
        EXPECT_EQ(reset, mode == ModeDialing) << static_cast<int>(mode);
    }
}

TEST_F(LockScreen, TheServiceStopsTheTimersOfALockedDarkScreen)
{
    FromService(WM_SETFOCUS, 0);
    // Without a running timer here the last check would pass without proving anything. The two
    // messages below differ only in lParam: 0 leaves the timer running, 1 stops it.
    ASSERT_TRUE(Read(lockTimers).screenTimerRunning);
    FromService(suite::WM_TarnelLocked, 1, 0);
    EXPECT_TRUE(Read(lockTimers).screenTimerRunning);
    FromService(suite::WM_TarnelLocked, 1, 1);
    EXPECT_FALSE(Read(lockTimers).screenTimerRunning);
}

TEST_F(LockScreen, NoAnimationStartsWhileTheServiceKeepsTheDisplayOff)
{
    FromService(WM_SETFOCUS, 0);
    FromService(suite::WM_StopAllTimer);
    // The display is resumed by hand, so that lParam alone decides below: the same Wi-Fi relay
    // starts no timer with 1 and starts it with 0.
    OnKelvo([] { mainDisplay.Resume(); });
    FromService(suite::WM_CHANGE_SN_WIFI, 2, 1);
    EXPECT_FALSE(Read(lockTimers).screenTimerRunning);
    FromService(suite::WM_CHANGE_SN_WIFI, 2, 0);
    EXPECT_TRUE(Read(lockTimers).screenTimerRunning);
}

}  // namespace

namespace {

// The emergency dialer's status line, rendered plain or as halo text.
class EmergencyStatus : public LockScreen, public ::testing::WithParamInterface<BYTE> {
protected:
    EmergencyStatus()
    {
        // ASSERT_EQ needs a function that returns void, which a constructor is not, so it sits in
        // the lambda. If it fails it leaves only the lambda: the settings after it are skipped,
        // but the test body still runs. The mode is set because the emergency messages change
        // nothing outside the dialer.
        OnKelvo([&] {
            BYTE mode = DisplayModeRawBuffer;
            ASSERT_EQ(mainDisplay.Init(kelvoWindow, mode), 1);
            pinPad.titleHeight = 24;
            lockSettings.TextShadow = GetParam();
            lockState.screenMode = ModeEmergencyDialer;
        });
    }
    ~EmergencyStatus() override
    {
        // Undoes the constructor on the lock screen's thread, the status picture before the
        // display. This runs before the base fixture's destructor.
        kelvo.Run([] {
            pinPadPictures.dialerStatus.Reset(true);
            mainDisplay.Shutdown();
        });
    }
    // Returns 0 when the picture has no pixels, so a width above 0 means that a status line was
    // rendered.
    LONG StatusWidth()
    {
        LONG width = 0;
        kelvo.Run([&] { width = pinPadPictures.dialerStatus.HasPixels() ? pinPadPictures.dialerStatus.width : 0; });
        return width;
    }
};

TEST_P(EmergencyStatus, FollowsTheCall)
{
    FromService(suite::WM_Dialing);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyCalling);
    LONG calling = StatusWidth();
    EXPECT_GT(calling, 0);
    FromService(suite::WM_TalkingChanged);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyConnected);
    LONG connected = StatusWidth();
    EXPECT_GT(connected, 0);
    // The width stands in for the text: a different width shows that the line was drawn anew for
    // the connected call and not left over from dialing.
    EXPECT_NE(connected, calling);
    // The seconds count from the connection: 3000 ms later callSeconds is 3.
    device.Advance(3000);
    EXPECT_EQ(Read(dialer).callSeconds, 3u);
    FromService(suite::WM_CallBusy);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyIdle);
    EXPECT_GT(StatusWidth(), 0);
}

INSTANTIATE_TEST_SUITE_P(TextShadow, EmergencyStatus, ::testing::Values(0, 1, 2));

// The same two messages that drive FollowsTheCall, sent in ModeLock: neither the call state nor
// the mode may move.
TEST_F(LockScreen, EmergencyMessagesChangeNothingOutsideTheDialer)
{
    FromService(suite::WM_TalkingChanged);
    FromService(suite::WM_Dialing);
    EXPECT_EQ(Read(dialer).emergencyCallState, EmergencyIdle);
    EXPECT_EQ(State().screenMode, ModeLock);
}

}  // namespace

namespace {

struct RingingCase {
    const char* name;
    DWORD phoneStatus;
    BYTE busySmsOffered;
    bool kelvoInFront;
};

class Ringing : public LockScreen, public ::testing::WithParamInterface<RingingCase> {};

// While the phone rings the call screen takes the front back on every frame.
TEST_P(Ringing, KeepsTheCallScreenInFront)
{
    device.UseDriver();
    HKEY key = nullptr;
    // RegCreateKeyEx opens the key if it is already there, so the status can be written either
    // way. It has to be written before the frame that is under test.
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    DWORD status = GetParam().phoneStatus;
    RegSetValueEx(key, u"Status", 0, REG_DWORD, reinterpret_cast<BYTE*>(&status), sizeof status);
    RegCloseKey(key);
    OnKelvo([&] {
        ShowWindow(kelvoWindow, SW_SHOW);
        lockState.screenMode = ModeIncomingCall;
        callScreen.busySmsOffered = GetParam().busySmsOffered;
        mainDisplay.Resume();
        // The front is taken back from a frame, so the screen timer must run; the mode is set by
        // hand and no incoming call message is sent.
        EnsureScreenTimer(0);
    });
    HWND other = service.NewWindow("other");
    device.UseDriver();
    // Proves that the other window really took the front. Otherwise the lock screen could be in
    // front at the end without having done anything.
    ASSERT_EQ(GetForegroundWindow(), other);
    // A single 66 ms frame must be enough to take the front back.
    device.Advance(66);
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow() == kelvoWindow, GetParam().kelvoInFront);
}

// The second and third rows each change one value of the first: the status drops to 0, or the busy
// SMS is offered while the status is still 0x10000. Either one is enough to leave the other window
// in front.
INSTANTIATE_TEST_SUITE_P(Table, Ringing,
                         ::testing::Values(RingingCase{"WhileRinging", 0x10000, 0, true},
                                           RingingCase{"NotAfterTheCall", 0, 0, false},
                                           RingingCase{"NotWhenTheBusySmsIsOffered", 0x10000, 1, false}),
                         [](const ::testing::TestParamInfo<RingingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
