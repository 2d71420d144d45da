/*
 * Turns the pen into actions in two phases: a press marks what lies under it, and for popups, the
 * bottom bar and the grid the release acts only on the same target. PenDown and PenUp pick the
 * input set by listInput; both sets share ListSetPenDown and ListSetPenUp, which offer the point
 * to an open popup before the viewer, the bottom bar and the list or grid. PenMove works only
 * while scroll.penDown is set, as StartDrag does. PenUp clears the marks last, because the release
 * handlers compare against them.
 */
#include "browser/touch.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/graphics.h"
#include "browser/layout.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/popups.h"
#include "browser/startup.h"
#include "browser/thumbnail_worker.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/text.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// Leaving this radius once during a drag clears the pressed marks, so a pen that returns to its
// starting point no longer opens the thumbnail.
constexpr int kTapRadius = 10;
constexpr int kCornerSize = 20;  // pixels, not scaled

bool InViewer() { return browser.place.mode == BrowsePicture || browser.place.mode == BrowseZoom; }

bool InListOrGrid() { return !InViewer(); }

// The dialog button under the pen: left, middle and right of a three-button
// dialog, OK (left) and Cancel (right) of the others.
DialogButton DialogButtonAt(int x, int y)
{
    const BrowserLayout& l = browser.layout;
    const int stateWidth = dialogButton.width / 3;
    if (y < l.dialogButtonY || y >= l.dialogButtonY + dialogButton.height) return DialogNoButton;
    auto in = [&](int left) { return x >= left && x < left + stateWidth; };
    if (IsThreeButtonDialog(browser.popup.kind)) {
        if (in(l.leftButtonX)) return DialogLeft;
        if (in(l.middleButtonX)) return DialogMiddle;
        if (in(l.rightButtonX)) return DialogRight;
        return DialogNoButton;
    }
    if (in(l.okX)) return DialogLeft;
    if (in(l.cancelX)) return DialogRight;
    return DialogNoButton;
}

// The menu row under the pen, menuRows for its Cancel row, or -1.
int MenuRowAt(int x, int y)
{
    const PopupState& popup = browser.popup;
    const int left = browser.layout.menuRowX, right = left + menuRowImage.width / 2;
    if (x < left || x >= right) return -1;
    for (int row = 0; row < popup.menuRows; ++row) {
        const int top = MenuRowTop(popup.menuTop, row);
        if (y >= top && y < top + menuRowImage.height) return row;
    }
    const int cancel = MenuCancelTop(popup.menuTop, popup.menuRows);
    // The Cancel row gets the index one past the last row: three menu rows give 0 to 2, and Cancel
    // gives 3.
    return y >= cancel && y < cancel + menuRowImage.height ? popup.menuRows : -1;
}

// Menus and dialogs take every press while they are open.
bool PopupPenDown(int x, int y)
{
    PopupState& popup = browser.popup;
    if (MenuShown()) {
        // While the menu is shown but menuOpen is not set, the press is swallowed without a mark,
        // so it cannot reach the list underneath.
        if (!popup.menuOpen) return true;
        const int row = MenuRowAt(x, y);
        popup.pressedRow = row >= 0 && row < popup.menuRows ? row : -1;
        popup.cancelPressed = row == popup.menuRows ? 1 : 0;
        return true;
    }
    if (popup.kind == PopupNone) return false;
    popup.pressedButton = DialogButtonAt(x, y);
    return true;
}

bool PopupPenUp(int x, int y)
{
    PopupState& popup = browser.popup;
    if (MenuShown()) {
        if (!popup.menuOpen) return true;
        const int row = MenuRowAt(x, y);
        if (popup.cancelPressed && row == popup.menuRows) CancelMenu();
        else if (popup.pressedRow >= 0 && row == popup.pressedRow) RunMenuRow(row);
        return true;
    }
    if (popup.kind == PopupNone) return false;
    const DialogButton button = DialogButtonAt(x, y);
    // A release beside the pressed button runs nothing, yet the function returns true, so the
    // release does not fall through to the bar or list behind the dialog.
    if (button != DialogNoButton && button == popup.pressedButton) RunDialogButton(button);
    return true;
}

// Back, menu (in the grid only) and close in the bottom bar of the lists
// and the grid, from the bar's top to the screen's bottom.
BarButton BottomBarButtonAt(int x, int y)
{
    const BrowserLayout& l = browser.layout;
    if (y < l.bottomBarTop) return ButtonNone;
    if (x >= l.backX && x < l.backX + backButton.width) return ButtonBack;
    if (browser.place.mode == BrowseThumbnailGrid && x >= l.menuX && x < l.menuX + menuButton.width) return ButtonMenu;
    if (x >= l.closeX && x < l.closeX + closeLabel.width) return ButtonClose;
    return ButtonNone;
}

