// Reading the lock screen's options from the suite key, the PIN values that
// every unlock decision reads again, and the lock and unlock sounds.
#pragma once

#include "platform/types.h"

#include <cstddef>

inline constexpr const WCHAR* SuiteKey = u"Software\\Holvane\\Kelvo";

// Reads the options once at start-up; a value that cannot be read, or a
// one-byte option stored wider, keeps its built-in value.
void LoadLockSettings();
// Reads PasswordLock and SavedPassword again. Fails closed: once the user
// turned the PIN on, neither a missing pad picture nor a missing or
// malformed record turns it off; such a record simply matches no PIN.
// Returns the result of the last registry call.
LONG LoadPasswordLock();

// A text value read with the whole buffer of capacity characters: a value
// that leaves no room for the terminator fails as too long. On success the
// buffer holds the text, terminated; on failure it is as it was.
LONG ReadRegistryText(HKEY key, LPCWSTR name, LPWSTR buffer, size_t capacity);

// The sound files named by LockSound and UnlockSound; nothing while the
// music panel plays, and a vibration instead on the vibrate profile.
void PlayLockSound();
void PlayUnlockSound();
// Plays the file once without waiting; nothing without the shell's sound
// functions.
void PlaySoundFile(LPCWSTR path);
