// The pickers' choices: what Portrait and Landscape, Lock and Unlock and a
// theme's OK write into the suite key before the browser closes back to the
// settings program, and playing a sound before it is picked.
#pragma once

#include "platform/types.h"

// The value names of the two wallpapers.
inline constexpr const WCHAR* PortraitWallpaperValue = u"Wallpaper";
inline constexpr const WCHAR* LandscapeWallpaperValue = u"WallpaperL";

// The grid's folder as the wallpaper folder of that value; a write that
// fails shows the system's text and the browser stays open. True when written.
bool StoreWallpaperFolderChoice(LPCWSTR valueName);

// Not built yet (the picture viewer's and the sound and theme pickers'
// issue): each logs once and returns false.
bool SetWallpaperFromView(LPCWSTR bitmapName, LPCWSTR valueName);
bool SoundAction(int action);
bool StoreSoundChoice(LPCWSTR valueName);
bool StoreThemeChoice();
