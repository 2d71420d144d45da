// Registry, text, file, time and number helpers.
#include "foundation/helpers.h"
#include "foundation/log.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/timeconv.h"

#include <climits>
#include <cstring>
#include <utility>

int ReadRegistryByte(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    // Starts from the caller's byte, so a stored value of zero length, for which the query
    // succeeds without writing, hands the same byte back with result 1.
    BYTE read = *value;
    // The query is told there is room for one byte, so a longer value fails with ERROR_MORE_DATA
    // and is not cut to its first byte.
    DWORD size = sizeof read;
    const LONG result = RegQueryValueEx(key, valueName, nullptr, nullptr, &read, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return 0;
    *value = read;
    return 1;
}

int WriteRegistryByte(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE value)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
    const LONG result = RegSetValueEx(key, valueName, 0, REG_BINARY, &value, 1);
    RegFlushKey(key);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

bool ReadRegistryFixed(HKEY key, LPCWSTR name, void* value, DWORD length)
{
    BYTE data[8];
    // The local buffer sets the limit: lengths up to 8 can be asked for, enough for a DWORD or a
    // FILETIME.
    if (length > sizeof data) return false;
    DWORD size = length;
    // A longer value already fails in the query. A shorter one succeeds there and is caught by
    // comparing the size that came back.
    if (RegQueryValueEx(key, name, nullptr, nullptr, data, &size) != ERROR_SUCCESS || size != length) return false;
    std::memcpy(value, data, length);
    return true;
}

LONG ReadRegistryText(HKEY key, LPCWSTR name, LPWSTR buffer, size_t capacity)
{
    if (capacity == 0 || capacity > RegistryTextCapacity) return ERROR_INVALID_PARAMETER;
    // Read aside: a text that fills the whole buffer is refused and must not
    // have overwritten it.
    WCHAR text[RegistryTextCapacity] = {};
    DWORD size = static_cast<DWORD>(capacity * sizeof(WCHAR));
    LONG result = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    if (result != ERROR_SUCCESS) return result;
    // The stored size may or may not count a terminator, so trailing zeros are dropped and both
    // kinds end at the same length. An odd last byte is lost in the division.
    size_t length = size / sizeof(WCHAR);
    while (length > 0 && text[length - 1] == 0) --length;
    // With capacity 4, "abc" has length 3 and fits with its terminator, while "abcd" stored
    // without one has length 4 and is refused here. Stored with one, its 10 bytes exceed the 8
    // offered and the query itself fails.
    if (length >= capacity) return ERROR_MORE_DATA;
    std::memcpy(buffer, text, length * sizeof(WCHAR));
    buffer[length] = 0;
    return ERROR_SUCCESS;
}

namespace {
// The text after the key up to the next ";", at most KeyValueTextLength - 1
// characters; false when the key does not occur.
bool FindKeyValue(LPCWSTR list, LPCWSTR key, WCHAR (&out)[KeyValueTextLength])
{
    out[0] = 0;
    // A plain substring search: the key has to bring its own "=", or the value text would begin
    // with that sign and read as the number 0.
    const WCHAR* found = wcsstr(list, key);
    if (!found) return false;
    const WCHAR* from = found + wcslen(key);
    size_t length = 0;
    while (from[length] && from[length] != u';' && length < KeyValueTextLength - 1) ++length;
    std::memcpy(out, from, length * sizeof(WCHAR));
    out[length] = 0;
    return true;
}
}  // namespace

int GetKeyValueInt(LPCWSTR list, LPCWSTR key)
{
    WCHAR text[KeyValueTextLength];
    if (!FindKeyValue(list, key, text)) return 0;
    // The conversion stops at the first character that is no digit, so "23C" gives 23.
    return static_cast<int>(wcstol(text, nullptr, 10));
}

void GetKeyValueText(LPCWSTR list, LPCWSTR key, LPWSTR out)
{
    WCHAR text[KeyValueTextLength];
    // The result can be ignored because the search empties its output before looking for the key.
    FindKeyValue(list, key, text);
    wcscpy(out, text);
}

void GetCommaListItem(LPCWSTR list, int n, LPWSTR out, size_t outLength)
{
    if (outLength == 0) return;
    out[0] = 0;
    if (n < 1) return;
    const WCHAR* item = list;
    // Item n starts after n - 1 commas: for n = 3 in "a,b,c" two passes leave item at "c". Running
    // out of commas returns with out already empty.
    for (int commas = 1; commas < n; ++commas) {
        item = wcschr(item, u',');
        if (!item) return;
        ++item;
    }
    size_t length = 0;
    while (item[length] && item[length] != u',') ++length;
    StringCchCopyN(out, outLength, item, length);
}

LPWSTR TrimWhitespace(LPWSTR text)
{
    if (!text || !text[0]) return text;
    size_t start = 0;
    while (text[start] && iswspace(text[start])) ++start;
    size_t end = wcslen(text);
    while (end > start && iswspace(text[end - 1])) --end;
    // The ranges overlap when leading blanks are removed, hence memmove. For " ab " start is 1 and
    // end is 3, so two characters move; a text of blanks alone has start equal to end and becomes
    // empty.
    std::memmove(text, text + start, (end - start) * sizeof(WCHAR));
    text[end - start] = 0;
    return text;
}

int FileExists(LPCWSTR path)
{
    const int exists = path && path[0] && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
    if (logEnabled) LogPrintf(u"%s (%d)", path ? path : u"", exists);
    return exists;
}

ULONGLONG GetCurrentSeconds()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME local{};
    SystemTimeToFileTime(&now, &local);
    // A FILETIME counts steps of 100 nanoseconds, ten million to the second. As the input is local
    // time, the result jumps when the clock is changed for summer time.
    const ULONGLONG seconds = FileTimeToHundredNanoseconds(local) / 10000000ull;
    if (logEnabled) LogPrintf(u"Current Sec %0X", static_cast<DWORD>(seconds));
    return seconds;
}

