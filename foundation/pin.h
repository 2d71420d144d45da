// The PIN record kept in the "SavedPassword" value: the PIN itself is never
// stored. A record is a version byte, a random salt and a slow salted hash of
// the four ASCII digits, so a copy of the registry does not give the PIN away
// and a guess costs real time. Checking compares in constant time.
#pragma once

#include "platform/types.h"

inline constexpr BYTE PinRecordVersion = 1;
inline constexpr DWORD PinSaltLength = 16;
inline constexpr DWORD PinHashLength = 32;
inline constexpr DWORD PinRecordLength = 1 + PinSaltLength + PinHashLength;  // 49 bytes, REG_BINARY
inline constexpr int PinHashIterations = 20000;
inline constexpr int PinDigitCount = 4;

// True when digits holds exactly PinDigitCount ASCII digits.
bool IsPinDigits(const char* digits, size_t length);
// Makes a record with a fresh salt; false when the digits are no PIN or no
// random salt could be had.
bool MakePinRecord(const char* digits, size_t length, BYTE (&record)[PinRecordLength]);
// A stored value of the record's form: its length and version.
bool IsPinRecord(const BYTE* value, DWORD size);
// True when the digits are the PIN the record was made from. Any value that
// is not a well-formed record matches nothing.
bool CheckPinRecord(const char* digits, size_t length, const BYTE* record, DWORD size);
