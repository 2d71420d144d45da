#include "lockscreen/core/settings.h"

#include "foundation/log.h"
#include "foundation/pin.h"
#include "lockscreen/core/lock_settings.h"
#include "platform/error.h"
#include "platform/registry.h"

void LoadLockSettings() {}

LONG LoadPasswordLock()
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(HKEY_CURRENT_USER, SuiteKey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    BYTE passwordLock = lockSettings.PasswordLock;
    DWORD size = 1;
    if (RegQueryValueEx(key, u"PasswordLock", nullptr, nullptr, &passwordLock, &size) == ERROR_SUCCESS)
        lockSettings.PasswordLock = passwordLock;
    // Read into a scratch buffer: a value too long for the record fails the
    // read and leaves the buffer as it was, which must not count as a record.
    BYTE record[PinRecordLength] = {};
    size = sizeof record;
    result = RegQueryValueEx(key, u"SavedPassword", nullptr, nullptr, record, &size);
    RegCloseKey(key);
    bool wellFormed = result == ERROR_SUCCESS && IsPinRecord(record, size);
    for (DWORD i = 0; i < PinRecordLength; ++i) lockSettings.SavedPassword[i] = wellFormed ? record[i] : 0;
    lockSettings.savedPasswordValid = wellFormed ? 1 : 0;
    if (lockSettings.PasswordLock && !wellFormed && logEnabled) LogPrintf(u"SavedPassword unusable: no PIN matches");
    return result;
}

void PlayLockSound() {}
void PlayUnlockSound() {}
