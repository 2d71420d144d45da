// The music panel: the player's title, album picture and control.
#pragma once

#include "platform/types.h"

void UpdateMusicTitle();
void UpdateMusicAlbum();
// A tap on the lock screen shows or hides the music control, with the
// appointment lines and the top curtain following.
void ToggleMusicControl();
