/*
 * Receives the window's messages and passes them to the touch, scroll, page and title bar code.
 * Drawing hangs on SCREEN_TIMER and not on WM_PAINT, so gaining focus resumes the display and
 * starts the timers, and losing it stops both. Pen points and arrow keys are remapped for the
 * rotation before other code sees them. Messages the switch does not know go to OnSuiteMessage,
 * which updates the status icons and option rows, and the rest to DefWindowProc.
 */
#include "settings/window_proc.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/power.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "settings/about_page.h"
#include "settings/choice_lists.h"
#include "settings/frame.h"
#include "settings/graphics.h"
#include "settings/kinetic_scroll.h"
#include "settings/layout.h"
#include "settings/leave.h"
#include "settings/locked_phone.h"
#include "settings/menu_image.h"
#include "settings/other_programs.h"
#include "settings/pin_setup.h"
#include "settings/program.h"
#include "settings/sleep_timer.h"
#include "settings/taskbar.h"
#include "settings/theme_page.h"
#include "settings/theme_workers.h"
#include "settings/timers.h"
#include "settings/title_bar.h"
#include "settings/touch.h"
#include "settings/transitions.h"

namespace {

constexpr UINT TaskbarAfterActivationMs = 100;
constexpr UINT TaskbarAfterRotationMs = 500;
constexpr BYTE KeepAwakeKey = 0xFC;

SettingsProgram& Program() { return settingsProgram; }

void OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (logEnabled)
        LogPrintf(u"WM_ACTIVATE %d 0x%0X S=%d", static_cast<int>(wParam), static_cast<unsigned>(lParam),
                  static_cast<int>(Program().screenState));
    HWND window = Program().mainWindow;
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimised.
    if (LOWORD(wParam) != WA_INACTIVE) {
        SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        // Hides the taskbar a second time shortly afterwards, through HideTaskbar in OnTimer.
        SetTimer(window, HIDE_TASKBAR_TIMER, TaskbarAfterActivationMs, nullptr);
        return;
    }
    // KelvoC opened for a pick keeps the screen; a locked phone keeps the
    // taskbar away.
    if (Program().browserOpen || IsPhoneLocked()) return;
    ShowTaskbar();
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON);
}

void OnSetFocus(WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_SETFOCUS %d", static_cast<int>(wParam));
    // Before the start-up slide is done nothing may start here: StartupSlide sets the timers
    // itself when it ends.
    if (!Program().startupDone || IsPhoneLocked()) return;
    HWND window = Program().mainWindow;
    // Having the focus back means the pick in KelvoC is over, so OnActivate treats the next loss
    // of activation normally again.
    Program().browserOpen = 0;
    mainDisplay.Resume();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetAllTimer();
    // Samples the time at once instead of leaving old values until the first clock tick.
    RefreshTimeSamples();
}

void OnKillFocus()
{
    if (logEnabled) LogPrintf(u"WM_KILLFOCUS");
    mainDisplay.Suspend();
    KillAllTimer();
}

// The page on screen made again for the new orientation; false when it
// cannot be.
bool RebuildScreen()
{
    SettingsProgram& program = Program();
    switch (program.screenState) {
    case ScreenMainMenu: return true;
    case ScreenOptionPage:
        return program.currentPage == AboutPage ? BuildAboutPage() : BuildPageImage(program.currentPage);
    // The keypad and the picker are not rebuilt. Their images are dropped and the code after the
    // switch returns to the option page they were opened from.
    case ScreenPinKeypad: UnloadKeypadImages(); break;
    case ScreenSleepTimer: UnloadPickerImages(); break;
    case ScreenTheme: BuildThemePage(); return true;
    }
    program.screenState = ScreenOptionPage;
    return BuildPageImage(program.currentPage);
}

void OnSettingChange()
{
    const ScreenRotation rotation = GetDisplayRotation();
    // The message also comes for settings other than the rotation; without this test each of them
    // would rebuild the images and scroll to the top.
    if (rotation == deviceRotation) return;
    deviceRotation = rotation;
    layoutRotation = rotation;
    mainDisplay.SetRotation(rotation);
    // The layout follows the new rotation and has to be ready before the images are built from it.
    ComputeLayout();
    if (!BuildMenuImage() || !RebuildScreen()) {
        ExitSettings();
        return;
    }
    // The old offset was measured in the old layout, so the screen starts at its top.
    list.scroll.position = 0;
    ShowTaskbar();
    SetTimer(Program().mainWindow, HIDE_TASKBAR_TIMER, TaskbarAfterRotationMs, nullptr);
}

