/*
 * Carries out what is chosen in the pickers' menus and dialogs: it stores the pick, or starts and
 * stops a sound. The Store functions pass the result of their write to FinishPick, which closes
 * the popup and then either requests the browser's close or shows the error and leaves it open.
 * SetWallpaperFromView goes its own way for a zoomed picture, and StoreThemeChoice also notifies
 * the settings window. The current sound path is the shared input of the sound and theme
 * functions.
 */
#include "browser/pickers.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/picture_view.h"
#include "browser/popups.h"
#include "browser/startup.h"
#include "browser/wallpaper_values.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/shell_sounds.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/window.h"

#include <iterator>

namespace {

// The system's text for an error in a box, "what - text".
void ShowErrorBox(HWND owner, LPCWSTR caption, UINT style, LPCWSTR what, DWORD error)
{
    LPWSTR text = nullptr;
    // The system allocates the text and sets the pointer, hence the cast and the LocalFree at the
    // end. The pointer stays null when the system has no text for the code, and the box then shows
    // the number.
    FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0,
                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    WCHAR message[MAX_PATH];
    if (text != nullptr) FormatString(message, std::size(message), u"%s - %s", what, text);
    else FormatString(message, std::size(message), u"%s - error %d", what, static_cast<int>(error));
    if (logEnabled) LogPrintf(u"%s", message);
    MessageBox(owner, message, caption, style);
    if (text != nullptr) LocalFree(text);
}

// A write of the browser's own that failed: the box is the browser's, so
// it goes behind the lock screen with the browser when the phone locks.
void ReportFailure(LPCWSTR what, LONG error)
{
    ShowErrorBox(browser.program.mainWindow, ProgramName, MB_OK | MB_ICONINFORMATION, what, static_cast<DWORD>(error));
}

// Creates the key if it is missing. The result is the registry's own error code, not the last
// error, and comes from the open or else from the write.
LONG SetSuiteText(LPCWSTR valueName, LPCWSTR text)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) return result;
    // The size is in bytes and includes the terminating zero: "abc" is stored as 8 bytes.
    result = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
    RegFlushKey(key);
    RegCloseKey(key);
    return result;
}

// A written pick closes the browser; a failed one leaves it open with the
// reason shown.
bool FinishPick(LPCWSTR what, LONG result)
{
    // The popup closes whatever the result, so the error box does not come up over an open dialog.
    ClosePopup();
    if (result != ERROR_SUCCESS) {
        ReportFailure(what, result);
        return false;
    }
    RequestClose();
    return true;
}

void RenderName(LPCWSTR path)
{
    nameLabel.RenderText(mainDisplay, ScaleValue(12), FW_NORMAL, 0xFFFFFF, path, DT_SINGLELINE, 0, 0, 0, 0, false, 0);
}

}  // namespace

void ShowFailureBox(LPCWSTR what, DWORD error)
{
    // Without an owner the box does not depend on the main window, and MB_TOPMOST keeps it above
    // other windows.
    ShowErrorBox(nullptr, u"Message", MB_OK | MB_ICONINFORMATION | MB_TOPMOST, what, error);
}

bool StoreWallpaperFolderChoice(LPCWSTR valueName)
{
    return FinishPick(browser.texts.wallpaperFolder, SetWallpaperFolder(valueName));
}

bool SetWallpaperFromView(LPCWSTR bitmapName, LPCWSTR valueName)
{
    // A zoom has to be turned into a bitmap first, so its failure gets its own text in the topmost
    // box. Outside the zoom the path of the current picture is stored as it is.
    if (browser.place.mode == BrowseZoom) {
        const LONG result = SetWallpaperFromZoom(bitmapName, valueName);
        ClosePopup();
        if (result != ERROR_SUCCESS) {
            ShowFailureBox(u"Image Crop Failed", static_cast<DWORD>(result));
            return false;
        }
        RequestClose();
        return true;
    }
    return FinishPick(browser.texts.wallpaper, StoreWallpaperValue(valueName, CurrentPicturePath()));
}

// True means that the action was carried out. A missing SndStop or an unknown action gives false.
bool SoundAction(int action)
{
    const SoundFunctions& sound = soundFunctions;
    switch (action) {
    case SoundPlay: {
        LPCWSTR path = CurrentSoundPath();
        if (logEnabled) LogPrintf(u"Play %s", path);
        if (sound.SndStop == nullptr) return false;
        // Silences what this process is still playing, so that two previews do not overlap.
        sound.SndStop(SND_SCOPE_PROCESS, nullptr);
        HANDLE handle = nullptr;
        if (FAILED(sound.SndOpen(path, &handle))) return false;
        sound.SndPlayAsync(handle, 0);
        sound.SndClose(handle);
        return true;
    }
    case SoundStop:
        if (sound.SndStop == nullptr) return false;
        sound.SndStop(SND_SCOPE_PROCESS, nullptr);
        return true;
    case SoundSetAsTarget:
        browser.popup.menuTop = browser.layout.menuHiddenTop;
        OpenDialog(PopupSoundTarget);
        return true;
    default: return false;
    }
}

bool StoreSoundChoice(LPCWSTR valueName)
{
    return FinishPick(browser.texts.sound, SetSuiteText(valueName, CurrentSoundPath()));
}

// The value is written before the settings window is told, so that window can already read the new
// path. The message is posted, not sent, so the browser does not wait for an answer, and a
// settings window that is not running still counts as success. After a failed write nothing is
// posted and currentSound keeps its value.
bool StoreThemeChoice()
{
    const LONG result = SetSuiteText(u"LoadTheme", CurrentSoundPath());
    if (!FinishPick(browser.texts.loadTheme, result)) return false;
    HWND settings = FindWindow(suite::kSettingsWindow, suite::kSettingsWindow);
    if (settings != nullptr) PostMessage(settings, suite::WM_PickContent, 0, 0);
    browser.lists.currentSound = -1;
    return true;
}

void OpenSoundMenu()
{
    RenderName(CurrentSoundPath());
    OpenMenu(PopupSoundMenu);
}

void OpenThemeConfirm()
{
    OpenDialog(PopupThemeConfirm);
    RenderName(CurrentSoundPath());
}
