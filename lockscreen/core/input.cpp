#include "lockscreen/core/input.h"

void PenDown() {}
void PenUpTap() {}
void DismissView() {}
void ButtonUp() {}
void ShutDownPenUp() {}
void KeyUp(UINT /*code*/) {}
void MusicVolumeKey(UINT /*code*/) {}
void MusicKey(UINT /*code*/) {}
void HapticPress() {}
