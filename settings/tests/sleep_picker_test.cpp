// The music sleep picker on the manual clock: its wheels dragged and left
// to snap as a table against the stored end and the service told; Start
// with both wheels at 0, with the write refused and without the service;
// Back; the picker drawn where its parts are hit, at both densities.
#include "foundation/messages.h"
#include "platform/time.h"
#include "platform/timeconv.h"
#include "platform/window.h"
#include "settings/leave.h"
#include "settings/sleep_timer.h"
#include "settings/tests/page_fixture.h"
#include "settings/timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using settingsfixture::Brightness;
using settingsfixture::PageTest;
using settingsfixture::Theme;

namespace {

// Open is given this page number, and ActOnSleepRow looks the sleep row up in optionTable, so the
// number must be that of a page whose table has the row.
constexpr BYTE TunaraPage = 7;
// A minute in the 100-nanosecond units of FILETIME: 60 s times 10,000,000.
constexpr LONGLONG Minute = 600000000LL;

// A copy of the picker's geometry taken in one Read, so a test can work out its points without
// touching the program's globals. The start rectangle covers just 10 by 10 pixels at the button's
// upper left corner, not the whole button.
struct Measures {
    int itemHeight, wheelTop, wheelBottom;
    RECT start;
};

class SleepPickerTest : public PageTest {
protected:
    explicit SleepPickerTest(const Theme& theme = Theme()) : PageTest(theme) {}

