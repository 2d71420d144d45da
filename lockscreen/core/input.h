// Pen and key input by screen mode: the hit tests on pen down, taps and
// releases, key releases, the music keys and the haptic press.
#pragma once

#include "platform/types.h"

// Where the last tap started and what the press holds (the pen point itself
// is lockScreen.penX/penY, the press time lockScreen.keyPressTick).
struct PenInput {
    int pressX = 0;
    int pressY = 0;
    BYTE tapStarted = 0;  // this press may end in a tap
    BYTE missedLinePressed = 0;
    BYTE playPressed = 0;
    BYTE forwardPressed = 0;
    BYTE backwardPressed = 0;
    BYTE secondClockShown = 0;
};

extern PenInput penInput;

void PenDown();
void PenUpTap();
void DismissView();
void ButtonUp();
void ShutDownPenUp();
void KeyUp(UINT code);
void MusicVolumeKey(UINT code);
void MusicKey(UINT code);
void HapticPress();
// More than 50 ms since the press.
bool IsTap();
// The gfx folder holds a clock style of that folder name: its "0.png" or
// its "cc.png".
bool HasClockStyle(LPCWSTR name);
