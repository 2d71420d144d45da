// The dialing screen, the end of a call and the last-call line.
#pragma once

#include "platform/types.h"

void ShowDialingScreen(HWND phoneDialog);
void EndCaller(BYTE backToLock);
bool ReadLastCallDuration(HWND phoneDialog, int kind);
// WM_UpdateLastCall: the last call's line shows for a while once its
// duration could be read.
void UpdateLastCall(WPARAM phoneDialog, LPARAM kind);
// WM_EndCaller: only the call screens end, with the knob back at its start.
void CallEndedByService(WPARAM backToLock);
