// The functions whose behaviour comes with a later issue: each logs once,
// whatever DebugOn says, that it is not built yet, and reports failure.
#pragma once

#include "foundation/log.h"

inline void LogNotBuilt(bool& logged, LPCWSTR name)
{
    if (logged) return;
    logged = true;
    LogPrintf(u"%s: not built yet", name);
}
