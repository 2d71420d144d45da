/*
 * Shows one picture of browser.grid.pictures fitted to the screen and handles its keys, pen, bar
 * buttons, zoom, turning and deletion. The images live in viewSlots, and ViewerState says which
 * slot plays which role, so a move exchanges slot numbers instead of images. LoadSlot reads fitBox
 * and pictureRotation, which must therefore be set first. StartZoom fills zoomSource at full size,
 * ZoomStep scales it into zoomImage, and LeaveZoom drops both and returns to BrowsePicture. The
 * slides from and to the grid hold gridSurfacePixels, because the thumbnail pass may be drawing
 * there.
 */
#include "browser/picture_view.h"

#include "browser/browser_state.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/graphics_extras.h"
#include "browser/picture_files.h"
#include "browser/picture_grid.h"
#include "browser/popups.h"
#include "browser/startup.h"
#include "browser/thumbnail_worker.h"
#include "browser/touch.h"
#include "browser/transitions.h"
#include "foundation/image_load.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "platform/cursor.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/time.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

constexpr UINT kMouseFirst = 0x0200;  // WM_MOUSEMOVE
// WM_MBUTTONDBLCLK; the wheel message 0x020A lies just outside the range.
constexpr UINT kMouseLast = 0x0209;
// Passed through ScaleValue before it is compared with a drag's distance.
constexpr int kGestureDistance = 90;
// Milliseconds since the first key-down; from this value on, a held arrow key makes the short
// slides.
constexpr DWORD kFastKeyAfter = 501;
// RunHeldButtonChecks repeats only once the hold exceeds these values: at 200 ms nothing happens,
// at 201 ms the zoom steps.
constexpr DWORD kZoomRepeat = 200;
constexpr DWORD kMoveRepeat = 500;
constexpr DWORD kDoubleTap = 300;
constexpr DWORD kTurnFramePause = 10;
constexpr COLORREF kNameColor = 0xFFFFFF;

ViewerState& View() { return browser.viewer; }

GfxImage& Slot(int slot) { return viewSlots[slot]; }

GfxImage& CurrentSlot() { return viewSlots[View().currentSlot]; }

// Signed on purpose of the callers: for an empty list PictureCount() - 1 is -1, so ShowNextPicture
// bounces instead of comparing with a huge unsigned number.
int PictureCount() { return static_cast<int>(browser.grid.pictures.size()); }

bool Zoomed() { return browser.place.mode == BrowseZoom; }

bool IsSideways(ScreenRotation rotation) { return rotation == ScreenRotation90 || rotation == ScreenRotation270; }

ScreenRotation NextForward(ScreenRotation r)
{
    switch (r) {
    case ScreenRotation0: return ScreenRotation90;
    case ScreenRotation90: return ScreenRotation180;
    case ScreenRotation180: return ScreenRotation270;
    default: return ScreenRotation0;
    }
}

ScreenRotation NextBack(ScreenRotation r)
{
    switch (r) {
    case ScreenRotation0: return ScreenRotation270;
    case ScreenRotation270: return ScreenRotation180;
    case ScreenRotation180: return ScreenRotation90;
    default: return ScreenRotation0;
    }
}

// The screen, its sides exchanged while the picture lies on its side.
SIZE FitBoxForScreen()
{
    return IsSideways(View().pictureRotation) ? SIZE{screenHeight, screenWidth} : SIZE{screenWidth, screenHeight};
}

// Gives the slot a screen-sized black image, so that a slide at either end of the list still has
// something to draw. The reduced mark is cleared with it, since it belonged to the former picture.
void MakeBlack(int slot)
{
    GfxImage& image = Slot(slot);
    image.Reset(false);
    image.CreateBlank(mainDisplay, screenWidth, screenHeight, 0, false, 0);
    View().slotReduced[slot] = 0;
}

// Entry index decoded into a slot for the fit box, kept for crops and
// turned like the view; the "file corrupted." picture for one that does
// not decode.
bool LoadSlot(int slot, int index)
{
    ViewerState& v = View();
    GfxImage& image = Slot(slot);
    // LoadThreeSlots passes -1 at the first picture and the count at the last one; both end here
    // with a black slot.
    if (index < 0 || index >= PictureCount()) {
        MakeBlack(slot);
        return false;
    }
    const WCHAR* path = browser.grid.pictures[static_cast<size_t>(index)].path;
    image.ReleaseKeptPicture();
    // The fit happens before the turn, in the file's own orientation. On a 480 x 800 screen with a
    // quarter turn fitBox is 800 x 480: a 1600 x 960 file becomes 800 x 480 here and 480 x 800
    // after the rotation below.
    const bool loaded = image.Load(mainDisplay, path, LoadFitWhenLarger, v.fitBox.cx, v.fitBox.cy, true) != 0;
    v.slotReduced[slot] = 0;
    if (!loaded) {
        image.ReleaseKeptPicture();
        // The slot stays drawable although false is returned, so callers need not handle the
        // failure.
        image.CopyFrom(corruptThumbnail, 0, 0, 0, 0, 0);
        return false;
    }
    ImageInfo info{};
    // Must be compared before the rotation below: after a quarter turn image.width holds the
    // former height and would differ from info.Width even for a picture that was not reduced.
    if (image.keptPicture != nullptr && SUCCEEDED(image.keptPicture->GetImageInfo(&info)))
        v.slotReduced[slot] = static_cast<LONG>(info.Width) != image.width ? 1 : 0;
    GfxRotateImageInPlace(image, v.pictureRotation);
    return true;
}

