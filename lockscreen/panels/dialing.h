// The dialing screen, the end of a call and the last-call line.
#pragma once

#include "platform/types.h"

void ShowDialingScreen(HWND phoneDialog);
void EndCaller(BYTE backToLock);
bool ReadLastCallDuration(HWND phoneDialog, int kind);
