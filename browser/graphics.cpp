/*
 * Defines the shared display, pictures and brushes, all empty at first, and fills the theme's part
 * of them in one pass at start-up. LoadBrowserGraphics sends each theme file through
 * LoadGfxPicture, derives two strips from one of them, then prepares brushes, view slots and the
 * thumbnail scratch picture. It reads the display, the program folder, the screen size and the
 * grid metrics, so these have to be set before it runs.
 */
#include "browser/graphics.h"

#include "browser/browser_state.h"
#include "browser/startup.h"
#include "browser/status_line.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "platform/format.h"
#include "platform/registry.h"

// Defined ahead of the pictures because objects in one source file are destroyed in reverse order,
// so the display object outlives the images below.
GfxDisplay mainDisplay;

GfxImage barImage;
GfxImage popupBackground;
GfxImage dialogButton;
GfxImage subFolderMarker;
GfxImage menuRowImage;
GfxImage statusSprites;
GfxImage folderIcon;
GfxImage networkGlyphs;
GfxImage chargeFrames;
GfxImage zoomButtons;
GfxImage arrowButtons;
GfxImage pressedOverlay;
GfxImage backButton;
GfxImage menuButton;

GfxImage questionSuffix;
GfxImage okLabel;
GfxImage cancelLabel;
GfxImage closeLabel;
GfxImage noPictureLabel;
GfxImage corruptThumbnail;
GfxImage menuRowLabels[MenuRowCount];
GfxImage dialogTitle;
GfxImage leftButtonLabel;
GfxImage middleButtonLabel;
GfxImage nameLabel;
GfxImage operatorImage;
GfxImage clockImage;
GfxImage listTitle;
GfxImage introShot;
GfxImage capturedScreen;

GfxImage rowRing[MaxRingRows];

GfxImage viewSlots[3];

GfxImage zoomSource;
GfxImage zoomImage;
GfxImage wallpaperImage;

GfxImage gridSurface;
std::mutex gridSurfacePixels;
GfxImage thumbImage;

GfxBrush pressedBrush;
GfxBrush statusBarBrush;

// A path that does not fit MAX_PATH empties the image and returns false, so a cut-off name never
// reaches the loader. LoadBrowserGraphics ignores the result, so one missing picture does not stop
// the rest.
bool LoadGfxPicture(GfxImage& image, LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    if (FAILED(StringCchPrintf(path, MAX_PATH, u"%s\\gfx\\%s", browser.place.programFolder, name))) {
        image.Reset(true);
        return false;
    }
    return image.LoadFile(mainDisplay, path, LoadOwnSize, 0, 0) != 0;
}

void LoadBrowserGraphics()
{
    if (logEnabled) LogPrintf(u"Start loading gfx");
    GfxImage topBar;
    LoadGfxPicture(topBar, u"sttopbar.png");
    barImage.Scale(mainDisplay, topBar, 1, ScaleValue(40));
    LoadGfxPicture(dialogButton, u"stbutton.png");
    LoadGfxPicture(subFolderMarker, u"subbutton.png");
    LoadGfxPicture(menuRowImage, u"stbuttonL.png");
    // Seven rows' room: the longest menu and its Cancel, with the margins.
    const int menuRowHeight = menuRowImage.height;
    // Needs menuRowImage loaded first, for its height. With rows 40 high and ScaleValue returning
    // 4 and 15 unchanged, the strip is 44 * 7 + 15 = 323 high.
    popupBackground.Scale(mainDisplay, topBar, 1, (menuRowHeight + ScaleValue(4)) * 7 + ScaleValue(15));
    LoadGfxPicture(statusSprites, u"stsystem.png");
    LoadGfxPicture(folderIcon, u"iconfolder.png");
    LoadGfxPicture(networkGlyphs, u"stconicon.png");
    LoadGfxPicture(chargeFrames, u"stcharge.png");
    LoadGfxPicture(zoomButtons, u"zoominout.png");
    LoadGfxPicture(arrowButtons, u"sarrows.png");
    LoadGfxPicture(pressedOverlay, u"ppressed.png");
    LoadGfxPicture(backButton, u"sback.png");
    LoadGfxPicture(menuButton, u"smenu.png");

    statusBarBrush.SetColor(mainDisplay.RgbToNative(240, 240, 240));
    pressedBrush.SetColor(mainDisplay.RgbToNative(82, 112, 246));
    // Starts at 0, which is the level passed on if the registry read stores nothing.
    DWORD raw = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", &raw);
    SetSignalLevel(raw);

    for (GfxImage& slot : viewSlots) slot.CreateBlank(mainDisplay, screenWidth, screenHeight, 0, true, 32);
    // The scratch picture is a square of the grid's thumbnail size, taken once here.
    const int thumb = browser.grid.metrics.thumbSize;
    thumbImage.CreateBlank(mainDisplay, thumb, thumb, 0, true, 32);

    PostToService(suite::WM_RequestBattery);
    PostToService(suite::WM_RegisterClient);
    if (logEnabled) LogPrintf(u"gfx loaded (z=%d)", static_cast<int>(browser.settings.zoomFactor));
}
