/*
 * Looks the four functions up into a local table and copies it to the shared soundFunctions only
 * when all were found, so a partly filled table is never published.
 */
#include "foundation/shell_sounds.h"

#include "platform/library.h"

SoundFunctions soundFunctions;

HMODULE LoadSoundFunctions()
{
    HMODULE shell = LoadLibrary(u"aygshell.dll");
    if (shell == nullptr) return nullptr;
    SoundFunctions found;
    found.SndOpen = reinterpret_cast<decltype(found.SndOpen)>(GetProcAddress(shell, u"SndOpen"));
    found.SndClose = reinterpret_cast<decltype(found.SndClose)>(GetProcAddress(shell, u"SndClose"));
    found.SndPlayAsync = reinterpret_cast<decltype(found.SndPlayAsync)>(GetProcAddress(shell, u"SndPlayAsync"));
    found.SndStop = reinterpret_cast<decltype(found.SndStop)>(GetProcAddress(shell, u"SndStop"));
    // Playing needs open, play and close together.
    if (found.SndOpen && found.SndClose && found.SndPlayAsync && found.SndStop) soundFunctions = found;
    // Returned even when a function was missing, since the library is loaded and still has to be
    // freed.
    return shell;
}
