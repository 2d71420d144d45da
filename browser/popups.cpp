/*
 * Keeps the one popup that can be open, a menu or a dialog, and carries out the rows and buttons
 * chosen in it. Its state is browser.popup, where kind tells which popup it is and menuOpen
 * whether a menu is to stay open. A menu row acts at once or replaces the menu by a dialog through
 * OpenDialog, and RunDialogButton then acts on the kind found there.
 */
#include "browser/popups.h"

#include "browser/browser_state.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/pickers.h"
#include "browser/texts.h"
#include "platform/error.h"

namespace {

int RowsOf(PopupKind kind)
{
    switch (kind) {
    case PopupPictureMenu: return 2;
    case PopupGridMenu: return 4;
    case PopupSoundMenu: return 3;
    default: return 0;
    }
}

LPCWSTR TitleOf(PopupKind kind)
{
    const BrowserTexts& t = browser.texts;
    switch (kind) {
    case PopupDeleteConfirm: return t.deletePicture;
    case PopupWallpaperChoice: return t.wallpaper;
    case PopupWallpaperFolderChoice: return t.wallpaperFolder;
    case PopupSoundTarget: return t.sound;
    case PopupThemeConfirm: return t.loadTheme;
    default: return u"";
    }
}

// The row mark is -1 when empty, because 0 is the first row.
void ClearMarks()
{
    PopupState& popup = browser.popup;
    popup.pressedRow = -1;
    popup.cancelPressed = 0;
    popup.pressedButton = DialogNoButton;
}

void RunGridMenuRow(int row)
{
    switch (row) {
    case 0: OpenDialog(PopupWallpaperFolderChoice); return;
    case 1:
    case 2:
        // The row number itself is the sort argument, so rows 1 and 2 cannot be reordered alone.
        // The rows are built again after the change.
        ChangeSort(row);
        BuildMenuRows();
        CloseMenu();
        return;
    case 3:
        RefreshGrid();
        CloseMenu();
        return;
    default: return;
    }
}

}  // namespace

bool IsMenu(PopupKind kind) { return kind == PopupPictureMenu || kind == PopupGridMenu || kind == PopupSoundMenu; }

bool IsThreeButtonDialog(PopupKind kind)
{
    return kind == PopupWallpaperChoice || kind == PopupWallpaperFolderChoice || kind == PopupSoundTarget;
}

// Goes by kind, not menuOpen, so it remains true after CloseMenu until kind changes.
bool MenuShown() { return IsMenu(browser.popup.kind); }

void OpenMenu(PopupKind kind)
{
    PopupState& popup = browser.popup;
    popup.kind = kind;
    popup.menuOpen = 1;
    popup.menuRows = RowsOf(kind);
    // Starts at the hidden position, whatever place an earlier menu had reached.
    popup.menuTop = browser.layout.menuHiddenTop;
    ClearMarks();
    BuildMenuRows();
}

// Leaves kind in place, unlike ClosePopup, which also sets PopupNone.
void CloseMenu()
{
    browser.popup.menuOpen = 0;
    ClearMarks();
}

void OpenDialog(PopupKind kind)
{
    PopupState& popup = browser.popup;
    popup.kind = kind;
    popup.menuOpen = 0;
    ClearMarks();
    RenderTitle(dialogTitle, TitleOf(kind));
    const BrowserTexts& t = browser.texts;
    if (kind == PopupWallpaperChoice || kind == PopupWallpaperFolderChoice) {
        RenderBarLabel(leftButtonLabel, t.portrait);
        RenderBarLabel(middleButtonLabel, t.landscape);
    } else if (kind == PopupSoundTarget) {
        RenderBarLabel(leftButtonLabel, t.lock);
        RenderBarLabel(middleButtonLabel, t.unlock);
    }
}

void ClosePopup()
{
    browser.popup.kind = PopupNone;
    browser.popup.menuOpen = 0;
    ClearMarks();
}

void RunMenuRow(int row)
{
    switch (browser.popup.kind) {
    case PopupPictureMenu: OpenDialog(row == 0 ? PopupWallpaperChoice : PopupDeleteConfirm); return;
    case PopupGridMenu: RunGridMenuRow(row); return;
    case PopupSoundMenu:
        SoundAction(row);
        // Play and Stop leave the menu open; the first row opened a dialog.
        return;
    default: return;
    }
}

void RunDialogButton(DialogButton button)
{
    const PopupKind kind = browser.popup.kind;
    // With three buttons the right one cancels and anything else but the left counts as the middle
    // choice; with two, everything except the left cancels.
    const bool cancel = IsThreeButtonDialog(kind) ? button == DialogRight : button != DialogLeft;
    if (cancel) {
        ClosePopup();
        return;
    }
    const bool left = button == DialogLeft;
    switch (kind) {
    case PopupWallpaperFolderChoice:
        StoreWallpaperFolderChoice(left ? PortraitWallpaperValue : LandscapeWallpaperValue);
        return;
    case PopupWallpaperChoice:
        // Closed here only on failure; after a success the popup stays as the called function left
        // it.
        if (!SetWallpaperFromView(left ? u"zqvp.bmp" : u"zqvl.bmp",
                                  left ? PortraitWallpaperValue : LandscapeWallpaperValue))
            ClosePopup();
        return;
    case PopupSoundTarget:
        if (!StoreSoundChoice(left ? u"LockSound" : u"UnlockSound")) ClosePopup();
        return;
    case PopupThemeConfirm:
        if (!StoreThemeChoice()) ClosePopup();
        return;
    case PopupDeleteConfirm: {
        DWORD error = ERROR_SUCCESS;
        // The view stays on the picture whose file stays.
        if (!DeleteCurrentPicture(error)) ShowFailureBox(u"Deletion Failed", error);
        return;
    }
    default: ClosePopup(); return;
    }
}

void CancelMenu()
{
    CloseMenu();
    // The same action as the third row of the sound menu.
    if (browser.pen.listInput) SoundAction(2);
}
