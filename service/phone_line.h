// The phone line: follows the voice calls through the telephony line,
// writes the caller for kelvo's call screen, posts the call events, and
// places and drops the emergency calls kelvo's dialer asks for.
#pragma once

#include "platform/telephony.h"
#include "platform/types.h"

constexpr size_t kMaxLineDevices = 8;
// The caller's number as the service keeps it: 29 characters and the end.
constexpr size_t kCallerNumberLength = 30;

struct LineRecord {
    HLINE ownLine;  // the line opened for the service's own call
    DWORD voice;    // the interactive-voice bit of the media modes
    DWORD apiVersion;
    DWORD addresses;
    DWORD deviceId;
};

// The line's state; the call flags kelvo's screens and the power thread
// read (incoming, dialing, talking, callKind ...) are ServiceState's.
struct PhoneLineState {
    HLINEAPP lineApp;
    DWORD lineCount;
    HLINE lineHandles[kMaxLineDevices];
    LineRecord lineRecords[kMaxLineDevices];
    LineRecord voiceLine;
    BYTE voiceLineKnown;
    HCALL ownCall;
    LONG ownCallRequest;
    BYTE callWaiting;
    BYTE suppressTalkingChanged;
    BYTE backToLock;
    // The current call's caller ID (or its absence) was written for kelvo.
    BYTE callerIdWritten;
    HCALL activeCalls[2];
};

// 0, or the telephony error.
LONG TapiInitialize();
void LineShutdown();
// TRUE when the make-call request was accepted.
BOOL MakePhoneCall(LPCWSTR number);
void DropOwnCall();

// The line's events, on the window thread.
void LineCallback(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                  DWORD_PTR param3);

// The call events the line posts to the service window.
void OnPhoneIncoming();
void OnTalkingChanged();
void OnDialing();
void OnUnknownCallerTimer();

// A caller ID the call screen shows: 1 to 29 printable ASCII characters.
bool IsShownCallerId(LPCWSTR number);
// kelvo hidden for a call; while locked the shell's bars stay away and its
// windows subclassed.
void HideKelvoForCall();
