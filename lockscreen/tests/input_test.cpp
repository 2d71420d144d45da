// Touch and keys by screen mode: taps on the lock screen (through the clock
// switch, the tap whose effect shows without other panels), the views'
// hold-to-close, the knob's hit area, the music keys, the call keys and the
// power-off screen's Cancel.
#include "lockscreen/tests/laid_out_fixture.h"

#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/music_player.h"

using lockfixture::LaidOutLockScreen;
using lockfixture::NamedRecorder;

namespace {

class Input : public LaidOutLockScreen {
protected:
    explicit Input(const std::string& profile = "qvga") : LaidOutLockScreen(profile) {}
    // What the window of that name received since the last call.
    std::vector<fixture::Seen> SeenBy(const std::string& window)
    {
        // Take hands over the messages of all windows, and those for other windows are dropped
        // here. A test that needs two windows cannot call this once for each.
        std::vector<fixture::Seen> mine;
        for (const fixture::Seen& s : device.Take())
            if (s.window == window) mine.push_back(s);
        return mine;
    }
};

struct TapCase {
    const char* name;
    int heldMs;
    // Scaled before use, so the limit on movement is tested at the same units in both densities.
    int movedUnits;  // scale units right of the press
    const char16_t* clock2Path;
    bool switches;
};

// The profile has to be in the parameter beside the case, because the fixture's constructor needs
// it before the test body runs.
class ClockTap : public Input, public ::testing::WithParamInterface<std::tuple<const char*, TapCase>> {
protected:
    ClockTap() : Input(std::get<0>(GetParam())) {}
};

TEST_P(ClockTap, SwitchesOnlyOnARealTap)
{
    const TapCase& c = std::get<1>(GetParam());
    OnKelvo([&] { wcscpy(lockSettings.Clock2Path, c.clock2Path); });
    // The press point is scaled like the movement, so it meets the clock at either density.
    Tap(Scaled(60), Scaled(20), c.heldMs, Scaled(c.movedUnits));
    std::u16string folder;
    BYTE second = 0;
    kelvo.Run([&] {
        folder = lockSettings.ClockPath;
        second = lockClock.secondClockShown;
    });
    EXPECT_EQ(second, c.switches ? 1 : 0);
    // A switch puts the second path into ClockPath itself; without one the first clock's folder
    // stays.
    EXPECT_EQ(folder, c.switches ? c.clock2Path : u"clock\\");
}

// The rows sit on the limits: 50 ms is too short and 100 ms is enough, 19 units of movement still
// make a tap and 20 do not. With an empty second path there is nothing to switch to, however good
// the tap.
INSTANTIATE_TEST_SUITE_P(Table, ClockTap,
                         ::testing::Combine(::testing::Values("qvga", "vga"),
                                            ::testing::Values(TapCase{"Tap", 100, 0, u"clockA\\", true},
                                                              TapCase{"Under50Ms", 50, 0, u"clockA\\", false},
                                                              TapCase{"Moved19", 100, 19, u"clockA\\", true},
                                                              TapCase{"Moved20", 100, 20, u"clockA\\", false},
                                                              TapCase{"EmptyClock2Path", 100, 0, u"", false})),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, TapCase>>& info) {
                             // Gives names such as qvga_Tap, which keeps the same case apart in
                             // the two profiles.
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_F(Input, ASecondTapGoesBackToTheFirstClock)
{
    OnKelvo([] { wcscpy(lockSettings.Clock2Path, u"clockA\\"); });
    // Plain coordinates will do here, as the fixture runs at its default qvga profile.
    Tap(60, 20, 100);
    Tap(60, 20, 100);
    std::u16string folder;
    kelvo.Run([&] { folder = lockSettings.ClockPath; });
    EXPECT_EQ(folder, u"clock\\");
    // Neither tap may have opened another screen on the way.
    EXPECT_EQ(State().screenMode, ModeLock);
}

// A press that started nowhere tappable (the status bar) is no tap.
TEST_F(Input, AReleaseWithoutItsOwnPressIsNoTap)
{
    // With a second clock set, a release wrongly taken for a tap would show as a switch.
    OnKelvo([] { wcscpy(lockSettings.Clock2Path, u"clockA\\"); });
    Pen(WM_LBUTTONDOWN, 60, 2);
    // Long enough for a tap, and the pen moves only 18 pixels, so the place of the press is what
    // rules it out.
    device.Advance(100);
    Pen(WM_LBUTTONUP, 60, 20);
    // Starts at the value that fails, so the check cannot pass without the read.
    BYTE second = 1;
    kelvo.Run([&] { second = lockClock.secondClockShown; });
    EXPECT_EQ(second, 0);
}

struct ViewCase {
    const char* name;
    ScreenMode mode;
    int heldMs;
    int movedUnits;
    bool closes;
};

class ViewHold : public Input, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewHold, ClosesOnlyOnALongStillPress)
{
    const ViewCase& c = GetParam();
    OnKelvo([&] {
        // A blank panel placed by hand covers x 20 to 220 and y 100 to 180 in units. The press at
        // 60, 140 is inside, and so is a release 20 units further right, so movement alone decides
        // those cases.
        popupPictures.panel.CreateBlank(mainDisplay, ScaleValue(200), ScaleValue(80), 0x40, false, 0);
        lockLayout.panelX = ScaleValue(20);
        lockLayout.panelY = ScaleValue(100);
        // The mode is set directly, without opening the view, so the panel's place above is the
        // one the press meets.
        lockState.screenMode = c.mode;
        popup.alpha = 32;
    });
    Tap(Scaled(60), Scaled(140), c.heldMs, Scaled(c.movedUnits));
    EXPECT_EQ(State().screenMode, c.closes ? ModeLock : c.mode);
}

// A view asks for a longer press than a tap: 200 ms is not enough and 250 ms is. The movement
// limit is again between 19 and 20 units.
INSTANTIATE_TEST_SUITE_P(Table, ViewHold,
                         ::testing::Values(ViewCase{"MessageHeld", ModeMessage, 250, 0, true},
                                           ViewCase{"MessageShortPress", ModeMessage, 200, 0, false},
                                           ViewCase{"ReminderMoved", ModeReminder, 250, 20, false},
                                           ViewCase{"ReminderHeld", ModeReminder, 250, 19, true},
                                           ViewCase{"TasksHeld", ModeTasks, 300, 0, true},
                                           ViewCase{"MissedCallsHeld", ModeMissedCalls, 300, 0, true}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

struct KnobPress {
    const char* name;
    // 0 is the left edge, 1 the middle, 2 the right edge; -1 is half a width outside on the left.
    int dxHalfWidths;   // from the knob's left edge, in halves of its width
    int dyHalfHeights;  // from its top, in halves of its height
    BYTE noSoftKey;
    bool holds;
};

class KnobHitArea : public Input, public ::testing::WithParamInterface<KnobPress> {};

TEST_P(KnobHitArea, ReachesHalfAKnobAround)
{
    const KnobPress& c = GetParam();
    int x = 0, y = 0;
    kelvo.Run([&] {
        lockSettings.NoSoftKey = c.noSoftKey;
        // Multiplied before it is halved, so an odd width loses at most half a pixel: 3 halves of
        // 41 give 61, not 60.
        x = lockLayout.knobX + c.dxHalfWidths * lockLayout.knobWidth / 2;
        y = lockLayout.knobY + c.dyHalfHeights * KnobHeight() / 2;
    });
    // Only the press is sent, as the drag flag is set by it and a release could clear it again.
    Pen(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(Read(slider).knobDragging, c.holds ? 1 : 0);
}

// The reach is not the same on all sides. Half a knob to the left and above still holds, and so
// does the right edge, but half a width past the right edge does not, nor does the bottom edge.
// With NoSoftKey set even the middle does not start a drag.
INSTANTIATE_TEST_SUITE_P(Table, KnobHitArea,
                         ::testing::Values(KnobPress{"Middle", 1, 1, 0, true}, KnobPress{"HalfLeft", -1, 1, 0, true},
                                           KnobPress{"PastHalfLeft", -2, 1, 0, false},
                                           KnobPress{"HalfRight", 2, 1, 0, true},
                                           KnobPress{"PastHalfRight", 3, 1, 0, false},
                                           KnobPress{"HalfAbove", 1, -1, 0, true}, KnobPress{"Below", 1, 2, 0, false},
                                           KnobPress{"WithoutSoftKeys", 1, 1, 1, false}),
                         [](const ::testing::TestParamInfo<KnobPress>& info) { return std::string(info.param.name); });

struct VolumeKey {
    const char* name;
    int volume;
    UINT key;
    // The volume expected in the message, after the step and the clamp.
    int sent;
};

class MusicVolume : public Input, public ::testing::WithParamInterface<VolumeKey> {
protected:
    void Prepare() override
    {
        // A window under the player's name has to exist to receive the commands; what it gets is
        // recorded as "Tunara".
        NamedRecorder(device, service, suite::kMusicPlayerWindow, "Tunara");
        kelvo.Run([] {
            lockSettings.DpadOn = 1;
            musicPanel.active = 1;
            musicPanel.controlShown = 1;
        });
    }
};

TEST_P(MusicVolume, StepsAndClamps)
{
    OnKelvo([&] { musicPanel.volume = GetParam().volume; });
    // Called only to throw away what the setup sent, so that the count below covers the key alone.
    SeenBy("Tunara");
    FromService(WM_KEYDOWN, GetParam().key);
    std::vector<fixture::Seen> seen = SeenBy("Tunara");
    // Stops the test here, before seen[0] is read from an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(suite::MusicSetVolume));
    EXPECT_EQ(seen[0].lParam, std::to_string(GetParam().sent));
    // The key's release ends the volume change.
    FromService(WM_KEYUP, GetParam().key);
    seen = SeenBy("Tunara");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(suite::MusicVolumeDone));
}

// From 50 a step up gives 56 and a step down 46, so the steps differ: 6 up, 4 down. 98 + 6 would
// be 104 and is sent as 100; 2 - 4 would be -2 and is sent as 0.
INSTANTIATE_TEST_SUITE_P(Table, MusicVolume,
                         ::testing::Values(VolumeKey{"UpAt98", 98, 0x26, 100}, VolumeKey{"VolumeUpAt50", 50, 0x75, 56},
                                           VolumeKey{"DownAt2", 2, 0x28, 0}, VolumeKey{"VolumeDownAt50", 50, 0x76, 46}),
                         [](const ::testing::TestParamInfo<VolumeKey>& info) { return std::string(info.param.name); });

// Takes over the recorder and the active player from Prepare. Its tests use TEST_F and have no
// parameter, so they must not call GetParam.
class MusicKeys : public MusicVolume {};

// The play button acts on a release inside it; a release elsewhere does nothing.
TEST_F(MusicKeys, ThePlayButtonActsOnAReleaseInsideIt)
{
    int x = 0, y = 0, width = 0;
    OnKelvo([&] {
        lockSettings.TunaraControl = 1;
        LoadGfxImage(musicPictures.buttons[MusicPlayPicture], u"pplay.png");
        // Placed by hand after the layout, so the test knows the button's rectangle without asking
        // for it.
        lockLayout.musicPlayX = 100;
        lockLayout.musicButtonsY = 150;
        width = musicPictures.buttons[MusicPlayPicture].width;
        x = 100 + width / 2;
        y = 150 + musicPictures.buttons[MusicPlayPicture].height / 2;
    });
    // With a picture of no width both taps would be released at the same point and the second
    // would prove nothing.
    ASSERT_GT(width, 0);
    SeenBy("Tunara");
    Tap(x, y, 30);
    // Pressed in the middle and released a full width to the right, half a width outside the
    // button.
    Tap(x, y, 30, width);
    std::vector<WPARAM> commands;
    for (const fixture::Seen& s : SeenBy("Tunara")) commands.push_back(s.wParam);
    // Exactly one command for two taps. The 30 ms hold also shows that the button does not ask for
    // the longer press the clock needs.
    EXPECT_EQ(commands, std::vector<WPARAM>{suite::MusicPlayPause});
}

TEST_F(MusicKeys, ArrowsAndActionDriveThePlayer)
{
    std::vector<WPARAM> commands;
    // Left, right, return and the letter A. The last is no player key and must add nothing, so
    // four releases give three commands.
    for (UINT key : {0x25u, 0x27u, 0x0Du, 0x41u}) {
        FromService(WM_KEYUP, key);
        for (const fixture::Seen& s : SeenBy("Tunara")) commands.push_back(s.wParam);
    }
    EXPECT_EQ(commands, (std::vector<WPARAM>{suite::MusicPrevious, suite::MusicNext, suite::MusicPlayPause}));
}

// The unread icons: a real tap on an icon with a count picks its item.
struct UnreadTap {
    const char* name;
    DWORD count;  // when tapped
    int heldMs;
    int movedUnits;
    // PendingNone where the tap must be ignored.
    PendingView picked;
};

class UnreadPick : public Input, public ::testing::WithParamInterface<UnreadTap> {};

TEST_P(UnreadPick, TakesOnlyARealTapOnACount)
{
    const UnreadTap& c = GetParam();
    // Both counts arrive as messages, so the row is made up with an SMS icon as well and the
    // missed-call icon has to be looked for.
    FromService(suite::WM_CHANGE_MESSAGINGSMSUNREAD, 3);
    FromService(suite::WM_CHANGE_PHONEMISSEDCALLS, 2);
    int x = -1, y = -1;
    kelvo.Run([&] {
        const LockScreenLayout& l = lockLayout;
        y = (l.iconRowY + l.iconRowBottom) / 2;
        // Walks from the left to the first column that belongs to the missed calls, then aims half
        // an icon further in. Setting x ends the loop.
        for (int at = 0; at < screenWidth && x < 0; ++at)
            if (UnreadSlotAt(at, y) == SlotMissedCalls) x = at + lockLayout.unreadIconWidth / 2;
    });
    // x is still -1 if the slot was never found, and a tap there would make the ignored cases pass
    // for the wrong reason.
    ASSERT_GE(x, 0);
    // The icon still in place with its count gone.
    OnKelvo([&] { unreadRow.counts[SlotMissedCalls] = c.count; });
    Tap(x, y, c.heldMs, Scaled(c.movedUnits));
    EXPECT_EQ(State().pendingView, c.picked);
}

// The same limits as for the clock: 50 ms is too short and 20 units are too far.
INSTANTIATE_TEST_SUITE_P(Table, UnreadPick,
                         ::testing::Values(UnreadTap{"Tap", 2, 100, 0, PendingMissedCalls},
                                           UnreadTap{"Under50Ms", 2, 50, 0, PendingNone},
                                           UnreadTap{"Moved20", 2, 100, 20, PendingNone},
                                           UnreadTap{"NoCount", 0, 100, 0, PendingNone}),
                         [](const ::testing::TestParamInfo<UnreadTap>& info) { return std::string(info.param.name); });

// The hardware digit keys reach the pad's entry in the PIN pad and the
// dialer's number in the emergency dialer.
TEST_F(Input, DigitKeysReachThePadAndTheDialer)
{
    OnKelvo([] {
        LoadPinPad();
        lockState.screenMode = ModePassword;
        ClearPin();
    });
    FromService(WM_KEYUP, '7');
    // The letter A is no digit. The second place must still hold the terminating 0, which shows
    // the key was not entered.
    FromService(WM_KEYUP, 0x41);
    char first = 0, second = 1;
    kelvo.Run([&] {
        first = pinPad.enteredDigits[0];
        second = pinPad.enteredDigits[1];
    });
    EXPECT_EQ(first, '7');
    EXPECT_EQ(second, 0);
    OnKelvo([] {
        lockState.screenMode = ModeEmergencyDialer;
        // Emptied first, so that the number read below comes from these two keys alone.
        dialer.dialNumber[0] = 0;
    });
    FromService(WM_KEYUP, 0x61);  // numeric-pad 1
    // The numeric pad's 1 and the top row's 2 have different kinds of key codes but must end up as
    // plain digits in one number.
    FromService(WM_KEYUP, '2');
    std::u16string number;
    kelvo.Run([&] { number = dialer.dialNumber; });
    EXPECT_EQ(number, u"12");
}

// The call screens' keys, each after its own key-down flag.
struct CallKey {
    const char* name;
    ScreenMode mode;
    suite::CallKind kind;
    // Pointer to the flag the release handler looks at; which one depends on the key and the
    // screen, so each row names its own.
    BYTE CallScreenState::*pressed;
    UINT key;
    UINT message;
    // Not always the key itself: the up arrow is passed on as 0x75 and the talk key 0x72 as 0x70.
    WPARAM sent;
};

class CallKeys : public Input, public ::testing::WithParamInterface<CallKey> {};

TEST_P(CallKeys, ReachTheService)
{
    const CallKey& c = GetParam();
    OnKelvo([&] {
        lockState.screenMode = c.mode;
        callScreen.callKind = c.kind;
        // Stands for the key-down, which is not sent. Without the flag the release would be
        // ignored.
        callScreen.*c.pressed = 1;
    });
    FromService(WM_KEYUP, c.key);
    std::vector<fixture::Seen> seen = SeenBy("Tarnel2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, c.message);
    EXPECT_EQ(seen[0].wParam, c.sent);
    // The release uses up the flag, so a second release without a new press finds it cleared.
    EXPECT_EQ(Read(callScreen).*c.pressed, 0);
}

// The end key 0x73 appears twice because the message depends on the screen: WM_PhoneKey for a
// waiting call, WM_DialingKey while dialing. Both volume rows share callKeyDown.
INSTANTIATE_TEST_SUITE_P(
    Table, CallKeys,
    ::testing::Values(CallKey{"UpAsVolumeUp", ModeIncomingCall, suite::CallIncomingLocked,
                              &CallScreenState::callKeyDown, 0x26, suite::WM_PhoneKey, 0x75},
                      CallKey{"VolumeDown", ModeIncomingCall, suite::CallIncomingLocked, &CallScreenState::callKeyDown,
                              0x76, suite::WM_PhoneKey, 0x76},
                      CallKey{"TalkAnswers", ModeIncomingCall, suite::CallIncomingLocked,
                              &CallScreenState::leftButtonPressed, 0x72, suite::WM_PhoneKey, 0x70},
                      CallKey{"EndOnCallWaiting", ModeIncomingCall, suite::CallWaiting,
                              &CallScreenState::singleButtonPressed, 0x73, suite::WM_PhoneKey, 0x73},
                      CallKey{"EndWhileDialing", ModeDialing, suite::CallDialing, &CallScreenState::singleButtonPressed,
                              0x73, suite::WM_DialingKey, 0x73}),
    [](const ::testing::TestParamInfo<CallKey>& info) { return std::string(info.param.name); });

TEST_F(Input, AKeyWithoutItsKeyDownDoesNothingOnTheCallScreen)
{
    // Only the mode is set and no pressed flag, as when a key was pressed before the call screen
    // came up and is released on it.
    OnKelvo([] { lockState.screenMode = ModeIncomingCall; });
    FromService(WM_KEYUP, 0x72);
    FromService(WM_KEYUP, 0x26);
    EXPECT_TRUE(SeenBy("Tarnel2").empty());
}

TEST_F(Input, HapticPressVibratesOnlyWithTheOption)
{
    OnKelvo([] { HapticPress(); });
    // Nothing is sent while the option is off, and reading the record here leaves it empty for the
    // second half.
    EXPECT_TRUE(SeenBy("Tarnel2").empty());
    OnKelvo([] {
        lockSettings.HapticFeedback = 1;
        HapticPress();
    });
    std::vector<fixture::Seen> seen = SeenBy("Tarnel2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(suite::WM_Vibrate));
    EXPECT_EQ(seen[0].wParam, 35u);
}

// The power-off screen's Cancel closes it at once; elsewhere its 20 s restart.
class PowerOffCancel : public Input, public ::testing::WithParamInterface<bool> {};

TEST_P(PowerOffCancel, ClosesOnlyInsideTheButton)
{
    const bool inside = GetParam();
    int x = 0, y = 0;
    OnKelvo([&] {
        // Loaded before the point is worked out, which needs the button's width and height.
        LoadGfxImage(powerOffPictures.button, u"buttonG.png");
        lockState.screenMode = ModeShutDown;
        overlayReturn.savedForegroundWindow = program.mainWindow;
        // Only the release is sent below, so the press is marked by hand.
        callScreen.singleButtonPressed = 1;
        // A quarter of the width is well inside; the full width is the first column past the right
        // edge.
        x = lockLayout.sliderBarX + (inside ? powerOffPictures.button.width / 4 : powerOffPictures.button.width);
        y = screenHeight - ScaleValue(47) + powerOffPictures.button.height / 2;
    });
    Pen(WM_LBUTTONUP, x, y);
    EXPECT_EQ(State().screenMode, inside ? ModeLock : ModeShutDown);
    // In the outside case this is the restart that closes the screen. After Cancel the screen is
    // already closed, and the same 20 s must not bring it back.
    device.Advance(20000);
    EXPECT_EQ(State().screenMode, ModeLock);
}

INSTANTIATE_TEST_SUITE_P(Table, PowerOffCancel, ::testing::Values(true, false));

}  // namespace
