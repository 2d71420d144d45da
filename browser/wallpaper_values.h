// The wallpaper values the browser writes into the suite key.
#pragma once

#include "platform/types.h"

// gridFolder and "\" as REG_SZ with its terminator, in one write, flushed:
// the lock screen then shows the folder's pictures. ERROR_SUCCESS, or the
// error of the key's opening or of the write; a folder and "\" that do not
// fit 260 characters are not written (ERROR_FILENAME_EXCED_RANGE).
LONG SetWallpaperFolder(LPCWSTR valueName);
