// kelvo, the lock screen.
#include "lockscreen/core/startup.h"
#include "platform/winmain.h"

int main(int argc, char** argv) { return PlatformMain(argc, argv, WinMain); }