void OnKeyDown(UINT key)
{
    // Changes key in place, so the tests below see the direction as the user sees it on the turned
    // screen.
    RemapArrowKey(key);
    // On the keypad a key would give a digit away.
    if (logEnabled && Program().screenState != ScreenPinKeypad) LogPrintf(u"WM_KEYDOWN %0X", key);
    // Tested before the screen state, so these keys end the program from the keypad and the theme
    // screen as well.
    if (key == VK_F4 || key == VK_F3 || key == VK_LWIN) {
        ExitSettings();
        return;
    }
    const SettingsScreen screen = Program().screenState;
    if ((screen == ScreenMainMenu || screen == ScreenOptionPage) && !Program().leaving) {
        if (key == VK_UP || key == VK_DOWN) StartKeyScroll(key);
    } else if (screen == ScreenPinKeypad) {
        KeypadKeyDown(key);
    }
}

void OnKeyUp(UINT key)
{
    RemapArrowKey(key);
    if (Program().screenState == ScreenPinKeypad) KeypadKeyUp(key);
    else if (listScroll.keyScrolling) EndKeyScroll();
}

void PointOf(LPARAM lParam, int& x, int& y)
{
    // The halves are signed: 0xFFFB means -5, a pen dragged past the edge. Read as unsigned it
    // would be 65531 and slip past the tests for negative points.
    x = static_cast<short>(LOWORD(lParam));
    y = static_cast<short>(HIWORD(lParam));
    RemapPoint(x, y);
}

void OnPenDown(LPARAM lParam, WPARAM wParam)
{
    int x = 0, y = 0;
    PointOf(lParam, x, y);
    // Points on the keypad would tell the digits just as keys do, so they stay out of the log.
    if (logEnabled && Program().screenState != ScreenPinKeypad)
        LogPrintf(u"x=%d, y=%d, wParam=%d", x, y, static_cast<int>(wParam));
    // Cleared before the press is handled, because PenDown may mark a new row.
    touch.pressedRow = NoRow;
    PenDown(x, y);
}

void OnPenUp(LPARAM lParam)
{
    int x = 0, y = 0;
    PointOf(lParam, x, y);
    if (Program().screenState == ScreenPinKeypad) {
        KeypadPenUp(x, y);
        return;
    }
    // Decided before PenUp, which clears the held pen. An entry opened there zeroes the fling
    // again, so it does not carry over to the new page.
    DecideFlingOnRelease();
    PenUp(x, y);
}

void OnTimer(UINT_PTR id)
{
    HWND window = Program().mainWindow;
    switch (id) {
    case SCREEN_TIMER:
        // The frame comes before the scroll step, so a step shows one tick later.
        DrawFrame();
        ScrollTick();
        break;
    case LEAVE_TIMER:
        // Windows timers repeat until killed. The one-shot cases here kill theirs before doing the
        // work, so that it does not run twice.
        KillTimer(window, LEAVE_TIMER);
        ExitSettings();
        break;
    case CLOCK_TIMER: RefreshTimeSamples(); break;
    case START_SLIDE_TIMER:
        KillTimer(window, START_SLIDE_TIMER);
        StartupSlide();
        break;
    case PRESSED_TIMER:
        KillTimer(window, PRESSED_TIMER);
        touch.pressedRow = NoRow;
        break;
    case HIDE_TASKBAR_TIMER:
        KillTimer(window, HIDE_TASKBAR_TIMER);
        HideTaskbar();
        break;
    case THEME_SAVED_TIMER: OnThemeSaved(); break;
    case THEME_LOADED_TIMER: OnThemeLoaded(); break;
    case KEEP_AWAKE_TIMER:
        // Sends a key release with no press before it, then restarts the system's idle count.
        keybd_event(KeepAwakeKey, 0, KEYEVENTF_KEYUP, 0);
        SystemIdleTimerReset();
        break;
    case LOCK_RECORD_TIMER: OnLockRecordChanged(); break;
    default: break;
    }
}

