// The folder list and the sound and theme list: rows of sub-folders or of
// the sounds and theme packages found below a folder.
//
// Not built yet (the folder and sound list's issue): every function below
// logs once and returns false; the callers stay where they are.
#pragma once

#include "platform/types.h"

bool LoadFolderList();
bool DrawFolderList(int position);
bool DrawSoundList(int position);
// The sound or theme list of the selected file's folder, for the start path.
bool ScanSoundFiles();
bool RecomputeSoundListRange();
bool FolderHasSubfolders(LPCWSTR path);
bool EnterSoundList();
bool LeaveSoundList();
bool GoUpOneFolder();
bool FolderListPenDown(int x, int y);
bool FolderListPenUp(int x, int y);
bool SoundListPenDown(int x, int y);
bool SoundListPenUp(int x, int y);
