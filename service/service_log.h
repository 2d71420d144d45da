// The service's debug lines: written to "Tarnel2.log" only while "DebugOn"
// is set. The few lines the service writes always call LogPrintf directly.
#pragma once

#include "foundation/log.h"

template <class... Args> void DebugLog(LPCWSTR format, Args... args)
{
    if (logEnabled) LogPrintf(format, args...);
}

// Handles go into "%0X" as the number they are.
inline DWORD LogHandle(const void* handle) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(handle)); }
