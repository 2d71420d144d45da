/*
 * Starts the settings program and runs it to its end. WinMain looks for a running instance,
 * prepares the globals, leaves the ordered set-up to InitInstance, starts the theme workers and
 * stays in the message loop until it ends. InitInstance's steps build on each other through shared
 * state: the screen's size goes into the window, the loaded settings choose the display mode, and
 * the texts are read before the option table and the menu are built. When it returns false the
 * loop is skipped, but the closing steps of WinMain still run.
 */
#include "settings/startup.h"

#include "settings/leave.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "foundation/status.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window.h"
#include "settings/choice_lists.h"
#include "settings/credit_ticker.h"
#include "settings/cursor.h"
#include "settings/globals.h"
#include "settings/graphics.h"
#include "settings/layout.h"
#include "settings/locked_phone.h"
#include "settings/menu_image.h"
#include "settings/option_table.h"
#include "settings/settings_store.h"
#include "settings/settings_texts.h"
#include "settings/theme_workers.h"
#include "settings/timers.h"
#include "settings/title_bar.h"
#include "settings/window_proc.h"

#include <iterator>

namespace {

// Only as many characters as word has are compared, so more may follow: "-gdi2" matches "-gdi"
// too.
bool StartsWith(LPCWSTR text, LPCWSTR word) { return _wcsnicmp(text, word, wcslen(word)) == 0; }

void FindProgramFolder()
{
    WCHAR* folder = settingsProgram.programFolder;
    // The null module is this program's own file; \Apps\x.exe becomes \Apps, without a backslash
    // at the end.
    GetModuleFileName(nullptr, folder, MAX_PATH);
    if (WCHAR* lastBackslash = wcsrchr(folder, u'\\')) *lastBackslash = 0;
}

// The display cannot be set up in the mode asked, nor with the other back
// end: the box says so with the system's text of the error.
void ReportDisplayError(BYTE askedMode)
{
    // Taken first, because the calls below can replace the thread's last error.
    const DWORD error = GetLastError();
    LPWSTR system = nullptr;
    // The system allocates the text and stores its address in system, so it is given back with
    // LocalFree; after a failure the pointer is still null.
    FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0,
                  reinterpret_cast<LPWSTR>(&system), 0, nullptr);
    // Modes count from 1 and names from 0: mode 2 takes name 1, and a mode outside the table gets
    // name 1 as well.
    const BYTE index = askedMode >= 1 && askedMode <= std::size(DisplayModeNames) ? askedMode - 1 : 1;
    WCHAR text[MAX_PATH];
    FormatString(text, MAX_PATH, u"The display could not be set up in %s mode, nor with the other back end. %s",
                 DisplayModeNames[index], system != nullptr ? system : u"");
    // Printed through "%s" so that a percent sign in the system's text is not read as a format.
    LogPrintf(u"%s", text);
    ShowSettingsBox(text, MB_OK);
    if (system != nullptr) LocalFree(system);
}

int RunMessageLoop()
{
    MSG message{};
    // GetMessage returns 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both,
    // where a plain truth test would go on after -1.
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

bool OpenDisplay(HWND window)
{
    OSVERSIONINFO version{};
    // GetVersionEx fails unless the size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionEx(&version);
    // The stored mode counts from 0, the display's from 1. asked stays as the mode the error box
    // names, apart from the mode handed to Init.
    const BYTE asked = static_cast<BYTE>(stored.DisplayMode + 1);
    BYTE mode = asked;
    const int opened = mainDisplay.Init(window, mode);
    LogPrintf(u"WM%d.%d A=%d D=%d", static_cast<int>(version.dwMajorVersion), static_cast<int>(version.dwMinorVersion),
              static_cast<int>(layoutRotation), static_cast<int>(mode));
    if (opened == 1) return true;
    ReportDisplayError(asked);
    return false;
}

}  // namespace

DisplayModeOverride DisplayModeOf(LPCWSTR commandLine)
{
    DisplayModeOverride chosen = OverrideNone;
    if (StartsWith(commandLine, u"-ddraw")) chosen = OverrideDirectDraw;
    if (StartsWith(commandLine, u"-gdi")) chosen = OverrideGdi;
    return chosen;
}

// The result is not looked at: without the class CreateWindowEx returns null and InitInstance
// stops there.
void RegisterSettingsClass(HINSTANCE instance)
{
    WNDCLASS windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = SettingsWndProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = suite::kSettingsWindow;
    RegisterClass(&windowClass);
}

bool InitInstance(HINSTANCE instance)
{
    SettingsProgram& program = settingsProgram;
    ReadScreenLayout();
    program.instance = instance;
    FindProgramFolder();
    RegisterSettingsClass(instance);

    // While the phone is locked the window waits hidden for the unlock.
    const bool locked = IsPhoneLocked();
    HWND window = CreateWindowEx(0, suite::kSettingsWindow, suite::kSettingsWindow, locked ? 0 : WS_VISIBLE, 0, 0,
                                 screenWidth, screenHeight, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return false;
    // Messages handled inside CreateWindowEx come before this, so they cannot rely on mainWindow.
    program.mainWindow = window;

    ShowWaitCursor();
    LoadAllSettings();
    // Placed after the settings are loaded, so the command line wins over them, and before
    // OpenDisplay, which reads the mode.
    if (program.displayModeOverride != OverrideNone) stored.DisplayMode = program.displayModeOverride;
    if (!OpenDisplay(window)) return false;

    ShowWaitCursor();
    layout.halfHeight = screenHeight / 2;
    LogPrintf(u"sysWidth=%d sysHeight=%d", screenWidth, screenHeight);
    LoadSettingsGraphics();
    RenderSettingsCreditLine();
    ReadSettingsTexts();
    RenderValueTexts();
    BuildOptionTable();
    RefreshTimeSamples();
    if (!BuildMenuImage()) return false;
    program.screenState = ScreenMainMenu;
    UpdateStatusIcons(HeadsetRule::LockScreen);
    ReadOperator();

    ShowArrowCursor();
    ComputeLayout();
    if (locked) RunAfterUnlock(AfterUnlock::Start);
    else SetTimer(window, START_SLIDE_TIMER, 0, nullptr);
    return true;
}

void ReadScreenLayout()
{
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    deviceRotation = GetDisplayRotation();
    layoutRotation = deviceRotation;
    layout.laidOutRotation = deviceRotation;
}

void ShowStartedWindow()
{
    HWND window = settingsProgram.mainWindow;
    mainDisplay.Resume();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetTimer(window, START_SLIDE_TIMER, 0, nullptr);
}

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    // Looked for before anything is set up, so a second start has nothing to undo.
    if (HWND running = FindWindow(suite::kSettingsWindow, suite::kSettingsWindow)) {
        // While locked the running one stays behind the lock screen.
        if (!IsPhoneLocked()) {
            ShowWindow(running, SW_SHOW);
            SetForegroundWindow(running);
        }
        return 0;
    }
    InitSettingsGlobals();
    settingsProgram.displayModeOverride = DisplayModeOf(commandLine != nullptr ? commandLine : u"");
    int exitCode = 0;
    if (InitInstance(instance)) {
        // Without its workers the program ends as it would from its loop.
        if (StartSaveThemeThread() && StartLoadThemeThread()) exitCode = RunMessageLoop();
        else ExitSettings();
    }
    // Reached after a failed start too. The workers are stopped before the globals are ended.
    StopThemeThreads();
    EndSettingsGlobals();
    return exitCode;
}
