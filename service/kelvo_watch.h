// Keeps a lock screen on a locked phone. A thread of its own waits on
// kelvo's process and tells the window thread when it ends; then, and
// whenever kelvo's window is found gone while locked, kelvo is started again
// locked, with the PIN asked first when the PIN is on. At most three such
// starts within a minute: after that, with the PIN on, the service's own
// cover (service/lock_cover.h) takes the screen, the reason is logged and
// kelvo is tried again once a minute; with the PIN off the phone is given
// back.
#pragma once

#include "platform/message.h"
#include "platform/types.h"

// To the service window: kelvo is gone while the phone may be locked.
// wParam 1 when its process ended (lParam its exit code), 0 when its window
// was found gone.
constexpr UINT WM_KelvoGone = WM_APP + 0x101;

// The thread that waits, started at window creation with the watch's two
// events (service.kelvoWatch) and stopped through its stop event.
DWORD KelvoWatchThread(LPVOID parameter);
// After the thread ended: a process handed to it and not yet taken is closed.
void ForgetKelvoWatch();
// The process of a kelvo just started; the watch closes the handle.
void WatchKelvoProcess(HANDLE process);
// The process of kelvo's window as found, unless it is watched already.
void WatchKelvoWindow(HWND window);

// Before kelvo is brought in front on a locked phone, from any thread: true
// when its window is there; false when the cover shows, which is brought in
// front instead, or when the window is gone, which the window thread is told
// (WM_KelvoGone) to start it again.
bool KelvoWindowAtHand();
// Window thread: WM_KelvoGone.
void OnKelvoGone(WPARAM processEnded, LPARAM exitCode);
// Window thread: the launch guard found no kelvo window after a start.
void KelvoDidNotStart();
// Window thread: KELVO_RETRY_TIMER, once a minute while the cover shows.
void RetryKelvo();
// kelvo reported its lock: the cover, if any, goes.
void KelvoIsUp();
