// The phone line: follows the voice calls through the telephony line,
// writes the caller for kelvo's call screen, posts the call events, and
// places and drops the emergency calls kelvo's dialer asks for.
#pragma once

#include "platform/types.h"

// Not built yet: TapiInitialize, LineShutdown, MakePhoneCall, DropOwnCall, OnPhoneIncoming, OnTalkingChanged,
// OnDialing, OnUnknownCallerTimer. Each logs once that it is not built, does nothing, and returns its failure value
// where it returns one.

// 0, or the telephony error.
LONG TapiInitialize();
void LineShutdown();
// TRUE when the make-call request was accepted.
BOOL MakePhoneCall(LPCWSTR number);
void DropOwnCall();

// The call events the line posts to the service window.
void OnPhoneIncoming();
void OnTalkingChanged();
void OnDialing();
void OnUnknownCallerTimer();
