// The shell's change notifications on a folder: a window asks to be told
// when files are renamed, created or deleted in a folder and receives
// WM_FILECHANGEINFO (0x8101) for each, its lParam a FILECHANGENOTIFY that
// the receiver frees with SHChangeNotifyFree. One registration a window.
// The device watches the folder on the host, so files written by any
// program and files copied into the root from outside both count; a new
// file counts once its writer has closed it.
#pragma once

#include "platform/types.h"

#define SHCNE_RENAMEITEM 0x00000001
#define SHCNE_CREATE 0x00000002
#define SHCNE_DELETE 0x00000004
#define SHCNE_MKDIR 0x00000008
#define SHCNE_RMDIR 0x00000010
#define SHCNE_UPDATEITEM 0x00002000
#define SHCNE_RENAMEFOLDER 0x00020000

#define SHCNF_PATH 0x0005

// The message each event is posted as.
inline constexpr UINT kFileChangeInfoMessage = 0x8101;

struct SHCHANGENOTIFYENTRY {
    DWORD dwEventMask;
    LPWSTR pszWatchDir;
    BOOL fRecursive;
};

struct FILECHANGEINFO {
    DWORD cbSize;
    LONG wEventId;      // one SHCNE_ event
    ULONG uFlags;       // SHCNF_PATH: the items are device paths
    DWORD_PTR dwItem1;  // LPCWSTR: the file, or a renamed file's old name
    DWORD_PTR dwItem2;  // LPCWSTR: a renamed file's new name, else 0
    DWORD dwAttributes;
    FILETIME ftModified;
    ULONG nFileSize;
};

struct FILECHANGENOTIFY {
    DWORD dwRefCount;
    FILECHANGEINFO fci;
};

// Registers the window for the events of the mask in the folder (and below
// it when recursive); a second registration of the window replaces the first.
BOOL SHChangeNotifyRegister(HWND window, SHCHANGENOTIFYENTRY* entry);
BOOL SHChangeNotifyDeregister(HWND window);
// Frees a notification's record; null is allowed.
void SHChangeNotifyFree(FILECHANGENOTIFY* notify);
