// The device clock as the programs see it: tick count, system (UTC) and local
// time, and Sleep. Every time the programs read comes from here.
#pragma once

#include "platform/types.h"

DWORD GetTickCount();
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
BOOL SetLocalTime(const SYSTEMTIME* time);
BOOL SetSystemTime(const SYSTEMTIME* time);
void Sleep(DWORD milliseconds);
