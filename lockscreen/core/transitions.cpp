#include "lockscreen/core/transitions.h"

void ShowTransition(BYTE /*fadeBackground*/) {}
void HideTransition(BYTE /*fadeBackground*/, BYTE /*fast*/) {}
void PinPadSlideIn(BYTE /*fadeBackground*/) {}
void PinPadSlideOut(BYTE /*fadeBackground*/) {}
void ResetAnimLCD() {}