void GridPenDown(int x, int y)
{
    PenState& pen = browser.pen;
    // The excluded strip at the top scrolls with the grid, as position is 0 at the top and
    // negative further down. With ScaleValue(50) giving 50, a position of -30 rejects only presses
    // above y 20. Returning before StartDrag also means that such a press cannot drag the grid.
    if (y < browser.scroll.position + ScaleValue(50)) return;
    StartDrag(x, y);
    const int index = ThumbnailAt(x, y);
    const int count = static_cast<int>(browser.grid.pictures.size());
    if (logEnabled) LogPrintf(u"Pressed TN:%d (%d)", index, count);
    if (index >= 0 && index < count) pen.pressedThumbnail = index;
}

// The grid's back button: the folder list of returnFolder.
void BackToFolderList()
{
    BrowsePlace& place = browser.place;
    StringCchCopy(place.listFolder, MAX_PATH, place.returnFolder);
    // When the load fails, this returns before it changes the mode or stops the worker.
    if (!LoadFolderList()) return;
    ClearFling();
    // The lists draw into the grid's surface: no pass may still draw there.
    StopThumbnailWorker();
    place.mode = BrowseFolderList;
    browser.scroll.position = 0;
    browser.frame.buttonBarShown = 1;
}

void BottomBarPenUp(int x, int y)
{
    const BarButton button = BottomBarButtonAt(x, y);
    // A press outside the bar's buttons leaves no button marked, so sliding onto one and releasing
    // there does nothing.
    if (button == ButtonNone || button != browser.pen.pressedButton) return;
    switch (button) {
    case ButtonBack:
        if (browser.place.mode == BrowseThumbnailGrid) BackToFolderList();
        else if (browser.place.mode == BrowseFolderList) GoUpOneFolder();
        else if (browser.place.mode == BrowseSoundList) LeaveSoundList();
        return;
    case ButtonMenu: OpenMenu(PopupGridMenu); return;
    case ButtonClose: RequestClose(); return;
    default: return;
    }
}

void GridPenUp(int x, int y)
{
    const PenState& pen = browser.pen;
    // The pen must still be near its origin and have been held long enough, and the cell below
    // must be the one marked at the press. A drag has already reset that mark to -1, which no
    // valid index equals.
    if (!IsNearPenDown(pen.down, x, y, kTapRadius) || !PressedLongerThan80()) return;
    if (y < browser.scroll.position + ScaleValue(50)) return;
    const int index = ThumbnailAt(x, y);
    const int count = static_cast<int>(browser.grid.pictures.size());
    if (logEnabled) LogPrintf(u"Select TN:%d (%d)", index, count);
    if (index >= 0 && index < count && index == pen.pressedThumbnail) OpenPictureAt(index);
}

// The top-right corner hides the browser at once.
bool HidesAtCorner(int x, int y)
{
    if (y >= kCornerSize || x <= screenWidth - kCornerSize) return false;
    mainDisplay.FadeOut(ScaleValue(2));
    mainDisplay.Suspend();
    ShowWindow(browser.program.mainWindow, SW_MINIMIZE);
    return true;
}

void ListSetPenDown(int x, int y, bool listSet)
{
    PenState& pen = browser.pen;
    if (PopupPenDown(x, y)) return;
    const BrowseMode mode = browser.place.mode;
    // The list set skips the viewer and, further down, the grid; in those modes its presses reach
    // only popups and the bottom bar.
    if (!listSet && InViewer()) {
        ViewerPenDown(x, y);
        return;
    }
    if (y >= browser.layout.bottomBarTop) {
        pen.pressedButton = BottomBarButtonAt(x, y);
        return;
    }
    if (mode == BrowseFolderList) FolderListPenDown(x, y);
    else if (mode == BrowseSoundList) SoundListPenDown(x, y);
    else if (mode == BrowseThumbnailGrid && !listSet && y >= ScaleValue(16) && y < screenHeight - ScaleValue(50))
        GridPenDown(x, y);
}

void ListSetPenUp(int x, int y, bool listSet)
{
    // The corner is tested before popups and without regard to where the press began, so it works
    // even with a dialog open. PenUp still clears the marks after this return.
    if (HidesAtCorner(x, y)) return;
    if (PopupPenUp(x, y)) return;
    const BrowseMode mode = browser.place.mode;
    if (!listSet && InViewer()) {
        ViewerPenUp(x, y);
        return;
    }
    if (y >= browser.layout.bottomBarTop) {
        BottomBarPenUp(x, y);
        return;
    }
    if (mode == BrowseFolderList) FolderListPenUp(x, y);
    else if (mode == BrowseSoundList) SoundListPenUp(x, y);
    else if (mode == BrowseThumbnailGrid && !listSet) GridPenUp(x, y);
}

}  // namespace

POINT PenPoint(LPARAM lParam)
{
    // Each half is a signed 16-bit number, because a point left of or above the window is
    // negative: 0xFFFB must become -5, not 65531.
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    RemapPoint(x, y);
    return POINT{x, y};
}

