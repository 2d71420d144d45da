// The throttle on PIN guesses, one count for every keypad that checks the
// PIN (the lock screen's pad, the settings program's check of the old PIN):
// after five wrong PINs in a row a pad refuses digits for 30 seconds, and for
// twice as long after each further five; the right PIN ends the count. The
// count and the running wait are kept in the service's own key (kServiceKey),
// so a restart of a program or of the phone does not reset them. The wait is
// counted on the tick count, so setting the clock never shortens it; after a
// restart of the phone, whose tick count starts again, or a clock set, which
// makes the phone's start look different, the wait starts over in full. The
// record holds counts and times only, never a digit.
#pragma once

#include "platform/types.h"

// In the service's own key (foundation/service_key.h): REG_BINARY of
// PinThrottleRecordSize bytes.
inline constexpr const WCHAR* kPinThrottleValue = u"PinAttempts";
inline constexpr DWORD PinThrottleRecordSize = 20;

inline constexpr DWORD WrongPinsPerWait = 5;
inline constexpr DWORD FirstPinWaitMs = 30000;
// The doubling stops at a day.
inline constexpr DWORD LongestPinWaitMs = 24 * 60 * 60 * 1000;

// The wait that this many wrong PINs in a row start: 0 unless a multiple of
// five, then 30 s, 60 s, 120 s ...
DWORD PinWaitAfter(DWORD wrongPins);

// A wrong PIN: counted; every fifth in a row starts its wait now.
void RecordWrongPin();
// The right PIN: the count and any wait are gone.
void RecordRightPin();
// How many milliseconds a pad must still refuse digits; 0 when it takes them.
DWORD PinRefusalMs();
// The wrong PINs in a row so far.
DWORD WrongPinCount();
