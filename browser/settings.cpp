/*
 * Loads the start-up settings from the suite key into browser.settings and sets the default
 * picture folder. Values that are missing or of the wrong form leave the flags at their defaults
 * and the time format empty. InitInstance runs ReadBrowserSettings before it asks for the display
 * mode and before ResetFolderParam, which both use the results.
 */
#include "browser/settings.h"

#include "browser/browser_state.h"
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/suite_options.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"

#include <algorithm>

namespace {

constexpr BYTE kLastDisplayMode = 2;  // GDI, which runs as DirectDraw
constexpr BYTE kDefaultDisplayMode = 1;

// A flag of the suite key: one byte of REG_BINARY, or nothing.
bool ReadFlag(HKEY key, SuiteOption option, BYTE& value)
{
    // The value is written only when type and size both fit, so a caller's default survives a
    // failed read.
    BYTE data = 0;
    DWORD type = REG_NONE, size = sizeof data;
    if (RegQueryValueEx(key, SuiteRow(option).name, nullptr, &type, &data, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size != sizeof data)
        return false;
    value = data;
    return true;
}

}  // namespace

BYTE RequestedDisplayMode()
{
    // Stored 0 to 2 becomes 1 to 3; a stored 7 falls back to 1 and is returned as 2.
    const BYTE value =
        browser.settings.DisplayMode <= kLastDisplayMode ? browser.settings.DisplayMode : kDefaultDisplayMode;
    return static_cast<BYTE>(value + 1);
}

bool ReadSuiteText(LPCWSTR name, LPWSTR buffer, size_t capacity)
{
    // Needs a capacity of at least one, since the terminator is written before anything is
    // checked.
    buffer[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    // This first query fetches only the type, so a value that is not REG_SZ is refused before its
    // data is read.
    DWORD type = REG_NONE, size = 0;
    bool read = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
                ReadRegistryText(key, name, buffer, capacity) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read) buffer[0] = 0;
    return read;
}

LONG ReadBrowserSettings()
{
    BrowserSettings& settings = browser.settings;
    // Set before the key is opened, so the folder is there even when the key is missing.
    SHGetSpecialFolderPath(nullptr, browser.place.listFolder, CSIDL_MYPICTURES, FALSE);
    // Opened, never created: a new key is the service's first run to make.
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, KEY_ALL_ACCESS, &key);
    if (opened != ERROR_SUCCESS) return opened;
    ReadFlag(key, SuiteOption::DebugOn, logEnabled);
    ReadFlag(key, SuiteOption::DisplayMode, settings.DisplayMode);
    settings.zoomFactor = std::clamp<BYTE>(settings.zoomFactor, 2, 5);
    settings.ascendingGlyph[0] = u'\u25B2';
    settings.descendingGlyph[0] = u'\u25BC';
    RegCloseKey(key);
    // Opens the key again by itself. Its failure does not change the result; TimeFormat is then
    // empty.
    ReadSuiteText(SuiteRow(SuiteOption::TimeFormat).name, settings.TimeFormat, std::size(settings.TimeFormat));
    return ERROR_SUCCESS;
}
