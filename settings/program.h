// The settings program's frame: its window, the screen it shows, the page
// open, how it was started and whether it is on its way out. One global,
// read and written on the window thread.
#pragma once

#include "platform/types.h"

enum SettingsScreen : BYTE {
    ScreenMainMenu = 0,
    ScreenOptionPage = 1,
    ScreenPinKeypad = 2,
    ScreenSleepTimer = 3,
    ScreenTheme = 4,
};

// "-ddraw" and "-gdi" replace the stored display mode for one run.
enum DisplayModeOverride : BYTE {
    OverrideNone = 0,
    OverrideDirectDraw = 1,
    OverrideGdi = 2,
};

inline constexpr BYTE PageCount = 13;
inline constexpr BYTE AboutPage = 12;

struct SettingsProgram {
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
    // The folder of the executable, without its last backslash.
    WCHAR programFolder[MAX_PATH] = {};
    SettingsScreen screenState = ScreenMainMenu;
    BYTE currentPage = 0;  // 0..12, 12 the About page
    DisplayModeOverride displayModeOverride = OverrideNone;
    BYTE startupDone = 0;  // the start-up slide has run
    BYTE leaving = 0;      // the program has decided to end
    BYTE browserOpen = 0;  // KelvoC was asked for a pick
};

extern SettingsProgram settingsProgram;
