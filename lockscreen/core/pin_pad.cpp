#include "lockscreen/core/pin_pad.h"

void LoadPinPad() {}
void UnloadPinPad() {}
void LoadPinPadKeys() {}
void LeavePinPad(BYTE /*fadeBackground*/, BYTE /*fast*/) {}
void PinPadKeyDown(UINT /*key*/) {}
void PinKey(BYTE /*code*/) {}
void ClearPin() {}
bool IsKeyHeld() { return false; }
void PinPadPenDown() {}
void PinPadPenUp() {}
void DrawPinPad(int /*xOffset*/, int /*boxOffset*/, int /*alpha*/, int /*digitAlpha*/) {}
