// The shell's sound functions, looked up by name in "aygshell.dll" at
// start-up by the programs that play sounds (the lock screen's lock and
// unlock sounds, the browser's sound picker). All four or none: a missing
// library or function leaves every entry empty, and then nothing plays.
#pragma once

#include "platform/types.h"

struct SoundFunctions {
    HRESULT (*SndOpen)(LPCWSTR path, HANDLE* sound) = nullptr;
    HRESULT (*SndClose)(HANDLE sound) = nullptr;
    HRESULT (*SndPlayAsync)(HANDLE sound, DWORD flags) = nullptr;
    HRESULT (*SndStop)(int scope, HANDLE sound) = nullptr;
};

extern SoundFunctions soundFunctions;

// Loads the library and fills soundFunctions; the library's handle, which
// the program frees at its end, or null when it is missing.
HMODULE LoadSoundFunctions();
