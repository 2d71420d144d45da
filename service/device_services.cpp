// The device services the service performs for kelvo and for itself.
#include "service/device_services.h"

BYTE GetLedCount() { return 255; }

void PlayDtmf(WCHAR) {}

void Vibrate(DWORD) {}

void StartUnattendedMode() {}

void StopUnattendedMode() {}

void ArmWallpaperTimer() {}

void OnWallpaperTimer() {}

void CheckWallpaperOverdue() {}

void SaveReminderOption() {}

void DisableReminderOption() {}

void RestoreReminderOption() {}

void DisplayOffRequest(BYTE) {}

void SwitchSystemPowerOn() {}
