#include "lockscreen/core/emergency_dialer.h"

void CloseDialer() {}
void HangUpEmergency() {}
void FormatDuration(DWORD /*seconds*/, LPWSTR /*buffer*/, size_t /*size*/) {}
void DialerKeyDown(UINT /*key*/) {}
void ShowEndCallButton() {}
void ShowCallButton() {}
void FreeDialerStatus() {}