void CopyFileTime(const FILETIME* source, FILETIME* destination) { *destination = *source; }

void CopyFileTime(const FILETIME* source, ULONGLONG* destination)
{
    *destination = static_cast<ULONGLONG>(source->dwHighDateTime) << 32 | source->dwLowDateTime;
}

BOOL VariantTimeToFileTime(DATE variantTime, FILETIME* fileTime)
{
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(variantTime, &time)) return FALSE;
    FILETIME converted{};
    if (!SystemTimeToFileTime(&time, &converted)) return FALSE;
    *fileTime = converted;
    return TRUE;
}

BOOL FileTimeToVariantTime(const FILETIME* fileTime, DATE* variantTime)
{
    SYSTEMTIME time{};
    if (!FileTimeToSystemTime(fileTime, &time)) return FALSE;
    DATE converted = 0;
    if (!SystemTimeToVariantTime(&time, &converted)) return FALSE;
    *variantTime = converted;
    return TRUE;
}

DATE LocalToday()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Clearing the time of day before the conversion makes the OLE date a whole number, so two
    // calls on the same day compare equal.
    now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
    DATE today = 0;
    SystemTimeToVariantTime(&now, &today);
    return today;
}

void SwapInts(int& a, int& b) { std::swap(a, b); }

namespace {
// Temperatures come from other programs' data: anything out of range is
// held at the int limits, and what is no number gives 0.
int RoundHalfAway(double value)
{
    // Adding the half and cutting towards zero turns 2.5 into 3, and the branch below turns -2.5
    // into -3. The limit is tested before the cast, because casting a double outside the int range
    // is undefined. A NaN fails both comparisons and falls through to 0.
    if (value > 0) return value + 0.5 >= INT_MAX ? INT_MAX : static_cast<int>(value + 0.5);
    if (value < 0) return value - 0.5 <= INT_MIN ? INT_MIN : static_cast<int>(value - 0.5);
    return 0;
}
}  // namespace

int CelsiusToFahrenheit(double celsius) { return RoundHalfAway(celsius * 1.8 + 32); }

int FahrenheitToCelsius(double fahrenheit) { return RoundHalfAway((fahrenheit - 32) / 1.8); }

int MapWeatherIconCode(BYTE code)
{
    // Codes from 48 up share the result 0 with code 0 itself; below that, a code without a case
    // keeps its own number.
    if (code >= 48) return 0;
    switch (code) {
    case 2:
    case 4:
    case 24:
    case 38: return code - 1;
    case 17:
    case 35:
    case 47: return 3;
    case 18: return 6;
    case 27:
    case 29:
    case 31: return code + 1;
    case 33: return 34;
    case 39:
    case 40: return 12;
    case 41:
    case 42: return 16;
    case 44: return 30;
    case 45: return 11;
    case 46: return 14;
    default: return code;
    }
}
