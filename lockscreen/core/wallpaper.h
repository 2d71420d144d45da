// The wallpaper: a file or a folder of pictures for each orientation, the
// picture shown now and the next one of the folder.
#pragma once

#include "platform/types.h"

void InitWallpaperChoice();
void ReloadWallpaperValues();
void LoadWallpaper();
void NextWallpaper();
