/*
 * Turns pen moves into list positions, then lets a released list coast and bounce. During a drag
 * DragAxis::Move sums distance and time; ReleaseScroll keeps those sums as the fling, clears them,
 * or replaces them with the overshoot; FlingStep then spends them through ScrollList. The same
 * fields serve drag and fling, so each new drag needs Start first, or it would add to what is
 * left.
 */
#include "foundation/kinetic_scroll.h"

#include "foundation/screen_density.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSlowSpeed = 60.0;
constexpr DWORD kStaleMoveMs = 150;

bool PastAnEnd(int position, int lowest) { return position < lowest || position > 0; }

}  // namespace

void DragAxis::Start() { *this = DragAxis(); }

void DragAxis::Move(double delta, DWORD interval)
{
    previousSpeed = lastSpeed;
    // Two moves in the same millisecond count as speed 0 instead of dividing by zero; 10 pixels in
    // 20 ms give 500.
    lastSpeed = interval != 0 ? std::fabs(delta * 1000.0 / interval) : 0.0;
    distance += delta;
    time += interval;
}

bool DragAxis::IsSlowRelease(DWORD lastInterval) const
{
    return (lastSpeed < kSlowSpeed && previousSpeed < kSlowSpeed) || lastInterval > kStaleMoveMs;
}

void ScrollList(ScrollState& scroll, int delta)
{
    if (scroll.lowest == 0) return;
    ScrollPosition(scroll, scroll.position, scroll.lowest, delta);
}

void ScrollPosition(ScrollState& scroll, int& position, int lowest, int delta)
{
    position -= delta;
    // A released list on its way back must not cross the end it left: at 5 with a step of 8 it
    // would reach -3, so it is put at 0 and stopped.
    if (!scroll.penDown && scroll.bouncing) {
        if (scroll.fling.distance > 0 && position < 0) {
            position = 0;
            StopFling(scroll);
        } else if (scroll.fling.distance < 0 && position > lowest) {
            position = lowest;
            StopFling(scroll);
        }
        return;
    }
    if (PastAnEnd(position, lowest)) {
        scroll.bouncing = 1;
        // With the pen down the distance is still the drag's sum, so it is turned round only after
        // the release.
        if (!scroll.penDown) scroll.fling.distance = -scroll.fling.distance;
    } else {
        scroll.bouncing = 0;
    }
}

void ReleaseScroll(ScrollState& scroll, int screenHeight, DWORD lastInterval)
{
    if (scroll.bouncing) {
        // The overshoot, over a time that shrinks as it grows: never 0 or
        // below, which would divide by nothing or fling the wrong way.
        int overshoot = 0;
        if (scroll.position > 0) overshoot = scroll.position;
        else if (scroll.position < scroll.lowest) overshoot = scroll.position - scroll.lowest;
        if (overshoot != 0) {
            scroll.fling.distance = overshoot;
            // An overshoot of 100 on a screen 320 high gives a time of 220.
            scroll.fling.time = static_cast<DWORD>(std::max(1, screenHeight - std::abs(overshoot)));
            return;
        }
        scroll.bouncing = 0;
    }
    if (scroll.fling.IsSlowRelease(lastInterval)) {
        scroll.fling.distance = 0.0;
        scroll.fling.time = 0;
    }
}

bool FlingStep(ScrollState& scroll, const FlingRule& rule)
{
    if (scroll.fling.distance == 0.0 || scroll.fling.time == 0) return false;
    // The time stays fixed while the distance decays, and the cast drops fractions: with scale 20
    // and time 400, distance 100 moves 5 pixels and distance 19 none.
    const int step = static_cast<int>(scroll.fling.distance * rule.stepScale / scroll.fling.time);
    if (step == 0) {
        // A bounce that runs out of steps still ends at its end.
        if (scroll.bouncing && scroll.lowest != 0) scroll.position = std::clamp(scroll.position, scroll.lowest, 0);
        StopFling(scroll);
        return false;
    }
    ScrollList(scroll, step);
    // The decay comes after the move because ScrollList may have reversed or zeroed the distance.
    scroll.fling.distance *= rule.decay;
    return true;
}

void StopFling(ScrollState& scroll)
{
    scroll.fling.distance = 0.0;
    scroll.fling.time = 0;
    scroll.bouncing = 0;
}

bool IsNearPenDown(POINT penDown, int x, int y, int radius)
{
    const int scaled = ScaleValue(radius);
    return std::abs(x - penDown.x) < scaled && std::abs(y - penDown.y) < scaled;
}