void RenderNameLabel()
{
    nameLabel.RenderText(mainDisplay, ScaleValue(12), FW_NORMAL, kNameColor, CurrentPicturePath(), DT_SINGLELINE, 0, 0,
                         0, 0, false, 0);
}

// Puts the slot roles back to 0, 1, 2 and fills all three slots. currentIndex and fitBox must
// already be set.
void LoadThreeSlots()
{
    ViewerState& v = View();
    v.previousSlot = 0;
    v.currentSlot = 1;
    v.nextSlot = 2;
    LoadSlot(0, v.currentIndex - 1);
    LoadSlot(1, v.currentIndex);
    RenderNameLabel();
    LoadSlot(2, v.currentIndex + 1);
}

// A flick that came in during the slide does not move again.
void DropOneQueuedPenMessage()
{
    MSG message;
    // PM_REMOVE takes at most one message in the range out of the queue; later ones are still
    // delivered.
    PeekMessage(&message, browser.program.mainWindow, kMouseFirst, kMouseLast, PM_REMOVE);
}

void HideBars()
{
    browser.frame.statusBarShown = 0;
    browser.frame.buttonBarShown = 0;
}

// After a move or a turn: the current picture again for the fit box when
// the turn made that due.
void ReloadWhenOwed()
{
    ViewerState& v = View();
    // One reload is enough after a turn. The move has just decoded the far neighbour for the new
    // fitBox, and the slot left behind was turned itself, so only the new current slot still holds
    // a picture fitted to the old box.
    if (!v.reloadOwed) return;
    v.reloadOwed = 0;
    LoadSlot(v.currentSlot, v.currentIndex);
}

// A turned picture is decoded again when it had been made smaller and now
// fits the screen with room on both sides, or now overflows the screen.
bool TurnNeedsDecode(bool wasReduced)
{
    const GfxImage& image = CurrentSlot();
    const bool smallerBoth = image.width < screenWidth && image.height < screenHeight;
    const bool larger = image.width > screenWidth || image.height > screenHeight;
    return (wasReduced && smallerBoth) || larger;
}

// Updates the state a later LoadSlot reads, without touching pixels. fitBox changes sides with
// each quarter turn, and reloadOwed marks that the neighbours were decoded for the former
// orientation.
void StepRotation(bool forward)
{
    ViewerState& v = View();
    v.pictureRotation = forward ? NextForward(v.pictureRotation) : NextBack(v.pictureRotation);
    std::swap(v.fitBox.cx, v.fitBox.cy);
    v.reloadOwed = 1;
    HideBars();
}

// d = screen - zoom on one axis: the lowest pan, centred when it fits.
LONG LowestPan(LONG screen, LONG zoom)
{
    const LONG d = screen - zoom;
    return d > 1 ? d / 2 : d;
}

// The visible share of the picture, measured on the screen: 480 pixels of a 960 wide zoom give 480
// * 480 / 960 = 240. A picture that fits gets 0. The test also keeps a zoom size of 0 away from
// the division.
LONG BarLength(LONG screen, LONG zoom) { return zoom > screen ? screen * screen / zoom : 0; }

void UpdateBarLengths()
{
    ViewerState& v = View();
    v.barLengthX = BarLength(screenWidth, v.zoomWidth);
    v.barLengthY = BarLength(screenHeight, v.zoomHeight);
}

// Scales from zoomSource each time and not from the last zoomImage, so repeated steps do not add
// up their losses.
bool ScaleZoom()
{
    const ViewerState& v = View();
    return zoomImage.Scale(mainDisplay, zoomSource, v.zoomWidth, v.zoomHeight) != 0;
}

