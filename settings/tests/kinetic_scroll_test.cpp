// The lists' kinetic scroll on the manual clock: drags as a table (slow,
// quick, past either end, on a list that fits) against listPos at each
// 66 ms tick and where it rests; the key scroll with a key held on the
// device (its auto-repeat); the time wheels' snapping as a table of
// offsets against the nudge each gets.
#include "platform/window.h"
#include "settings/tests/page_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

struct Move {
    int afterMs;
    int dy;  // the pen's move down the screen
};

struct DragCase {
    const char* name;
    const char* profile;
    BYTE page;
    bool fromTheEnd;  // the list scrolled to its end before the press
    std::vector<Move> moves;
    int releaseAfterMs;  // after the last move
    // listPos after the drag, relative to where it started, then at each
    // tick; empty ticks: it stays where the drag left it.
    int afterDrag;
    std::vector<int> ticks;
    enum Rest { AtTheTop, AtTheEnd, WhereLeft } rest;
};

class Drag : public PageTest, public ::testing::WithParamInterface<DragCase> {
protected:
    Drag() : PageTest(Theme{.profile = GetParam().profile}) {}
};

TEST_P(Drag, MovesTheListTickByTickAndRests)
{
    const DragCase& c = GetParam();
    Open(c.page);
    if (c.fromTheEnd) On([] { list.scroll.position = list.scroll.lowest; });
    const int start = Position(), lowest = Lowest();
    int y = 300;
    On([y] { PenDown(120, y); });
    for (const Move& move : c.moves) {
        device.Advance(move.afterMs);
        y += move.dy;
        On([y] { DragStep(120, y); });
    }
    if (c.releaseAfterMs > 0) device.Advance(c.releaseAfterMs);
    On([y] {
        DecideFlingOnRelease();
        PenUp(120, y);
    });
    EXPECT_EQ(Position() - start, c.afterDrag);
    std::vector<int> ticks;
    for (int tick = 0; tick < 200; ++tick) {
        const int before = Position();
        On([] { ScrollTick(); });
        if (Position() == before) break;
        ticks.push_back(Position() - start);
    }
    EXPECT_EQ(ticks, c.ticks);
    switch (c.rest) {
    case DragCase::AtTheTop: EXPECT_EQ(Position(), 0); break;
    case DragCase::AtTheEnd: EXPECT_EQ(Position(), lowest); break;
    case DragCase::WhereLeft: EXPECT_EQ(Position(), start + c.afterDrag); break;
    }
    EXPECT_EQ(Read<int>([] { return list.scroll.bouncing; }), 0);
}

