// KelvoC, the content browser.
#include "browser/startup.h"
#include "platform/winmain.h"

int main(int argc, char** argv) { return PlatformMain(argc, argv, WinMain); }