// Frees both zoom images and takes back the wait cursor StartZoom may have set. The mode is left
// alone, so a caller that has already entered BrowseZoom must undo that itself.
void FailZoom(LPCWSTR line)
{
    if (logEnabled) LogPrintf(u"%s", line);
    zoomSource.Reset(true);
    zoomImage.Reset(true);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void TurnZoomed(bool forward)
{
    ViewerState& v = View();
    const bool wasReduced = v.slotReduced[v.currentSlot] != 0;
    const ScreenRotation quarter = forward ? ScreenRotation90 : ScreenRotation270;
    // The fitted slot turns along with the zoom images, so that leaving the zoom shows the picture
    // in the same orientation.
    GfxRotateImageInPlace(CurrentSlot(), quarter);
    GfxRotateImageInPlace(zoomImage, quarter);
    GfxRotateImageInPlace(zoomSource, quarter);
    StepRotation(forward);
    // Follows StepRotation because LoadSlot decodes for the new fitBox and rotation.
    if (TurnNeedsDecode(wasReduced)) LoadSlot(v.currentSlot, v.currentIndex);
    // The zoom sizes are in the view's orientation, so they change sides with the picture while
    // the degree of zoom stays the same.
    std::swap(v.zoomWidth, v.zoomHeight);
    std::swap(v.fitWidth, v.fitHeight);
    std::swap(v.fullWidth, v.fullHeight);
    // Both old values are needed, because each new pan is computed from the other axis.
    const LONG oldX = v.panX, oldY = v.panY;
    v.panMinX = LowestPan(screenWidth, v.zoomWidth);
    v.panMinY = LowestPan(screenHeight, v.zoomHeight);
    // A positive lowest pan means the picture fits on that axis and is fixed at its centre.
    // Handling it first also keeps std::clamp from getting a lower bound above 0.
    auto clampPan = [](LONG pan, LONG lowest) { return lowest > 0 ? lowest : std::clamp<LONG>(pan, lowest, 0); };
    // Carries the distance between the picture's centre and the screen's centre over to the other
    // axis. On a 480 x 800 screen a centred 960 wide zoom has panX -240; the new panY is -240 +
    // 160 = -80, and with a height of 960 its centre lies at 400, again the middle.
    v.panY = clampPan(oldX + (screenHeight - screenWidth) / 2, v.panMinY);
    v.panX = clampPan(oldY + (screenWidth - screenHeight) / 2, v.panMinX);
    UpdateBarLengths();
}

// The third of the screen the pen went down in: -1 left, 1 right, 0 middle.
int PenDownThird()
{
    const GridMetrics& m = browser.grid.metrics;
    const int x = browser.pen.down.x;
    if (x < m.leftZoneEnd) return -1;
    if (x > m.rightZoneStart) return 1;
    return 0;
}

struct ButtonPlace {
    BarButton button;
    LONG x;
    LONG width;
};

// Finds the button under a point, or ButtonNone. The ranges are half open: a button at x 0 with
// width 60 takes 0 to 59.
BarButton ButtonAt(int x, int y)
{
    const BrowserLayout& l = browser.layout;
    const ButtonPlace top[] = {{ButtonBack, l.backX, backButton.width},
                               {ButtonMenu, l.menuX, menuButton.width},
                               {ButtonClose, l.closeX, closeLabel.width}};
    // zoomButtons and arrowButtons each hold two buttons side by side in one image, hence half the
    // width for each.
    const ButtonPlace bottom[] = {{ButtonZoomOut, l.zoomOutX, zoomButtons.width / 2},
                                  {ButtonZoomIn, l.zoomInX, zoomButtons.width / 2},
                                  {ButtonPrevious, l.previousX, arrowButtons.width / 2},
                                  {ButtonNext, l.nextX, arrowButtons.width / 2}};
    auto find = [&](const auto& places) {
        for (const ButtonPlace& place : places)
            if (x >= place.x && x < place.x + place.width) return place.button;
        return ButtonNone;
    };
    if (y >= l.viewerTopBarTop && y < l.viewerTopBarTop + l.barHeight) return find(top);
    if (y >= l.bottomBarTop) return find(bottom);
    return ButtonNone;
}

// Uses the same rows as ButtonAt, and the two must change together. A point in a bar but between
// its buttons gives true here and ButtonNone there.
bool InBarArea(int y)
{
    const BrowserLayout& l = browser.layout;
    return (y >= l.viewerTopBarTop && y < l.viewerTopBarTop + l.barHeight) || y >= l.bottomBarTop;
}

// The first press enters the zoom and already makes one step; later presses step on from there.
void ZoomButton(UINT key)
{
    if (Zoomed()) ZoomStep(key);
    else StartZoom(key);
}

// The slide shows the fitted slots, not the zoomed image. The zoom is left afterwards even when
// the list's end only gave a bounce.
void MoveButton(bool next, bool fast)
{
    const bool zoomed = Zoomed();
    if (next) ShowNextPicture(fast, true);
    else ShowPreviousPicture(fast, true);
    if (zoomed) LeaveZoom();
}

void RunButton(BarButton button)
{
    switch (button) {
    case ButtonBack: ReturnToGrid(); return;
    case ButtonMenu: OpenMenu(PopupPictureMenu); return;
    case ButtonClose: RequestClose(); return;
    case ButtonZoomOut: ZoomButton(VK_DOWN); return;
    case ButtonZoomIn: ZoomButton(VK_UP); return;
    case ButtonPrevious: MoveButton(false, false); return;
    case ButtonNext: MoveButton(true, false); return;
    default: return;
    }
}

void DrawCentredAt(const GfxImage& image, int offset)
{
    // An image larger than the screen gets a negative position and is cut evenly on both sides.
    image.DrawWhole(mainDisplay, (screenWidth - image.width) / 2 + offset, (screenHeight - image.height) / 2, DrawCopy,
                    32);
}

// One frame of the turn: the picture turned by the angle, centred.
void ShowTurnFrame(int degrees)
{
    GfxImage frame;
    // A frame that cannot be made is skipped; the caller still carries out the turn.
    if (!GfxRotateImageByAngle(frame, CurrentSlot(), degrees, 0) || !mainDisplay.BeginDraw()) return;
    mainDisplay.Clear(0);
    DrawCentredAt(frame, 0);
    mainDisplay.EndDraw();
    mainDisplay.Present();
    Sleep(kTurnFramePause);
}

}  // namespace

