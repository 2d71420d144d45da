// The lists' kinetic scroll and the sleep picker's time wheels: a press in
// the list starts a drag that the list follows one to one, a quick release
// carries on as a fling that slows by a tenth each 66 ms tick, a list left
// past an end bounces back to it, the up and down keys scroll half a row a
// step, and a wheel snaps to a whole item. The list's offset and fling are
// list.scroll (layout.h), moved by foundation's ScrollList.
#pragma once

#include "foundation/kinetic_scroll.h"
#include "platform/types.h"

// Each tick moves distance x 100 / time pixels and keeps nine tenths.
inline constexpr FlingRule SettingsFling{100, 0.9};
// After a key scroll the list glides on from half a row per this time.
inline constexpr DWORD KeyGlideMs = 132;
inline constexpr int HourItems = 24;
inline constexpr int MinuteItems = 60;

struct ListScroll {
    BYTE keyScrolling = 0;
    int lastPenY = 0;
    DWORD lastMoveTick = 0;
    DWORD lastMoveInterval = 0;  // between the last two moves, or the press and the first
};

// The sleep picker's wheels: item k is centred at offset -k x itemHeight.
// The measures come from the picker's digits.
struct TimeWheels {
    int hourPos = 0;
    int minutePos = 0;
    int itemHeight = 0;   // 2 x (the digit's height - unit)
    int digitHeight = 0;  // the snap threshold
    int top = 0;          // the band the wheels are dragged in
    int bottom = 0;
};

extern ListScroll listScroll;
extern TimeWheels wheels;

// A press in the list (or the wheels): the drag's bookkeeping starts.
void StartDrag(int y);
// A move while the pen is down: the list (or the wheel under the pen)
// follows; a move out of S(15) of the press lets go of the pressed row.
void DragStep(int x, int y);
// The release, before its tap is handled: a bounce back, a fling or a stop.
void DecideFlingOnRelease();
// One 66 ms tick after the frame: the fling's step, the wheels' snapping.
void ScrollTick();
// VK_UP and VK_DOWN: half a row up or down at each key-down (also each
// auto-repeat); at the key-up the list glides on, or returns to the end it
// was scrolled past.
void StartKeyScroll(UINT key);
void EndKeyScroll();

// The wheel under x (minutes right of the middle) moved by -delta, as the
// list is, within its items.
void ScrollWheel(int x, int delta);
// The wheel under x moved by -step, held within half an item past its ends.
void NudgeWheel(int x, int step);
// One snapping step towards the nearest whole item.
void SnapHourWheel();
void SnapMinuteWheel();
