// The next alarm line: the countdown for alarms at a table of offsets, its
// rebuild on a new minute, the relayed change, and the values of "Next"
// that give no line.
#include "foundation/messages.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/tests/panel_fixture.h"
#include "platform/message.h"

using lockfixture::PanelScreen;

namespace {

// Puts an alarm on the device at a fixed clock, has the program load it on its own side, and
// compares the resulting texts and picture with values worked out by hand. SetAlarm has to come
// before Load, and Load before the text is checked. Two tests leave Load out for the step they
// check: one lets the running clock timer rebuild the text, the other sends the service's message.
// The key below is where the last group overwrites a good alarm with values of a wrong type, size
// or range.
constexpr const char* AlarmKey = "HKCU\\System\\State\\Shell\\Alarms";

class AlarmLine : public PanelScreen {
protected:
    AlarmLine() : PanelScreen("vga") { SetTime("2026-01-05T09:00:00"); }
    void SetAlarm(const std::string& local) { device.Control({"alarm", "set", local}); }
    // Returns a copy of the state taken after the load, so a later change in the program needs a
    // new Read.
    AlarmState Load()
    {
        OnKelvo([] { LoadNextAlarm(); });
        return Read(alarmLine);
    }
    // Looks at the rendered picture and not at the text, so a text without a picture, or a picture
    // left behind by an earlier alarm, is noticed.
    bool LineShown()
    {
        bool shown = false;
        kelvo.Run([&] { shown = alarmPictures.line.HasPixels(); });
        return shown;
    }
};

struct CountdownCase {
    const char* name;
    const char* alarm;  // the clock stands at 2026-01-05 09:00:00
    const char16_t* line;
};

class Countdown : public AlarmLine, public ::testing::WithParamInterface<CountdownCase> {};

// The picture is expected in every case, also for a past alarm: that one loses its countdown, not
// its line.
TEST_P(Countdown, NamesTheLargestUnitsAhead)
{
    SetAlarm(GetParam().alarm);
    EXPECT_EQ(std::u16string(Load().lineText), GetParam().line);
    EXPECT_TRUE(LineShown());
}

// Parts that are zero are left out, and minutes are dropped once there are days: 1 day 20 minutes
// gives "in 1 day". Seconds are cut, not rounded: 45 min 30 s gives 45 minutes, and 59 s gives no
// countdown at all.
INSTANTIATE_TEST_SUITE_P(
    Offsets, Countdown,
    ::testing::Values(CountdownCase{"DayAndMinutesShowsTheDayOnly", "2026-01-06T09:20:00", u"9:20a (in 1 day)"},
                      CountdownCase{"DaysAndHours", "2026-01-07T12:00:00", u"12:00p (in 2 days 3 hours)"},
                      CountdownCase{"HoursOnly", "2026-01-05T11:00:00", u"11:00a (in 2 hours)"},
                      CountdownCase{"SingularWords", "2026-01-05T10:01:00", u"10:01a (in 1 hour 1 minute)"},
                      CountdownCase{"Minutes", "2026-01-05T09:45:30", u"9:45a (in 45 minutes)"},
                      CountdownCase{"UnderAMinute", "2026-01-05T09:00:59", u"9:00a"},
                      CountdownCase{"Past", "2026-01-05T08:30:00", u"8:30a"},
                      CountdownCase{"LongPast", "2025-12-01T07:00:00", u"7:00a"}),
    [](const ::testing::TestParamInfo<CountdownCase>& info) { return std::string(info.param.name); });

TEST_F(AlarmLine, TheCountdownIsRebuiltEachMinute)
{
    OnKelvo([] { lockSettings.ShowAlarm = 1; });
    // The 30 seconds keep each check away from a minute boundary: 2:01:30 ahead at first, 2:00:30
    // after one minute, 1:59:30 after two.
    SetAlarm("2026-01-05T11:01:30");
    EXPECT_EQ(std::u16string(Load().lineText), u"11:01a (in 2 hours 1 minute)");
    // From here on nothing calls Load, so a changed text has to come from the clock timer started
    // here.
    OnKelvo([] {
        UpdateClock(0);
        SetTimer(program.mainWindow, CLOCK_TIMER, ClockTimerPeriod, nullptr);
    });
    device.Advance(60000);
    EXPECT_EQ(std::u16string(Read(alarmLine).lineText), u"11:01a (in 2 hours)");
    device.Advance(60000);
    EXPECT_EQ(std::u16string(Read(alarmLine).lineText), u"11:01a (in 1 hour 59 minutes)");
    OnKelvo([] { KillTimer(program.mainWindow, CLOCK_TIMER); });
}

TEST_F(AlarmLine, TheTimeReadsInLowerCase)
{
    OnKelvo([] { wcscpy(lockSettings.AppointmentTimeFormat, u"hh':'mm tt"); });
    SetAlarm("2026-01-05T21:30:00");
    EXPECT_EQ(std::u16string(Load().timeText), u"09:30 pm");
}

TEST_F(AlarmLine, ARelayedChangeLoadsTheAlarmOnlyWithShowAlarm)
{
    SetAlarm("2026-01-05T11:00:00");
    OnKelvo([] { lockSettings.ShowAlarm = 0; });
    // Sent without a Load, so the message handler alone decides whether a line appears.
    FromService(suite::WM_CHANGE_NEXTALARM, 0, 0);
    EXPECT_FALSE(LineShown());
    OnKelvo([] { lockSettings.ShowAlarm = 1; });
    FromService(suite::WM_CHANGE_NEXTALARM, 0, 0);
    EXPECT_TRUE(LineShown());
    int alarmY = 0, dateBottom = 0;
    kelvo.Run([&] {
        alarmY = lockLayout.alarmLineY;
        dateBottom = lockLayout.dateLineY + clockPictures.dateLine.height;
    });
    EXPECT_EQ(alarmY, dateBottom + S(3));
}

// A "Next" the shell did not write as an 8-byte time gives no line, and
// takes away the line shown before.
struct BadNext {
    const char* name;
    std::vector<std::string> write;  // reg set arguments after the key and value name
};

class NoAlarmLine : public AlarmLine, public ::testing::WithParamInterface<BadNext> {};

TEST_P(NoAlarmLine, ForAValueThatIsNoAlarm)
{
    SetAlarm("2026-01-05T11:00:00");
    // Without a line to begin with, the empty text checked below would prove nothing.
    ASSERT_TRUE(Load().timeText[0] != 0);
    // An empty argument list stands for the missing value, which is made by clearing the alarm
    // instead of writing one.
    if (GetParam().write.empty()) {
        device.Control({"alarm", "clear"});
    } else {
        std::vector<std::string> command{"reg", "set", AlarmKey, "Next"};
        command.insert(command.end(), GetParam().write.begin(), GetParam().write.end());
        device.Control(command);
    }
    EXPECT_EQ(Load().timeText[0], 0);
    EXPECT_FALSE(LineShown());
}

// Seven and nine bytes sit on either side of the accepted size of eight. The last case has the
// right type and size, so it can be refused for its value alone.
INSTANTIATE_TEST_SUITE_P(Values, NoAlarmLine,
                         ::testing::Values(BadNext{"Missing", {}}, BadNext{"Dword", {"dword", "12345"}},
                                           BadNext{"Text", {"sz", "7:30"}},
                                           BadNext{"SevenBytes", {"binary", "00 97 83 5f 38 7e dc"}},
                                           BadNext{"NineBytes", {"binary", "00 97 83 5f 38 7e dc 01 00"}},
                                           BadNext{"BeyondTheCalendar", {"binary", "ff ff ff ff ff ff ff ff"}}),
                         [](const ::testing::TestParamInfo<BadNext>& info) { return std::string(info.param.name); });

}  // namespace
