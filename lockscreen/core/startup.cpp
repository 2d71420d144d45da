/*
 * Brings the lock screen from process start to its message loop and back out again. WinMain first
 * looks for a running window: if there is one, the request is posted to it and the process ends;
 * otherwise InitInstance sets everything up and, when it returns 1, RunMessageLoop runs until
 * CloseLockScreen posts the quit message. InitInstance keeps a fixed order: screen size and
 * settings, window, program folder, service, display, then pictures, texts and layout. The steps
 * share the program state, so mainWindow and programFolder must be filled before the code that
 * reads them.
 */
#include "lockscreen/core/startup.h"

#include "foundation/credit_line.h"
#include "foundation/gfx_display.h"
#include "foundation/lang.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/core/window_proc.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/library.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/window.h"

#include <iterator>

ProgramState& program = lockScreen.program;

namespace {

// Compares only the first wcslen(word) characters and ignores case, so "-HIDE now" starts with
// "-hide". An empty word compares nothing and matches every text.
bool StartsWith(LPCWSTR text, LPCWSTR word) { return _wcsnicmp(text, word, wcslen(word)) == 0; }

void LogStart()
{
    if (!logEnabled) return;
    LogPrintf(u"%s 0x%0X", kSuiteVersion, GetTickCount());
    WCHAR oem[256] = {};
    SystemParametersInfo(SPI_GETOEMINFO, sizeof oem, oem, 0);
    // The device's text goes in as an argument, not as the format, so a percent sign in it does no
    // harm.
    LogPrintf(u"%s", oem);
    LogPrintf(u"sysWidth=%d sysHeight=%d sx(100:%d) sy(100:%d)", screenWidth, screenHeight, ScaleValue(100),
              ScaleValue(100));
}

// The display cannot be set up with any back end: the box says so and which
// mode was tried (the DisplayMode value), and the platform's error goes to
// the log. A lock screen that was to show covers the screen behind the box,
// so that nothing of the phone is reachable until the program ends and the
// service takes over.
void ReportDisplayError(HWND window, BYTE mode)
{
    // Read first, because the calls below may overwrite the thread's last error.
    const DWORD error = GetLastError();
    LogPrintf(u"The display could not be set up: mode %d, error %d", static_cast<int>(mode), static_cast<int>(error));
    WCHAR failed[80];
    FILE* file = OpenLangFile(program.programFolder);
    ReadLangString(file, u"s_DisplayFailed=", failed, u"The display could not be set up (display mode %d).",
                   std::size(failed));
    CloseLangFile(file);
    WCHAR text[100];
    // mode is DisplayMode plus 1, so the 1 is taken off again: DisplayMode 2 arrives here as 3 and
    // the box shows 2.
    PutNumberInText(failed, mode - 1, text, std::size(text));
    if (!program.startHidden) {
        ShowWindow(window, SW_SHOW);
        // Plain GDI paints the black, since no display back end is there to draw with.
        HDC dc = GetDC(window);
        RECT all{0, 0, screenWidth, screenHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, dc);
    }
    // Blocks until the box is closed; only then does InitInstance return 0 and the process end.
    MessageBox(window, text, ProgramName, MB_OK | MB_ICONERROR);
}

int RunMessageLoop()
{
    MSG message;
    // GetMessage gives 0 for WM_QUIT and -1 for an error. Comparing with > 0 ends the loop on
    // both, where a plain truth test would keep running on -1.
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        if (TranslateAccelerator(message.hwnd, nullptr, &message)) continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // After WM_QUIT this is the value given to PostQuitMessage, which CloseLockScreen sets to 0.
    return static_cast<int>(message.wParam);
}

}  // namespace

// Posts instead of sending, so this short-lived process does not wait for the running one.
// Whatever is neither "-vc" nor "-po", an empty line included, wakes the lock screen: activation,
// focus and the lock sound, queued in that order.
void ForwardToRunningInstance(HWND running, LPCWSTR commandLine)
{
    if (StartsWith(commandLine, u"-vc")) {
        PostMessage(running, suite::WM_VolumeControl, 1, 0);
    } else if (StartsWith(commandLine, u"-po")) {
        PostMessage(running, suite::WM_PowerOffSlider, 0, 0);
    } else {
        PostMessage(running, WM_ACTIVATE, 1, 0);
        PostMessage(running, WM_SETFOCUS, 0, 0);
        PostMessage(running, suite::WM_PlayLockSound, 0, 0);
    }
}

// Must run before CreateWindowEx, which finds the window procedure through this class name.
// WinMain looks for the same name to detect a running instance.
void RegisterKelvoClass(HINSTANCE instance)
{
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = KelvoWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = suite::kKelvoWindow;
    RegisterClass(&windowClass);
}

// Cuts the module's path at its last backslash, so "\Program Files\X\a.exe" leaves "\Program
// Files\X" with no backslash at its end. The folder is filled in even when the answer is false.
bool IsInstalledInProgramFiles()
{
    GetModuleFileName(nullptr, program.programFolder, MAX_PATH);
    WCHAR* lastBackslash = wcsrchr(program.programFolder, u'\\');
    if (lastBackslash != nullptr) *lastBackslash = 0;
    WCHAR programFiles[MAX_PATH] = {};
    SHGetSpecialFolderPath(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE);
    if (logEnabled) LogPrintf(u"%s(%s)", program.programFolder, programFiles);
    // Without the first test an empty programFiles would match any folder, as StartsWith would
    // have nothing to compare.
    return programFiles[0] != 0 && StartsWith(program.programFolder, programFiles);
}

