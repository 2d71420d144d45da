// The throttle on PIN guesses: the waits the wrong PINs in a row start, the
// right PIN's reset, and the wait counted on the tick count, which neither a
// clock set nor a malformed record shortens.
#include "foundation/pin_throttle.h"
#include "foundation/lock_record.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(PinThrottle, EveryFifthWrongPinDoublesTheWait)
{
    struct Row {
        DWORD wrongPins, waitMs;
    };
    for (Row row : {Row{0, 0}, Row{4, 0}, Row{5, 30000}, Row{6, 0}, Row{9, 0}, Row{10, 60000}, Row{15, 120000},
                    Row{20, 240000}, Row{80, LongestPinWaitMs}, Row{0xFFFFFFF0, LongestPinWaitMs}})
        EXPECT_EQ(PinWaitAfter(row.wrongPins), row.waitMs) << row.wrongPins << " wrong PINs";
}

// One step of a case: wrong PINs, the right one, the clock moved on, the
// clock set to another day (which moves the phone's start by the clock), or
// a pad looking at the wait, as it does every second while one runs.
struct Step {
    enum Kind { Wrong, Right, Advance, SetClock, Look } kind;
    int count = 1;  // PINs, or milliseconds
};

struct ThrottleCase {
    const char* name;
    std::vector<Step> steps;
    DWORD refusalMs;
    DWORD wrongPins;
};
void PrintTo(const ThrottleCase& c, std::ostream* out) { *out << c.name; }

class Throttle : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(Throttle, RefusesForTheWaitLeft)
{
    fixture::Device device;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Wrong:
            for (int i = 0; i < step.count; ++i) RecordWrongPin();
            break;
        case Step::Right: RecordRightPin(); break;
        case Step::Advance: device.Advance(step.count); break;
        case Step::SetClock: device.Control({"clock", "set", "2027-06-01T12:00:00"}); break;
        case Step::Look: PinRefusalMs(); break;
        }
        device.UseDriver();
    }
    EXPECT_EQ(PinRefusalMs(), GetParam().refusalMs);
    EXPECT_EQ(WrongPinCount(), GetParam().wrongPins);
}

using enum Step::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, Throttle,
    ::testing::Values(
        ThrottleCase{"NoGuessNoWait", {}, 0, 0}, ThrottleCase{"FourWrongNoWait", {{Wrong, 4}}, 0, 4},
        ThrottleCase{"FiveWrongThirtySeconds", {{Wrong, 5}}, 30000, 5},
        ThrottleCase{"TheWaitRunsDown", {{Wrong, 5}, {Advance, 29000}}, 1000, 5},
        ThrottleCase{"TheWaitEnds", {{Wrong, 5}, {Advance, 30000}}, 0, 5},
        ThrottleCase{"AWrongPinAfterTheWaitStartsNone", {{Wrong, 5}, {Advance, 30000}, {Wrong, 1}}, 0, 6},
        ThrottleCase{"TenWrongSixtySeconds", {{Wrong, 5}, {Advance, 30000}, {Wrong, 5}}, 60000, 10},
        ThrottleCase{"FifteenWrongTwoMinutes",
                     {{Wrong, 5}, {Advance, 30000}, {Wrong, 5}, {Advance, 60000}, {Wrong, 5}},
                     120000,
                     15},
        ThrottleCase{"TheRightPinEndsCountAndWait", {{Wrong, 7}, {Right}}, 0, 0},
        ThrottleCase{"AfterTheRightPinFiveMoreWait", {{Wrong, 3}, {Right}, {Wrong, 5}}, 30000, 5},
        ThrottleCase{"AClockSetStartsTheWaitOver", {{Wrong, 5}, {Advance, 20000}, {SetClock}}, 30000, 5},
        ThrottleCase{
            "AClockSetAfterTheWaitWasSeenOverLeavesItOver", {{Wrong, 5}, {Advance, 30000}, {Look}, {SetClock}}, 0, 5},
        // Not seen over: it may not have been, so it starts over.
        ThrottleCase{"AClockSetBeforeTheEndWasSeenStartsItOver", {{Wrong, 5}, {Advance, 30000}, {SetClock}}, 30000, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PinThrottle, TheRecordHoldsNoDigitAndAMalformedOneIsNoCount)
{
    fixture::Device device;
    RecordWrongPin();
    std::string stored = device.Control({"reg", "get", "HKCU\\Software\\Holvane\\Tarnel2", "PinAttempts"});
    // REG_BINARY, the count first: nothing typed is in it.
    EXPECT_EQ(stored.rfind("REG_BINARY 01 00 00 00 00 00 00 00", 0), 0u) << stored;
    device.Control({"reg", "set", "HKCU\\Software\\Holvane\\Tarnel2", "PinAttempts", "binary", "05 00"});
    device.UseDriver();
    EXPECT_EQ(WrongPinCount(), 0u);
    EXPECT_EQ(PinRefusalMs(), 0u);
}

}  // namespace
