// KelvoSettings.exe, the settings program.
#include "platform/winmain.h"
#include "settings/startup.h"

int main(int argc, char** argv) { return PlatformMain(argc, argv, WinMain); }
