// The data values the service writes into the suite key for kelvo: texts
// with their terminating zero and at most 254 characters (kelvo reads 255),
// and FILETIMEs as 8 bytes.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

constexpr size_t kDataTextLength = 254;

// The text cut to kDataTextLength characters, written with its terminator.
LONG WriteDataText(HKEY key, LPCWSTR name, LPCWSTR text);
LONG WriteDataTime(HKEY key, LPCWSTR name, const FILETIME& time);