// Information at vga: its listPos runs 0 .. -929. Appearance at qvga fits.
INSTANTIATE_TEST_SUITE_P(
    Drags, Drag,
    ::testing::Values(
        // 5 px each 100 ms: 50 px/s, no fling.
        DragCase{"Slow", "vga", 2, false, {{100, -5}, {100, -5}, {100, -5}}, 0, -15, {}, DragCase::WhereLeft},
        // 150 px in 60 ms: steps of 150 x 100 / 60, nine tenths each
        // tick, past the end at the fourth, back on it at the fifth.
        DragCase{"QuickUp",
                 "vga",
                 2,
                 false,
                 {{20, -50}, {20, -50}, {20, -50}},
                 0,
                 -150,
                 {-400, -625, -827, -1009, -929},
                 DragCase::AtTheEnd},
        // The same drag with the pen held still 200 ms before the release.
        DragCase{
            "QuickThenHeld", "vga", 2, false, {{20, -50}, {20, -50}, {20, -50}}, 200, -150, {}, DragCase::WhereLeft},
        // Pulled 100 px past the top: back over 100 x 100 / (640 - 100)
        // and less, exactly to 0.
        DragCase{"PastTheTop",
                 "vga",
                 2,
                 false,
                 {{100, 50}, {100, 50}},
                 0,
                 100,
                 {82, 66, 51, 38, 26, 16, 7, 0},
                 DragCase::AtTheTop},
        DragCase{"PastTheEnd",
                 "vga",
                 2,
                 true,
                 {{100, -50}, {100, -50}},
                 0,
                 -100,
                 {-82, -66, -51, -38, -26, -16, -7, 0},
                 DragCase::AtTheEnd},
        DragCase{"OnAListThatFits", "qvga", 6, false, {{20, -50}, {20, -50}}, 0, 0, {}, DragCase::AtTheTop}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

class KeyScroll : public PageTest {
protected:
    // The window in front, its timers running, so that the device's keys
    // reach it and its 66 ms ticks move the list.
    void Front()
    {
        On([] {
            ShowWindow(settingsProgram.mainWindow, SW_SHOW);
            SetForegroundWindow(settingsProgram.mainWindow);
        });
    }
    void Hold(int ms) { device.Control({"key", "VK_DOWN", "--hold", std::to_string(ms)}); }
};

TEST_F(KeyScroll, AHeldKeyStepsHalfARowAtEachRepeatThenGlides)
{
    Open(2);
    Front();
    const int half = RowHeight() / 2;
    Hold(800);
    // Down at 0, repeated at 500, 600 and 700 ms.
    EXPECT_EQ(Position(), -4 * half);
    device.Advance(5000);
    EXPECT_LT(Position(), -4 * half - 8 * half * 100 / 132);
    EXPECT_GT(Position(), -4 * half - 11 * half * 100 / 132);
}

TEST_F(KeyScroll, AKeyHeldPastTheEndReturnsToIt)
{
    Open(2);
    Front();
    Hold(3500);
    EXPECT_LT(Position(), Lowest());
    device.Advance(5000);
    EXPECT_EQ(Position(), Lowest());
}

TEST_F(KeyScroll, AListThatFitsNeverMoves)
{
    Open(6);
    On([] { list.scroll.lowest = 0; });
    Front();
    Hold(800);
    device.Advance(2000);
    EXPECT_EQ(Position(), 0);
}

struct SnapCase {
    const char* name;
    bool minutes;
    int digitHeight;
    int offset;
    int after;
};

class WheelSnap : public PageTest, public ::testing::WithParamInterface<SnapCase> {};

// Items 40 high: an item rests at -40 k.
TEST_P(WheelSnap, NudgesTowardsTheNearestItem)
{
    const SnapCase& c = GetParam();
    EXPECT_EQ(Read<int>([c] {
                  wheels.itemHeight = 40;
                  wheels.digitHeight = c.digitHeight;
                  int& position = c.minutes ? wheels.minutePos : wheels.hourPos;
                  position = c.offset;
                  if (c.minutes) SnapMinuteWheel();
                  else SnapHourWheel();
                  return position;
              }),
              c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, WheelSnap,
    ::testing::Values(
        SnapCase{"RestsOnAnItem", false, 22, -80, -80}, SnapCase{"PastHalfGoesToTheNextDown", false, 22, -105, -108},
        SnapCase{"WithinTheDigitBackUp", false, 22, -90, -87}, SnapCase{"TwoBelowBackUpByOne", false, 22, -82, -81},
        SnapCase{"AboveTheFirstDownByThree", false, 22, 10, 7}, SnapCase{"TwoAboveDownByOne", false, 22, 2, 1},
        SnapCase{"FarAboveADigitUpByThree", false, 5, 10, 13}, SnapCase{"JustAboveADigitUpByOne", false, 5, 7, 8},
        SnapCase{"HeldAtHalfAnItemAbove", false, 5, 19, 20},
        SnapCase{"HeldAtHalfAnItemBelowTheLastHour", false, 5, -23 * 40 - 19, -23 * 40 - 20},
        SnapCase{"MinutesToo", true, 22, -59 * 40 - 30, -59 * 40 - 20}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

}  // namespace