LPCWSTR CurrentPicturePath()
{
    const int index = View().currentIndex;
    if (index < 0 || index >= PictureCount()) return u"";
    return browser.grid.pictures[static_cast<size_t>(index)].path;
}

bool OpenPictureAt(int index)
{
    ViewerState& v = View();
    // Checked before anything is changed, so a bad index leaves the view and the grid as they
    // were.
    if (index < 0 || index >= PictureCount()) return false;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    browser.frame.statusBarShown = 0;
    v.currentIndex = index;
    v.fitBox = FitBoxForScreen();
    LoadThreeSlots();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ClearFling();
    browser.frame.buttonBarShown = 0;
    {
        // A pass may be drawing into the grid.
        std::lock_guard<std::mutex> pixels(gridSurfacePixels);
        // The slide draws the current slot, so the slots have to be loaded before. The grid offset
        // is the same as in ReturnToGrid, which lets the grid leave and come back at one place.
        SlideTransition(gridSurface, CurrentSlot(), 0, browser.scroll.position - screenHeight / 2, 0, 0, SlideLeft,
                        true, SlideStepPause, false);
    }
    // Also the step that enters the view: LeaveZoom sets the mode to BrowsePicture whatever it was
    // before.
    LeaveZoom();
    return true;
}

bool OpenPictureNamed()
{
    ViewerState& v = View();
    LPCWSTR selected = browser.place.selectedFile;
    const size_t length = wcslen(selected);
    if (browser.grid.pictures.empty()) LoadPictureList(0);
    int found = -1;
    // Compares only the first length characters, ignoring case, and stops at the first hit. With
    // an empty selectedFile the first picture matches.
    for (int i = 0; i < PictureCount() && found < 0; ++i)
        if (_wcsnicmp(browser.grid.pictures[static_cast<size_t>(i)].path, selected, length) == 0) found = i;
    if (found < 0) return false;
    v.currentIndex = found;
    v.fitBox = FitBoxForScreen();
    LoadThreeSlots();
    ClearFling();
    LeaveZoom();
    return true;
}

// Slides to the picture before and exchanges the slot roles. From previous 0, current 1, next 2 it
// goes to previous 2, current 0, next 1, so slot 2 alone is free to take the picture at
// currentIndex - 1. At index 0 it bounces and returns false with the slots and bars unchanged.
bool ShowPreviousPicture(bool fast, bool keepBars)
{
    ViewerState& v = View();
    if (v.currentIndex <= 0) {
        BounceTransition(CurrentSlot(), SlideRight);
        return false;
    }
    if (!keepBars) HideBars();
    v.lastSlideSteps = fast ? 4 : 8;
    SlideTransition(Slot(v.previousSlot), CurrentSlot(), 0, 0, 0, 0, SlideRight, false, SlideStepPause, fast);
    const int oldNext = v.nextSlot;
    v.nextSlot = v.currentSlot;
    v.currentSlot = v.previousSlot;
    v.previousSlot = oldNext;
    --v.currentIndex;
    RenderNameLabel();
    if (v.currentIndex > 0) {
        LoadSlot(v.previousSlot, v.currentIndex - 1);
        DropOneQueuedPenMessage();
    } else {
        MakeBlack(v.previousSlot);
    }
    ReloadWhenOwed();
    // The drag that caused the move must not count again at the next pen move.
    ClearPictureFling();
    return true;
}

// The mirror image of ShowPreviousPicture: from previous 0, current 1, next 2 the roles become
// previous 1, current 2, next 0, and slot 0 is filled with the picture at currentIndex + 1.
bool ShowNextPicture(bool fast, bool keepBars)
{
    ViewerState& v = View();
    if (v.currentIndex >= PictureCount() - 1) {
        BounceTransition(CurrentSlot(), SlideLeft);
        return false;
    }
    if (!keepBars) HideBars();
    v.lastSlideSteps = fast ? 4 : 8;
    SlideTransition(CurrentSlot(), Slot(v.nextSlot), 0, 0, 0, 0, SlideLeft, false, SlideStepPause, fast);
    const int oldPrevious = v.previousSlot;
    v.previousSlot = v.currentSlot;
    v.currentSlot = v.nextSlot;
    v.nextSlot = oldPrevious;
    ++v.currentIndex;
    RenderNameLabel();
    if (v.currentIndex < PictureCount() - 1) {
        LoadSlot(v.nextSlot, v.currentIndex + 1);
        DropOneQueuedPenMessage();
    } else {
        MakeBlack(v.nextSlot);
    }
    ReloadWhenOwed();
    ClearPictureFling();
    return true;
}

