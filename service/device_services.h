// Small device services: the vibration LED, DTMF tones, the display's
// power, unattended mode, the wallpaper timer, the system's power state and
// the notification options held back while the lock screen is up.
#pragma once

#include "platform/types.h"

// The DTMF pair of a dialer key ('0'..'9', 'w' star, 'x' hash) for 50 ms, at
// half the device's volume; the device's own volume is left as it is.
void PlayDtmf(WCHAR key);
// The device switches the LED off again after the milliseconds.
void Vibrate(DWORD milliseconds);
void StartUnattendedMode();
// Not while a data connection is busy.
void StopUnattendedMode();

// Only while "WallpaperChangeTime" is not 0.
void ArmWallpaperTimer();
void OnWallpaperTimer();
// After a wake-up: a change that fell due while asleep comes 2 s later.
void CheckWallpaperOverdue();

// The reminder, SMS, call, messenger and e-mail classes show no on-screen
// message while locked. The values held back are kept in the registry until
// they are put back: at unlock, at the service's end, or at its next start
// when it ended while locked.
void SaveReminderOption();
void DisableReminderOption();
void RestoreReminderOption();

// kelvo asks for the display to go off (1) or powers the device off (0).
void DisplayOffRequest(BYTE off);
void SwitchSystemPowerOn();
// The display off through the driver, where the device has it.
void SwitchDisplayOff();
