// Registry values as the service, the phone and the user leave them for
// the lock screen: texts with their terminator, numbers, UTC times.
#pragma once

#include "platform/registry.h"
#include "platform/timeconv.h"

#include <cstdio>
#include <string>

namespace lockfixture {

inline void PutText(HKEY root, const std::u16string& key, LPCWSTR name, const std::u16string& text)
{
    HKEY k = nullptr;
    RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr);
    RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(k);
}

inline void PutDword(HKEY root, const std::u16string& key, LPCWSTR name, DWORD value)
{
    HKEY k = nullptr;
    RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr);
    RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

// A FILETIME of "YYYY-MM-DDTHH:MM" UTC, under HKEY_CURRENT_USER.
inline void PutFiletime(const std::u16string& key, LPCWSTR name, const char* utc)
{
    SYSTEMTIME t{};
    std::sscanf(utc, "%hu-%hu-%huT%hu:%hu", &t.wYear, &t.wMonth, &t.wDay, &t.wHour, &t.wMinute);
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    HKEY k = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr);
    RegSetValueEx(k, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&f), sizeof f);
    RegCloseKey(k);
}

}  // namespace lockfixture
