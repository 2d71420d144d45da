// The service's record of whether the phone is locked, kept in the service's
// own key so that it outlives kelvo, the service and a restart of the phone.
// The service sets it at the lock and clears it only at an unlock; every
// program that could come in front (the settings program, the content
// browser) asks it before showing itself, and a restarted service locks
// again while it says so. Outside the suite key, so no export or theme
// carries it. An unlock also notes the phone's start it happened in, so a
// service that starts late can tell whether the phone was unlocked since it
// started.
#pragma once

#include "foundation/service_key.h"
#include "platform/types.h"

// In the service's own key: REG_BINARY of one byte, 01 while locked.
inline constexpr const WCHAR* kLockRecordValue = u"Locked";
// REG_BINARY of 8 bytes: the phone's start (BootSeconds) of the last unlock.
inline constexpr const WCHAR* kUnlockBootValue = u"UnlockedBoot";

// True while the record says locked. A record that is there but not one
// byte of REG_BINARY counts as locked: the switch fails closed.
bool IsLockRecorded();
// Sets and clears the record; false when the registry refused the write.
// Clearing also notes the phone's start.
bool RecordLock();
bool ClearLockRecord();
// The record says unlocked and the last unlock was in this start of the
// phone. A clock set since the unlock makes the start look different: then
// the answer is false, which errs on the locked side.
bool UnlockedSinceBoot();

// When the phone started, in whole seconds of UTC since 1601 by the clock as
// it is set now (the time less the tick count). Two values of one start of
// the phone agree within BootSecondsTolerance unless the clock was set.
ULONGLONG BootSeconds();
inline constexpr ULONGLONG BootSecondsTolerance = 5;
bool SameBoot(ULONGLONG a, ULONGLONG b);
