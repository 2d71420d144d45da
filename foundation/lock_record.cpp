#include "foundation/lock_record.h"

#include "platform/error.h"
#include "platform/registry.h"

namespace {

bool WriteRecord(BYTE value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kServiceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueEx(key, kLockRecordValue, 0, REG_BINARY, &value, 1) == ERROR_SUCCESS;
    RegFlushKey(key);
    RegCloseKey(key);
    return written;
}

}  // namespace

bool IsLockRecorded()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kServiceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    BYTE value[2] = {};
    DWORD type = 0, size = sizeof value;
    const LONG result = RegQueryValueEx(key, kLockRecordValue, nullptr, &type, value, &size);
    RegCloseKey(key);
    if (result == ERROR_FILE_NOT_FOUND) return false;
    if (result != ERROR_SUCCESS || type != REG_BINARY || size != 1) return true;
    return value[0] != 0;
}

bool RecordLock() { return WriteRecord(1); }

bool ClearLockRecord() { return WriteRecord(0); }
