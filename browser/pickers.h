// The pickers' choices: what Portrait and Landscape, Lock and Unlock and a
// theme's OK write into the suite key before the browser closes back to the
// settings program, and playing a sound before it is picked. A write that
// fails shows the system's text and the browser stays open.
#pragma once

#include "platform/types.h"

// The value names of the two wallpapers.
inline constexpr const WCHAR* PortraitWallpaperValue = u"Wallpaper";
inline constexpr const WCHAR* LandscapeWallpaperValue = u"WallpaperL";

// The actions of SoundAction: the sound menu's rows.
enum SoundMenuAction : int {
    SoundSetAsTarget = 0,  // opens the Lock/Unlock dialog
    SoundPlay = 1,
    SoundStop = 2,
};

// The grid's folder as the wallpaper folder of that value. True when written.
bool StoreWallpaperFolderChoice(LPCWSTR valueName);
// The viewer's picture (or the zoom's window as a bitmap of that name) as
// the wallpaper of that value. True when written.
bool SetWallpaperFromView(LPCWSTR bitmapName, LPCWSTR valueName);
bool SoundAction(int action);
// The current sound as the lock or unlock sound.
bool StoreSoundChoice(LPCWSTR valueName);
// The current theme package as "LoadTheme", handed to the settings program.
bool StoreThemeChoice();
// A tap on a row of the sound list: its menu, or a theme's dialog.
void OpenSoundMenu();
void OpenThemeConfirm();
// "what - the system's text" in a box captioned "Message", topmost, with
// the information icon.
void ShowFailureBox(LPCWSTR what, DWORD error);
