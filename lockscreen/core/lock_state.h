// When the lock screen holds the device and how it lets go: the screen mode,
// showing and locking (FadeInStart), the unlock decision with the PIN rule,
// the unlock with the action picked before it, the program run after
// unlocking and the stored lock time.
#pragma once

#include "lockscreen/core/screen_modes.h"
#include "platform/types.h"

// The action picked from an unread icon, run after unlocking.
enum PendingView : BYTE {
    PendingNone = 0,
    PendingBusySms = 9,  // Send on the busy-SMS prompt over the locked screen
    PendingReminder = 11,
    PendingMessage = 12,
    PendingMissedCalls = 14,
    PendingVoicemail = 15,
    PendingFlexMail = 16,
    PendingWindowsLive = 17,
    PendingTasks = 18,
};

// The kind of message a message view or a pick is about, as WM_ShowMessage
// numbers them.
enum MessageKind : BYTE {
    MessageSms = 0,
    MessageMms = 1,
    MessageEmail = 2,
};

struct LockState {
    ScreenMode screenMode = ModeLock;
    BYTE lockScreenActive = 0;  // the lock screen holds the device
    PendingView pendingView = PendingNone;
    MessageKind messageKind = MessageSms;
    BYTE pinAccepted = 0;
    // The next unlock asks the PIN whatever the time says (boot, WM_LOCK_PASSWORD).
    BYTE pinForced = 0;
    // The tick count at the lock, which no clock change moves.
    DWORD lockTick = 0;
    BYTE lockTickValid = 0;
    BYTE redrawFrozen = 0;
};

extern LockState& lockState;

// How the lock screen comes up: sliding in, or at once (it is shown already).
enum class LockEntry : BYTE { AtOnce, SlidingIn };
// Whether the unlock plays its sound and slides the screen away.
enum class UnlockMotion : BYTE { AtOnce, Animated };
// Whether the unlock comes from the charger just connected: then no picked
// view opens.
enum class UnlockCause : BYTE { User, Charger };

// The screen shown from now on: the frame and the input follow its row.
void SetScreenMode(ScreenMode mode);
// The unlock runs view (and shows the message of that kind); nothing picked.
void PickView(PendingView view);
void SetMessageKind(MessageKind kind);
void ForgetPendingView();
// The lock starts on the next turn of the loop, with the lock sound; the
// lock screen counts as holding the device from now on.
void LockSoon();
// The PIN pad accepted the PIN: the unlock goes on.
void UnlockWithAcceptedPin();

// The window's activation and focus: the service's WM_SETFOCUS with wParam 0
// locks, 1 brings the lock screen back in front, 2 wakes it when it is in
// front already; losing the front stops the timers and, while locked, tells
// the service (WM_LostForeground), which brings the lock screen back. While
// a call lasts a focus with wParam 0 leaves the front where it is.
void WindowActivated(WPARAM wParam, LPARAM lParam);
void WindowFocused(WPARAM wParam);
void WindowFocusLost();
// The service asks for the unlock (wParam 1: the charger was connected).
void UnlockAskedByService(WPARAM charger);
// The service's lock state: locked with the display off stops the timers.
void ServiceLockStateChanged(WPARAM locked, LPARAM screenOff);
// The service lets the next focus lock again.
void AllowRelock();

// Whole seconds of local time since 1601 of the last lock; 0 for none.
void SaveLastLockTime(ULONGLONG seconds);
ULONGLONG ReadLastLockTime();

// The PIN rule: with the PIN on, it is due when the lock was forced, when the
// stored lock time lies in the future, or when more than PasswordTime
// seconds passed by the clock or by the tick count since the lock.
bool IsPinDue(ULONGLONG nowSeconds, ULONGLONG lastLockSeconds, DWORD nowTick);

void FadeInStart(LockEntry entry);
void RequestUnlock(UnlockCause cause);
int UNLOCK(UnlockMotion motion, UnlockCause cause);
bool RunUnlockProgram();
// The service's forced PIN after a boot or a "-password" start: the next
// unlock asks the PIN, and the lock screen locks now.
void LockWithPassword();
