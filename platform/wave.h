// Wave output: streams on the default output device and the volumes. A
// stream has a volume of its own, starting at the device's volume, so that
// a program can play at another volume without changing the device's; the
// handle 0 names the device itself. Streams play PCM and the platform's
// MIDI format of timed frequency-generator messages (the DTMF tones).
#pragma once

#include "platform/types.h"

using MMRESULT = UINT;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

#define WAVE_MAPPER (static_cast<UINT>(-1))

#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_MIDI 0x3000

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of the format's own fields after this one
};

// WAVE_FORMAT_MIDI: the tempo after the common fields; the data is a list
// of WAVEFORMAT_MIDI_MESSAGE.
struct WAVEFORMAT_MIDI {
    WAVEFORMATEX wfx;
    DWORD USecPerQuarterNote;
    DWORD TicksPerQuarterNote;
};
#define WAVEFORMAT_MIDI_EXTRASIZE (sizeof(WAVEFORMAT_MIDI) - sizeof(WAVEFORMATEX))

struct WAVEFORMAT_MIDI_MESSAGE {
    DWORD DeltaTicks;
    DWORD MidiMsg;
};
// The frequency generator: the low word is the frequency in Hz, bits 16..23
// the velocity.
#define MIDI_MESSAGE_FREQGENON 0x20000000u
#define MIDI_MESSAGE_FREQGENOFF 0x30000000u

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_INQUEUE 0x00000010

#define CALLBACK_NULL 0x00000000
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_TYPEMASK 0x00070000

#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD

// A CALLBACK_FUNCTION callback runs on a thread of the stream; dwParam1 is
// the WAVEHDR for WOM_DONE.
using WAVEOUTPROC = void (*)(HWAVEOUT hwo, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutOpen(HWAVEOUT* hwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* header, UINT size);
// Finishes every queued buffer at once (each gets its WOM_DONE).
MMRESULT waveOutReset(HWAVEOUT hwo);
// WAVERR_STILLPLAYING while a buffer is queued.
MMRESULT waveOutClose(HWAVEOUT hwo);
// Volumes: left channel in the high word, right in the low word.
MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD volume);
