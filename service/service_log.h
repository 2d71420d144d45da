// The service's debug lines: written to "Tarnel2.log" only while "DebugOn"
// is set. The few lines the service writes always call LogPrintf directly.
#pragma once

#include "foundation/log.h"
#include "service/service_state.h"

// A flag shared between threads prints as the value it holds now.
template <class T> T LogValue(const Shared<T>& value) { return value.Get(); }
template <class T> const T& LogValue(const T& value) { return value; }

template <class... Args> void DebugLog(LPCWSTR format, const Args&... args)
{
    if (logEnabled) LogPrintf(format, LogValue(args)...);
}
