// Small device services: the vibration LED, DTMF tones, the display's
// power, unattended mode, the wallpaper timer, the system's power state and
// the notification options held back while the lock screen is up.
#pragma once

#include "platform/types.h"

// The vibration LED: the number of notification LEDs minus 1, 255 = none.
BYTE GetLedCount();
void PlayDtmf(WCHAR key);
void Vibrate(DWORD milliseconds);
void StartUnattendedMode();
void StopUnattendedMode();
void ArmWallpaperTimer();
void OnWallpaperTimer();
void CheckWallpaperOverdue();
void SaveReminderOption();
void DisableReminderOption();
void RestoreReminderOption();
// kelvo asks for the display to go off (1) or powers the device off (0).
void DisplayOffRequest(BYTE off);
void SwitchSystemPowerOn();
