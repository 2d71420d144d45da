// The PIN record kept in the "SavedPassword" value: the PIN itself is never
// stored. A record is a version byte, a random salt and a slow salted hash of
// the four ASCII digits, so a copy of the registry does not give the PIN away
// and a guess costs real time. Checking compares in constant time. The PIN
// switch "PasswordLock" beside it fails closed: while a PIN is set, only an
// explicit 00 turns it off.
#pragma once

#include "platform/types.h"

inline constexpr BYTE PinRecordVersion = 1;
inline constexpr DWORD PinSaltLength = 16;
inline constexpr DWORD PinHashLength = 32;
inline constexpr DWORD PinRecordLength = 1 + PinSaltLength + PinHashLength;  // 49 bytes, REG_BINARY
inline constexpr int PinHashIterations = 20000;
inline constexpr int PinDigitCount = 4;
// Under the suite key: the record, and the PIN switch.
inline constexpr const WCHAR* kSavedPasswordValue = u"SavedPassword";
inline constexpr const WCHAR* kPinSwitchValue = u"PasswordLock";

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

// The PIN switch as every program reads it from the open suite key: one byte
// of REG_BINARY says on (not 0) or off (0). A switch that cannot be read so
// (missing, of another type or size) is on while a "SavedPassword" value of
// any form exists, and off without one.
bool ReadPinSwitch(HKEY suiteKey);
// The same from HKEY_CURRENT_USER\<suite key>; off when the key cannot be opened.
bool IsPinLockOn();
// A "SavedPassword" value exists, of whatever form.
bool HasPinValue(HKEY suiteKey);
