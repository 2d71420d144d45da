// The start of a program on the device: main() hands its WinMain to
// PlatformMain, which connects to the device, passes the command line the
// program was started with and ends the process with WinMain's result.
#pragma once

#include "platform/types.h"

using WinMainFunction = int (*)(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int PlatformMain(int argc, char** argv, WinMainFunction winMain);
