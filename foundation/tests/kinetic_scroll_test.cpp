// The shared kinetic scroll: one move of ScrollList as a table of states,
// the release's decision, and whole flings and bounces tick by tick with
// the browser's and the settings program's constants.
#include "foundation/kinetic_scroll.h"
#include "foundation/screen_density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the scroll arithmetic on a plain ScrollState, without a window or a timer. ScrollList
// applies one move, ReleaseScroll then keeps, replaces or clears the fling's distance and time,
// and FlingStep spends them tick by tick until it returns false. Positions run from 0 at the top
// down to the negative lowest, and a positive delta lowers the position. The tables pin single
// calls first; the bounce and fling tests then chain them.
constexpr FlingRule kBrowser{150, 0.8};
constexpr FlingRule kSettings{100, 0.9};

// The state before one ScrollList call and what must be left after it. A positive distance moves
// the list the same way as a positive delta, so a turn back shows as a changed sign.
struct MoveCase {
    const char* name;
    int position, lowest;
    BYTE penDown, bouncing;
    double distance;
    int delta;
    int wantPosition;
    BYTE wantBouncing;
    double wantDistance;
};

class ScrollListMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ScrollListMove, MovesAndTurns)
{
    const MoveCase& c = GetParam();
    ScrollState s;
    s.position = c.position;
    s.lowest = c.lowest;
    s.penDown = c.penDown;
    s.bouncing = c.bouncing;
    s.fling.distance = c.distance;
    s.fling.time = 100;
    ScrollList(s, c.delta);
    EXPECT_EQ(s.position, c.wantPosition);
    EXPECT_EQ(s.bouncing, c.wantBouncing);
    EXPECT_DOUBLE_EQ(s.fling.distance, c.wantDistance);
}

