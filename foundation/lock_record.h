// The service's record of whether the phone is locked, kept in the service's
// own key so that it outlives kelvo, the service and a restart of the phone.
// The service sets it at the lock and clears it only at an unlock; every
// program that could come in front (the settings program, the content
// browser) asks it before showing itself, and a restarted service locks
// again while it says so. Outside the suite key, so no export or theme
// carries it.
#pragma once

#include "platform/types.h"

// HKEY_CURRENT_USER: the service's own key and the record's value
// (REG_BINARY of one byte, 01 while locked).
inline constexpr const WCHAR* kServiceKey = u"Software\\Holvane\\Tarnel2";
inline constexpr const WCHAR* kLockRecordValue = u"Locked";

// True while the record says locked. A record that is there but not one
// byte of REG_BINARY counts as locked: the switch fails closed.
bool IsLockRecorded();
// Sets and clears the record; false when the registry refused the write.
bool RecordLock();
bool ClearLockRecord();
