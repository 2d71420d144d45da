#include "browser/wallpaper_values.h"

#include "browser/browser_state.h"
#include "foundation/messages.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/text.h"

LONG SetWallpaperFolder(LPCWSTR valueName)
{
    WCHAR folder[MAX_PATH];
    // Cut, the value would name another folder.
    if (FAILED(StringCchPrintf(folder, MAX_PATH, u"%s\\", browser.place.gridFolder))) return ERROR_FILENAME_EXCED_RANGE;
    HKEY key = nullptr;
    LONG result = RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                           static_cast<DWORD>((wcslen(folder) + 1) * sizeof(WCHAR)));
    RegFlushKey(key);
    RegCloseKey(key);
    return result;
}
