// The music panel: the player's title, album picture and control.
#pragma once

#include "platform/types.h"

void UpdateMusicTitle();
void UpdateMusicAlbum();
// A tap on the lock screen shows or hides the music control, with the
// appointment lines and the top curtain following.
void ToggleMusicControl();
// The player's buttons and volume bar below the top curtain, with their fade.
void DrawMusicControl(int alpha);
// The control's fade is still moving.
bool IsMusicControlFading();
