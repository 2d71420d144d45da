// The vibration test: the LED of "VibrationLED" runs for the time asked, on
// the device's clock; without a vibration LED nothing is touched.
#include "settings/vibration.h"

#include "foundation/vibration_led.h"
#include "platform/time.h"
#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

using settingsfixture::SettingsTest;

namespace {

class Vibration : public SettingsTest {
protected:
    // The device's notes on its LEDs, in order.
    std::vector<std::string> LedNotes()
    {
        std::vector<std::string> notes;
        std::istringstream trace(device.Control({"trace"}));
        for (std::string line; std::getline(trace, line);)
            if (line.find(" note vibration") != std::string::npos) notes.push_back(line.substr(line.find("vibration")));
        return notes;
    }
};

TEST_F(Vibration, RunsTheLedForTheTimeAskedThenStopsIt)
{
    On([] { stored.VibrationLED = GetLedCount(); });
    ASSERT_EQ(Read<int>([] { return stored.VibrationLED; }), 1);
    const DWORD before = Read<DWORD>([] { return GetTickCount(); });
    On([] { Vibrate(150); });
    EXPECT_EQ(Read<DWORD>([] { return GetTickCount(); }) - before, 150u);
    const std::vector<std::string> expected = {"vibration on", "vibration off after 150 ms"};
    EXPECT_EQ(LedNotes(), expected);
}

TEST_F(Vibration, WithoutAVibrationLedNothingHappens)
{
    On([] { stored.VibrationLED = kNoVibrationLed; });
    const DWORD before = Read<DWORD>([] { return GetTickCount(); });
    On([] { Vibrate(150); });
    EXPECT_EQ(Read<DWORD>([] { return GetTickCount(); }), before);
    EXPECT_TRUE(LedNotes().empty());
}

}  // namespace
