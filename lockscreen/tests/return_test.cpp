// Closing the overlays: each view and prompt goes back to the plain lock
// screen, the system's reminder bubble and message notification go with
// them when asked to, the volume overlay never hides a locked screen and
// does not open over the PIN pad, and the power-off slider returns to
// where it was opened.
#include "lockscreen/tests/laid_out_fixture.h"

#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/volume.h"
#include "platform/notification.h"

using lockfixture::LaidOutLockScreen;
using lockfixture::NamedRecorder;

namespace {

// The two class ids differ in a single digit of their first field, 5B against 5A at its end, so
// they are easily mixed up when edited.
constexpr CLSID SmsClass = {0xA877D65B, 0x239C, 0x47a7, {0x93, 0x04, 0x0D, 0x34, 0x7F, 0x58, 0x04, 0x08}};
constexpr CLSID EmailClass = {0xA877D65A, 0x239C, 0x47a7, {0x93, 0x04, 0x0D, 0x34, 0x7F, 0x58, 0x04, 0x08}};

class Return : public LaidOutLockScreen {
protected:
    std::vector<fixture::Seen> SeenBy(const std::string& window)
    {
        // Entries for other windows that come out of the same Take are not returned, so a test
        // that needs several windows has to read the log itself.
        std::vector<fixture::Seen> mine;
        for (const fixture::Seen& s : device.Take())
            if (s.window == window) mine.push_back(s);
        return mine;
    }
    // A failed ASSERT leaves only this helper and not the test that called it, and it needs a
    // function that returns void.
    void AddNotification(const CLSID& clsid, DWORD id)
    {
        device.UseDriver();
        SHNOTIFICATIONDATA data{};
        data.cbStruct = sizeof data;
        data.dwID = id;
        data.clsid = clsid;
        data.pszTitle = u"New message";
        ASSERT_EQ(SHNotificationAdd(&data), S_OK);
    }
    bool HasNotification(const CLSID& clsid, DWORD id)
    {
        device.UseDriver();
        SHNOTIFICATIONDATA data{};
        // On success the call allocates the title and the HTML text for the caller, who has to
        // release both with LocalFree; a null pointer is harmless there. On failure there is
        // nothing to release.
        HRESULT result = SHNotificationGetData(&clsid, id, &data);
        if (result != S_OK) return false;
        LocalFree(const_cast<WCHAR*>(data.pszHTML));
        LocalFree(const_cast<WCHAR*>(data.pszTitle));
        return true;
    }
};

// The pick differs by kind: it survives the closing of a busy-SMS prompt but goes with a view,
// since there it stood for the view that was open.
struct Overlay {
    const char* name;
    ScreenMode mode;
    PendingView pendingAfter;
};

class EveryOverlay : public Return, public ::testing::WithParamInterface<Overlay> {};

TEST_P(EveryOverlay, GoesBackToThePlainLockScreen)
{
    // The state is set by hand and no view is loaded, so this covers the closing alone. The
    // missed-calls pick is there to show whether it gets lost.
    OnKelvo([&] {
        lockState.screenMode = GetParam().mode;
        popup.alpha = 32;
        lockState.pendingView = PendingMissedCalls;
        AllToNormal();
    });
    LockState after = State();
    EXPECT_EQ(after.screenMode, ModeLock);
    EXPECT_EQ(Read(popup).alpha, 0);
    EXPECT_EQ(after.pendingView, GetParam().pendingAfter);
    EXPECT_TRUE(KelvoVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, EveryOverlay,
                         ::testing::Values(Overlay{"BusySms", ModeBusySms, PendingMissedCalls},
                                           Overlay{"BusySmsOverApp", ModeBusySmsOverApp, PendingMissedCalls},
                                           Overlay{"Reminder", ModeReminder, PendingNone},
                                           Overlay{"Message", ModeMessage, PendingNone},
                                           Overlay{"Tasks", ModeTasks, PendingNone},
                                           Overlay{"MissedCalls", ModeMissedCalls, PendingNone}),
                         [](const ::testing::TestParamInfo<Overlay>& info) { return std::string(info.param.name); });

// An alpha of 20 is neither hidden nor fully shown, so a reset in either direction would be
// noticed. The second call checks that closing twice is as harmless as once.
TEST_F(Return, OnThePlainLockScreenNothingChanges)
{
    OnKelvo([] {
        popup.alpha = 20;
        lockState.pendingView = PendingTasks;
        AllToNormal();
        AllToNormal();
    });
    EXPECT_EQ(Read(popup).alpha, 20);
    EXPECT_EQ(State().pendingView, PendingTasks);
    EXPECT_TRUE(device.Take().empty());
}

TEST_F(Return, AReminderTakesTheSystemBubbleAlongOnlyWhenAsked)
{
    NamedRecorder(device, service, u"WinCENotify", "WinCENotify");
    // The round with the setting off comes first and must leave the bubble's window without any
    // message; the round with it on must send exactly one.
    for (BYTE autoDismiss : {0, 1}) {
        OnKelvo([&] {
            lockSettings.AutoDismissNotification = autoDismiss;
            lockState.screenMode = ModeReminder;
            Notify2Normal();
        });
        std::vector<fixture::Seen> seen = SeenBy("WinCENotify");
        ASSERT_EQ(seen.size(), autoDismiss ? 1u : 0u);
        if (!autoDismiss) continue;
        EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(seen[0].wParam, 0x200Bu);
        // The log keeps lParam as decimal text, so 0xF000 is compared as "61440".
        EXPECT_EQ(seen[0].lParam, std::to_string(0xF000));
    }
}

// Notifications of both kinds are present, and messageKind alone decides which goes: closing an
// e-mail view must leave the SMS one in place.
TEST_F(Return, AMessageViewRemovesTheNotificationOfItsKind)
{
    AddNotification(SmsClass, 7);
    AddNotification(EmailClass, 9);
    OnKelvo([] {
        lockSettings.AutoDismissNotification = 1;
        lockState.messageKind = MessageEmail;
        lockState.screenMode = ModeMessage;
        Msg2Normal();
    });
    EXPECT_TRUE(HasNotification(SmsClass, 7));
    EXPECT_FALSE(HasNotification(EmailClass, 9));
}

TEST_F(Return, WithoutANotificationNothingIsRemoved)
{
    AddNotification(EmailClass, 3);
    // Only the e-mail notification exists while the kind is SMS. The result starts as true, so the
    // false below has to come from the call.
    bool removed = true;
    OnKelvo([&] {
        lockState.messageKind = MessageSms;
        removed = RemoveMessageNotification();
    });
    EXPECT_FALSE(removed);
    EXPECT_TRUE(HasNotification(EmailClass, 3));
}

TEST_F(Return, TheVolumeOverlayOverAProgramHandsTheFrontBack)
{
    HWND other = service.NewWindow("other");
    OnKelvo([&] {
        // With no lock screen active, closing has three things to do: tell the service, hide the
        // window and bring the saved window back to the front.
        lockState.lockScreenActive = 0;
        lockState.screenMode = ModeRingerVolume;
        overlayReturn.savedForegroundWindow = other;
        VolumeControl2Normal();
    });
    std::vector<UINT> seen = ServiceSaw();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_VolumeControl)), 1);
    EXPECT_FALSE(KelvoVisible());
    device.UseDriver();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_EQ(State().screenMode, ModeLock);
}

