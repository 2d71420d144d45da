// The backlight-off action by option: only the display goes dark while
// suspending would disturb something, else the power key is pressed once;
// and the power key on the service's request.
#include "lockscreen/tests/laid_out_fixture.h"

#include "lockscreen/core/pin_pad.h"

#include <functional>
#include <sstream>

using lockfixture::LaidOutLockScreen;
using lockfixture::NamedRecorder;

namespace {

// Lets simulated time run until the backlight goes off and judges the outcome from outside by two
// signs: the power key events in the device's trace and the WM_OffDisplay messages the service
// received. The table of options is applied in Prepare, before the lock, and each case expects one
// sign and the absence of the other. Further tests set up an open view or a half-typed PIN and
// check that it is gone afterwards; the last sends the service's power-off request without waiting
// for the backlight.
class Backlight : public LaidOutLockScreen {
protected:
    // The power key's downs and ups so far, as the device delivered them.
    std::vector<UINT> PowerKeyEvents()
    {
        // Keeps the order of the trace, so comparing the whole vector also shows that the down
        // comes before the up and that there is no second press.
        std::vector<UINT> events;
        std::istringstream trace(device.Control({"trace"}));
        for (std::string line; std::getline(trace, line);) {
            if (line.find(" device Kelvo 0x0100 223 ") != std::string::npos) events.push_back(WM_KEYDOWN);
            if (line.find(" device Kelvo 0x0101 223 ") != std::string::npos) events.push_back(WM_KEYUP);
        }
        return events;
    }
    int OffDisplaysSent()
    {
        std::vector<UINT> seen = ServiceSaw();
        return static_cast<int>(std::count(seen.begin(), seen.end(), static_cast<UINT>(suite::WM_OffDisplay)));
    }
};

struct Option {
    const char* name;
    std::function<void(Backlight&)> prepare;  // before the lock
    bool onExternalPower;
    // True expects one WM_OffDisplay and no key; false expects one key press and no WM_OffDisplay.
    bool onlyDarkens;
};

class ByOption : public Backlight, public ::testing::WithParamInterface<Option> {
protected:
    void Prepare() override
    {
        GetParam().prepare(*this);
        if (GetParam().onExternalPower)
            kelvo.Run([] {
                // The 10 here goes with the 10000 ms that the test advances on external power; on
                // battery it advances 17000 ms.
                lockSettings.ACOffLCD = 10;
                statusBar.powerState = 1;
            });
    }

public:
    // Public, because the lambdas of the table are not members and could not reach the protected
    // device and service.
    fixture::Device& Phone() { return device; }
    fixture::Program& Service() { return service; }
};

TEST_P(ByOption, DarkensOrPowersDown)
{
    device.Advance(GetParam().onExternalPower ? 10000 : 17000);
    // Gives the key press or the message time to arrive after the backlight has gone off.
    device.Advance(200);
    EXPECT_EQ(OffDisplaysSent(), GetParam().onlyDarkens ? 1 : 0);
    EXPECT_EQ(PowerKeyEvents(),
              GetParam().onlyDarkens ? std::vector<UINT>{} : (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

// Stands in where a case needs no setup: prepare is called unconditionally, and an empty
// std::function would throw.
void Nothing(Backlight&) {}

// The two blank-screen options are each tied to one power source: BlankScreen darkens on battery
// but still powers down on external power, where ACBlankScreen counts instead.
INSTANTIATE_TEST_SUITE_P(
    Table, ByOption,
    ::testing::Values(
        Option{"OnBatteryPowersDown", Nothing, false, false},
        Option{"BlankScreenOnlyDarkens", [](Backlight&) { lockSettings.BlankScreen = 1; }, false, true},
        Option{"NoPowerSuspend", [](Backlight&) { lockSettings.NoPowerSuspend = 1; }, false, true},
        Option{"WindowsMediaPlays",
               [](Backlight& b) {
                   // The downcast holds because prepare is called from ByOption::Prepare with its
                   // own object.
                   auto& o = static_cast<ByOption&>(b);
                   NamedRecorder(o.Phone(), o.Service(), u"Windows Media", "player");
               },
               false, true},
        Option{"TunaraPlays",
               [](Backlight& b) {
                   auto& o = static_cast<ByOption&>(b);
                   NamedRecorder(o.Phone(), o.Service(), u"Tunara", "player");
               },
               false, true},
        Option{"ActiveSyncSyncing", [](Backlight&) { statusBar.activeSyncState = 1; }, false, true},
        Option{"DataConnectionBusy",
               [](Backlight& b) {
                   static_cast<ByOption&>(b).Phone().Control({"state", "data", "on"});
               },
               false, true},
        Option{"OnExternalPowerPowersDown", Nothing, true, false},
        Option{"ACBlankScreenOnlyDarkens", [](Backlight&) { lockSettings.ACBlankScreen = 1; }, true, true},
        Option{"BlankScreenIsNotForExternalPower", [](Backlight&) { lockSettings.BlankScreen = 1; }, true, false}),
    [](const ::testing::TestParamInfo<Option>& info) { return std::string(info.param.name); });

TEST_F(Backlight, AViewIsClosedFirst)
{
    OnKelvo([] {
        // Chooses the darkening outcome, so the phone is not powered down and its state can be
        // read afterwards.
        lockSettings.BlankScreen = 1;
        lockState.screenMode = ModeMessage;
        popup.alpha = 32;
    });
    device.Advance(17000);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_EQ(Read(popup).alpha, 0);
}

// The next wake-up shows the slider, not a half-typed PIN.
TEST_F(Backlight, ThePinPadGoesBackToTheLockScreenFirst)
{
    OnKelvo([] {
        lockSettings.BlankScreen = 1;
        LoadPinPad();
        lockState.screenMode = ModePassword;
        slider.knobFrozen = 1;
        // Leaves one digit in the pad, so there is something to clear.
        PinKey(4);
    });
    device.Advance(17000);
    device.Advance(1000);
    EXPECT_EQ(State().screenMode, ModeLock);
    EXPECT_FALSE(Read(slider).knobFrozen);
    // Starts as 1, so the 0 expected below has to come from the pad. It is the null character of
    // an empty entry, not the digit '0'.
    char first = 1;
    kelvo.Run([&] { first = pinPad.enteredDigits[0]; });
    EXPECT_EQ(first, 0);
    // Leaving the pad must not replace the darkening or cause a second one.
    EXPECT_EQ(OffDisplaysSent(), 1);
}

TEST_F(Backlight, TheServicesPowerOffPressesThePowerKeyOnce)
{
    FromService(suite::WM_PowerOff);
    device.Advance(200);
    EXPECT_EQ(PowerKeyEvents(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

}  // namespace
