/*
 * Composes the screen from back to front and presents it once: the mode's content, the pressed
 * mark and the list's scroll bar, the button bars or the open popup, then the status bar. Drawing
 * also drives the motion: a pass moves the fades and the sliding menu one step, so their speed
 * follows the number of frames drawn. Those values live in browser.frame and browser.popup, while
 * most fixed positions come from browser.layout. The menu's labels are pictures made by
 * BuildMenuRows, which has to run before the menu is drawn.
 */
#include "browser/frame.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/graphics.h"
#include "browser/layout.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/texts.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/format.h"

#include <algorithm>

namespace {

constexpr int kHighlightAlpha = 15;
constexpr int kSpriteAlpha = 29;
constexpr int kGreyedAlpha = 8;
constexpr int kBarBackgroundAlpha = 28;

// The status sprites by icon code, in base pixels: code 0 is the battery outline.
struct Sprite {
    int width;
    int sourceX;
};
// Codes 1 to 9 are the icons beside the battery; in statusIcons a 0 stands for an empty slot
// instead.
constexpr Sprite kStatusSprites[10] = {{21, 0},   {18, 23},  {18, 45},  {18, 66},  {13, 89},
                                       {21, 110}, {17, 152}, {18, 170}, {17, 188}, {17, 206}};
// The fill lies in the same strip in two rows of kBatteryFillHeight: the upper for a normal
// charge, the lower at or below kLowBattery.
constexpr int kBatteryFillSourceX = 132;
constexpr int kBatteryFillHeight = 8;
constexpr int kLowBattery = 20;

bool InViewer() { return browser.place.mode == BrowsePicture || browser.place.mode == BrowseZoom; }

bool InList() { return browser.place.mode == BrowseFolderList || browser.place.mode == BrowseSoundList; }

void DrawSprite(int code, int x, int alpha)
{
    const Sprite& sprite = kStatusSprites[code];
    statusSprites.DrawPart(mainDisplay, x, 0, ScaleValue(sprite.width), statusSprites.height,
                           ScaleValue(sprite.sourceX), 0, DrawColorKey, alpha);
}

void Fill(GfxBrush& brush, int x1, int y1, int x2, int y2, int alpha)
{
    mainDisplay.Select(&brush);
    mainDisplay.FillRect(x1, y1, x2, y2, alpha, mainDisplay.rotation);
}

void DrawSignalBars(int alpha)
{
    const BYTE bars = browser.status.signalBars;
    for (int i = 0; i < 5; ++i) {
        const int x = ScaleValue(1) + i * ScaleValue(4);
        // Bar i stands on base row 12 and is 2 + 2i high: with bars at 3 the first three have
        // their tops at 10, 8 and 6, and the other two shrink to a line one pixel high.
        if (i < bars)
            Fill(pressedBrush, x, ScaleValue(10) - i * ScaleValue(2), x + ScaleValue(3), ScaleValue(12), alpha);
        else Fill(pressedBrush, x, ScaleValue(11), x + ScaleValue(3), ScaleValue(11) + 1, alpha);
    }
}

// The data glyph or the network's right of the operator text.
void DrawConnection(int alpha)
{
    const StatusLine& status = browser.status;
    const int x = status.operatorX + operatorImage.width;
    // Operator text that starts at base pixel 1 takes the room of the signal bars; then neither
    // they nor the network glyph are drawn, only the data icon if there is one.
    const bool withBars = status.operatorX != ScaleValue(1);
    if (withBars && networkType != 0) {
        const int glyphWidth = networkGlyphs.width / 7;
        networkGlyphs.DrawPart(mainDisplay, x, (ScaleValue(16) - networkGlyphs.height) / 2, glyphWidth,
                               networkGlyphs.height, glyphWidth * (networkType - 1), 0, DrawCopy, 32);
    } else if (statusIcons[4] != 0) {
        DrawSprite(statusIcons[4], x, alpha);
    }
    if (withBars) DrawSignalBars(alpha);
}

void DrawBattery()
{
    const BrowserLayout& l = browser.layout;
    const StatusLine& status = browser.status;
    // Above 100 there is no level to show, and the charge glyph is left out with it.
    if (status.batteryPercent > 100) return;
    // At base scale 100 percent gives 816 / 50 = 16 pixels, 50 gives 8 and 4 gives 0.
    const int fill = (status.batteryPercent + 2) * ScaleValue(8) / 50;
    const int row = status.batteryPercent > kLowBattery ? 0 : ScaleValue(kBatteryFillHeight);
    // Other calls pass zero sizes to draw a whole picture, so an empty fill must not reach
    // DrawPart.
    if (fill > 0)
        statusSprites.DrawPart(mainDisplay, l.batteryFillX, l.batteryFillY, fill, ScaleValue(kBatteryFillHeight),
                               ScaleValue(kBatteryFillSourceX), row, DrawCopy, 32);
    if (status.power == 0) return;
    const int frameWidth = chargeFrames.width / 2;
    chargeFrames.DrawPart(mainDisplay, l.batteryFillX + ScaleValue(2), l.batteryFillY, frameWidth, chargeFrames.height,
                          status.power == 2 ? frameWidth : 0, 0, DrawCopy, 32);
}

// Slots 0 to 3 from the battery leftwards, each stepped by its scaled width once.
void DrawStatusIcons(int alpha)
{
    int x = screenWidth - ScaleValue(21) + ScaleValue(1);
    for (int slot = 0; slot < 4; ++slot) {
        const BYTE code = statusIcons[slot];
        if (code == 0 || code > 9) continue;
        // At base scale code 4, 13 wide, moves x 14 to the left; an empty slot or an unknown code
        // takes no room.
        x -= ScaleValue(1 + kStatusSprites[code].width);
        DrawSprite(code, x, alpha);
    }
}

// The fade stops exactly at 0 or top. The button bars go to 32 in steps of 8, four frames; the
// status bar goes to 15 in steps of 5, three frames.
void StepFade(int& fade, bool shown, int step, int top)
{
    fade = shown ? std::min(fade + step, top) : std::max(fade - step, 0);
}

// A width of 0 means the whole picture; otherwise sourceX and width cut one button out of a strip.
// The pressed overlay is centred on the part drawn and ignores the fade.
void DrawBarButton(const GfxImage& image, int x, int barTop, BarButton button, int alpha, int sourceX = 0,
                   int width = 0)
{
    const int drawnWidth = width != 0 ? width : image.width;
    const int y = ButtonYInBar(barTop, image.height);
    image.DrawPart(mainDisplay, x, y, drawnWidth, image.height, sourceX, 0, DrawColorKey, alpha);
    if (browser.pen.pressedButton != button) return;
    pressedOverlay.DrawPart(mainDisplay, x + (drawnWidth - pressedOverlay.width) / 2,
                            ButtonYInBar(barTop, pressedOverlay.height), 0, 0, 0, 0, DrawColorKey, 32);
}

void DrawBackMenuClose(int barTop, int alpha, int menuAlpha)
{
    const BrowserLayout& l = browser.layout;
    // The buttons can reach 32, but the background stops at 28, so the content still shows through
    // it.
    barImage.Draw(mainDisplay, 0, barTop, screenWidth, 0, DrawBlend, std::min(alpha, kBarBackgroundAlpha));
    DrawBarButton(backButton, l.backX, barTop, ButtonBack, alpha);
    DrawBarButton(menuButton, l.menuX, barTop, ButtonMenu, menuAlpha);
    DrawBarButton(closeLabel, l.closeX, barTop, ButtonClose, alpha);
}

void DrawViewerBars(int alpha)
{
    const BrowserLayout& l = browser.layout;
    DrawBackMenuClose(l.viewerTopBarTop, alpha, alpha);
    barImage.Draw(mainDisplay, 0, l.bottomBarTop, screenWidth, 0, DrawBlend, std::min(alpha, kBarBackgroundAlpha));
    const int zoomHalf = zoomButtons.width / 2, arrowHalf = arrowButtons.width / 2;
    DrawBarButton(zoomButtons, l.zoomOutX, l.bottomBarTop, ButtonZoomOut, alpha, 0, zoomHalf);
    DrawBarButton(zoomButtons, l.zoomInX, l.bottomBarTop, ButtonZoomIn, alpha, zoomHalf, zoomHalf);
    DrawBarButton(arrowButtons, l.previousX, l.bottomBarTop, ButtonPrevious, alpha, 0, arrowHalf);
    DrawBarButton(arrowButtons, l.nextX, l.bottomBarTop, ButtonNext, alpha, arrowHalf, arrowHalf);
}

void DrawCentred(const GfxImage& label, int left, int top, int width, int height)
{
    label.DrawPart(mainDisplay, left + (width - label.width) / 2, top + (height - label.height) / 2, 0, 0, 0, 0,
                   DrawColorKey, 32);
}

void DrawMenuRow(const GfxImage& label, int top, bool marked, int alpha)
{
    // The left half of menuRowImage is the plain row and the right half the mark, which is laid
    // over the label last.
    const int rowWidth = menuRowImage.width / 2, x = browser.layout.menuRowX;
    menuRowImage.DrawPart(mainDisplay, x, top, rowWidth, menuRowImage.height, 0, 0, DrawColorKey, alpha);
    DrawCentred(label, x, top, rowWidth, menuRowImage.height);
    if (marked)
        menuRowImage.DrawPart(mainDisplay, x, top, rowWidth, menuRowImage.height, rowWidth, 0, DrawColorKey, 32);
}

// The menu at its place, then one step of its slide.
void DrawMenu(int alpha)
{
    PopupState& popup = browser.popup;
    popupBackground.Draw(mainDisplay, 0, popup.menuTop, screenWidth, 0, DrawBlend,
                         std::min(alpha, kBarBackgroundAlpha));
    for (int row = 0; row < popup.menuRows; ++row)
        DrawMenuRow(menuRowLabels[row], MenuRowTop(popup.menuTop, row), popup.pressedRow == row, alpha);
    DrawMenuRow(cancelLabel, MenuCancelTop(popup.menuTop, popup.menuRows), popup.cancelPressed != 0, alpha);

    const int step = 2 * menuRowImage.height;
    if (popup.menuOpen) {
        popup.menuTop = std::max(popup.menuTop - step, MenuRestTop(popup.menuRows));
    } else {
        // A closing menu keeps its popup kind until it reaches menuHiddenTop, so the slide is
        // drawn to its end.
        popup.menuTop = std::min(popup.menuTop + step, browser.layout.menuHiddenTop);
        if (popup.menuTop >= browser.layout.menuHiddenTop) popup.kind = PopupNone;
    }
}

void DrawDialogButton(int x, DialogButton button, const GfxImage& label)
{
    const int stateWidth = dialogButton.width / 3;
    const int state = browser.popup.pressedButton == button ? 1 : 0;
    const int y = browser.layout.dialogButtonY;
    dialogButton.DrawPart(mainDisplay, x, y, stateWidth, dialogButton.height, state * stateWidth, 0, DrawColorKey, 32);
    DrawCentred(label, x, y, stateWidth, dialogButton.height);
}

void DrawDialog(int alpha)
{
    const BrowserLayout& l = browser.layout;
    const PopupKind kind = browser.popup.kind;
    popupBackground.Draw(mainDisplay, 0, l.dialogTop, screenWidth, 0, DrawBlend, std::min(alpha, kBarBackgroundAlpha));
    if (IsThreeButtonDialog(kind)) {
        DrawDialogButton(l.leftButtonX, DialogLeft, leftButtonLabel);
        DrawDialogButton(l.middleButtonX, DialogMiddle, middleButtonLabel);
        DrawDialogButton(l.rightButtonX, DialogRight, cancelLabel);
    } else {
        DrawDialogButton(l.okX, DialogLeft, okLabel);
        DrawDialogButton(l.cancelX, DialogRight, cancelLabel);
    }
    const int titleWidth = dialogTitle.width + questionSuffix.width;
    // Title and suffix are centred as one line: 100 and 10 wide on a screen of 240, they start at
    // 65 and 165.
    const int titleX = (screenWidth - titleWidth) / 2;
    dialogTitle.DrawPart(mainDisplay, titleX, l.dialogTitleY, 0, 0, 0, 0, DrawColorKey, 32);
    questionSuffix.DrawPart(mainDisplay, titleX + dialogTitle.width, l.dialogTitleY, 0, 0, 0, 0, DrawColorKey, 32);
    const bool withName = kind == PopupWallpaperChoice || kind == PopupSoundTarget ||
                          (!IsThreeButtonDialog(kind) && browser.place.mode != BrowseThumbnailGrid &&
                           browser.place.mode != BrowseFolderList);
    if (withName) {
        // A name wider than the screen is set against the right edge, so its start is cut and its
        // end stays readable: 300 wide on 240 gives x -60.
        const int x =
            nameLabel.width > screenWidth ? screenWidth - nameLabel.width : (screenWidth - nameLabel.width) / 2;
        nameLabel.DrawPart(mainDisplay, x, screenHeight - nameLabel.height, 0, 0, 0, 0, DrawColorKey, 32);
    }
}

}  // namespace

