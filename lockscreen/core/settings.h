// Reading the lock screen's options from the suite key, the PIN values that
// every unlock decision reads again, and the lock and unlock sounds.
#pragma once

#include "platform/types.h"

inline constexpr const WCHAR* SuiteKey = u"Software\\Holvane\\Kelvo";

void LoadLockSettings();
// Reads PasswordLock and SavedPassword again. Fails closed: once the user
// turned the PIN on, neither a missing pad picture nor a missing or
// malformed record turns it off; such a record simply matches no PIN.
// Returns the result of the last registry call.
LONG LoadPasswordLock();
void PlayLockSound();
void PlayUnlockSound();
