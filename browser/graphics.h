// KelvoC's display surface, pictures and brushes: built empty before the
// program starts, the theme's pictures loaded from the gfx folder at
// start-up, the others made by the code that shows them. A missing picture
// stays empty and its element is not drawn.
#pragma once

#include <mutex>

#include "foundation/gfx_display.h"
#include "browser/folder_list.h"
#include "foundation/gfx_image.h"

inline constexpr int MenuRowCount = 4;  // the longest menu, the grid's

extern GfxDisplay mainDisplay;

// The theme's pictures.
extern GfxImage barImage;         // "sttopbar.png" as a 1-pixel strip behind the button bars
extern GfxImage popupBackground;  // "sttopbar.png" as the strip behind menus and dialogs
extern GfxImage dialogButton;     // "stbutton.png": three states side by side
extern GfxImage subFolderMarker;  // "subbutton.png"
extern GfxImage menuRowImage;     // "stbuttonL.png": two states side by side
extern GfxImage statusSprites;    // "stsystem.png": status icons and the battery
extern GfxImage folderIcon;       // "iconfolder.png"
extern GfxImage networkGlyphs;    // "stconicon.png": seven glyphs
extern GfxImage chargeFrames;     // "stcharge.png": charging, full
extern GfxImage zoomButtons;      // "zoominout.png": out, in
extern GfxImage arrowButtons;     // "sarrows.png": previous, next
extern GfxImage pressedOverlay;   // "ppressed.png"
extern GfxImage backButton;       // "sback.png"
extern GfxImage menuButton;       // "smenu.png"

// Texts turned into pictures.
extern GfxImage questionSuffix;    // " ?" after a dialog title
extern GfxImage okLabel;           // the dialogs' OK button
extern GfxImage cancelLabel;       // the dialogs' and menus' Cancel
extern GfxImage closeLabel;        // the bars' close button
extern GfxImage noPictureLabel;    // under the title of an empty grid
extern GfxImage corruptThumbnail;  // stands in for a picture that does not decode
extern GfxImage menuRowLabels[MenuRowCount];
extern GfxImage dialogTitle;
extern GfxImage leftButtonLabel;  // of the three-button dialogs
extern GfxImage middleButtonLabel;
extern GfxImage nameLabel;      // the item's path at the bottom of a dialog
extern GfxImage operatorImage;  // operator name or logo
extern GfxImage clockImage;
extern GfxImage listTitle;
extern GfxImage introShot;       // the screen from before the first frame
extern GfxImage capturedScreen;  // a list as it was shown, sliding out

// The lists' ring of row pictures.
extern GfxImage rowRing[MaxRingRows];

// The picture view's previous, current and next picture.
extern GfxImage viewSlots[3];

// The zoom: the current picture at its full zoom size, and that scaled to
// the zoom's size now; the window cut for a wallpaper.
extern GfxImage zoomSource;
extern GfxImage zoomImage;
extern GfxImage wallpaperImage;

// The grid.
extern GfxImage gridSurface;  // every thumbnail, drawn by the worker
// Held by the worker while it draws a thumbnail into the grid surface and by
// the window thread while it reads or changes the surface's pixels, which a
// pass may be drawing into.
extern std::mutex gridSurfacePixels;
extern GfxImage thumbImage;  // the worker's scratch picture

extern GfxBrush pressedBrush;    // highlights, scroll bars, signal bars
extern GfxBrush statusBarBrush;  // the status bar's background

// The pictures of the theme's gfx folder, the brushes, the status values of
// the bar, and the grid's scratch picture; registers with the service.
void LoadBrowserGraphics();
// A picture of the program's gfx folder at its own size; false when it is
// missing, which leaves the picture empty.
bool LoadGfxPicture(GfxImage& image, LPCWSTR name);