void DrawModeContent()
{
    switch (browser.place.mode) {
    case BrowsePicture:
    case BrowseZoom: DrawPictureView(); return;
    case BrowseThumbnailGrid: {
        // Held while the surface is read, so another holder of the lock cannot change its pixels
        // halfway through the copy.
        std::lock_guard<std::mutex> pixels(gridSurfacePixels);
        // The surface begins half a screen above the visible part: at position 0 and height 320 it
        // is drawn at -160.
        gridSurface.DrawPart(mainDisplay, 0, browser.scroll.position - screenHeight / 2, 0, 0, 0, 0, DrawCopy, 32);
        return;
    }
    case BrowseFolderList:
        // The list paints only its rows and title bar, so the rest of the screen has to be cleared
        // first.
        mainDisplay.Clear(0xFF);
        DrawFolderList(browser.scroll.position);
        return;
    case BrowseSoundList:
        mainDisplay.Clear(0xFF);
        DrawSoundList(browser.scroll.position);
        return;
    }
}

// At most one mark is drawn: a thumbnail first, then the sound row a popup acts on, then a pressed
// row or title. The sound row is placed from the current scroll position, whereas pen.highlight is
// the rectangle stored at pen down.
void DrawPressedHighlight()
{
    const PenState& pen = browser.pen;
    if (!pen.listInput && pen.pressedThumbnail >= 0) {
        const RECT box = ThumbnailBox(pen.pressedThumbnail);
        Fill(pressedBrush, box.left, box.top, box.right, box.bottom, kHighlightAlpha);
    } else if (browser.place.mode == BrowseSoundList && browser.popup.kind != PopupNone &&
               browser.lists.currentSound >= 0) {
        // The row the open menu or dialog acts on stays marked.
        const LONG top = ScaleValue(50) + browser.scroll.position + browser.lists.currentSound * ScaleValue(28);
        Fill(pressedBrush, 0, top, screenWidth, top + ScaleValue(28), kHighlightAlpha);
    } else if (pen.pressedFolderRow >= 0 || pen.titlePressed || pen.pressedSoundRow >= 0) {
        Fill(pressedBrush, pen.highlight.left, pen.highlight.top, pen.highlight.right, pen.highlight.bottom,
             kHighlightAlpha);
    }
}

