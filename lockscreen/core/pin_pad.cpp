#include "lockscreen/core/pin_pad.h"

void LoadPinPad() {}
void UnloadPinPad() {}
void LoadPinPadKeys() {}
void LeavePinPad(BYTE /*fadeBackground*/, BYTE /*fast*/) {}
void PinPadKeyDown(UINT /*key*/) {}
