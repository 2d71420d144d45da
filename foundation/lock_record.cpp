/*
 * Keeps a lock flag and the start time of the system at the last unlock as two service values.
 * RecordLock sets the flag and ClearLockRecord clears it after storing the start;
 * UnlockedSinceBoot accepts a cleared flag only if the stored start matches the present one, so an
 * unlock does not carry over a restart.
 */
#include "foundation/lock_record.h"

#include "platform/time.h"
#include "platform/timeconv.h"

bool IsLockRecorded()
{
    BYTE value = 0;
    switch (ReadServiceValue(kLockRecordValue, &value, 1)) {
    case ServiceValue::Missing: return false;
    // A damaged record counts as locked; only a missing one or a zero means unlocked.
    case ServiceValue::Malformed: return true;
    case ServiceValue::Read: return value != 0;
    }
    return true;
}

bool RecordLock()
{
    const BYTE locked = 1;
    return WriteServiceValue(kLockRecordValue, &locked, 1);
}

bool ClearLockRecord()
{
    BYTE boot[8];
    BYTE* at = boot;
    PutNumber(at, BootSeconds(), 8);
    // The start first: a record cleared without it would not count as this start's.
    const bool noted = WriteServiceValue(kUnlockBootValue, boot, sizeof boot);
    const BYTE unlocked = 0;
    // The write stands before noted so that the flag is cleared even when storing the start
    // failed, which the result still reports.
    return WriteServiceValue(kLockRecordValue, &unlocked, 1) && noted;
}

bool UnlockedSinceBoot()
{
    if (IsLockRecorded()) return false;
    BYTE boot[8] = {};
    if (ReadServiceValue(kUnlockBootValue, boot, sizeof boot) != ServiceValue::Read) return false;
    const BYTE* at = boot;
    return SameBoot(TakeNumber(at, 8), BootSeconds());
}

ULONGLONG BootSeconds()
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    // Clock time in seconds less the seconds since the start.
    return FileTimeToHundredNanoseconds(time) / 10000000ull - GetTickCount() / 1000;
}

// The smaller is taken from the larger because an unsigned difference below zero would wrap to a
// huge value.
bool SameBoot(ULONGLONG a, ULONGLONG b) { return (a > b ? a - b : b - a) <= BootSecondsTolerance; }
