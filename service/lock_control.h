// How the service makes the lock screen kelvo appear, come to the front,
// give way to a call or unlock, and how it finds kelvo and the registered
// client windows and sends them messages. The service never draws: it
// shows, fronts or hides kelvo's window, starts kelvo when it is not
// running, and posts the suite's private messages.
#pragma once

#include "platform/types.h"

// kelvoWindow = the window of class and title "Kelvo", 0 when none.
void FindKelvoWindow();
// Finds kelvo again when the kept handle is 0 or no longer a window.
void RefreshKelvoWindow();

// Posts with lParam = displayOff; FALSE when kelvo has no window.
BOOL PostToKelvo(UINT message, WPARAM wParam);
// Sends with lParam 0; 0 when kelvo has no window.
LRESULT SendToKelvo(UINT message, WPARAM wParam);
// Posts to kelvo, then (lParam 0) to every client slot in slot order.
void RelayToClients(UINT message, WPARAM wParam);
// Posts the count; with "LockNotification" a count that is not 0 also makes
// kelvo lock again.
void PostRepeatLock(UINT message, DWORD count);

// The client windows (the settings program, the content browser) that get
// the relays. Only live windows take a slot; a slot whose window is gone is
// freed when a post to it fails.
void RegisterClient(HWND window);
void UnregisterClient(HWND window);

// WM_UpdateBattery with the kept level and power state.
void BroadcastBattery();
void SendBatteryTo(HWND window);
void SendBatteryToZqv();
void PostToMusicPlayer(UINT message, WPARAM wParam, LPARAM lParam);

// The foreground window is kelvo's.
bool KelvoInFront();

// What a wake does to a kelvo that is locked already: show and front it
// again, or only bring it back in front.
enum class WhileLocked : BYTE { ShowAgain, FrontOnly };
// How kelvo starts when it is not running: visibly, or hidden with "-hide".
enum class KelvoStart : BYTE { Visible, Hidden };
// Shows and fronts kelvo, or starts it when it is not running.
void AwakeKelvo(WhileLocked whileLocked, KelvoStart start);
// Shows kelvo and tells it to draw again; the shell windows are held back.
void SetSlideForeground();
// Gives the screen back to the shell and hides kelvo.
void HideKelvo();
// Tells kelvo to show its call screen for the current call, once per call.
void RunCaller(BYTE callerScreen);
// Locks at once, with the lock sound. The wait before the sound ends early,
// and no sound follows, once stop (the power thread's stop event) is set.
void LockNow(HANDLE stop = nullptr);
// The power button turned the display off.
void BGAutoStart();
// "WakeUpDelayMS" after the display came on.
void DelayedWake();
// Unlocks after "WakeUpDelayMS" + 1000 ms (charger, stylus, rotation).
void DelayedUnlock();

// The lock bookkeeping of WM_Locked and WM_Unlocked: the record of the lock
// (foundation/lock_record.h), the keyboard hook, the shell's windows, the
// notification options and unattended mode.
void MarkLocked();
void MarkUnlocked();
// Starts kelvo visibly, which locks at once; with the PIN on it is asked
// first (WM_LOCK_PASSWORD until kelvo takes it). Every start of kelvo on a
// phone recorded as locked is this one.
void StartKelvoLocked();
// Shows kelvo, or starts it visibly, as locked, and asks it for the PIN.
void LockWithPin();
// Another window took the front while locked: unless it is the suite's own
// or, during a call, the phone's, the lock screen (or the cover) comes back
// in front of it, and a topmost one loses its topmost place.
void KeepKelvoInFront();