// The new position is the old one less delta: -100 - 30 = -130. With the pen down, a drag past the
// top keeps its distance of 40; with the pen up, crossing the bottom at -490 - 20 = -510 flips 80
// to -80. A bounce that would run beyond its end is held there: 10 - 25 = -15 becomes 0, and
// bounce and distance are cleared. With lowest at 0 there is no room, so a drag of 50 changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollListMove,
    ::testing::Values(MoveCase{"FittingListStays", 0, 0, 1, 0, 0, 50, 0, 0, 0},
                      MoveCase{"DragInside", -100, -500, 1, 0, 0, 30, -130, 0, 0},
                      MoveCase{"DragPastTopFollowsThePen", -10, -500, 1, 0, 40, -60, 50, 1, 40},
                      MoveCase{"FlingCrossingTheBottomTurnsBack", -490, -500, 0, 0, 80, 20, -510, 1, -80},
                      MoveCase{"BounceFromTheTopStopsAtZero", 10, -500, 0, 1, 60, 25, 0, 0, 0},
                      MoveCase{"BounceFromTheBottomStopsAtTheLowest", -510, -500, 0, 1, -60, -25, -500, 0, 0},
                      MoveCase{"BounceStillOnItsWay", 60, -500, 0, 1, 60, 25, 35, 1, 60},
                      MoveCase{"BackInsideClearsTheBounce", 30, -500, 1, 1, 0, 40, -10, 0, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

struct ReleaseCase {
    const char* name;
    int position;
    BYTE bouncing;
    double lastSpeed, previousSpeed;
    DWORD lastInterval;
    double wantDistance;
    DWORD wantTime;
    BYTE wantBouncing;
};

class ScrollRelease : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ScrollRelease, Decides)
{
    const ReleaseCase& c = GetParam();
    ScrollState s;
    s.position = c.position;
    s.lowest = -1000;
    s.bouncing = c.bouncing;
    // The rows share this fling, so an expected 300 and 200 means it was left alone, 0 and 0 that
    // it was stopped, and other values that a bounce replaced it.
    s.fling.distance = 300;
    s.fling.time = 200;
    s.fling.lastSpeed = c.lastSpeed;
    s.fling.previousSpeed = c.previousSpeed;
    ReleaseScroll(s, 640, c.lastInterval);
    EXPECT_DOUBLE_EQ(s.fling.distance, c.wantDistance);
    EXPECT_EQ(s.fling.time, c.wantTime);
    EXPECT_EQ(s.bouncing, c.wantBouncing);
}

// Past an end, the overshoot becomes the distance, and the screen height less the overshoot
// becomes the time: 640 - 100 = 540. At 900 that would be -260, so the time is held at 1. Inside
// the list one fast speed of the two is enough, 61 passing where 59 twice fails, but a last
// interval of 151 stops even a speed of 500.
INSTANTIATE_TEST_SUITE_P(Table, ScrollRelease,
                         ::testing::Values(ReleaseCase{"PastTheTopBouncesBack", 100, 1, 500, 500, 10, 100, 540, 1},
                                           ReleaseCase{"PastTheBottomBouncesBack", -1100, 1, 500, 500, 10, -100, 540,
                                                       1},
                                           ReleaseCase{"FarPastTheTopStillHasATime", 900, 1, 500, 500, 10, 900, 1, 1},
                                           ReleaseCase{"BouncedBackInsideFlings", -200, 1, 500, 500, 10, 300, 200, 0},
                                           ReleaseCase{"FastReleaseFlings", -200, 0, 500, 100, 10, 300, 200, 0},
                                           ReleaseCase{"SlowReleaseStopsDead", -200, 0, 59, 59, 10, 0, 0, 0},
                                           ReleaseCase{"OneFastMoveIsEnough", -200, 0, 59, 61, 10, 300, 200, 0},
                                           ReleaseCase{"StaleLastMoveStopsDead", -200, 0, 500, 500, 151, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// Ticks the fling to its end; the positions it passed through.
std::vector<int> RunFling(ScrollState& s, const FlingRule& rule)
{
    std::vector<int> positions;
    // A position is stored only after a step that returned true, so the resting place is read from
    // s.position. The limit of 1000 keeps an endless fling from hanging the test.
    for (int tick = 0; tick < 1000 && FlingStep(s, rule); ++tick) positions.push_back(s.position);
    return positions;
}

struct BounceCase {
    const char* name;
    int screenHeight;
    int overshoot;  // positive past the top, negative past the bottom
    FlingRule rule;
};

class ScrollBounce : public ::testing::TestWithParam<BounceCase> {};

TEST_P(ScrollBounce, EndsExactlyAtTheEnd)
{
    const BounceCase& c = GetParam();
    ScrollState s;
    s.lowest = -1000;
    s.penDown = 1;
    s.position = c.overshoot > 0 ? 0 : s.lowest;
    // Delta is subtracted, hence the minus: an overshoot of 120 takes the position from 0 to 120.
    // The pen must be down here, so that the list follows it past the end.
    ScrollList(s, -c.overshoot);
    ASSERT_EQ(s.bouncing, 1);
    s.penDown = 0;
    ReleaseScroll(s, c.screenHeight, 10);
    const std::vector<int> positions = RunFling(s, c.rule);
    EXPECT_FALSE(positions.empty());
    EXPECT_EQ(s.position, c.overshoot > 0 ? 0 : s.lowest);
    EXPECT_EQ(s.bouncing, 0);
    EXPECT_EQ(s.fling.distance, 0.0);
}

// The small overshoots are the hard rows. 20 over a time of 800 - 20 = 780 gives a first step of
// 20 * 150 / 780, about 3.8; steps falling by a fifth would add up to only about 19, yet the list
// must end exactly at its end.
INSTANTIATE_TEST_SUITE_P(Table, ScrollBounce,
                         ::testing::Values(BounceCase{"BrowserTopVga", 640, 120, kBrowser},
                                           BounceCase{"BrowserBottomVga", 640, -120, kBrowser},
                                           BounceCase{"BrowserSmallTopWvga", 800, 20, kBrowser},
                                           BounceCase{"BrowserSmallBottomWvga", 800, -20, kBrowser},
                                           BounceCase{"SettingsTop", 640, 120, kSettings},
                                           BounceCase{"SettingsBottomQvga", 320, -40, kSettings}),
                         [](const ::testing::TestParamInfo<BounceCase>& info) { return info.param.name; });

TEST(KineticScroll, AFlingSlowsDownAndStops)
{
    ScrollState s;
    // Both ends lie far away, so only the slowing can stop this fling.
    s.lowest = -100000;
    s.position = -50000;
    s.fling.distance = 200;
    s.fling.time = 100;
    const std::vector<int> positions = RunFling(s, kBrowser);
    ASSERT_GE(positions.size(), 10u);
    // The first step is not slowed yet: 200 * 150 / 100 = 300.
    EXPECT_EQ(positions[0], -50000 - 300);
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LT(positions[i], positions[i - 1]);
    // The steps fall by a fifth a tick: about five times the first in all.
    EXPECT_NEAR(positions.back(), -50000 - 5 * 300, 30);
    EXPECT_EQ(s.fling.distance, 0.0);
}

TEST(KineticScroll, AFlingPastAnEndTurnsBackAndStopsThere)
{
    ScrollState s;
    s.lowest = -1000;
    s.position = -900;
    s.fling.distance = 200;
    s.fling.time = 100;
    const std::vector<int> positions = RunFling(s, kBrowser);
    // The first step of 300 takes -900 to -1200, beyond the lowest.
    EXPECT_LT(*std::min_element(positions.begin(), positions.end()), -1000) << "it overshoots first";
    EXPECT_EQ(s.position, -1000);
}

TEST(KineticScroll, ATimeOfNothingMovesNothing)
{
    ScrollState s;
    s.lowest = -1000;
    s.fling.distance = 50;
    // The time divides the distance in a step, so 0 must end the fling before it gives a position.
    s.fling.time = 0;
    EXPECT_FALSE(FlingStep(s, kBrowser));
    EXPECT_EQ(s.position, 0);
}

TEST(KineticScroll, DragAxisSpeeds)
{
    DragAxis axis;
    // Speeds count per thousand units of time: 10 in 20 is 500. The second move pushes that into
    // previousSpeed.
    axis.Move(10, 20);
    axis.Move(-30, 0);
    EXPECT_DOUBLE_EQ(axis.distance, -20);
    EXPECT_EQ(axis.time, 20u);
    EXPECT_DOUBLE_EQ(axis.previousSpeed, 500);
    EXPECT_DOUBLE_EQ(axis.lastSpeed, 0) << "no time, no speed";
}

TEST(KineticScroll, NearThePenDownAtBothDensities)
{
    // The density is a global, put back at the end for later tests. The checks in the loop are
    // EXPECTs, which do not return early and skip that.
    const BYTE saved = scaleShift;
    const POINT down{100, 100};
    struct Case {
        BYTE shift;
        int x, y;
        bool near;
    };
    // Each axis is judged alone and must stay under the limit: 9 off on both is near, 10 off on
    // one is not. A shift of 1 doubles the limit, so 19 is near and 20 is not.
    for (const Case& c : {Case{0, 109, 91, true}, Case{0, 110, 100, false}, Case{0, 100, 90, false},
                          Case{1, 119, 81, true}, Case{1, 100, 120, false}}) {
        scaleShift = c.shift;
        EXPECT_EQ(IsNearPenDown(down, c.x, c.y, 10), c.near) << c.shift << " " << c.x << "," << c.y;
    }
    scaleShift = saved;
}

}  // namespace