// While zoomed, left and right change the picture and leave the zoom, and up and down step it.
// Otherwise up and down start the zoom, and a held left or right key speeds up. The result tells
// whether the key had an effect or was used.
bool PictureKeyDown(UINT key)
{
    ViewerState& v = View();
    if (Zoomed()) {
        switch (key) {
        case VK_RETURN: LeaveZoom(); return true;
        case VK_LEFT:
            ShowPreviousPicture(false, false);
            LeaveZoom();
            return true;
        case VK_RIGHT:
            ShowNextPicture(false, false);
            LeaveZoom();
            return true;
        default: return ZoomStep(key);
        }
    }
    if (MenuShown()) CloseMenu();
    HideBars();
    if (key == VK_UP || key == VK_DOWN) return StartZoom(key);
    if (key != VK_LEFT && key != VK_RIGHT) return false;
    const DWORD now = GetTickCount();
    if (v.firstKeyTime == 0) v.firstKeyTime = now;
    // firstKeyTime stays at the first key-down until ForgetFirstKeyTime clears it, so the
    // difference is the whole time of the hold. The unsigned subtraction also holds when the tick
    // count wraps.
    const bool fast = now - v.firstKeyTime >= kFastKeyAfter;
    if (key == VK_LEFT) ShowPreviousPicture(fast, false);
    else ShowNextPicture(fast, false);
    return true;
}

bool ForgetFirstKeyTime()
{
    View().firstKeyTime = 0;
    return true;
}

bool ReloadCurrentPicture()
{
    ViewerState& v = View();
    v.fitBox = FitBoxForScreen();
    if (logEnabled)
        LogPrintf(u"ReStretch Screen %d(%d x %d)", v.currentSlot, static_cast<int>(v.fitBox.cx),
                  static_cast<int>(v.fitBox.cy));
    LoadSlot(v.currentSlot, v.currentIndex);
    // The neighbours are still fitted to the former screen; the next move makes up for the one it
    // shows.
    v.reloadOwed = 1;
    return true;
}

bool RunHeldButtonChecks()
{
    ViewerState& v = View();
    const PenState& pen = browser.pen;
    // A button stays marked while the pen holds it.
    if (!browser.frame.buttonBarShown) return false;
    // Counted from the pen-down at first, since ViewerPenDown puts downTick into lastRepeat, and
    // from the last repeat afterwards.
    const DWORD held = GetTickCount() - v.lastRepeat;
    switch (pen.pressedButton) {
    case ButtonZoomOut:
    case ButtonZoomIn:
        if (held <= kZoomRepeat) return false;
        ZoomButton(pen.pressedButton == ButtonZoomIn ? VK_UP : VK_DOWN);
        break;
    case ButtonPrevious:
    case ButtonNext:
        if (held <= kMoveRepeat) return false;
        MoveButton(pen.pressedButton == ButtonNext, true);
        break;
    default: return false;
    }
    // Read again after the action, because a slide takes time; the pause then runs from its end.
    v.lastRepeat = GetTickCount();
    return true;
}

// Starts both trackers anew whose distances ViewerPenMove compares with the gesture limit.
bool ClearPictureFling()
{
    browser.scroll.fling.Start();
    browser.pen.horizontal.Start();
    return true;
}

// An index still inside the list keeps its slots. With index 7 and 5 pictures left it becomes 4
// and the three slots are loaded again.
bool FindCurrentPictureAgain()
{
    ViewerState& v = View();
    const int count = PictureCount();
    if (count == 0) {
        LeaveZoom();
        // Has to follow LeaveZoom, which sets the mode to BrowsePicture.
        browser.place.mode = BrowseThumbnailGrid;
        browser.frame.statusBarShown = 1;
        browser.frame.buttonBarShown = 1;
        return false;
    }
    const int clamped = std::clamp(v.currentIndex, 0, count - 1);
    if (clamped != v.currentIndex) {
        // The slots would show other pictures than the list's neighbours.
        LeaveZoom();
        v.currentIndex = clamped;
        LoadThreeSlots();
    }
    return true;
}

bool ViewerPenDown(int x, int y)
{
    PenState& pen = browser.pen;
    View().lastRepeat = pen.downTick;
    // A press on a bar only marks the button and starts no drag. The action comes from
    // ViewerPenUp, or from RunHeldButtonChecks while the pen stays down.
    if (browser.frame.buttonBarShown && InBarArea(y)) {
        pen.pressedButton = ButtonAt(x, y);
        pen.down = POINT{x, y};
        return pen.pressedButton != ButtonNone;
    }
    StartDrag(x, y);
    return true;
}

