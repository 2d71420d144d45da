// Reaching the service and the phone program: the dial keys of the
// emergency dialer, and a lock screen that goes on alone without a service.
#include "lockscreen/tests/lock_fixture.h"

#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/timers.h"

using lockfixture::LockScreen;

namespace {

struct DialKey {
    const char* name;
    EmergencyCallState state;
    UINT key;
    std::string receiver;
    UINT message;
    WPARAM sent;
};

// Adds a window for the phone program to the fixture, so that SendDialKey has a second place to
// send to besides the service.
class DialKeys : public LockScreen, public ::testing::WithParamInterface<DialKey> {
protected:
    DialKeys() : phone(device.Start("phone"))
    {
        phone.Run([&] {
            WNDCLASS windowClass{};
            windowClass.lpfnWndProc = fixture::RecordingProc;
            windowClass.lpszClassName = suite::kPhoneWindowClass;
            RegisterClass(&windowClass);
            // Created inside phone.Run so that the window belongs to the phone program;
            // RecordingProc puts what arrives into the recorder.
            HWND window = CreateWindowEx(0, suite::kPhoneWindowClass, u"Phone", 0, 0, 0, 10, 10, nullptr, nullptr,
                                         nullptr, nullptr);
            // The lock guards the recorder's names; the one entered here is what Seen::window
            // shows.
            std::lock_guard<std::mutex> guard(device.recorder().lock);
            device.recorder().names[window] = "MSCprog";
        });
        // Drops what the set-up recorded, as the test counts on exactly one message.
        device.Take();
    }
    fixture::Program& phone;
};

TEST_P(DialKeys, GoWhereTheCallIs)
{
    const DialKey& k = GetParam();
    int result = 0;
    OnKelvo([&] {
        dialer.emergencyCallState = k.state;
        result = SendDialKey(k.key);
    });
    EXPECT_EQ(result, 1);
    std::vector<fixture::Seen> seen = device.Take();
    // Exactly one message also means the other receiver got none; stopping here keeps seen[0] from
    // reading an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, k.receiver);
    EXPECT_EQ(seen[0].message, k.message);
    EXPECT_EQ(seen[0].wParam, k.sent);
}

// In these rows only the connected state leads to the phone program, which gets characters: 0x77
// arrives as '*'. While calling or idle the service gets the key code unchanged, 0x77 as 0x77.
INSTANTIATE_TEST_SUITE_P(
    Table, DialKeys,
    ::testing::Values(DialKey{"StarDuringTheCall", EmergencyConnected, 0x77, "MSCprog", suite::WM_PhoneDialKey, '*'},
                      DialKey{"PoundDuringTheCall", EmergencyConnected, 0x78, "MSCprog", suite::WM_PhoneDialKey, '#'},
                      DialKey{"DigitDuringTheCall", EmergencyConnected, '5', "MSCprog", suite::WM_PhoneDialKey, '5'},
                      DialKey{"StarBeforeTheCall", EmergencyCalling, 0x77, "Tarnel2", suite::WM_DtmfTone, 0x77},
                      DialKey{"DigitWithoutACall", EmergencyIdle, '1', "Tarnel2", suite::WM_DtmfTone, '1'}),
    [](const ::testing::TestParamInfo<DialKey>& info) { return std::string(info.param.name); });

TEST_F(LockScreen, DialKeyWithoutThePhoneProgramFails)
{
    int result = 1;
    OnKelvo([&] {
        dialer.emergencyCallState = EmergencyConnected;
        result = SendDialKey('3');
    });
    EXPECT_EQ(result, 0);
}

TEST_F(LockScreen, WithoutTheServiceTheLockScreenGoesOnAlone)
{
    // Windows lets only the thread that made a window destroy it, hence the detour through the
    // service's own program.
    service.Run([&] { DestroyWindow(serviceWindow); });
    FromService(WM_SETFOCUS, 0);
    EXPECT_TRUE(State().lockScreenActive);
    BOOL posted = 1;
    OnKelvo([&] {
        // The failed post must not hold up the unlock: RequestUnlock still clears lockScreenActive
        // and hides the window.
        posted = PostToTarnel(suite::WM_Locked, 0, 0);
        RequestUnlock(UnlockCause::User);
    });
    EXPECT_EQ(posted, 0);
    EXPECT_FALSE(State().lockScreenActive);
    EXPECT_FALSE(KelvoVisible());
}

TEST_F(LockScreen, StoppingTheTimersSuspendsTheDisplayOnlyWhenAsked)
{
    bool suspended[2] = {};
    OnKelvo([&] {
        // Resumed first, since a display that was already suspended would make the first reading
        // true whatever KillAllTimer did.
        mainDisplay.Resume();
        KillAllTimer(DisplayAfter::Awake);
        suspended[0] = mainDisplay.IsSuspended();
        KillAllTimer(DisplayAfter::Suspended);
        suspended[1] = mainDisplay.IsSuspended();
    });
    EXPECT_FALSE(suspended[0]);
    EXPECT_TRUE(suspended[1]);
}

}  // namespace
