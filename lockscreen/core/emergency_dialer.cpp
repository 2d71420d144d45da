#include "lockscreen/core/emergency_dialer.h"

void CloseDialer() {}
void HangUpEmergency() {}
void FormatDuration(DWORD /*seconds*/, LPWSTR /*buffer*/, size_t /*size*/) {}
void DialerKeyDown(UINT /*key*/) {}
void ShowEndCallButton() {}
void ShowCallButton() {}
void FreeDialerStatus() {}
void DialerKey(BYTE /*code*/) {}
void DialerPenDown() {}
void DialerPenUp() {}
void DrawDialer(int /*xOffset*/, int /*entryOffset*/, int /*alpha*/) {}
