/*
 * Turns pen moves, key presses and timer ticks into movement of the list or of the two time
 * wheels. StartDrag, DragStep and DecideFlingOnRelease follow one press in that order and leave a
 * fling in list.scroll, which ScrollTick then plays out tick by tick. The keys use the same state,
 * setting penDown while held. On the sleep timer screen the same fling drives the wheel under the
 * press, and snapping brings the wheels to rest on whole items.
 */
#include "settings/kinetic_scroll.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/window.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/program.h"
#include "settings/touch.h"

#include <algorithm>
#include <cstdlib>

ListScroll listScroll;
TimeWheels wheels;

namespace {

constexpr int TapRadius = 15;

bool IsMinuteWheel(int x) { return x > screenWidth / 2; }

// An x exactly in the middle of the screen belongs to the hour wheel.
int& WheelAt(int x) { return IsMinuteWheel(x) ? wheels.minutePos : wheels.hourPos; }

int ItemsAt(int x) { return IsMinuteWheel(x) ? MinuteItems : HourItems; }

void SnapWheel(int x)
{
    const int h = wheels.itemHeight, d = wheels.digitHeight;
    if (h <= 0) return;
    // With items 40 high and a digit height of 21, an offset of -30 is past the threshold and goes
    // on to -33, -36, -39 and -42, then returns by single pixels to -40. An offset of -10 goes
    // back towards 0 instead. The last steps are 1 pixel so that the wheel can settle exactly.
    const int r = WheelAt(x) % h;  // with the offset's sign
    if (r < -d) NudgeWheel(x, 3);
    else if (r < 0) NudgeWheel(x, r < -2 ? -3 : -1);
    else if (r > d) NudgeWheel(x, r - d > 2 ? -3 : -1);
    else if (r > 0) NudgeWheel(x, r > 2 ? 3 : 1);
}

void SnapBothWheels()
{
    SnapHourWheel();
    SnapMinuteWheel();
}

// The wheel that is not the one the pen was lifted on.
void SnapOtherWheel()
{
    if (IsMinuteWheel(touch.penDownX)) SnapHourWheel();
    else SnapMinuteWheel();
}

void WheelFlingTick()
{
    ScrollState& scroll = list.scroll;
    // A distance of 12 over 60 ms gives a step of 20 pixels, and 18 on the next tick after the
    // decay. Steps of 1 or 2 are left to the snapping, and a step of 0 ends the fling.
    const int step = static_cast<int>(scroll.fling.distance * SettingsFling.stepScale / scroll.fling.time);
    if (step == 0) {
        StopFling(scroll);
        return;
    }
    if (std::abs(step) > 2) {
        // The x of the press is used, so the fling stays with the wheel it began on.
        ScrollWheel(touch.penDownX, step);
        SnapOtherWheel();
    } else {
        SnapBothWheels();
    }
    scroll.fling.distance *= SettingsFling.decay;
}

}  // namespace

void StartDrag(int y)
{
    list.scroll.penDown = 1;
    list.scroll.fling.Start();
    listScroll.lastPenY = y;
    listScroll.lastMoveTick = GetTickCount();
}

void DragStep(int x, int y)
{
    ListScroll& s = listScroll;
    const DWORD now = GetTickCount();
    // Unsigned subtraction keeps the interval right even when the tick count wraps round to 0.
    const DWORD interval = now - s.lastMoveTick;
    s.lastMoveInterval = interval;
    const int delta = s.lastPenY - y;
    list.scroll.fling.Move(delta, interval);
    s.lastMoveTick = now;
    if (settingsProgram.screenState == ScreenSleepTimer) {
        if (wheels.top < y && y < wheels.bottom) ScrollWheel(x, delta);
    } else {
        ScrollList(list.scroll, delta);
    }
    if (!IsNearPenDown(x, y, TapRadius)) touch.pressedRow = NoRow;
    // Updated outside the wheels' band as well, so that a wheel does not jump when the pen comes
    // back into it.
    s.lastPenY = y;
}

void DecideFlingOnRelease()
{
    ScrollState& scroll = list.scroll;
    // A pen held still sends no moves: the time since the last one counts
    // too, so that a drag that stopped before the release stops dead.
    const DWORD stillFor = GetTickCount() - listScroll.lastMoveTick;
    const DWORD interval = std::max(listScroll.lastMoveInterval, stillFor);
    // Decides about the log line alone; ReleaseScroll runs either way.
    const bool stops = !scroll.bouncing && scroll.fling.IsSlowRelease(interval);
    if (stops && logEnabled) LogPrintf(u"reset Y=%f, T=%d", scroll.fling.distance, static_cast<int>(scroll.fling.time));
    ReleaseScroll(scroll, screenHeight, interval);
}

void ScrollTick()
{
    ScrollState& scroll = list.scroll;
    const bool picker = settingsProgram.screenState == ScreenSleepTimer;
    // The test of the time also protects the division in WheelFlingTick.
    if (!scroll.penDown && scroll.fling.distance != 0.0 && scroll.fling.time != 0) {
        if (picker) WheelFlingTick();
        else FlingStep(scroll, SettingsFling);
        return;
    }
    if (!picker) return;
    if (scroll.penDown) SnapOtherWheel();
    else SnapBothWheels();
}

void StartKeyScroll(UINT key)
{
    if (key != VK_UP && key != VK_DOWN) return;
    ScrollState& scroll = list.scroll;
    listScroll.keyScrolling = 1;
    // Counting as a pen held down, the key keeps ScrollTick from starting the glide before its
    // release.
    scroll.penDown = 1;
    const int half = pictureSizes.rowHeight / 2;
    const int step = key == VK_UP ? -half : half;
    ScrollList(scroll, step);
    scroll.fling.distance = step;
}

void EndKeyScroll()
{
    ScrollState& scroll = list.scroll;
    scroll.penDown = 0;
    listScroll.keyScrolling = 0;
    // Scrolled past an end, the list returns to it as a released drag
    // does; gliding on would carry it further and land it at the other end.
    if (scroll.bouncing) {
        ReleaseScroll(scroll, screenHeight, 0);
        return;
    }
    // With rows of 38 the distance is 19, so the glide's first step is 19 x 100 / 132, about 14
    // pixels.
    scroll.fling.time = KeyGlideMs;
}

void ScrollWheel(int x, int delta)
{
    ScrollPosition(list.scroll, WheelAt(x), -(ItemsAt(x) - 1) * wheels.itemHeight, delta);
}

void NudgeWheel(int x, int step)
{
    const int h = wheels.itemHeight;
    int& position = WheelAt(x);
    // For 24 hours with items 40 high the offset stays between -940 and 20.
    position = std::clamp(position - step, -(ItemsAt(x) - 1) * h - h / 2, h / 2);
}

void SnapHourWheel() { SnapWheel(0); }

void SnapMinuteWheel() { SnapWheel(screenWidth); }
