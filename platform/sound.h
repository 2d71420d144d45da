// The phone's sounds: the shell's sound functions (served by name from
// "aygshell.dll" too), PlaySound and MessageBeep. A program opens a WAV
// file, which is checked here, and asks the device to play it; the device
// records every sound in its trace, keeps it as playing until its length has
// passed on the device clock (closing the handle does not cut it, SndStop
// does) and hands it to the viewer, which plays it on the host. The sound
// profile (ring, vibrate, silent) lives in the registry value the shell
// keeps it in, so that registry watches see every switch.
#pragma once

#include "platform/library.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>

struct SoundHandle__;
using HSOUND = SoundHandle__*;

enum SND_SCOPE {
    SND_SCOPE_PROCESS = 1,  // every sound of the calling program
};

enum SND_EVENT {
    SND_EVENT_ALL = 0,  // the profile of all events together
};

enum SND_SOUNDTYPE {
    SND_SOUNDTYPE_ON = 0,
    SND_SOUNDTYPE_VIBRATE = 2,
    SND_SOUNDTYPE_NONE = 3,
};

struct SNDFILEINFO {
    WCHAR pathName[MAX_PATH];  // no file for SND_EVENT_ALL: empty
    WCHAR displayName[MAX_PATH];
    SND_SOUNDTYPE soundType;
};

// The registry value of the profile: a DWORD, 0 ring, 1 vibrate, any other
// value silent; a missing value is ring.
#define SOUND_PROFILE_KEY u"ControlPanel\\Notifications\\ShellOverrides"
#define SOUND_PROFILE_VALUE u"Mode"

// S_OK with a handle when path names a readable WAV file; the error of the
// file calls, or E_FAIL for a file that is not a WAV this phone plays.
HRESULT SndOpen(LPCWSTR path, HSOUND* sound);
// Starts the sound and returns at once; flags are not used.
HRESULT SndPlayAsync(HSOUND sound, DWORD flags);
// Forgets the handle; a sound started from it plays to its end.
HRESULT SndClose(HSOUND sound);
// Cuts every sound of the calling program (the handle is not looked at).
HRESULT SndStop(SND_SCOPE scope, HSOUND sound);
// The profile of SND_EVENT_ALL; other events are E_INVALIDARG.
HRESULT SndGetSound(SND_EVENT event, SNDFILEINFO* info);
// Switches the profile of SND_EVENT_ALL to on, vibrate or none.
HRESULT SndSetSound(SND_EVENT event, const SNDFILEINFO* info, BOOL suppressUI);

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_FILENAME 0x00020000u

// Plays a WAV file; a program has one PlaySound sound at a time, a new one
// cuts the last and a null file only cuts it. Without SND_ASYNC the call
// returns once the sound has played. Only files are played: other flags
// fail (ERROR_NOT_SUPPORTED), as does a file that SndOpen would refuse.
BOOL PlaySound(LPCWSTR path, HMODULE module, DWORD flags);
// A short system sound of the message-box type (0xFFFFFFFF: the plain beep).
BOOL MessageBeep(UINT type);
// How long a beep plays.
inline constexpr uint32_t kBeepLengthMs = 200;

// What a WAV file holds: its format and where its samples are.
struct WaveInfo {
    uint16_t formatTag = 0;  // 1 PCM, 3 IEEE float
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0;  // whole frames inside the file
    uint32_t lengthMs = 0;   // rounded up
};
// Reads size bytes at offset; false when they cannot all be read.
using WaveReader = std::function<bool(uint64_t offset, void* buffer, size_t size)>;
// Walks the RIFF chunks of a file of fileSize bytes: true when it is a WAVE
// with a "fmt " chunk of a PCM or float format whose numbers agree, and a
// "data" chunk (cut to the file's end when the file is short).
bool ReadWaveInfo(const WaveReader& read, uint64_t fileSize, WaveInfo& info);

// The shell library's sound exports, by name.
const LibraryTable& SoundLibrary();