    // The ASSERT leaves only this helper when it fails; the test that called it still runs on and
    // fails at its own checks.
    void OpenPicker()
    {
        Open(TunaraPage);
        On([] { ActOnSleepRow(); });
        ASSERT_EQ(Screen(), ScreenSleepTimer);
    }
    static void ActOnSleepRow()
    {
        // A value of 0 means no timer is shown on the row, and only then does the picker open.
        // With an end already stored nothing happens here and the screen check in OpenPicker
        // fails.
        if (RowAt(optionTable.sleepRow).value == 0) OpenSleepPicker();
    }
    int Screen()
    {
        return Read<int>([] { return settingsProgram.screenState; });
    }
    Measures Measured()
    {
        return Read<Measures>([] {
            const SleepPicker& p = sleepPicker;
            return Measures{wheels.itemHeight, wheels.top, wheels.bottom,
                            RECT{p.startX, p.startY, p.startX + 10, p.startY + 10}};
        });
    }
    // Slow strokes (no fling) of the wheel under x, dy in all (up is
    // negative), each within the wheels' band and of whole items but the
    // last; then the snapping.
    void DragWheel(int x, int dy)
    {
        const Measures m = Measured();
        // The band less 10 pixels at each end, in whole items and at least one. With a band of 200
        // and items of 40 that is 180 / 40 = 4 items, so a dy of -200 becomes strokes of -160 and
        // -40.
        const int items = std::max(1, (m.wheelBottom - m.wheelTop - 20) / m.itemHeight);
        const int most = items * m.itemHeight;
        while (dy != 0) {
            const int stroke = std::clamp(dy, -most, most);
            dy -= stroke;
            // An upward stroke begins near the bottom and a downward one near the top, which
            // leaves the length of the band for the move.
            int y = stroke < 0 ? m.wheelBottom - 10 : m.wheelTop + 10;
            On([x, y] { PenDown(x, y); });
            const int steps = 10;
            for (int i = 1; i <= steps; ++i) {
                device.Advance(200);
                // Each move is the difference of two running totals, so the rounding cancels out
                // and the ten moves add up to exactly the stroke. A stroke of 25 goes 2, 3, 2, 3
                // and so on, where ten moves of 25 / 10 would reach only 20.
                y += stroke * i / steps - stroke * (i - 1) / steps;
                On([x, y] { DragStep(x, y); });
            }
            // The pen rests once more before it is lifted, so the release is judged on a pen that
            // has stopped.
            device.Advance(200);
            On([x, y] {
                DecideFlingOnRelease();
                PenUp(x, y);
            });
        }
        // Snapping is over when a tick moves neither wheel. The limit of 400 ticks keeps a wheel
        // that never settles from hanging the test; the loop then ends silently and the callers'
        // position checks have to catch it.
        for (int tick = 0; tick < 400; ++tick) {
            const std::pair<int, int> before = Positions();
            On([] { ScrollTick(); });
            if (Positions() == before) break;
        }
    }
    // Hours first, then minutes, as pixel offsets that go negative as a wheel is dragged up: item
    // 7 is at -7 times the item height.
    std::pair<int, int> Positions()
    {
        return Read<std::pair<int, int>>([] { return std::pair<int, int>{wheels.hourPos, wheels.minutePos}; });
    }
    // A tap on Start; the program's end is stopped before it runs, so the
    // test's thread goes on.
    void TapStart()
    {
        const Measures m = Measured();
        const int x = m.start.left + 5, y = m.start.top + 5;
        On([x, y] { PenDown(x, y); });
        device.Advance(50);
        // The timer is killed in the same call as PenUp, so its message cannot be handled in
        // between. The leaving flag is not touched and can still be read by Leaving.
        On([x, y] {
            PenUp(x, y);
            KillTimer(settingsProgram.mainWindow, LEAVE_TIMER);
        });
    }
    // Local time and not UTC, because the stored end is compared with it directly; a UTC value
    // would be off by the zone's offset.
    LONGLONG LocalNow()
    {
        return Read<LONGLONG>([] {
            SYSTEMTIME now{};
            GetLocalTime(&now);
            FILETIME time{};
            SystemTimeToFileTime(&now, &time);
            return static_cast<LONGLONG>(FileTimeToHundredNanoseconds(time));
        });
    }
    // The stored end as minutes from now, or -1 when none is stored.
    LONGLONG StoredMinutesAhead()
    {
        const std::vector<BYTE> bytes = Stored(u"SleepTimer");
        // An absent value comes back empty and falls under this check too.
        if (bytes.size() != 8) return -1;
        LONGLONG end = 0;
        // The value is stored lowest byte first, so the loop starts from the last byte: 01 02
        // followed by zeros gives 0x0201.
        for (int i = 7; i >= 0; --i) end = end << 8 | bytes[i];
        // Half a minute is added before the division to round to the nearest minute, so an end
        // 179.8 minutes ahead counts as 180 and small shifts of the clock do not matter.
        return (end - LocalNow() + Minute / 2) / Minute;
    }
    // Take also empties the record of messages, so each call counts only what came since the last
    // one. Call it once per check; a second call would give 0.
    size_t ServiceTold()
    {
        size_t told = 0;
        for (const fixture::Seen& s : device.Take())
            told += s.window == "Tarnel2" && s.message == suite::WM_ADD_SLEEPTIMER;
        return told;
    }
    int Leaving()
    {
        return Read<int>([] { return settingsProgram.leaving; });
    }
};

struct WheelCase {
    const char* name;
    // Negative quarters drag the wheel down instead, which from the first item means past its end.
    int hourQuarters, minuteQuarters;  // dragged up, in quarters of an item
    LONGLONG minutesAhead;
};

class SleepWheels : public SleepPickerTest, public ::testing::WithParamInterface<WheelCase> {};

// Checks the whole way from drag to service. For 4 and 20 quarters the wheels turn 1 and 5 items,
// which makes 60 + 5 = 65 minutes; for 23 * 4 quarters the hours turn 23 items, 1380 minutes.
TEST_P(SleepWheels, SnapAndStartStoresTheirTimeAndEnds)
{
    const WheelCase& c = GetParam();
    OpenPicker();
    const int h = Measured().itemHeight;
    ASSERT_GT(h, 0);
    const int w = Read<int>([] { return screenWidth; });
    // Drops the messages recorded while the picker opened, so that ServiceTold sees only those of
    // Start.
    device.Take();
    // The product is taken before the division, so an item height that is no multiple of 4 is
    // rounded only once. With h = 30, 5 quarters give -150 / 4 = -37, which must snap back to -30.
    if (c.hourQuarters != 0) DragWheel(w / 4, -c.hourQuarters * h / 4);
    if (c.minuteQuarters != 0) DragWheel(3 * w / 4, -c.minuteQuarters * h / 4);
    const auto [hourPos, minutePos] = Positions();
    EXPECT_EQ(hourPos % h, 0) << "the hours rest on an item";
    EXPECT_EQ(minutePos % h, 0) << "the minutes rest on an item";
    TapStart();
    EXPECT_EQ(StoredMinutesAhead(), c.minutesAhead);
    EXPECT_EQ(ServiceTold(), 1u);
    EXPECT_EQ(Leaving(), 1);
}

// A wheel left between two items snaps to the nearer one.
INSTANTIATE_TEST_SUITE_P(Drags, SleepWheels,
                         ::testing::Values(WheelCase{"ThreeHours", 12, 0, 180}, WheelCase{"TwentyMinutes", 0, 80, 20},
                                           WheelCase{"OneHourFiveMinutes", 4, 20, 65},
                                           WheelCase{"AnItemAndAQuarterIsOne", 0, 5, 1},
                                           WheelCase{"AnItemAndThreeQuartersIsTwo", 0, 7, 2},
                                           WheelCase{"TheLastHour", 23 * 4, 0, 23 * 60},
                                           WheelCase{"PulledDownPastTheFirstHour", -6, 20, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SleepPickerTest, AWheelRestingBetweenTwoItemsCountsTheOneAbove)
{
    OpenPicker();
    const int h = Measured().itemHeight;
    // The positions are set directly and no ScrollTick follows, so the wheels stay between items.
    // Minus 1.5 items reads as 1 hour and minus 2.33 items as 2 minutes, hence the 62 below;
    // rounding to the nearer item would give 2 hours.
    On([h] {
        wheels.hourPos = -h - h / 2;
        wheels.minutePos = -2 * h - h / 3;
    });
    EXPECT_TRUE(Read<bool>([] { return ComputeSleepEnd(); }));
    const LONGLONG end =
        Read<LONGLONG>([] { return static_cast<LONGLONG>(FileTimeToHundredNanoseconds(stored.SleepTimer)); });
    EXPECT_EQ((end - LocalNow() + Minute / 2) / Minute, 62);
}

// With both wheels at 0 there is no time to wait for, so Start acts as a way back: no value, no
// message, and the program stays open.
TEST_F(SleepPickerTest, StartAtZeroWritesNothingAndGoesBackToThePage)
{
    OpenPicker();
    device.Take();
    TapStart();
    EXPECT_TRUE(Stored(u"SleepTimer").empty());
    EXPECT_EQ(ServiceTold(), 0u);
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_EQ(Leaving(), 0);
    EXPECT_EQ(Read<BYTE>([] { return RowAt(optionTable.sleepRow).value; }), 0);
}

TEST_F(SleepPickerTest, WithoutTheServiceTheEndIsStoredAndTheProgramStays)
{
    OpenPicker();
    // Windows lets only the thread that created a window destroy it, so this runs through the
    // service's own Run.
    service.Run([this] { DestroyWindow(serviceWindow); });
    // Minus 6 / 2 items is a drag of three whole items up on the minute wheel, which gives the 3
    // minutes expected below.
    DragWheel(Read<int>([] { return 3 * screenWidth / 4; }), -6 * Measured().itemHeight / 2);
    TapStart();
    EXPECT_EQ(StoredMinutesAhead(), 3);
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_EQ(Leaving(), 0);
}

TEST_F(SleepPickerTest, ARefusedWriteTellsNoOneAndShowsNoTimer)
{
    OpenPicker();
    DragWheel(Read<int>([] { return 3 * screenWidth / 4; }), -6 * Measured().itemHeight / 2);
    // Denied only after the picker is open and the wheel turned, so the write at Start is the
    // first step that the test expects to fail.
    device.Control({"reg", "deny", settingsfixture::SuiteKeyPath});
    device.Take();
    TapStart();
    EXPECT_EQ(ServiceTold(), 0u);
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_EQ(Leaving(), 0);
    // The row is worked out again from the end held in memory. If the refused end had been left
    // there, the row would now show a timer that was never stored.
    On([] { RefreshSleepText(); });
    EXPECT_EQ(Read<BYTE>([] { return RowAt(optionTable.sleepRow).value; }), 0);
}

TEST_F(SleepPickerTest, BackClosesThePickerWithoutAChange)
{
    OpenPicker();
    // The bar's own hit rectangle gives the point, so the test follows the bar's layout at
    // whatever density is in use.
    const RECT back = Read<RECT>([] { return BarSlotHitRect(SlotBack); });
    const int x = (back.left + back.right) / 2, y = (back.top + back.bottom) / 2;
    On([x, y] { PenDown(x, y); });
    On([x, y] { PenUp(x, y); });
    EXPECT_EQ(Screen(), ScreenOptionPage);
    EXPECT_TRUE(Stored(u"SleepTimer").empty());
}

// The picker as drawn: the digits in the selection frame, the Start word
// white on its button; a wheel turned shows another number there.
class SleepPickerLook : public SleepPickerTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter can be read here because googletest sets it before it constructs the fixture.
    SleepPickerLook() : SleepPickerTest(Theme{.profile = GetParam()}) {}
};

TEST_P(SleepPickerLook, ShowsTheWheelsAndStartWhereTheyAreHit)
{
    OpenPicker();
    Frame();
    const shot::Image shown = Shot();
    const RECT start = Read<RECT>([] {
        return RECT{sleepPicker.startX, sleepPicker.startY, sleepPicker.startX + 10, sleepPicker.startY + 10};
    });
    const int coverTop = Read<int>([] { return sleepPicker.coverTop; });
    const int w = shown.width;
    // Near-white pixels are counted between equal margins left and right. The height and the least
    // count both go through Scaled, so one check serves both densities.
    int startWhite = 0;
    for (int y = start.top; y < start.top + Scaled(34); ++y)
        for (int x = start.left; x < w - start.left; ++x) startWhite += Brightness(shown.At(x, y)) > 230;
    EXPECT_GT(startWhite, Scaled(20)) << "the Start word";
    // Counts the dark pixels of the digits inside the selection frame only, so numbers above and
    // below it do not help a wheel to pass.
    auto inkIn = [&](const shot::Image& image, int left, int right) {
        int ink = 0;
        for (int y = coverTop; y < coverTop + Scaled(44); ++y)
            for (int x = left; x < right; ++x) ink += Brightness(image.At(x, y)) < 40;
        return ink;
    };
    EXPECT_GT(inkIn(shown, 0, w / 2), Scaled(10)) << "0 hours";
    EXPECT_GT(inkIn(shown, w / 2, w), Scaled(10)) << "0 mins";

    // Minus 14 / 2 items turns the hour wheel by seven whole items, so snapping has nothing left
    // to correct.
    DragWheel(w / 4, -14 * Measured().itemHeight / 2);
    Frame();
    const shot::Image turned = Shot();
    std::vector<uint32_t> before, after;
    for (int y = coverTop; y < coverTop + Scaled(44); ++y)
        for (int x = 0; x < w / 2; ++x) {
            before.push_back(shown.At(x, y));
            after.push_back(turned.At(x, y));
        }
    // Only a change is asked for, not the shape of a 7; that the wheel stands at 7 is proved by
    // the position check after it.
    EXPECT_NE(before, after) << "7 hours";
    EXPECT_EQ(Positions().first, -7 * Measured().itemHeight);
}

INSTANTIATE_TEST_SUITE_P(Densities, SleepPickerLook, ::testing::Values("vga", "qvga"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
