// The music player and the process checks: starting and closing the player
// with the headset, whether a program runs that the lock screen must not
// cover or a music player runs, and the wireless radio library through
// which Bluetooth is switched off after the player closes.
#pragma once

#include "platform/types.h"

// An exception program runs (only one in front counts with
// "ExceptionEXEisFG"), or the system's wait cursor is up. Never with the PIN
// on: then every display-off locks.
BOOL ExceptionIsRunning();
// The process of a window; 0 for none.
DWORD ProcessOfWindow(HWND window);
BOOL MusicIsRunning();

// The headset was plugged in: the player starts. While locked kelvo makes
// way for it, and the music guard brings kelvo back over it.
void StartMusicPlayer();
// MUSIC_GUARD_TIMER.
void OnMusicGuard();
// The headset was unplugged: the player closes ("HPcloseTunara" 2 also
// switches Bluetooth off).
void CloseMusicPlayer();
// The sleep timer fired: a playing title is paused, then the player closes.
void PauseAndCloseMusicPlayer();

// TRUE when the library and its three functions were found.
BOOL LoadRadioLibrary();
void FreeRadioLibrary();
// Every radio of the type to the state: 0 on success, -1 when the list
// cannot be read, -2 when changing any of them failed.
int SwitchRadios(DWORD deviceType, DWORD state);
