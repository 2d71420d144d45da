// The music panel: the player's title, album picture and control.
#pragma once

#include "platform/types.h"

void UpdateMusicTitle();
void UpdateMusicAlbum();
