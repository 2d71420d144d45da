// Pen and key input by screen mode: the pen point, the hit tests on pen
// down, taps and releases, key releases and the haptic press.
#pragma once

#include "platform/types.h"

// The pen point in layout coordinates, and where and when the last press
// started.
struct PenInput {
    int penX = 0;
    int penY = 0;
    int pressX = 0;
    int pressY = 0;
    DWORD keyPressTick = 0;  // the last pen or key press
    BYTE tapStarted = 0;     // this press may end in a tap
    BYTE missedLinePressed = 0;
};

extern PenInput& penInput;

// The pen point of a pen message (lParam) into penX and penY.
void StorePen(LPARAM point);
// A pen or key press starts now.
void StampPress();
// The pen point lies in the rectangle; nothing lies in an empty one.
bool PenInside(int left, int top, int width, int height);

void PenDown();
void PenUpTap();
void DismissView();
void ButtonUp();
void ShutDownPenUp();
void KeyUp(UINT code);
void HapticPress();
// More than 50 ms since the press.
bool IsTap();
// The gfx folder holds a clock style of that folder name: its "0.png" or
// its "cc.png".
bool HasClockStyle(LPCWSTR name);
