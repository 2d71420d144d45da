/*
 * Keeps small fixed-size binary records under the service's registry key and packs numbers into
 * their bytes. Each registry function opens and closes the key itself, so no handle outlives a
 * call. Bytes built by a run of PutNumber calls read back through TakeNumber calls of the same
 * order and widths.
 */
#include "foundation/service_key.h"

#include "platform/error.h"
#include "platform/registry.h"

namespace {

constexpr DWORD kLongestValue = 64;

}  // namespace

ServiceValue ReadServiceValue(const WCHAR* name, BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kServiceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return ServiceValue::Missing;
    // Read into a local buffer first, so data changes only after type and length have passed; a
    // stored value over 64 bytes fails the query and counts as Malformed.
    BYTE bytes[kLongestValue] = {};
    DWORD type = 0, read = sizeof bytes;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, bytes, &read);
    RegCloseKey(key);
    if (result == ERROR_FILE_NOT_FOUND) return ServiceValue::Missing;
    if (result != ERROR_SUCCESS || type != REG_BINARY || read != size || size > kLongestValue)
        return ServiceValue::Malformed;
    for (DWORD i = 0; i < size; ++i) data[i] = bytes[i];
    return ServiceValue::Read;
}

bool WriteServiceValue(const WCHAR* name, const BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kServiceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueEx(key, name, 0, REG_BINARY, data, size) == ERROR_SUCCESS;
    RegFlushKey(key);
    RegCloseKey(key);
    return written;
}

void DeleteServiceValue(const WCHAR* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kServiceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValue(key, name);
    RegFlushKey(key);
    RegCloseKey(key);
}

void PutNumber(BYTE*& at, ULONGLONG value, int bytes)
{
    // Lowest byte first: 0x1234 in 2 bytes becomes 34 12, and bits above the given width are
    // dropped.
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<BYTE>(value >> (8 * i));
}

ULONGLONG TakeNumber(const BYTE*& at, int bytes)
{
    ULONGLONG value = 0;
    // Runs from the highest byte down: 34 12 gives 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    at += bytes;
    return value;
}
