// The music player and the process checks: starting and closing the player
// with the headset, whether a program runs that the lock screen must not
// cover, and the wireless radio library.
#pragma once

#include "platform/types.h"

BOOL ExceptionIsRunning();
void StartMusicPlayer();
void CloseMusicPlayer();
// TRUE when the library and its three functions were found.
BOOL LoadRadioLibrary();
void FreeRadioLibrary();
