// Reading the lock screen's options from the suite key, the PIN values that
// every unlock decision reads again, and the lock and unlock sounds.
#pragma once

#include "platform/types.h"

// Reads the options once at start-up; a value that cannot be read, or a
// one-byte option stored wider, keeps its built-in value.
void LoadLockSettings();
// Reads PasswordLock and SavedPassword again. Fails closed: once the user
// turned the PIN on, neither a missing pad picture nor a missing or
// malformed record turns it off; such a record simply matches no PIN.
// Returns the result of the last registry call.
LONG LoadPasswordLock();

// The sound files named by LockSound and UnlockSound; nothing while the
// music panel plays, and a vibration instead on the vibrate profile.
void PlayLockSound();
void PlayUnlockSound();
// Plays the file once without waiting; nothing without the shell's sound
// functions.
void PlaySoundFile(LPCWSTR path);