// Closed over a locked screen the overlay goes back to the mode it opened
// over and the lock screen stays.
TEST_F(Return, TheVolumeOverlayNeverHidesALockedScreen)
{
    bool began = false;
    OnKelvo([&] {
        lockState.screenMode = ModeMessage;
        // BeginVolumeOverlay notes the mode it opens over, so it has to run while the message view
        // is still the mode. Called after the next line it would note the volume mode, and closing
        // would return to that.
        began = BeginVolumeOverlay();
        lockState.screenMode = ModeInCallVolume;
        // The program's own window is the saved one here, as the overlay was opened over the lock
        // screen itself.
        overlayReturn.savedForegroundWindow = program.mainWindow;
        VolumeControl2Normal();
    });
    EXPECT_TRUE(began);
    EXPECT_TRUE(KelvoVisible());
    EXPECT_EQ(State().screenMode, ModeMessage);
    EXPECT_TRUE(State().lockScreenActive);
    EXPECT_EQ(Read(overlayReturn).savedForegroundWindow, nullptr);
}

TEST_F(Return, TheVolumeOverlayIsRefusedOverThePinPadAndTheDialer)
{
    // Both ways in are tried for each mode. If either changed the mode, the overlay would replace
    // the PIN pad or the dialer, and closing it could lead away from them.
    for (ScreenMode mode : {ModePassword, ModeEmergencyDialer}) {
        bool began = true;
        OnKelvo([&] {
            lockState.screenMode = mode;
            began = BeginVolumeOverlay();
            StartVolumeControl();
        });
        EXPECT_FALSE(began);
        EXPECT_EQ(State().screenMode, mode);
    }
}

struct ShutDownCase {
    const char* name;
    bool overLockScreen;
};

class ShutDownReturn : public Return, public ::testing::WithParamInterface<ShutDownCase> {};

TEST_P(ShutDownReturn, GoesBackToWhereItWasOpened)
{
    // A second window exists only in the case over a program; over the lock screen the program's
    // own main window is saved instead, and closing tells the two cases apart by it.
    HWND other = GetParam().overLockScreen ? nullptr : service.NewWindow("other");
    int knobWidth = 0, expectedWidth = 0;
    OnKelvo([&] {
        // Read before the knob is replaced. The next two lines leave the knob as the power-off
        // screen does, with another picture and no valid width, so the old width can only return
        // if closing loads and measures the lock screen's knob again.
        expectedWidth = lockLayout.knobWidth;
        LoadGfxImage(sliderPictures.knob, u"arrowR.png");
        lockLayout.knobWidth = 0;
        overlayReturn.previousScreenMode = ModeMessage;
        lockState.screenMode = ModeShutDown;
        overlayReturn.savedForegroundWindow = GetParam().overLockScreen ? program.mainWindow : other;
        lockSettings.BlankScreen = 1;
        ShutDown2Normal(SliderExit::AtOnce);
        knobWidth = lockLayout.knobWidth;
    });
    EXPECT_EQ(State().screenMode, ModeMessage);
    EXPECT_EQ(knobWidth, expectedWidth);
    EXPECT_EQ(KelvoVisible(), GetParam().overLockScreen);
    std::vector<fixture::Seen> seen = SeenBy("Tarnel2");
    // Has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, static_cast<UINT>(suite::WM_PowerOffSlider));
    // 1 means closed, the same value that the service sends to close the slider.
    EXPECT_EQ(seen.back().wParam, 1u);
    // Over the lock screen the backlight-off countdown runs again.
    device.Advance(17000);
    std::vector<UINT> later = ServiceSaw();
    EXPECT_EQ(std::count(later.begin(), later.end(), static_cast<UINT>(suite::WM_OffDisplay)),
              GetParam().overLockScreen ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ShutDownReturn,
                         ::testing::Values(ShutDownCase{"OverTheLockScreen", true},
                                           ShutDownCase{"OverAProgram", false}),
                         [](const ::testing::TestParamInfo<ShutDownCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