void StartTarnel2()
{
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\Tarnel2.exe", program.programFolder);
    if (logEnabled) LogPrintf(u"StartTarnel2 %s", path);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Asks for the process handle, which this code then owns and has to close; closing it does not
    // end the service.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path;
    info.lpParameters = u"-show";
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteEx(&info) && info.hProcess != nullptr) CloseHandle(info.hProcess);
}

// Each early return of 0 makes WinMain skip the message loop and go straight to its clean-up.
int InitInstance(HINSTANCE instance)
{
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    deviceRotation = GetDisplayRotation();
    layoutRotation = deviceRotation;
    lockLayout.laidOutRotation = deviceRotation;

    program.programInstance = instance;
    RegisterKelvoClass(instance);
    LoadLockSettings();

    HWND window = CreateWindowEx(suite::kKelvoExStyle, suite::kKelvoWindow, suite::kKelvoWindow, WS_DISABLED, 0, 0,
                                 screenWidth, screenHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 0;
    program.mainWindow = window;
    EnableWindow(window, TRUE);

    program.serviceWindow = FindWindow(suite::kServiceWindow, suite::kServiceWindow);
    // Comes before everything that needs programFolder: StartTarnel2, the language file of the
    // error box, and LoadLockTexts. A service already running is asked to close, since the program
    // does not go on.
    if (!IsInstalledInProgramFiles()) {
        WCHAR text[MAX_PATH];
        FormatString(text, MAX_PATH, u"Please reinstall %s to device.", ProgramName);
        MessageBox(window, text, ProgramName, MB_ICONWARNING);
        if (program.serviceWindow != nullptr) PostToTarnel(WM_CLOSE, 0, 0);
        return 0;
    }
    InitWallpaperChoice();
    // The service, once up, starts the lock screen again with "-hide".
    if (program.serviceWindow == nullptr) {
        StartTarnel2();
        return 0;
    }
    LogStart();

    // Kept apart from mode so that the error box names the mode asked for, whatever mode holds
    // after Init.
    const BYTE asked = static_cast<BYTE>(lockSettings.DisplayMode + 1);
    BYTE mode = asked;
    int opened = mainDisplay.Init(window, mode);
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionEx(&version);
    if (logEnabled)
        LogPrintf(u"WM%d.%d A=%d D=%d", static_cast<int>(version.dwMajorVersion),
                  static_cast<int>(version.dwMinorVersion), static_cast<int>(layoutRotation), static_cast<int>(mode));
    // Anything but 1 leaves no usable display behind.
    if (opened != 1) {
        ReportDisplayError(window, asked);
        return 0;
    }
    mainDisplay.Suspend();
    if (!program.startHidden) ShowWindow(window, SW_SHOW);

    LoadLockGraphics();
    LoadLockTexts();
    UpdateClock(0);
    LayoutLockScreen();
    if (lockSettings.ShowAlarm) LoadNextAlarm();
    UpdateStatusIcons();
    UpdateOperatorName();

    PostToTarnel(suite::WM_BroadcastBattery, 0, 0);
    DimUnreadSlots();
    RequestStatus();
    UpdateMusicTitle();
    LayoutInfoColumn();
    LoadWallpaper();

    bool incomingCall = false;
    if (lockSettings.CallerID) {
        PostToTarnel(suite::WM_ResumeCaller, 0, 0);
        // The service shows the call screen; no lock is taken now.
        incomingCall = IsIncomingCall() != 0;
    }
    // During an incoming call both the appointment request and the lock are left out. A hidden
    // start still asks for appointments but does not lock.
    if (!incomingCall) {
        if (lockSettings.ShowAppointment != 0) PostToTarnel(suite::PIM_ITEM_CHANGED_REMOTE, 0, 0);
        if (logEnabled) LogPrintf(u"Start & Hide=%d", program.startHidden);
        if (!program.startHidden) LockSoon();
    }
    program.starting = 0;
    return 1;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    LPCWSTR line = commandLine != nullptr ? commandLine : u"";
    // Searches by class and title, the same pair InitInstance gives its window, and before any
    // set-up, so a second start has nothing to undo.
    HWND running = FindWindow(suite::kKelvoWindow, suite::kKelvoWindow);
    if (running != nullptr) {
        ForwardToRunningInstance(running, line);
        return 0;
    }
    InitLockGlobals();
    // Has to be set before InitInstance, which decides by it whether to show the window and
    // whether to lock.
    program.startHidden = StartsWith(line, u"-hide") ? 1 : 0;
    HMODULE shell = LoadSoundFunctions();
    int exitCode = InitInstance(instance) ? RunMessageLoop() : 0;
    // Held until the message loop has ended, so the library stays loaded as long as messages are
    // handled.
    if (shell != nullptr) FreeLibrary(shell);
    EndLockGlobals();
    return exitCode;
}

// Asks the system for the size afresh instead of using screenWidth and screenHeight, which it
// leaves unchanged. Before the window exists it does nothing.
void CoverTheScreen()
{
    if (program.mainWindow != nullptr)
        MoveWindow(program.mainWindow, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
}

// Only queues the end: WM_QUIT makes GetMessage return 0, RunMessageLoop returns, and WinMain then
// frees the sound library and calls EndLockGlobals.
void CloseLockScreen(UINT message, WPARAM wParam)
{
    if (logEnabled) LogPrintf(u"WM_CLOSE %d(%d)", static_cast<int>(message), static_cast<int>(wParam));
    KillAllTimer(DisplayAfter::Suspended);
    // The display is shut down once the loop has ended, so that a message
    // still queued never draws into a freed back buffer.
    PostQuitMessage(0);
}
