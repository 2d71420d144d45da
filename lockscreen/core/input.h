// Pen and key input by screen mode: the hit tests on pen down, taps and
// releases, key releases, the music keys and the haptic press.
#pragma once

#include "platform/types.h"

void PenDown();
void PenUpTap();
void DismissView();
void ButtonUp();
void ShutDownPenUp();
void KeyUp(UINT code);
void MusicVolumeKey(UINT code);
void MusicKey(UINT code);
void HapticPress();
// The gfx folder holds a clock style of that folder name: its "0.png" or
// its "cc.png".
bool HasClockStyle(LPCWSTR name);
