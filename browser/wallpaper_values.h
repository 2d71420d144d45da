// The wallpaper values the browser writes into the suite key: a picture's
// path (or the bitmap of a zoomed window cut out of it) for the portrait or
// landscape wallpaper, or a folder whose pictures the lock screen shows.
#pragma once

#include "platform/types.h"

// The suite key's text value as an empty text first and, 100 ms later, as
// the text with its terminator, flushed: every watcher sees a change, also
// when the same text is stored again. ERROR_SUCCESS or the error of the
// key's opening or of a write.
LONG StoreWallpaperValue(LPCWSTR valueName, LPCWSTR text);
// gridFolder and "\" as REG_SZ with its terminator, in one write, flushed:
// the lock screen then shows the folder's pictures. ERROR_SUCCESS, or the
// error of the key's opening or of the write; a folder and "\" that do not
// fit 260 characters are not written (ERROR_FILENAME_EXCED_RANGE).
LONG SetWallpaperFolder(LPCWSTR valueName);
// The zoom view's visible window cut out, turned as the view shows it and
// written as the bitmap in the program folder, whose path becomes the
// value; a GIF is stored by its own path. ERROR_SUCCESS, or the error that
// left the bitmap and the value as they were.
LONG SetWallpaperFromZoom(LPCWSTR bitmapName, LPCWSTR valueName);
