// The menus and dialogs over the browser: which one is open, what its rows
// and buttons say and what each choice does. They are drawn and slid by the
// frame and pressed through the pen's hit tests.
#pragma once

#include "platform/types.h"

enum PopupKind : BYTE {
    PopupNone = 0,
    PopupDeleteConfirm = 1,          // "Delete ?": OK, Cancel
    PopupWallpaperChoice = 2,        // "Set as Kelvo Wallpaper ?": Portrait, Landscape, Cancel
    PopupWallpaperFolderChoice = 4,  // "Set as Kelvo Wallpaper Folder ?": Portrait, Landscape, Cancel
    PopupPictureMenu = 5,            // 2 rows and Cancel
    PopupGridMenu = 6,               // 4 rows and Cancel
    PopupSoundMenu = 7,              // 3 rows and Cancel
    PopupSoundTarget = 8,            // "Set as Lock/Unlock Sound ?": Lock, Unlock, Cancel
    PopupThemeConfirm = 9,           // "Load this Theme ?": OK, Cancel
};

// The buttons of a dialog, left to right; two-button dialogs use the left
// one for OK and the right one for Cancel.
enum DialogButton : BYTE {
    DialogNoButton = 0,
    DialogLeft,
    DialogMiddle,
    DialogRight,
};

struct PopupState {
    PopupKind kind = PopupNone;
    BYTE menuOpen = 0;  // a menu shows or slides in; cleared while it slides out
    int menuTop = 0;
    int menuRows = 0;
    int pressedRow = -1;
    BYTE cancelPressed = 0;
    DialogButton pressedButton = DialogNoButton;
};

bool IsMenu(PopupKind kind);
bool IsThreeButtonDialog(PopupKind kind);
// A menu is shown: open, or still sliding out.
bool MenuShown();
// Opens a menu: its rows rendered, its top at the hidden place.
void OpenMenu(PopupKind kind);
// Lets the menu slide out; the state returns to none once it is hidden.
void CloseMenu();
// Opens a dialog with its title and button labels.
void OpenDialog(PopupKind kind);
void ClosePopup();
// A released menu row and a released dialog button.
void RunMenuRow(int row);
void RunDialogButton(DialogButton button);
// The menu's Cancel row.
void CancelMenu();
