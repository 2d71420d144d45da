/*
 * Receives the messages of the browser's window and turns them into calls on the picture, grid,
 * sensor and status modules. BrowserWindowProc unpacks the arguments and hands longer work to the
 * handlers above it, which choose by the current browse mode, so one key or timer acts differently
 * in a viewer than in a list. Work that must wait goes through window timers: a handler sets one,
 * and OnTimer kills it before doing the work. Gaining focus starts the display and the timers,
 * losing it stops them, and the global browser record carries the state from one message to the
 * next.
 */
#include "browser/window_proc.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/frame.h"
#include "browser/graphics.h"
#include "browser/layout.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/sensors.h"
#include "browser/settings.h"
#include "browser/status_line.h"
#include "browser/thumbnail_worker.h"
#include "browser/timer_ids.h"
#include "foundation/lock_record.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/format.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/shell_notify.h"
#include "platform/window.h"

namespace {

using namespace suite;

constexpr DWORD kFullScreenOn = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
constexpr DWORD kFullScreenOff = SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON;
constexpr WPARAM kWheelClockwise = 0x800;
constexpr WPARAM kWheelAntiClockwise = 0x900;
constexpr BYTE kLastNetworkType = 7;

HWND Self() { return browser.program.mainWindow; }
BrowseMode Mode() { return browser.place.mode; }
bool InViewer() { return Mode() == BrowsePicture || Mode() == BrowseZoom; }
// Holds for the folder list, the sound list and the thumbnail grid alike, since it is defined as
// not being in a viewer.
bool InListOrGrid() { return !InViewer(); }

void OnSetFocus()
{
    BrowserProgram& program = browser.program;
    if (logEnabled) LogPrintf(u"WM_SETFOCUS %d", static_cast<int>(program.startPending));
    // While locked the browser takes nothing: no keys, no front, no taskbar.
    if (IsLockRecorded()) return;
    SHFullScreen(Self(), kFullScreenOn);
    // While a start is pending, focus only sets full screen; the display, the clock and the timers
    // are left to the start itself.
    if (program.startPending) return;
    mainDisplay.Resume();
    BringBrowserToFront();
    UpdateClock();
    // The grid sets only the deferred start's timer here, while the other modes set all their
    // timers at once.
    if (Mode() == BrowseThumbnailGrid) SetTimer(Self(), DEFERRED_START_TIMER, GridFocusStartMs, nullptr);
    else SetAllTimer();
}

void OnKillFocus()
{
    if (logEnabled) LogPrintf(u"WM_KILLFOCUS");
    // While locked, OnSetFocus did not take the full screen, so it is not given back here either.
    // The display and the timers stop in both cases.
    if (!IsLockRecorded()) SHFullScreen(Self(), kFullScreenOff);
    mainDisplay.Suspend();
    KillAllTimer();
}

void OnRotation()
{
    BrowserProgram& program = browser.program;
    const ScreenRotation now = GetDisplayRotation();
    // WM_SETTINGCHANGE arrives for many settings, so everything below runs only when the rotation
    // differs from the one last applied.
    if (now == program.displayRotation) return;
    // Nothing the grid's pass reads may change under it.
    StopThumbnailWorker();
    program.displayRotation = now;
    mainDisplay.SetRotation(now);
    layoutRotation = now;
    // Taps and arrow keys then land where the new layout has them.
    deviceRotation = now;
    // The layout is computed after the rotation is stored and before the window is sized, and the
    // grid's metrics and lists follow it. Moving it would mix values of the old and the new
    // screen.
    ComputeLayout();
    // The window covers the turned screen: taps on its far side reach it.
    SetWindowPos(Self(), nullptr, 0, 0, screenWidth, screenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (Mode() == BrowsePicture) ReloadCurrentPicture();
    ComputeGridMetrics();
    switch (Mode()) {
    case BrowseFolderList:
        LoadFolderList();
        // The list has been loaded for the new layout, so it is shown from its top instead of at
        // the old offset.
        browser.scroll.position = 0;
        break;
    case BrowseThumbnailGrid: RefreshGrid(); break;
    case BrowseSoundList: RecomputeSoundListRange(); break;
    case BrowsePicture:
    case BrowseZoom:
        RefreshGrid();
        ClearPictureFling();
        FindCurrentPictureAgain();
        break;
    }
}

void OnKeyDown(WPARAM wParam)
{
    UINT key = static_cast<UINT>(wParam);
    RemapArrowKey(key);
    if (key == VK_LWIN || key == VK_RWIN || key == VK_F3 || key == VK_F4) {
        RequestClose();
        return;
    }
    // Viewers take the remaining keys, and the grid uses them to scroll unless the browser is
    // closing. In the folder and sound lists they do nothing.
    if (InViewer()) PictureKeyDown(key);
    else if (Mode() == BrowseThumbnailGrid && !browser.program.closing) KeyScroll(key);
}

void OnKeyUp()
{
    PenState& pen = browser.pen;
    // Only a scroll that a key began is ended here. With keyScroll clear, penDown belongs to the
    // pen, and releasing a key must not end its drag.
    if (Mode() == BrowseThumbnailGrid && pen.keyScroll) {
        browser.scroll.penDown = 0;
        pen.keyScroll = 0;
    }
    ForgetFirstKeyTime();
}

void OnScreenTimer()
{
    ComposeFrame();
    if (InViewer()) RunHeldButtonChecks();
    // While the pen holds the content, no fling may move it; the frame above is still composed.
    if (browser.scroll.penDown) return;
    if (InListOrGrid()) FlingTick();
    else if (Mode() == BrowsePicture) ClearPictureFling();
}

void OnTimer(WPARAM id)
{
    switch (id) {
    case SCREEN_TIMER: OnScreenTimer(); return;
    case CLOSE_TIMER:
        // A window timer repeats until it is killed. The timers that run once are therefore killed
        // before their work, which would otherwise start again on the next tick.
        KillTimer(Self(), CLOSE_TIMER);
        CloseBrowser(true);
        return;
    case CLOCK_TIMER: UpdateClock(); return;
    case DEFERRED_START_TIMER:
        KillTimer(Self(), DEFERRED_START_TIMER);
        DeferredStart();
        return;
    case FOLDER_CHANGE_TIMER:
        KillTimer(Self(), FOLDER_CHANGE_TIMER);
        // The mode is tested again because the user may have left the grid after OnFileChange set
        // the timer.
        if (Mode() == BrowseThumbnailGrid) RefreshGrid();
        return;
    default: return;
    }
}

void OnNavWheel(WPARAM wParam)
{
    // The direction stands in bits 8 to 11 and the other bits are ignored: 0x803 & 0xF00 gives
    // 0x800, which is clockwise.
    const WPARAM direction = wParam & 0xF00;
    if (direction == kWheelClockwise) {
        if (logEnabled) LogPrintf(u"Rotate Clockwise");
        if (InViewer()) WheelZoom(VK_UP);
    } else if (direction == kWheelAntiClockwise) {
        if (logEnabled) LogPrintf(u"Rotate AntiClockwise");
        if (InViewer()) WheelZoom(VK_DOWN);
    }
}

// The pick's value into the start path; an empty sound or theme value asks
// for every one in the program folder.
void ReadPickPath(WPARAM mode)
{
    BrowsePlace& place = browser.place;
    // Emptied first, so that an unknown mode leaves no path from an earlier pick.
    place.pickPath[0] = 0;
    LPCWSTR value = nullptr, pattern = nullptr;
    switch (mode) {
    case PickWallpaper: value = u"Wallpaper"; break;
    case PickWallpaperL: value = u"WallpaperL"; break;
    case PickLockSound:
        value = u"LockSound";
        pattern = u"%s\\*.wav";
        break;
    case PickUnlockSound:
        value = u"UnlockSound";
        pattern = u"%s\\*.wav";
        break;
    case PickTheme:
        value = u"LoadTheme";
        pattern = u"%s\\*.kelvo";
        break;
    default: return;
    }
    ReadSuiteText(value, place.pickPath, MAX_PATH);
    if (place.pickPath[0] == 0 && pattern != nullptr) {
        // A program folder of \App gives \App\*.wav. A pattern that does not fit is emptied,
        // because StringCchPrintf leaves a cut text behind. The wallpaper picks have no pattern
        // and stay empty.
        if (FAILED(StringCchPrintf(place.pickPath, MAX_PATH, pattern, place.programFolder))) place.pickPath[0] = 0;
    }
}

void OnPickContent(WPARAM mode)
{
    ReadPickPath(mode);
    ResetFolderParam();
    BringBrowserToFront();
    ComputeGridMetrics();
    // From here until the pending start has run, a focus message does no more than set full
    // screen. The timer with a delay of 0 lets this handler return first, and DeferredStart then
    // runs from the message loop.
    browser.program.startPending = 1;
    browser.program.closing = 0;
    SetTimer(Self(), DEFERRED_START_TIMER, 0, nullptr);
}

// The refresh waits for a turn of the loop after the events already
// queued: they all make one.
void OnFileChange(LPARAM lParam)
{
    // The notification must be freed in every mode, also when the change itself is of no interest.
    SHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(lParam));
    // Setting a timer whose id is already in use replaces it, which is how several events end in
    // one refresh.
    if (Mode() == BrowseThumbnailGrid) SetTimer(Self(), FOLDER_CHANGE_TIMER, 0, nullptr);
}

// Each message changes its own slot of statusIcons, where 0 means no icon. Slot 3 is shared by
// hands-free, stereo and the wired headset, so the message that came last decides what it shows.
void OnStatusRelay(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_CHANGE_PHONESIGNALSTRENGTH: SetSignalLevel(static_cast<DWORD>(wParam)); return;
    case WM_CHANGE_SN_PHONEOPERATORNAME: UpdateOperatorLine(); return;
    case WM_CHANGE_SN_PHONERINGER: UpdateProfileIcon(); return;
    case WM_CHANGE_SN_BLUETOOTH: statusIcons[1] = (wParam & 0x01) ? GlyphBluetooth : 0; return;
    case WM_CHANGE_SN_WIFI: statusIcons[2] = (wParam & 0x02) ? GlyphWifi : 0; return;
    case WM_CHANGE_BT_HEADPHONE: statusIcons[3] = wParam != 0 ? GlyphBluetoothHandsFree : 0; return;
    case WM_CHANGE_CONNECTIONSCOUNT:
        statusIcons[4] = wParam != 0 ? GlyphData : 0;
        UpdateOperatorLine();
        return;
    case WM_CHANGE_BT_MSHEADPHONE:
        statusIcons[3] = (wParam & 0x10) ? GlyphBluetoothHandsFree : 0;
        // Stereo wins when both bits are set: 0x14 first gives the hands-free glyph and then the
        // stereo one.
        if (wParam & 0x04) statusIcons[3] = GlyphBluetoothStereo;
        return;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        // Types 0 to 7 are kept and anything above becomes 0, so 8 is stored as 0.
        networkType = wParam <= kLastNetworkType ? static_cast<BYTE>(wParam) : 0;
        UpdateOperatorLine();
        return;
    case WM_CHANGE_HEADPHONE: statusIcons[3] = wParam != 0 ? GlyphHeadset : 0; return;
    default: return;
    }
}

}  // namespace

