/*
 * Runs the program from its entry point to its end. WinMain hands over to a running instance or
 * prepares globals and worker, and InitInstance then builds the window, settings, display, sensors
 * and layout in that order. Opening the start path is left to a timer, so it happens in
 * DeferredStart once the message loop runs. Closing either minimizes the window with its resources
 * kept, or releases the watches and sensors, after which WinMain frees the rest when the loop has
 * ended. The state shared between these steps is in browser.program.
 */
#include "browser/startup.h"

#include "browser/browser_state.h"
#include "browser/folder_list.h"
#include "browser/frame.h"
#include "browser/globals.h"
#include "browser/graphics.h"
#include "browser/layout.h"
#include "browser/picture_grid.h"
#include "browser/picture_view.h"
#include "browser/sensors.h"
#include "browser/settings.h"
#include "browser/status_line.h"
#include "browser/texts.h"
#include "browser/thumbnail_worker.h"
#include "browser/timer_ids.h"
#include "browser/transitions.h"
#include "browser/window_proc.h"
#include "foundation/lock_record.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/shell_sounds.h"
#include "foundation/status.h"
#include "platform/commctrl.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/library.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/text.h"

#include <iterator>

namespace {

// Names every mode but the raw one DirectDraw, so it also covers the third requested mode.
LPCWSTR DisplayModeName(BYTE mode) { return mode == DisplayModeRawBuffer ? u"raw frame buffer" : u"DirectDraw"; }

// The display could not be set up in the mode asked for nor in the other
// one: the system's text for the last error, with the modes tried.
void ReportDisplayError(BYTE requested)
{
    // Read first, because the calls below can overwrite the last error.
    const DWORD error = GetLastError();
    LPWSTR text = nullptr;
    // The system allocates the text, which is why LocalFree releases it below. On failure text
    // stays null and an empty string is shown instead.
    FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0,
                  reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    const BYTE first = requested == DisplayModeRawBuffer ? DisplayModeRawBuffer : DisplayModeDirectDraw;
    const BYTE second = first == DisplayModeRawBuffer ? DisplayModeDirectDraw : DisplayModeRawBuffer;
    WCHAR message[MAX_PATH];
    FormatString(message, std::size(message), u"The display could not be set up (%s, then %s tried): %s",
                 DisplayModeName(first), DisplayModeName(second), text != nullptr ? text : u"");
    // Logged without testing logEnabled, unlike the trace lines elsewhere here.
    LogPrintf(u"%s", message);
    MessageBox(nullptr, message, ProgramName, MB_OK);
    if (text != nullptr) LocalFree(text);
}

int RunMessageLoop()
{
    MSG message;
    // GetMessage returns 0 for WM_QUIT and -1 on an error; both end the loop. For WM_QUIT, wParam
    // is the exit code given to PostQuitMessage.
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

void ReadProgramFolder()
{
    WCHAR* folder = browser.place.programFolder;
    GetModuleFileName(nullptr, folder, MAX_PATH);
    // Cuts the file name and its backslash, so the folder has no trailing separator.
    WCHAR* lastBackslash = wcsrchr(folder, u'\\');
    if (lastBackslash != nullptr) *lastBackslash = 0;
}

// The start path: the picture view at a picture, the sound or theme list,
// or the grid of the folder.
void OpenStartPath()
{
    BrowserState& b = browser;
    // Cleared first, so that only the sound or theme list below turns list input on.
    b.pen.listInput = 0;
    if (b.place.selectedFile[0] != 0) {
        if (IsPictureFile(b.place.selectedFile)) {
            OpenPictureNamed();
            b.frame.statusBarShown = 1;
            b.frame.buttonBarShown = 1;
        } else {
            ScanSoundFiles();
            b.popup = PopupState();
            b.pen.listInput = 1;
        }
        b.grid.workerResume = 1;
        b.scroll.penDown = 0;
    } else {
        LoadPictureList(0);
        // An empty folder asks for no pass, as there is nothing to make thumbnails of.
        if (!b.grid.pictures.empty()) RequestThumbnailPass();
    }
    // Runs after the content is loaded, whichever branch was taken.
    IntroTransition();
}

}  // namespace

void PostToService(UINT message)
{
    // The service window uses one name as both class and title. The message is posted, so the
    // browser does not wait for the service to handle it.
    HWND service = FindWindow(suite::kServiceWindow, suite::kServiceWindow);
    if (service != nullptr) PostMessage(service, message, reinterpret_cast<WPARAM>(browser.program.mainWindow), 0);
}

void BringBrowserToFront()
{
    // While locked the browser stays behind the lock screen.
    if (IsLockRecorded()) return;
    HWND window = browser.program.mainWindow;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

void SetAllTimer()
{
    HWND window = browser.program.mainWindow;
    // Setting a timer whose id already runs on this window replaces it, so repeated calls do not
    // add timers.
    SetTimer(window, SCREEN_TIMER, ScreenTimerMs, nullptr);
    SetTimer(window, CLOCK_TIMER, ClockTimerMs, nullptr);
    browser.program.screenTimerRunning = 1;
    if (logEnabled) LogPrintf(u"SetAllTimer");
}

void KillAllTimer()
{
    HWND window = browser.program.mainWindow;
    KillTimer(window, SCREEN_TIMER);
    KillTimer(window, CLOCK_TIMER);
    // Stops only the screen and clock timers; the deferred start and close timers are not touched
    // here.
    browser.program.screenTimerRunning = 0;
    if (logEnabled) LogPrintf(u"KillAllTimer");
}

void RegisterBrowserClass(HINSTANCE instance)
{
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = BrowserWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // WinMain looks for a running instance by this same name, so the class here, the title in
    // InitInstance and that search must stay alike.
    windowClass.lpszClassName = suite::kBrowserWindow;
    RegisterClass(&windowClass);
}

bool InitInstance(HINSTANCE instance, LPCWSTR commandLine)
{
    BrowserProgram& program = browser.program;
    program.instance = instance;
    ReadProgramFolder();
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The four rotation fields all start from this one reading.
    deviceRotation = GetDisplayRotation();
    layoutRotation = deviceRotation;
    program.displayRotation = deviceRotation;
    browser.layout.laidOutRotation = deviceRotation;

    InitCommonControls();
    RegisterBrowserClass(instance);
    // Started while the phone is locked, the window waits hidden behind the lock.
    const DWORD style = IsLockRecorded() ? 0 : WS_VISIBLE;
    HWND window = CreateWindowEx(0, suite::kBrowserWindow, suite::kBrowserWindow, style, 0, 0, screenWidth,
                                 screenHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return false;
    // Set only after CreateWindowEx returns, so messages sent during creation reach
    // BrowserWindowProc before this handle is stored.
    program.mainWindow = window;

    // Must precede RequestedDisplayMode, which reads DisplayMode, and ResetFolderParam, which may
    // rely on the default folder.
    ReadBrowserSettings();
    program.gsensorPresent = IsGSensorPresent() ? 1 : 0;
    program.navWheelPresent = IsNavWheelPresent() ? 1 : 0;

    BYTE mode = RequestedDisplayMode();
    // ReportDisplayError gets this copy rather than the variable handed to Init.
    const BYTE requested = mode;
    // Only a result of 1 counts as success. Otherwise WinMain skips the message loop and goes
    // straight to its cleanup.
    if (mainDisplay.Init(window, mode) != 1) {
        ReportDisplayError(requested);
        return false;
    }
    // Nothing is drawn over the window in front of it.
    if (GetForegroundWindow() != window) mainDisplay.Suspend();

    CopyStartPath(commandLine, browser.place.pickPath);
    ResetFolderParam();
    // A sensor that fails to start is only logged; start-up goes on without it.
    if (program.gsensorPresent) {
        const bool started = StartGSensor(window);
        if (logEnabled) LogPrintf(u"Init GSensor %d", started ? 1 : 0);
    }
    if (program.navWheelPresent) {
        const bool opened = OpenNavWheel(window);
        if (logEnabled) LogPrintf(u"Init SensorGesture %d", opened ? 1 : 0);
    }

    ComputeGridMetrics();
    LoadBrowserGraphics();
    LoadBrowserTexts();
    ComputeLayout();
    UpdateClock();
    UpdateStatusIcons(HeadsetRule::Browser);
    UpdateOperatorLine();
    // WM_TIMER comes only when no other message is waiting, so this function returns and the loop
    // handles queued messages before the start path opens.
    SetTimer(window, DEFERRED_START_TIMER, 0, nullptr);
    return true;
}

void DeferredStart()
{
    BrowserProgram& program = browser.program;
    // Cleared on the first run, so a later call does not open the start path again but only
    // resumes a thumbnail pass if one is due.
    if (program.startPending) {
        program.startPending = 0;
        OpenStartPath();
    } else if (browser.place.mode == BrowseThumbnailGrid && ThumbnailPassCutShort() && !browser.grid.pictures.empty()) {
        // The pass a close cut short.
        RequestThumbnailPass();
    }
    SetAllTimer();
    // The first frame at once, not a frame period after the timers start.
    ComposeFrame();
}

void RequestClose()
{
    browser.scroll.penDown = 0;
    browser.program.closing = 1;
    // The close is only scheduled here, so the caller's message finishes before the slide-out
    // begins.
    SetTimer(browser.program.mainWindow, CLOSE_TIMER, 0, nullptr);
}

void CloseBrowser(bool animated)
{
    BrowserProgram& program = browser.program;
    // Both ways of closing stop the timers first. After an animated close, DeferredStart is what
    // sets them again in this code.
    KillAllTimer();
    if (animated) {
        // The pass is stopped before the slide-out; DeferredStart can ask for it again when the
        // grid is shown.
        AbortThumbnailPass();
        SlideOutTransition();
        HWND settings = FindWindow(suite::kSettingsWindow, suite::kSettingsWindow);
        if (settings != nullptr && !IsLockRecorded()) SetForegroundWindow(settings);
        ShowWindow(program.mainWindow, SW_MINIMIZE);
        browser.pen.pressedSoundRow = -1;
        // Reset because the program goes on running and must accept input when it is shown again.
        program.closing = 0;
        return;
    }
    UnregisterFolderWatch();
    PostToService(suite::WM_UnregisterClient);
    // This tests presence, not a successful start. StopGSensor copes with a null watch and
    // CloseNavWheel returns false if the wheel was never opened.
    if (program.gsensorPresent) {
        const bool stopped = StopGSensor();
        if (logEnabled) LogPrintf(u"Close GSensor %d", stopped ? 1 : 0);
    }
    if (program.navWheelPresent) {
        const bool closed = CloseNavWheel();
        if (logEnabled) LogPrintf(u"Close SensorGesture %d", closed ? 1 : 0);
    }
    AbortThumbnailPass();
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    // Looked for before anything is created, so a second start has nothing to clean up.
    HWND running = FindWindow(suite::kBrowserWindow, suite::kBrowserWindow);
    if (running != nullptr) {
        // The new start path is not applied; while locked the window stays behind.
        if (!IsLockRecorded()) {
            ShowWindow(running, SW_SHOW);
            SetForegroundWindow(running);
        }
        return 0;
    }
    InitBrowserGlobals();
    int exitCode = 0;
    // The worker must run before InitInstance, since the window and its start path can request
    // thumbnails.
    if (StartThumbnailWorker()) {
        HMODULE shell = LoadSoundFunctions();
        if (InitInstance(instance, commandLine)) exitCode = RunMessageLoop();
        if (shell != nullptr) FreeLibrary(shell);
    } else {
        LogPrintf(u"Error: StartThumbnailEvent");
    }
    // Also reached when the worker did not start or InitInstance failed. It comes before
    // EndBrowserGlobals, so the worker is ended before the globals go.
    EndThumbnailWorker();
    // After the loop: no queued message can draw into a freed buffer.
    EndBrowserGlobals();
    return exitCode;
}
