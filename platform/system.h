// Small system calls: the phone's memory status and the shell's list of
// emergency numbers, both set by the device profile.
#pragma once

#include "platform/types.h"

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

// The emergency numbers as a run of NUL-terminated entries ended by an
// empty one; fails when the run does not fit in length characters.
HRESULT SHGetEmergencyCallList(LPWSTR buffer, UINT length);
