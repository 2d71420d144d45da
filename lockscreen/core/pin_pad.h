// The PIN pad: its pictures and layout, the digit keys and the check of
// the entered PIN.
#pragma once

#include "platform/types.h"

void LoadPinPad();
void UnloadPinPad();
void LoadPinPadKeys();
void LeavePinPad(BYTE fadeBackground, BYTE fast);
void PinPadKeyDown(UINT key);