void PenDown(int x, int y)
{
    browser.pen.downTick = GetTickCount();
    if (browser.pen.listInput) PenDownList(x, y);
    else PenDownBrowse(x, y);
}

void PenDownBrowse(int x, int y) { ListSetPenDown(x, y, false); }

void PenDownList(int x, int y) { ListSetPenDown(x, y, true); }

void PenUpBrowse(int x, int y) { ListSetPenUp(x, y, false); }

void PenUpList(int x, int y) { ListSetPenUp(x, y, true); }

void PenMove(int x, int y)
{
    PenState& pen = browser.pen;
    ScrollState& scroll = browser.scroll;
    if (!scroll.penDown) return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    const DWORD interval = now - pen.previousTick;
    pen.lastInterval = interval;
    // The distance is previous minus current, so a pen moving up from y 200 to 190 gives 10, the
    // same sign that KeyScroll uses for the down key.
    scroll.fling.Move(pen.previous.y - y, interval);
    pen.horizontal.Move(pen.previous.x - x, interval);
    pen.previousTick = now;
    if (InListOrGrid()) {
        ScrollList(scroll, pen.previous.y - y);
        // A press that moved away became a drag.
        if (!IsNearPenDown(pen.down, x, y, kTapRadius)) {
            pen.pressedThumbnail = -1;
            pen.pressedFolderRow = -1;
            pen.pressedSoundRow = -1;
        }
    } else {
        ViewerPenMove(x, y);
    }
    pen.previous = POINT{x, y};
}

void PenUp(int x, int y)
{
    PenState& pen = browser.pen;
    ScrollState& scroll = browser.scroll;
    if (InListOrGrid()) {
        if (scroll.penDown) ReleaseScroll(scroll, screenHeight, pen.lastInterval);
    } else {
        // Each axis is judged alone: a slow release restarts it as at the beginning of a drag,
        // otherwise the movement gathered by PenMove is kept.
        if (scroll.fling.IsSlowRelease(pen.lastInterval)) scroll.fling.Start();
        if (pen.horizontal.IsSlowRelease(pen.lastInterval)) pen.horizontal.Start();
    }
    if (pen.listInput) PenUpList(x, y);
    else PenUpBrowse(x, y);
    // The mode is read again because the action above may have changed it. The tap is stored after
    // the dispatch, so that a release handler calling IsNearPreviousTap still compares with the
    // tap before this one.
    if (InViewer()) {
        pen.previousTap = POINT{x, y};
        pen.previousTapTick = GetTickCount();
    }
    scroll.penDown = 0;
    ClearPressedMarks();
}

void FlingTick() { FlingStep(browser.scroll, BrowserFling); }

void KeyScroll(UINT virtualKey)
{
    ScrollState& scroll = browser.scroll;
    const int step = ScaleValue(34);
    // Position runs from 0 at the top down to lowest. A key at its own end returns early and
    // leaves keyScroll as it was; a step that takes position from -20 to 14 is clamped back to 0.
    if (virtualKey == VK_UP && scroll.position < 0) ScrollList(scroll, -step);
    else if (virtualKey == VK_DOWN && scroll.position > scroll.lowest) ScrollList(scroll, step);
    else return;
    // A key never leaves the grid past an end, where nothing would bring it back.
    if (scroll.lowest != 0) scroll.position = std::clamp(scroll.position, scroll.lowest, 0);
    scroll.bouncing = 0;
    browser.pen.keyScroll = 1;
}

void StartDrag(int x, int y)
{
    PenState& pen = browser.pen;
    ScrollState& scroll = browser.scroll;
    scroll.penDown = 1;
    scroll.fling.Start();
    pen.horizontal.Start();
    // The first PenMove measures its distance and time from these, so they must not keep the
    // values of the previous drag.
    pen.previous = POINT{x, y};
    pen.previousTick = GetTickCount();
    pen.down = POINT{x, y};
}

void ClearPressedMarks()
{
    PenState& pen = browser.pen;
    pen.pressedThumbnail = -1;
    pen.pressedFolderRow = -1;
    pen.titlePressed = 0;
    pen.pressedSoundRow = -1;
    pen.pressedButton = ButtonNone;
    browser.popup.pressedRow = -1;
    browser.popup.cancelPressed = 0;
    browser.popup.pressedButton = DialogNoButton;
}

void ClearFling()
{
    StopFling(browser.scroll);
    browser.pen.horizontal.Start();
}

// Strictly more: 80 ms after the press is still too short, 81 is enough.
bool PressedLongerThan80() { return GetTickCount() - browser.pen.downTick > 80; }

bool PressedLongerThan200() { return GetTickCount() - browser.pen.downTick > 200; }

// Only the distance is compared; how long ago that tap was is for the caller to check against
// previousTapTick.
bool IsNearPreviousTap(int x, int y, int radius) { return IsNearPenDown(browser.pen.previousTap, x, y, radius); }