void DrawListScrollBar()
{
    const ScrollState& scroll = browser.scroll;
    FrameState& frame = browser.frame;
    const bool moving = scroll.penDown || scroll.fling.distance != 0.0;
    // Fades in through 4, 8, 12 and 16 and out by 1 a frame, so the bar comes quickly and goes
    // slowly.
    if (moving) frame.scrollFade = frame.scrollFade + 4 > 12 ? 16 : frame.scrollFade + 4;
    else frame.scrollFade = std::max(frame.scrollFade - 1, 0);
    if (scroll.lowest == 0 || frame.scrollFade == 0) return;
    const int h = screenHeight;
    // With h 320 and lowest -960, end is -1040: the bar is 98 long and its middle travels from 0
    // to 295, so part of it lies off the screen at either end. The test for 0 guards both
    // divisions.
    const int end = scroll.lowest - h / 4;
    if (end == 0) return;
    const int middle = scroll.position * h / end;
    const int length = h * h / -end;
    Fill(pressedBrush, browser.layout.listScrollBarX, middle - length / 2, screenWidth, middle + length / 2,
         frame.scrollFade);
}

void DrawZoomScrollBars()
{
    const ViewerState& v = browser.viewer;
    FrameState& frame = browser.frame;
    // A length of 0 means no bar on that axis; with neither bar the fade is left untouched.
    if (v.barLengthX == 0 && v.barLengthY == 0) return;
    const ScrollState& scroll = browser.scroll;
    const bool moving = scroll.penDown != 0;
    if (moving) frame.scrollFade = frame.scrollFade + 4 > 12 ? 16 : frame.scrollFade + 4;
    else frame.scrollFade = std::max(frame.scrollFade - 1, 0);
    if (frame.scrollFade == 0) return;
    const int w = screenWidth, h = screenHeight;
    if (v.barLengthY != 0 && v.zoomHeight > 0) {
        // The pan is negative once the picture has moved up: for one 640 high on a screen of 320,
        // panY -160 puts the bar at 80.
        const int top = static_cast<int>(-v.panY * h / v.zoomHeight);
        Fill(pressedBrush, w - ScaleValue(5), top, w, top + v.barLengthY, frame.scrollFade);
    }
    if (v.barLengthX != 0 && v.zoomWidth > 0) {
        const int left = static_cast<int>(-v.panX * w / v.zoomWidth);
        Fill(pressedBrush, left, h - ScaleValue(5), left + v.barLengthX, h, frame.scrollFade);
    }
}

