// The wallpaper: for each orientation a picture file or a folder of JPEG
// pictures walked in order or at random, the screen-sized picture shown now
// (an animated GIF as a strip of frames), and the next picture of the
// folder when the service asks for one.
#pragma once

#include "platform/types.h"

// One orientation's choice: in folder mode the search of the folder's
// "*.jpg" pictures stays open and file is the folder and the current name.
struct WallpaperSide {
    BYTE folderMode = 0;
    HANDLE search = nullptr;
    WCHAR file[MAX_PATH] = {};
};

struct WallpaperState {
    WallpaperSide portrait;    // from Wallpaper
    WallpaperSide landscape;   // from WallpaperL
    DWORD gifFrameCount = 0;   // 0 for a still picture
    int gifFrameWidth = 0;     // the strip's width / frames
    double gifPosition = 1.0;  // the animated wallpaper's frame, from 1
};

extern WallpaperState& wallpaper;

// Decides file or folder for both values; an empty value is the theme's
// own picture.
void InitWallpaperChoice();
// Wallpaper and WallpaperL read again; a value that cannot be read stays.
void ReloadWallpaperValues();
// The frame's wallpaper picture for the current layout: a missing file gives a white
// picture, a picture that cannot be decoded a black one.
void LoadWallpaper();
// The next picture of the folder, only on the plain lock screen without the
// music panel.
void NextWallpaper();
// The picture fitted into the screen, centred on black, at screen size.
void LoadCentredOnBlack(LPCWSTR path);

// The last four characters are a point and the letters, in any case.
bool IsBmpName(LPCWSTR name);
bool IsJpgName(LPCWSTR name);
bool IsPngName(LPCWSTR name);
bool IsGifName(LPCWSTR name);
// The animated wallpaper from its first frame again.
void RestartGifWallpaper();
// The service relays a change of Wallpaper or WallpaperL: both are read and
// chosen again, and the picture loads from its first frame.
void WallpaperPathChanged();
