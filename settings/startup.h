// The settings program's start: one instance only (a second start brings
// the running one to the front, unless the phone is locked), the display
// mode of the command line, the ordered set-up of the window, the settings,
// the display, the pictures, the texts and the menu, the theme workers and
// the message loop. A start while the phone is locked keeps its window
// hidden until the unlock.
#pragma once

#include "platform/types.h"
#include "settings/program.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
bool InitInstance(HINSTANCE instance);
void RegisterSettingsClass(HINSTANCE instance);
// "-ddraw" and "-gdi" at the very start of the line, in any letter case.
DisplayModeOverride DisplayModeOf(LPCWSTR commandLine);
// The screen's size and rotation as the system reports them, the layout
// made for that rotation.
void ReadScreenLayout();
// The window shown in front and the start-up slide on its way.
void ShowStartedWindow();
