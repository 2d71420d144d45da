/*
 * Turns the screen's sides and the sizes of the loaded pictures into the positions kept in
 * browser.layout. ComputeLayout fills them in one pass and reads picture widths, so the pictures
 * must be loaded before it runs. The bar and menu functions work out their values on each call
 * from barHeight, the screen height and the row picture's height.
 */
#include "browser/layout.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "foundation/screen_density.h"

#include <utility>

namespace {

bool IsLandscape(ScreenRotation rotation) { return rotation == ScreenRotation90 || rotation == ScreenRotation270; }

int MenuRowStep() { return menuRowImage.height + ScaleValue(4); }

}  // namespace

int ButtonYInBar(int barTop, int pictureHeight) { return barTop + (browser.layout.barHeight - pictureHeight) / 2; }

// One step more than rows leaves room for Cancel: a Cancel picture as high as a row ends 9 base
// pixels above the screen's bottom.
int MenuRestTop(int rows) { return screenHeight - ScaleValue(15) - MenuRowStep() * (rows + 1); }

int MenuRowTop(int menuTop, int row) { return menuTop + ScaleValue(4) + row * MenuRowStep(); }

int MenuCancelTop(int menuTop, int rows) { return MenuRowTop(menuTop, rows) + ScaleValue(6); }

void ComputeLayout()
{
    BrowserLayout& l = browser.layout;
    // Going from 90 to 270 degrees swaps nothing; 0 to 90 turns 480 x 800 into 800 x 480.
    // Recording the rotation next keeps a repeated call from swapping back.
    if (IsLandscape(l.laidOutRotation) != IsLandscape(layoutRotation)) std::swap(screenWidth, screenHeight);
    l.laidOutRotation = layoutRotation;
    const int w = screenWidth, h = screenHeight;

    l.statusBarHeight = ScaleValue(16);
    l.barHeight = ScaleValue(40);
    l.bottomBarTop = h - l.barHeight;
    l.viewerTopBarTop = l.statusBarHeight;
    l.backX = (w / 3 - backButton.width) / 2;
    l.menuX = (w - menuButton.width) / 2;
    l.closeX = w - w / 3 + (w / 3 - closeLabel.width) / 2;

    // At 192 dpi a width of 480 gives (480 + 40) / 4 = 130.
    const int r = (w + ScaleValue(20)) / 4;
    const int arrows = (r - arrowButtons.width / 2) / 2 + r - ScaleValue(10);
    const int zoom = (r - zoomButtons.width / 2) / 2 - ScaleValue(10);
    l.zoomOutX = zoom;
    l.zoomInX = ScaleValue(20) + zoom + w - r;
    l.previousX = arrows;
    l.nextX = arrows + r;

    const int stateWidth = dialogButton.width / 3;
    l.dialogTop = h - ScaleValue(70);
    l.dialogButtonY = h - ScaleValue(50) + ScaleValue(6);
    l.dialogTitleY = h - ScaleValue(50) - ScaleValue(15);
    l.leftButtonX = ScaleValue(10);
    l.middleButtonX = (w - stateWidth) / 2;
    l.rightButtonX = w - stateWidth - ScaleValue(10);
    l.okX = ScaleValue(30);
    l.cancelX = w - ScaleValue(30) - stateWidth;

    l.menuHiddenTop = h - ScaleValue(50);
    l.menuRowX = (w - menuRowImage.width / 2) / 2;

    l.batteryX = w - ScaleValue(21);
    l.batteryFillX = w - ScaleValue(19);
    l.batteryFillY = ScaleValue(4);
    l.listScrollBarX = w - ScaleValue(5);
}
