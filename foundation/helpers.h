// Small stateless helpers the four programs share: one-byte registry values,
// key=value and comma lists, trimming, file existence, the platform's time
// forms, temperatures and the weather icon numbers. They fail quietly with
// the results given here; the few that log do so only while logEnabled is
// set.
#pragma once

#include "platform/timeconv.h"
#include "platform/types.h"

// ---- registry -----------------------------------------------------------------

// 1 when the value exists and holds at most one byte (of any type); 0 when
// the key or the value is missing or the value is longer, the byte then
// unchanged. The key is opened, never created.
int ReadRegistryByte(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE* value);
// Writes a REG_BINARY of one byte and flushes the key so that other programs
// and watchers see it at once; 0 when the key does not exist (nothing is
// created) or the write fails.
int WriteRegistryByte(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE value);
// A value of exactly length bytes (of any type) into value; false, value
// unchanged, for a missing value or one of another length.
bool ReadRegistryFixed(HKEY key, LPCWSTR name, void* value, DWORD length);
// A text value read with the whole buffer of capacity characters (at most
// RegistryTextCapacity): a value that leaves no room for the terminator
// fails as too long, whether it was stored with one or not. On success the
// buffer holds the text, terminated; on failure it is as it was.
inline constexpr size_t RegistryTextCapacity = 520;
LONG ReadRegistryText(HKEY key, LPCWSTR name, LPWSTR buffer, size_t capacity);

// ---- texts ------------------------------------------------------------------------

// In "a=1;temp=23;b=4", the key "temp=" gives the text up to the next ";"
// (at most KeyValueTextLength - 1 characters).
inline constexpr size_t KeyValueTextLength = 31;
// The number after the first occurrence of key, read as "%d"; 0 when the key
// does not occur or no number follows.
int GetKeyValueInt(LPCWSTR list, LPCWSTR key);
// The same text, copied into out (KeyValueTextLength characters at least);
// empty when the key does not occur.
void GetKeyValueText(LPCWSTR list, LPCWSTR key, LPWSTR out);
// The n-th item (from 1) of a comma-separated list, cut to outLength - 1
// characters; empty for an empty item or an n beyond the last item.
void GetCommaListItem(LPCWSTR list, int n, LPWSTR out, size_t outLength);
// Strips blanks, tabs and line ends from both ends in place; null stays null.
LPWSTR TrimWhitespace(LPWSTR text);

// ---- files ------------------------------------------------------------------------

// 1 when the path names a file or a folder; 0 for an empty path.
int FileExists(LPCWSTR path);

// ---- time -------------------------------------------------------------------------

// The local time in whole seconds since 1 January 1601.
ULONGLONG GetCurrentSeconds();
void CopyFileTime(const FILETIME* source, FILETIME* destination);
void CopyFileTime(const FILETIME* source, ULONGLONG* destination);
// Both keep the time's zone; FALSE when a conversion fails (the result is
// then left as it was).
BOOL VariantTimeToFileTime(DATE variantTime, FILETIME* fileTime);
BOOL FileTimeToVariantTime(const FILETIME* fileTime, DATE* variantTime);
// Today's local date at 00:00 as an OLE date.
DATE LocalToday();

// ---- numbers ------------------------------------------------------------------------

void SwapInts(int& a, int& b);
// Rounded half away from zero.
int CelsiusToFahrenheit(double celsius);
int FahrenheitToCelsius(double fahrenheit);
// A weather provider's icon code to the number of the suite's weather icon.
int MapWeatherIconCode(BYTE code);