void DrawButtonBars()
{
    FrameState& frame = browser.frame;
    const PopupKind kind = browser.popup.kind;
    const bool menu = MenuShown();
    // Bars that have been switched off are still drawn until their fade has run down to 0.
    if (!frame.buttonBarShown && frame.barFade == 0 && !menu && kind == PopupNone) return;
    const int alpha = frame.barFade;
    if (menu) {
        DrawMenu(alpha);
        // Returns before the fade step, so barFade holds still while the menu is up.
        return;
    }
    if (kind != PopupNone) DrawDialog(alpha);
    else if (InViewer()) DrawViewerBars(alpha);
    else DrawBackMenuClose(browser.layout.bottomBarTop, alpha, InList() ? kGreyedAlpha : alpha);
    StepFade(frame.barFade, frame.buttonBarShown != 0, 8, 32);
}

void DrawStatusBar()
{
    FrameState& frame = browser.frame;
    if (!frame.statusBarShown && frame.statusFade == 0) return;
    // Turns 0 to 15 into 0 to 32: fades of 5, 10 and 15 give 10, 21 and 32. The sprites are scaled
    // down further, to 29 at most.
    const int alpha = frame.statusFade * 32 / 15;
    const int sprites = kSpriteAlpha * alpha / 32;
    const int barBottom = ScaleValue(16);
    Fill(statusBarBrush, 0, 0, screenWidth, barBottom, alpha);
    mainDisplay.Line(0, barBottom, screenWidth, barBottom, mainDisplay.rotation, mainDisplay.RgbToNative(170, 170, 170),
                     alpha);
    DrawSprite(0, browser.layout.batteryX, sprites);
    const StatusLine& status = browser.status;
    operatorImage.DrawPart(mainDisplay, status.operatorX, (barBottom - operatorImage.height) / 2, 0, 0, 0, 0,
                           DrawColorKey, alpha);
    DrawConnection(sprites);
    clockImage.DrawPart(mainDisplay, screenWidth / 2 - clockImage.width / 2, (barBottom - clockImage.height) / 2, 0, 0,
                        0, 0, DrawColorKey, alpha);
    DrawBattery();
    DrawStatusIcons(sprites);
    StepFade(frame.statusFade, frame.statusBarShown != 0, 5, 15);
}