BYTE LowByte(WPARAM value) { return static_cast<BYTE>(value & 0xFF); }

// The service's relays and the program's own watches; false for any other
// message.
bool OnSuiteMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case suite::WM_UpdateBattery: SetBattery(LowByte(wParam), LowByte(static_cast<WPARAM>(lParam))); break;
    case suite::WM_CHANGE_PHONESIGNALSTRENGTH: SetSignalLevel(LowByte(wParam)); break;
    case suite::WM_CHANGE_SN_PHONEOPERATORNAME: ReadOperator(); break;
    case suite::WM_CHANGE_SN_PHONERINGER: UpdateProfileIcon(); break;
    case suite::WM_CHANGE_SN_BLUETOOTH: statusIcons[1] = (wParam & 0x01) ? GlyphBluetooth : 0; break;
    case suite::WM_CHANGE_SN_WIFI: statusIcons[2] = (wParam & 0x02) ? GlyphWifi : 0; break;
    // Slot 3 is shared by the three headphone messages, so the latest one decides what it shows.
    case suite::WM_CHANGE_BT_HEADPHONE: statusIcons[3] = wParam != 0 ? GlyphBluetoothHandsFree : 0; break;
    case suite::WM_CHANGE_BT_MSHEADPHONE:
        statusIcons[3] = (wParam & 0x10) ? GlyphBluetoothHandsFree : 0;
        // Stereo wins when both bits are set: 0x14 ends as the stereo glyph.
        if (wParam & 0x04) statusIcons[3] = GlyphBluetoothStereo;
        break;
    case suite::WM_CHANGE_HEADPHONE: statusIcons[3] = wParam != 0 ? GlyphHeadset : 0; break;
    case suite::WM_CHANGE_CONNECTIONSCOUNT:
        statusIcons[4] = wParam != 0 ? GlyphData : 0;
        // The icon is set first because the name's limit depends on it: an 11-letter name fits
        // while idle but is shortened once a connection exists.
        ReadOperator();
        break;
    case suite::WM_CHANGE_CELLSYSTEMCONNECTED:
        networkType = LowByte(wParam);
        ReadOperator();
        break;
    case suite::WM_CHANGE_LOCKSOUND: RefreshLockSoundRow(); break;
    case suite::WM_CHANGE_UNLOCKSOUND: RefreshUnlockSoundRow(); break;
    case suite::WM_CHANGE_WALLPAPERPATH:
        RefreshWallpaperRow();
        ApplyGifRule();
        break;
    case suite::WM_CHANGE_WALLPAPERLPATH:
        RefreshWallpaperLRow();
        ApplyGifRule();
        break;
    case suite::WM_PickContent: BeginThemeLoad(); break;
    case suite::WM_CHANGE_LOCKRECORD: OnLockRecordChanged(); break;
    default: return false;
    }
    return true;
}

}  // namespace

LRESULT SettingsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Stored first, since CreateWindow has not returned yet and the handlers take the window
        // from here.
        Program().mainWindow = window;
        RegisterSettingWatches();
        return 0;
    case WM_DESTROY:
    case WM_CLOSE: ExitSettings(); return 0;
    case WM_ACTIVATE: OnActivate(wParam, lParam); return 0;
    case WM_SETFOCUS: OnSetFocus(wParam); return 0;
    case WM_KILLFOCUS: OnKillFocus(); return 0;
    // Only marks the window as painted; without that Windows would go on sending WM_PAINT.
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    // Claims the background as erased, so Windows does not paint over the last frame.
    case WM_ERASEBKGND: return 1;
    case WM_SETTINGCHANGE: OnSettingChange(); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam)); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE:
        // Moves count only while a drag is held, so a press on a switch or a bar button does not
        // scroll.
        if (list.scroll.penDown) {
            int x = 0, y = 0;
            PointOf(lParam, x, y);
            DragStep(x, y);
        }
        return 0;
    case WM_LBUTTONDOWN: OnPenDown(lParam, wParam); return 0;
    case WM_LBUTTONUP: OnPenUp(lParam); return 0;
    default: break;
    }
    if (OnSuiteMessage(message, wParam, lParam)) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}
