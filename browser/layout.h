// The places of the browser's bars, buttons, dialogs, menus and status bar
// for the screen as it is turned now, recomputed at start-up and after every
// rotation; every length is a base value doubled at 192 dpi.
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

struct BrowserLayout {
    ScreenRotation laidOutRotation = ScreenRotation0;  // the rotation the sides were last set for
    int statusBarHeight = 0;
    int barHeight = 0;  // the button bars
    int bottomBarTop = 0;
    int viewerTopBarTop = 0;  // the picture view's top button bar
    // Back, menu and close, centred in the left, middle and right thirds.
    int backX = 0;
    int menuX = 0;
    int closeX = 0;
    // The picture view's bottom buttons.
    int zoomOutX = 0;
    int zoomInX = 0;
    int previousX = 0;
    int nextX = 0;
    // Dialogs.
    int dialogTop = 0;
    int dialogButtonY = 0;
    int dialogTitleY = 0;
    int leftButtonX = 0;  // three buttons
    int middleButtonX = 0;
    int rightButtonX = 0;
    int okX = 0;  // two buttons
    int cancelX = 0;
    // Menus.
    int menuHiddenTop = 0;
    int menuRowX = 0;
    // The status bar.
    int batteryX = 0;
    int batteryFillX = 0;
    int batteryFillY = 0;
    int listScrollBarX = 0;
};

// Swaps the screen's sides when the layout rotation changed between
// portrait and landscape, then places everything.
void ComputeLayout();
// The y at which a picture of that height sits centred in a bar at barTop.
int ButtonYInBar(int barTop, int pictureHeight);
// The top at which a menu of rows rows comes to rest.
int MenuRestTop(int rows);
// The top of menu row `row`, and of its Cancel row after the rows.
int MenuRowTop(int menuTop, int row);
int MenuCancelTop(int menuTop, int rows);
