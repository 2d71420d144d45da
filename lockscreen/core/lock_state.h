// When the lock screen holds the device and how it lets go: showing and
// locking (FadeInStart), the unlock decision with the PIN rule, the unlock
// with the action picked before it, the program run after unlocking, the
// stored lock time, the slider knob's end-of-travel actions and its motion
// on every animation tick.
#pragma once

#include "platform/types.h"

// Whole seconds of local time since 1601 of the last lock; 0 for none.
void SaveLastLockTime(ULONGLONG seconds);
ULONGLONG ReadLastLockTime();

// The PIN rule: with the PIN on, it is due when the lock was forced, when the
// stored lock time lies in the future, or when more than PasswordTime
// seconds passed by the clock or by the tick count since the lock.
bool IsPinDue(ULONGLONG nowSeconds, ULONGLONG lastLockSeconds, DWORD nowTick);

void FadeInStart(BYTE fade);
void RequestUnlock(BYTE charger);
int UNLOCK(BYTE animate, BYTE charger);
bool RunUnlockProgram();
// The service's forced PIN after a boot or a "-password" start: the next
// unlock asks the PIN, and the lock screen locks now.
void LockWithPassword();

void PowerOffAtEnd();
void AnswerAtEnd();
void AnswerByButton();
void IgnoreAtEnd();
void AnswerNow();
void KnobTick();