LRESULT BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Known before the creation's own activation and focus messages arrive.
        browser.program.mainWindow = window;
        return 0;
    case WM_DESTROY:
    case WM_CLOSE:
        // WM_CLOSE is answered here and does not reach DefWindowProc, whose default would be to
        // destroy the window.
        CloseBrowser(false);
        PostQuitMessage(0);
        return 0;
    case WM_SETFOCUS: OnSetFocus(); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    // Without validating, the window's update region would stay and WM_PAINT would keep coming.
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    // A nonzero answer says the background is already erased, so the system does not fill it
    // between two frames.
    case WM_ERASEBKGND: return 1;
    case WM_SETTINGCHANGE: OnRotation(); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_KEYUP: OnKeyUp(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE: {
        const POINT point = PenPoint(lParam);
        PenMove(point.x, point.y);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const POINT point = PenPoint(lParam);
        PenDown(point.x, point.y);
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT point = PenPoint(lParam);
        PenUp(point.x, point.y);
        return 0;
    }
    case WM_NavWheel: OnNavWheel(wParam); return 0;
    // Both values are cut to their low byte, 0 to 255.
    case WM_UpdateBattery: UpdateBattery(static_cast<int>(wParam & 0xFF), static_cast<int>(lParam & 0xFF)); return 0;
    case WM_CHANGE_PHONESIGNALSTRENGTH:
    case WM_CHANGE_SN_PHONEOPERATORNAME:
    case WM_CHANGE_SN_PHONERINGER:
    case WM_CHANGE_SN_BLUETOOTH:
    case WM_CHANGE_SN_WIFI:
    case WM_CHANGE_BT_HEADPHONE:
    case WM_CHANGE_CONNECTIONSCOUNT:
    case WM_CHANGE_BT_MSHEADPHONE:
    case WM_CHANGE_CELLSYSTEMCONNECTED:
    case WM_CHANGE_HEADPHONE: OnStatusRelay(message, wParam); return 0;
    case WM_CHANGE_GSENSOR: OnGSensorChange(static_cast<DWORD>(wParam)); return 0;
    case WM_PickContent: OnPickContent(wParam); return 0;
    case WM_FILECHANGEINFO: OnFileChange(lParam); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
