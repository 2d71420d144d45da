// KelvoSettings while the phone is locked, as the service's lock record
// (foundation/lock_record.h) says: it never comes in front and never brings
// the shell's taskbar back. A box, an exit or a start that falls due
// meanwhile waits, the window hidden, until a watch on the record sees it
// cleared.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

// What runs once the phone is unlocked.
enum class AfterUnlock : BYTE {
    Nothing,
    Start,  // the window shown in front and the start-up slide
    Exit,   // the rest of the exit, the taskbar back
};

struct LockWait {
    HREGNOTIFY watch = nullptr;
    BYTE polling = 0;  // the record could not be watched: a timer asks it
    AfterUnlock pending = AfterUnlock::Nothing;
};

extern LockWait lockWait;

bool IsPhoneLocked();
// Returns at once while unlocked. Otherwise hides the window and runs the
// thread's messages until the phone is unlocked; a quit message ends the
// wait and is posted again for the loop outside.
void WaitUntilUnlocked();
// A box captioned "Kelvo", shown once the phone is unlocked; its result.
int ShowSettingsBox(LPCWSTR text, UINT style);
// Hides the window and keeps the step for the unlock; an exit replaces a
// start that has not run.
void RunAfterUnlock(AfterUnlock step);
// The record changed (or the timer asks): once it is cleared, the kept
// step runs.
void OnLockRecordChanged();
