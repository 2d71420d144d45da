#include "lockscreen/panels/dialing.h"

void ShowDialingScreen(HWND /*phoneDialog*/) {}
void EndCaller(BYTE /*backToLock*/) {}
bool ReadLastCallDuration(HWND /*phoneDialog*/, int /*kind*/) { return false; }
