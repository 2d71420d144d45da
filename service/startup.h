// Tarnel2's entry: the command line, what a second copy does when a service
// already runs, the order in which the first copy brings itself up, the
// message loop, and the teardown that puts back every window it changed.
#pragma once

#include "platform/types.h"

// Returns 0 in every case.
int ServiceMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

// kelvoPath and tunaraPath from the folder of the service's executable.
void BuildProgramPaths();
// "-reset": the system's unread counters back to 0.
void ResetUnreadCounters();
