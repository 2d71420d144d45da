// The PIN pad: its pictures and layout, the digit keys and the check of
// the entered PIN.
#pragma once

#include "platform/types.h"

void LoadPinPad();
void UnloadPinPad();
void LoadPinPadKeys();
void LeavePinPad(BYTE fadeBackground, BYTE fast);
void PinPadKeyDown(UINT key);
void PinKey(BYTE code);
void ClearPin();
// A held key: over 200 ms since it went down.
bool IsKeyHeld();
// The pen on the keypad: a press marks the key under it, a release over the
// same key acts.
void PinPadPenDown();
void PinPadPenUp();
void DrawPinPad(int xOffset, int boxOffset, int alpha, int digitAlpha);
