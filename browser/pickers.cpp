#include "browser/pickers.h"

#include "browser/browser_state.h"
#include "foundation/log.h"
#include "browser/popups.h"
#include "browser/startup.h"
#include "browser/wallpaper_values.h"
#include "foundation/log.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/msgbox.h"

#include <iterator>

namespace {

// The system's text for an error, in a box of the browser's own: it goes
// behind the lock screen with the browser when the phone locks.
void ReportFailure(LPCWSTR what, LONG error)
{
    LPWSTR text = nullptr;
    FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, static_cast<DWORD>(error), 0,
                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    WCHAR message[MAX_PATH];
    if (text != nullptr) FormatString(message, std::size(message), u"%s - %s", what, text);
    else FormatString(message, std::size(message), u"%s - error %d", what, static_cast<int>(error));
    if (logEnabled) LogPrintf(u"%s", message);
    MessageBox(browser.program.mainWindow, message, ProgramName, MB_OK | MB_ICONINFORMATION);
    if (text != nullptr) LocalFree(text);
}

}  // namespace

bool StoreWallpaperFolderChoice(LPCWSTR valueName)
{
    const LONG result = SetWallpaperFolder(valueName);
    ClosePopup();
    if (result != ERROR_SUCCESS) {
        ReportFailure(browser.texts.wallpaperFolder, result);
        return false;
    }
    RequestClose();
    return true;
}

bool SetWallpaperFromView(LPCWSTR, LPCWSTR)
{
    NotBuiltYet(u"SetWallpaperFromView");
    return false;
}

bool SoundAction(int)
{
    NotBuiltYet(u"SoundAction");
    return false;
}

bool StoreSoundChoice(LPCWSTR)
{
    NotBuiltYet(u"StoreSoundChoice");
    return false;
}

bool StoreThemeChoice()
{
    NotBuiltYet(u"StoreThemeChoice");
    return false;
}
