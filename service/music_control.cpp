// The music player, the exception programs and the radio library.
#include "service/music_control.h"

BOOL ExceptionIsRunning() { return FALSE; }

void StartMusicPlayer() {}

void CloseMusicPlayer() {}

BOOL LoadRadioLibrary() { return FALSE; }

void FreeRadioLibrary() {}
