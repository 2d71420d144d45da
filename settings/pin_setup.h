// The PIN set-up keypad: a new PIN typed twice, or the old one to turn it
// off.
//
// Not built yet (the PIN set-up comes later): each logs once and does
// nothing.
#pragma once

#include "platform/types.h"

void DrawKeypad(int x0, int alpha);
void KeypadKeyDown(UINT key);
void KeypadKeyUp(UINT key);
void KeypadPenDown(int x, int y);
void KeypadPenUp(int x, int y);
void UnloadKeypadImages();
// The keypad for the PIN row; false when it cannot be shown.
bool OpenPinSetup();
