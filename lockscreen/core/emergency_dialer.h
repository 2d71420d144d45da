// The emergency dialer on the PIN pad: the number entry, the call through
// the service and the call's status line.
#pragma once

#include "platform/types.h"
#include <cstddef>

void CloseDialer();
void HangUpEmergency();
void FormatDuration(DWORD seconds, LPWSTR buffer, size_t size);
void DialerKeyDown(UINT key);
void ShowEndCallButton();
void ShowCallButton();
void FreeDialerStatus();
void DialerKey(BYTE code);
// The pen on the dialer: its buttons, the backspace and the keypad.
void DialerPenDown();
void DialerPenUp();
void DrawDialer(int xOffset, int entryOffset, int alpha);
