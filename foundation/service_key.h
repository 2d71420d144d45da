// The service's own key, HKEY_CURRENT_USER\Software\Holvane\Tarnel2: what the
// suite keeps outside its options, so that no export or theme carries it
// (the lock record, the throttle on PIN guesses, the notification options
// held back while locked). Its values are REG_BINARY of a fixed size.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* kServiceKey = u"Software\\Holvane\\Tarnel2";

enum class ServiceValue : BYTE { Missing, Malformed, Read };
// Reads the value into data when it is REG_BINARY of exactly size bytes
// (at most 64); data is left as it was otherwise.
ServiceValue ReadServiceValue(const WCHAR* name, BYTE* data, DWORD size);
// Writes REG_BINARY and flushes the key; false when the registry refused.
bool WriteServiceValue(const WCHAR* name, const BYTE* data, DWORD size);
void DeleteServiceValue(const WCHAR* name);

// Little-endian numbers in a value's bytes: Put moves at past what it wrote,
// Take past what it read.
void PutNumber(BYTE*& at, ULONGLONG value, int bytes);
ULONGLONG TakeNumber(const BYTE*& at, int bytes);
