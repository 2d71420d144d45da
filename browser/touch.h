// The browser's pen: how a point is taken, what a pen-down marks, how a
// drag scrolls the lists and the grid, the release rules that turn a press
// into an action, and the fling on the frame timer. Two input sets: the
// browse set (pictures and folders) and the list set (the sound and theme
// picker), chosen by listInput.
#pragma once

#include "foundation/kinetic_scroll.h"
#include "platform/types.h"

// The buttons of the bars that a press can mark.
enum BarButton : BYTE {
    ButtonNone = 0,
    ButtonBack,
    ButtonMenu,
    ButtonClose,
    ButtonZoomOut,
    ButtonZoomIn,
    ButtonPrevious,
    ButtonNext,
};

struct PenState {
    BYTE listInput = 0;  // the list set
    BYTE keyScroll = 0;  // the grid moves by arrow keys
    POINT down{};        // the tap's origin
    DWORD downTick = 0;
    POINT previous{};  // the last move
    DWORD previousTick = 0;
    DWORD lastInterval = 0;
    POINT previousTap{};  // the last release, for double taps
    DWORD previousTapTick = 0;
    DragAxis horizontal;  // the vertical axis is the scroll state's fling

    // What the press marked; each with the rectangle the frame fills.
    int pressedThumbnail = -1;
    int pressedFolderRow = -1;
    BYTE titlePressed = 0;
    int pressedSoundRow = -1;
    BarButton pressedButton = ButtonNone;
    RECT highlight{};
};

// The grid's and the lists' fling: a step of distance x 150 / time a tick,
// 0.8 of the distance kept.
inline constexpr FlingRule BrowserFling{150, 0.8};

// A pen message's point, turned from the device's rotation to the layout's.
POINT PenPoint(LPARAM lParam);
void PenDown(int x, int y);
void PenMove(int x, int y);
void PenUp(int x, int y);
void PenDownBrowse(int x, int y);
void PenDownList(int x, int y);
void PenUpBrowse(int x, int y);
void PenUpList(int x, int y);
// One kinetic step of the frame timer while the pen is up.
void FlingTick();
// The arrow keys in the grid: 34 << scaleShift pixels a key-down, never
// past an end.
void KeyScroll(UINT virtualKey);
void ClearPressedMarks();
// The pen starts a drag at the point: its tap origin, the fling's start.
void StartDrag(int x, int y);
void ClearFling();
bool PressedLongerThan80();
bool PressedLongerThan200();
bool IsNearPreviousTap(int x, int y, int radius);