bool ViewerPenMove(int x, int y)
{
    ViewerState& v = View();
    PenState& pen = browser.pen;
    if (Zoomed()) {
        auto pan = [](LONG value, LONG lowest) { return lowest > 0 ? lowest : std::clamp<LONG>(value, lowest, 0); };
        // Moves by the step since the last pen position, then holds the picture's edges at the
        // screen's edges; an axis on which it fits stays centred.
        v.panX = pan(v.panX + x - pen.previous.x, v.panMinX);
        v.panY = pan(v.panY + y - pen.previous.y, v.panMinY);
        return true;
    }
    const double limit = ScaleValue(kGestureDistance);
    const double horizontal = pen.horizontal.distance, vertical = browser.scroll.fling.distance;
    // The horizontal distance is tested first, so a slanted drag past both limits changes the
    // picture and does not turn it.
    if (horizontal < -limit) return ShowPreviousPicture(false, false);
    if (horizontal > limit) return ShowNextPicture(false, false);
    if (vertical < -limit) return TurnPictureByGesture(true);
    if (vertical > limit) return TurnPictureByGesture(false);
    return false;
}

bool ViewerPenUp(int x, int y)
{
    const PenState& pen = browser.pen;
    const BrowserLayout& l = browser.layout;
    // A double tap leaves the zoom only between the bars. Without the limits on y, two quick
    // presses of a zoom button would count as one.
    if (Zoomed() && GetTickCount() - pen.previousTapTick <= kDoubleTap && IsNearPreviousTap(x, y, 10) &&
        y >= l.viewerTopBarTop + l.barHeight && y < l.bottomBarTop) {
        LeaveZoom();
        return true;
    }
    if (browser.frame.buttonBarShown && InBarArea(y)) {
        const BarButton button = ButtonAt(x, y);
        // Runs only when the pen is lifted over the button it went down on; sliding off it cancels
        // the press.
        if (button != ButtonNone && button == pen.pressedButton) RunButton(button);
        return true;
    }
    if (!IsNearPenDown(pen.down, x, y, 10) || !PressedLongerThan200()) return false;
    // The button bar's state decides for both bars, so they are equal again after each toggle.
    const BYTE shown = browser.frame.buttonBarShown ? 0 : 1;
    browser.frame.buttonBarShown = shown;
    browser.frame.statusBarShown = shown;
    return true;
}

bool WheelZoom(UINT key)
{
    if (browser.place.mode == BrowsePicture) return StartZoom(key);
    if (Zoomed()) return ZoomStep(key);
    return false;
}

// Draws the picture only; unlike ShowTurnFrame it neither begins nor presents the frame.
bool DrawPictureView()
{
    ViewerState& v = View();
    mainDisplay.Clear(0);
    if (Zoomed()) {
        zoomImage.DrawWhole(mainDisplay, v.panX, v.panY, DrawCopy, 32);
        DrawZoomScrollBars();
    } else {
        DrawCentredAt(CurrentSlot(), browser.frame.slideOffset);
    }
    return true;
}

bool TurnPicture(bool forward)
{
    ViewerState& v = View();
    if (Zoomed()) {
        TurnZoomed(forward);
        return true;
    }
    const bool wasReduced = v.slotReduced[v.currentSlot] != 0;
    // These frames turn the slot's pixels by an angle from the unturned state, so they come before
    // the rotation in place. 330 and 300 are 30 and 60 degrees backwards.
    ShowTurnFrame(forward ? 30 : 330);
    ShowTurnFrame(forward ? 60 : 300);
    GfxRotateImageInPlace(CurrentSlot(), forward ? ScreenRotation90 : ScreenRotation270);
    StepRotation(forward);
    // The slot's pixels were fitted to the former orientation; decoding them again needs the
    // rotation and fitBox StepRotation has just set.
    if (TurnNeedsDecode(wasReduced)) LoadSlot(v.currentSlot, v.currentIndex);
    ClearPictureFling();
    return true;
}

bool TurnPictureByGesture(bool down)
{
    const int third = PenDownThird();
    if (third == 0) {
        ClearPictureFling();
        return false;
    }
    // Right third: down turns forward; left third: the opposite.
    return TurnPicture(third > 0 ? down : !down);
}

