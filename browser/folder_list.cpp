#include "browser/folder_list.h"

#include "browser/globals.h"

bool LoadFolderList() { return NotBuiltYet(u"LoadFolderList"); }
bool DrawFolderList(int) { return NotBuiltYet(u"DrawFolderList"); }
bool DrawSoundList(int) { return NotBuiltYet(u"DrawSoundList"); }
bool ScanSoundFiles() { return NotBuiltYet(u"ScanSoundFiles"); }
bool RecomputeSoundListRange() { return NotBuiltYet(u"RecomputeSoundListRange"); }
bool FolderHasSubfolders(LPCWSTR) { return NotBuiltYet(u"FolderHasSubfolders"); }
bool EnterSoundList() { return NotBuiltYet(u"EnterSoundList"); }
bool LeaveSoundList() { return NotBuiltYet(u"LeaveSoundList"); }
bool GoUpOneFolder() { return NotBuiltYet(u"GoUpOneFolder"); }
bool FolderListPenDown(int, int) { return NotBuiltYet(u"FolderListPenDown"); }
bool FolderListPenUp(int, int) { return NotBuiltYet(u"FolderListPenUp"); }
bool SoundListPenDown(int, int) { return NotBuiltYet(u"SoundListPenDown"); }
bool SoundListPenUp(int, int) { return NotBuiltYet(u"SoundListPenUp"); }
