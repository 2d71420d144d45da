#include "browser/folder_list.h"

#include "foundation/log.h"

bool LoadFolderList()
{
    NotBuiltYet(u"LoadFolderList");
    return false;
}
bool DrawFolderList(int)
{
    NotBuiltYet(u"DrawFolderList");
    return false;
}
bool DrawSoundList(int)
{
    NotBuiltYet(u"DrawSoundList");
    return false;
}
bool ScanSoundFiles()
{
    NotBuiltYet(u"ScanSoundFiles");
    return false;
}
bool RecomputeSoundListRange()
{
    NotBuiltYet(u"RecomputeSoundListRange");
    return false;
}
bool FolderHasSubfolders(LPCWSTR)
{
    NotBuiltYet(u"FolderHasSubfolders");
    return false;
}
bool EnterSoundList()
{
    NotBuiltYet(u"EnterSoundList");
    return false;
}
bool LeaveSoundList()
{
    NotBuiltYet(u"LeaveSoundList");
    return false;
}
bool GoUpOneFolder()
{
    NotBuiltYet(u"GoUpOneFolder");
    return false;
}
bool FolderListPenDown(int, int)
{
    NotBuiltYet(u"FolderListPenDown");
    return false;
}
bool FolderListPenUp(int, int)
{
    NotBuiltYet(u"FolderListPenUp");
    return false;
}
bool SoundListPenDown(int, int)
{
    NotBuiltYet(u"SoundListPenDown");
    return false;
}
bool SoundListPenUp(int, int)
{
    NotBuiltYet(u"SoundListPenUp");
    return false;
}
