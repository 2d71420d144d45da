/*
 * Writes wallpaper settings as text values under the suite's key of the current user.
 * SetWallpaperFromZoom cuts the visible part of the zoomed picture into wallpaperImage, saves it
 * as a bitmap in the program folder and passes its path to StoreWallpaperValue; a GIF skips the
 * cutting and saving. SetWallpaperFolder stores the grid's folder instead. The public functions
 * return ERROR_SUCCESS or an error code, and a failed step ends the work.
 */
#include "browser/wallpaper_values.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "browser/graphics_extras.h"
#include "browser/picture_files.h"
#include "browser/picture_view.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"

namespace {

constexpr DWORD kEmptyFirstMs = 100;

// The last error of a step that failed; one with no reason of its own still
// gets one, so that the box has a text.
LONG FailureReason()
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? static_cast<LONG>(error) : ERROR_INVALID_DATA;
}

LONG OpenSuiteKey(HKEY& key)
{
    return RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key, nullptr);
}

LONG SetText(HKEY key, LPCWSTR valueName, LPCWSTR text)
{
    // The size is in bytes and includes the closing zero, so a text of two characters is written
    // as 6 bytes and an empty one as 2.
    return RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
}

// The visible window of the zoom into wallpaperImage, turned as shown.
bool CutZoomWindow()
{
    const ViewerState& v = browser.viewer;
    if (v.zoomWidth == v.fullWidth) {
        // zoomImage is zoomSource itself, already turned: copied as it is.
        const LONG srcX = v.panX > 0 ? 0 : -v.panX, srcY = v.panY > 0 ? 0 : -v.panY;
        // A positive pan means a margin beside a picture smaller than the screen, so its whole
        // width is taken. A pan of -120 means that 120 columns lie off the left edge: copying
        // starts at column 120 and takes one screen width.
        const LONG width = v.panX > 0 ? zoomImage.width : screenWidth;
        const LONG height = v.panY > 0 ? zoomImage.height : screenHeight;
        if (wallpaperImage.CopyFrom(zoomImage, width, height, srcX, srcY, 0)) return true;
        // FailureReason reads the last error after this returns, so a failed copy must leave one
        // here.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!GfxCropKeptPicture(wallpaperImage, mainDisplay, viewSlots[v.currentSlot], v.zoomWidth, v.zoomHeight, v.panX,
                            v.panY, screenWidth, screenHeight, v.pictureRotation))
        return false;
    // Decoded from the unturned picture: turned here.
    return GfxRotateImageInPlace(wallpaperImage, v.pictureRotation) != 0;
}

}  // namespace

LONG StoreWallpaperValue(LPCWSTR valueName, LPCWSTR text)
{
    HKEY key = nullptr;
    LONG result = OpenSuiteKey(key);
    if (result != ERROR_SUCCESS) return result;
    // The bitmap path is the same each time for one bitmapName, so writing an empty text first
    // makes the value change even then. When this write fails, the real text is not tried; when
    // the second one fails, the value stays empty.
    result = SetText(key, valueName, u"");
    if (result == ERROR_SUCCESS) {
        Sleep(kEmptyFirstMs);
        result = SetText(key, valueName, text);
    }
    RegFlushKey(key);
    RegCloseKey(key);
    return result;
}

LONG SetWallpaperFolder(LPCWSTR valueName)
{
    WCHAR folder[MAX_PATH];
    // Cut, the value would name another folder.
    if (FAILED(StringCchPrintf(folder, MAX_PATH, u"%s\\", browser.place.gridFolder))) return ERROR_FILENAME_EXCED_RANGE;
    HKEY key = nullptr;
    LONG result = OpenSuiteKey(key);
    if (result != ERROR_SUCCESS) return result;
    result = SetText(key, valueName, folder);
    RegFlushKey(key);
    RegCloseKey(key);
    return result;
}

LONG SetWallpaperFromZoom(LPCWSTR bitmapName, LPCWSTR valueName)
{
    const ViewerState& v = browser.viewer;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WCHAR path[MAX_PATH];
    StringCchCopy(path, MAX_PATH, CurrentPicturePath());
    const size_t length = wcslen(path);
    // A GIF is stored by its own path, never as a bitmap.
    if (length > 0 && (path[length - 1] == u'f' || path[length - 1] == u'F')) {
        const LONG stored = StoreWallpaperValue(valueName, path);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return stored;
    }
    if (logEnabled)
        LogPrintf(u"%s zw=%d zh=%d px=%d py=%d", path, static_cast<int>(v.zoomWidth), static_cast<int>(v.zoomHeight),
                  static_cast<int>(v.panX), static_cast<int>(v.panY));
    WCHAR bitmap[MAX_PATH];
    LONG result = ERROR_SUCCESS;
    if (FAILED(StringCchPrintf(bitmap, MAX_PATH, u"%s\\%s", browser.place.programFolder, bitmapName))) {
        result = ERROR_FILENAME_EXCED_RANGE;
    } else if (!CutZoomWindow()) {
        // Taken before the logging, which could overwrite the last error.
        result = FailureReason();
        if (logEnabled) LogPrintf(u"crop failed");
    } else if (!GfxSaveImageBmp(wallpaperImage, mainDisplay, bitmap)) {
        result = FailureReason();
    } else {
        // Reached only once the bitmap is saved; after a failed crop or save the value keeps its
        // old text.
        result = StoreWallpaperValue(valueName, bitmap);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return result;
}
