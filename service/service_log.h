// The service's debug lines: written to "Tarnel2.log" only while "DebugOn"
// is set. The few lines the service writes always call LogPrintf directly.
#pragma once

#include "foundation/log.h"

template <class... Args> void DebugLog(LPCWSTR format, Args... args)
{
    if (logEnabled) LogPrintf(format, args...);
}
