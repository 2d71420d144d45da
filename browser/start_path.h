// Where the browser is: the start path it was opened with turned into its
// folders, a selected sound or theme file and the first browsing mode, and
// the file types it tells apart by name. A start path is the command line
// or the value that a pick request reads.
#pragma once

#include "platform/types.h"

#include <cstddef>

enum BrowseMode : BYTE {
    BrowseFolderList = 0,     // the sub-folders of listFolder
    BrowseThumbnailGrid = 1,  // the pictures of gridFolder
    BrowsePicture = 2,        // one picture fitted to the screen
    BrowseZoom = 3,           // a zoomed part of it
    BrowseSoundList = 4,      // the sounds or theme packages below gridFolder
};

struct BrowsePlace {
    WCHAR pickPath[MAX_PATH] = {};      // the start path until ResetFolderParam has read it
    WCHAR selectedFile[MAX_PATH] = {};  // the sound or theme package it named
    WCHAR listFolder[MAX_PATH] = {};    // whose sub-folders the folder list shows
    WCHAR gridFolder[MAX_PATH] = {};    // whose pictures the grid shows
    WCHAR returnFolder[MAX_PATH] = {};  // the folder list to go back to
    WCHAR programFolder[MAX_PATH] = {};
    BYTE themeMode = 0;  // the start path names a theme package
    BrowseMode mode = BrowseThumbnailGrid;
};

// True when the path ends in the extension, letters in any case.
bool HasBmpExtension(LPCWSTR path);
bool HasJpgExtension(LPCWSTR path);
bool HasJpegExtension(LPCWSTR path);
bool HasPngExtension(LPCWSTR path);
bool HasGifExtension(LPCWSTR path);
bool IsPictureFile(LPCWSTR path);
bool IsMpegSoundFile(LPCWSTR path);  // .mp2, .mp3
bool IsWaveFile(LPCWSTR path);
bool IsSoundFile(LPCWSTR path);
bool IsThemePackageFile(LPCWSTR path);  // .kelvo

// The source cut at its last separator (the character it starts with),
// at most size characters; the root "\" when it has none past its second.
void ParentFolder(LPCWSTR source, LPWSTR destination, size_t size);
// The command line as a start path: the whole line less one pair of quotes
// around it, cut to the buffer.
void CopyStartPath(LPCWSTR commandLine, LPWSTR pickPath);
// Interprets place.pickPath: the folders, selectedFile, the mode and
// themeMode. A folder that is missing or hidden opens the root.
void ResetFolderParam();