// Builds the full-size image once, then shows the first step up or down from the fitted size. A
// failure returns false with both zoom images freed and the mode not at BrowseZoom.
bool StartZoom(UINT key)
{
    ViewerState& v = View();
    if (logEnabled) LogPrintf(u"Start Zoom");
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const GfxImage& slot = CurrentSlot();
    v.fitWidth = slot.width;
    v.fitHeight = slot.height;
    zoomSource.Reset(true);
    zoomImage.Reset(true);
    const LONG factor = browser.settings.zoomFactor;
    v.fullWidth = v.fitWidth * factor;
    v.fullHeight = v.fitHeight * factor;
    if (logEnabled)
        LogPrintf(u"Zoom %d mw=%d, mh=%d", static_cast<int>(GetTickCount()), static_cast<int>(v.fullWidth),
                  static_cast<int>(v.fullHeight));
    const bool sideways = IsSideways(v.pictureRotation);
    // The bitmap is made in the file's orientation and turned later. For a zoom of 1440 x 960 in a
    // view on its side it is 960 x 1440.
    const LONG bitmapWidth = sideways ? v.fullHeight : v.fullWidth;
    const LONG bitmapHeight = sideways ? v.fullWidth : v.fullHeight;
    if (!GfxCreateKeptBitmap(zoomSource, mainDisplay, slot, bitmapWidth, bitmapHeight)) {
        FailZoom(u"Zoom Failed 1");
        return false;
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (!GfxCopyKeptBitmapRect(zoomSource, mainDisplay, 0, 0, bitmapWidth, bitmapHeight)) {
        FailZoom(u"Zoom Failed 2");
        return false;
    }
    // The full-size pixels are in hand; the bitmap behind them is not needed.
    zoomSource.ReleaseKeptBitmap();
    // Comes before the reservation below, so that zoomImage is modelled on the turned picture.
    GfxRotateImageInPlace(zoomSource, v.pictureRotation);
    if (!GfxReserveImageLike(zoomImage, zoomSource)) {
        FailZoom(u"Zoom Failed");
        return false;
    }
    browser.place.mode = BrowseZoom;
    browser.frame.scrollFade = 0;
    // One 32nd of the fitted size, rounded down to an even number. A 480 x 320 picture has steps
    // of 14 and 10 and starts at 494 x 330 or, with VK_DOWN, 466 x 310. A side under 64 pixels
    // gives a step of 0.
    const LONG stepX = (v.fitWidth / 32) & ~1L, stepY = (v.fitHeight / 32) & ~1L;
    const LONG sign = key == VK_DOWN ? -1 : 1;
    v.zoomWidth = v.fitWidth + sign * stepX;
    v.zoomHeight = v.fitHeight + sign * stepY;
    if (!ScaleZoom()) {
        FailZoom(u"Zoom Failed");
        browser.place.mode = BrowsePicture;
        return false;
    }
    v.panMinX = LowestPan(screenWidth, v.zoomWidth);
    v.panMinY = LowestPan(screenHeight, v.zoomHeight);
    // Centred on both axes; for a side larger than the screen this is halfway between the lowest
    // pan and 0, so it needs no clamping.
    v.panX = (screenWidth - v.zoomWidth) / 2;
    v.panY = (screenHeight - v.zoomHeight) / 2;
    UpdateBarLengths();
    if (logEnabled) LogPrintf(u"Zoom buffered");
    return true;
}

// Makes the zoom a 16th wider or narrower around the picture's centre. Returns false at the
// limits, for other keys and outside the zoom.
bool ZoomStep(UINT key)
{
    ViewerState& v = View();
    if (!Zoomed() || v.fitWidth <= 0) return false;
    if (key == VK_UP) {
        if (v.zoomWidth >= v.fullWidth) return false;
        const LONG s = v.zoomWidth / 32, oldHeight = v.zoomHeight;
        v.panX -= s;
        v.zoomWidth += 2 * s;
        // The height is derived from the fitted proportions and not from the last height, so
        // rounding does not build up. At 480 x 320 fitted, a width of 640 grows by 2 * 20 to 680
        // and the height becomes 453.
        v.zoomHeight = v.fitHeight * v.zoomWidth / v.fitWidth;
        v.panY -= (v.zoomHeight - oldHeight) / 2;
        if (v.zoomWidth < v.fullWidth) {
            ScaleZoom();
        } else {
            // Takes back the part of the step that went past the full size. From 1400 towards
            // 1440, s is 43 and the width reaches 1486; the pan moves by -43 + 23 = -20, half of
            // the 40 pixels really gained.
            v.panX -= (v.fullWidth - v.zoomWidth) / 2;
            v.panY -= (v.fullHeight - v.zoomHeight) / 2;
            v.zoomWidth = v.fullWidth;
            v.zoomHeight = v.fullHeight;
            // At full size zoomSource is already the wanted image, so it is copied without
            // scaling.
            zoomImage.CopyFrom(zoomSource, 0, 0, 0, 0, 0);
        }
        v.panMinX = LowestPan(screenWidth, v.zoomWidth);
        v.panMinY = LowestPan(screenHeight, v.zoomHeight);
    } else if (key == VK_DOWN) {
        // Both tests must hold to stop. A wide picture may shrink below its fitted width down to
        // about ScaleValue(119), and a narrow one can always get back to around its fitted width.
        if (v.zoomWidth <= ScaleValue(119) && v.zoomWidth <= v.fitWidth) return false;
        const LONG s = v.zoomWidth / 32, oldHeight = v.zoomHeight;
        v.panX += s;
        v.zoomWidth -= 2 * s;
        v.zoomHeight = v.fitHeight * v.zoomWidth / v.fitWidth;
        v.panY += (oldHeight - v.zoomHeight) / 2;
        ScaleZoom();
        auto settle = [](LONG screen, LONG zoom, LONG& lowest, LONG& pan) {
            const LONG d = screen - zoom;
            if (d < 2) {
                lowest = d;
                pan = std::clamp<LONG>(pan, d, 0);
            } else {
                lowest = pan = d / 2;
            }
        };
        settle(screenWidth, v.zoomWidth, v.panMinX, v.panX);
        settle(screenHeight, v.zoomHeight, v.panMinY, v.panY);
    } else {
        return false;
    }
    UpdateBarLengths();
    return true;
}

// May be called outside the zoom as well. Callers that want another mode set it afterwards.
void LeaveZoom()
{
    ViewerState& v = View();
    zoomSource.Reset(true);
    zoomImage.Reset(true);
    browser.place.mode = BrowsePicture;
    v.zoomWidth = 0;
    v.zoomHeight = 0;
    v.barLengthX = 0;
    v.barLengthY = 0;
}

void ReturnToGrid()
{
    PictureGrid& grid = browser.grid;
    if (grid.workerResume && browser.place.selectedFile[0] != 0 && !grid.pictures.empty()) {
        // Cleared before the request, so the interrupted pass is resumed once and not at every
        // return.
        grid.workerResume = 0;
        RequestThumbnailPass();
    }
    ClearFling();
    LeaveZoom();
    browser.place.mode = BrowseThumbnailGrid;
    // Held to the end of the function, and std::mutex is not recursive: a caller must not hold
    // gridSurfacePixels.
    std::lock_guard<std::mutex> pixels(gridSurfacePixels);
    SlideTransition(gridSurface, CurrentSlot(), 0, browser.scroll.position - screenHeight / 2, 0, 0, SlideRight, false,
                    SlideStepPause, false);
    browser.frame.statusBarShown = 1;
    browser.frame.buttonBarShown = 1;
}

bool DeleteCurrentPicture(DWORD& error)
{
    ViewerState& v = View();
    PictureGrid& grid = browser.grid;
    ClosePopup();
    LeaveZoom();
    WCHAR path[MAX_PATH];
    StringCchCopy(path, MAX_PATH, CurrentPicturePath());
    // Only the current slot holds the file being deleted; the neighbours
    // keep theirs for a later zoom or crop.
    CurrentSlot().ReleaseKeptPicture();
    // Something has to stand in the slot while the old picture slides away after the deletion.
    LoadGfxPicture(CurrentSlot(), u"null.png");
    const BOOL deleted = DeleteFile(path);
    // Read before the logging, which could change the last error.
    error = deleted ? ERROR_SUCCESS : GetLastError();
    if (logEnabled) LogPrintf(u"Delete:%s %d(%d)", path, deleted ? 1 : 0, static_cast<int>(error));
    if (!deleted) {
        LoadSlot(v.currentSlot, v.currentIndex);
        return false;
    }
    WCHAR cacheName[MAX_PATH];
    GetThumbnailCacheName(path, cacheName);
    if (cacheName[0] != 0) DeleteFile(cacheName);

    const int count = PictureCount();
    const bool passRan = IsThumbnailPassRunning();
    if (passRan) StopThumbnailWorker();
    else
        for (int i = v.currentIndex; i < count; ++i) ShiftThumbnailCell(i);

    // With no neighbour to slide to, the emptied grid is built and shown.
    if (count == 1) {
        grid.pictures.clear();
        v.currentIndex = 0;
        browser.scroll.position = 0;
        browser.scroll.lowest = 0;
        MakeGridBackground(screenHeight + screenHeight / 2);
        RenderGridTitle();
        ReturnToGrid();
        return true;
    }
    const int deletedIndex = v.currentIndex;
    if (deletedIndex > 0) {
        // The picture after the deleted one is already decoded. It is taken out first, because
        // ShowPreviousPicture reuses its slot for the new previous picture.
        GfxImage keptNext = std::move(Slot(v.nextSlot));
        const BYTE keptReduced = v.slotReduced[v.nextSlot];
        ShowPreviousPicture(true, false);
        // Erased only after the slide, which still counts by the old list. Deleting index 2 of 5
        // shows index 1; the former index 3 then moves to 2 and belongs in the next slot, where
        // keptNext goes.
        grid.pictures.erase(grid.pictures.begin() + deletedIndex);
        Slot(v.nextSlot) = std::move(keptNext);
        v.slotReduced[v.nextSlot] = keptReduced;
        if (deletedIndex >= PictureCount()) MakeBlack(v.nextSlot);
    } else {
        // The slide ends at index 1 with index 2 decoded beside it; after the erase they are 0 and
        // 1, so only currentIndex needs correcting.
        ShowNextPicture(true, false);
        grid.pictures.erase(grid.pictures.begin());
        v.currentIndex = 0;
        MakeBlack(v.previousSlot);
    }
    RenderNameLabel();
    {
        // The title strip again, with the new count.
        std::lock_guard<std::mutex> pixels(gridSurfacePixels);
        GfxImage strip;
        if (strip.CopyFrom(gridSurface, gridSurface.width, ScaleValue(50), 0, 0, 0))
            gridSurface.Compose(mainDisplay, strip, 0, screenHeight / 2, 0, 0, 0, 0, DrawCopy, 32);
        RenderGridTitle();
    }
    if (passRan) {
        // The cell the last picture left, cleared before the pass redraws the others.
        ShiftThumbnailCell(PictureCount());
        RequestThumbnailPass();
    }
    return true;
}