void ComposeFrame()
{
    // When drawing cannot begin the whole frame is dropped, and no fade or slide advances.
    if (!mainDisplay.BeginDraw()) return;
    DrawModeContent();
    if (!InViewer()) {
        DrawPressedHighlight();
        DrawListScrollBar();
    }
    // Drawn after the content so that bars and popups lie over it; the status bar comes last and
    // stays on top.
    DrawButtonBars();
    DrawStatusBar();
    mainDisplay.EndDraw();
    mainDisplay.Present();
}

void BuildMenuRows()
{
    const BrowserTexts& t = browser.texts;
    const BrowserSettings& settings = browser.settings;
    const PictureGrid& grid = browser.grid;
    // A row left null is one this menu does not have; its label is reset below, so none remains
    // from a longer menu.
    LPCWSTR rows[MenuRowCount] = {};
    // Declared outside the switch because rows points into it until the labels are rendered.
    WCHAR sortRow[40];
    switch (browser.popup.kind) {
    case PopupPictureMenu:
        rows[0] = t.wallpaper;
        rows[1] = t.deletePicture;
        break;
    case PopupGridMenu: {
        rows[0] = t.wallpaperFolder;
        rows[1] = t.sortByName;
        rows[2] = t.sortByTime;
        rows[3] = t.refresh;
        // Only the row of the active sort gets the direction glyph: sorting by time changes row 2
        // and leaves row 1 plain.
        const int active = grid.sortByTime ? 2 : 1;
        FormatString(sortRow, std::size(sortRow), u"%s  %s", rows[active],
                     grid.ascending ? settings.ascendingGlyph : settings.descendingGlyph);
        rows[active] = sortRow;
        break;
    }
    case PopupSoundMenu:
        rows[0] = t.sound;
        rows[1] = t.play;
        rows[2] = t.stop;
        break;
    default: break;
    }
    for (int row = 0; row < MenuRowCount; ++row) {
        if (rows[row] != nullptr) RenderBarLabel(menuRowLabels[row], rows[row]);
        else menuRowLabels[row].Reset(true);
    }
}
