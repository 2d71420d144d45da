#include "lockscreen/core/wallpaper.h"

void InitWallpaperChoice() {}
void ReloadWallpaperValues() {}
void LoadWallpaper() {}
void NextWallpaper() {}
