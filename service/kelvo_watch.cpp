// The kelvo watch: the thread that waits on kelvo's process, the starts on a
// locked phone, the cover and the phone given back.
#include "service/kelvo_watch.h"
#include "foundation/lock_record.h"
#include "foundation/pin.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/time.h"
#include "platform/window.h"
#include "service/lock_control.h"
#include "service/lock_cover.h"
#include "service/service_log.h"
#include "service/service_state.h"
#include "service/timers.h"

#include <algorithm>

namespace {

// Starts kelvo again when it disappears from a locked phone, and limits how often.
// KelvoWatchThread waits on the process handle passed to it through nextProcess and changedEvent,
// and posts WM_KelvoGone when the process ends. OnKelvoGone and KelvoDidNotStart lead to
// KeepKelvoUp, which starts kelvo or, after too many recent starts, gives up on it. While the
// cover shows, RetryKelvo does the starting, until KelvoIsUp ends the retries.
constexpr DWORD kStartsWindowMs = 60000;

KelvoWatchState& Watch() { return service.kelvoWatch; }

// The unsigned difference stays right when the tick count wraps. A start exactly 60000 ms old no
// longer counts.
int StartsWithinAMinute()
{
    const KelvoWatchState& w = Watch();
    const DWORD now = GetTickCount();
    int recent = 0;
    for (BYTE i = 0; i < w.lockedStartCount; ++i)
        if (now - w.lockedStarts[i] < kStartsWindowMs) ++recent;
    return recent;
}

// The list runs from oldest to newest. When full it drops its first entry: with three places,
// starts at 10, 20 and 30 s become 20, 30 and 80 s after one at 80 s.
void NoteStart()
{
    KelvoWatchState& w = Watch();
    if (w.lockedStartCount == kLockedStartsPerMinute) {
        std::copy(w.lockedStarts + 1, w.lockedStarts + kLockedStartsPerMinute, w.lockedStarts);
        --w.lockedStartCount;
    }
    w.lockedStarts[w.lockedStartCount++] = GetTickCount();
}

// The lock screen cannot be kept up: with the PIN on nothing of the phone
// shows; without it the phone is the user's.
void GiveUpOnKelvo()
{
    const int starts = StartsWithinAMinute();
    if (IsPinLockOn()) {
        LogPrintf(u"Kelvo ended after %d starts within a minute (exit code %d): the screen is covered", starts,
                  Watch().lastExitCode);
        MarkLocked();
        ShowCover();
        SetTimer(service.serviceWindow, KELVO_RETRY_TIMER, kKelvoRetryMs, nullptr);
    } else {
        LogPrintf(u"Kelvo ended after %d starts within a minute (exit code %d): without a PIN the phone is given back",
                  starts, Watch().lastExitCode);
        MarkUnlocked();
    }
}

// kelvo is gone: on a locked phone it comes back, unless a start is under
// way or the cover waits for its next try.
void KeepKelvoUp()
{
    if (!service.lockScreenUp && !IsLockRecorded()) return;
    RefreshKelvoWindow();
    // While the cover shows, the retry timer alone decides about new starts.
    if (service.kelvoWindow != nullptr || service.launchingKelvo || CoverShown()) return;
    if (StartsWithinAMinute() >= static_cast<int>(kLockedStartsPerMinute)) {
        GiveUpOnKelvo();
        return;
    }
    // Noted before the start, so an attempt that fails also counts towards the limit.
    NoteStart();
    StartKelvoLocked();
}

}  // namespace

DWORD KelvoWatchThread(LPVOID)
{
    KelvoWatchState& w = Watch();
    HANDLE process = nullptr;
    for (;;) {
        const HANDLE waits[3] = {w.stopEvent, w.changedEvent, process};
        // Without a process only the two events are waited on, as a null handle would make the
        // wait fail and end the thread.
        const DWORD result = WaitForMultipleObjects(process != nullptr ? 3 : 2, waits, FALSE, INFINITE);
        if (result == WAIT_OBJECT_0 + 1) {
            // The exchange makes this thread the handle's owner; null means there is nothing new
            // and the present process stays watched.
            if (HANDLE next = w.nextProcess.Exchange(nullptr)) {
                if (process != nullptr) CloseHandle(process);
                process = next;
            }
        } else if (result == WAIT_OBJECT_0 + 2) {
            DWORD exitCode = 0;
            GetExitCodeProcess(process, &exitCode);
            CloseHandle(process);
            // Back to null so that the next wait does not use the closed handle.
            process = nullptr;
            PostMessage(service.serviceWindow, WM_KelvoGone, 1, static_cast<LPARAM>(exitCode));
        } else {
            break;  // asked to stop, or the wait failed
        }
    }
    if (process != nullptr) CloseHandle(process);
    return 0;
}

// Owns the handle from here on: it is closed at once when there is no event to signal, otherwise
// left for the thread.
void WatchKelvoProcess(HANDLE process)
{
    if (process == nullptr) return;
    KelvoWatchState& w = Watch();
    if (w.changedEvent == nullptr) {
        CloseHandle(process);
        return;
    }
    // The handle is stored before the event is set, so the thread finds it on waking. One that the
    // thread had not yet taken is closed here.
    if (HANDLE displaced = w.nextProcess.Exchange(process)) CloseHandle(displaced);
    SetEvent(w.changedEvent);
}

void WatchKelvoWindow(HWND window)
{
    if (window == nullptr) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == 0 || pid == Watch().watchedPid) return;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return;
    // Set only once the process is open, so a failed attempt is made again at the next call.
    Watch().watchedPid = pid;
    WatchKelvoProcess(process);
}

void ForgetKelvoWatch()
{
    if (HANDLE left = Watch().nextProcess.Exchange(nullptr)) CloseHandle(left);
}

bool KelvoWindowAtHand()
{
    if (CoverShown()) {
        FrontCover();
        return false;
    }
    RefreshKelvoWindow();
    if (service.kelvoWindow != nullptr) return true;
    // Posted, not called, because this may run on any thread while starts belong to the window
    // thread.
    PostMessage(service.serviceWindow, WM_KelvoGone, 0, 0);
    return false;
}

void OnKelvoGone(WPARAM processEnded, LPARAM exitCode)
{
    if (processEnded) {
        Watch().lastExitCode = static_cast<DWORD>(exitCode);
        // Cleared so that a new kelvo is watched even if the system gives it the same process id.
        Watch().watchedPid = 0;
        DebugLog(u"Kelvo ended (%d)", Watch().lastExitCode);
    }
    KeepKelvoUp();
}

void KelvoDidNotStart()
{
    if (service.kelvoWindow == nullptr) KeepKelvoUp();
}

void RetryKelvo()
{
    if (!CoverShown()) {
        KillTimer(service.serviceWindow, KELVO_RETRY_TIMER);
        return;
    }
    RefreshKelvoWindow();
    if (service.kelvoWindow != nullptr || service.launchingKelvo) return;
    DebugLog(u"Trying Kelvo again");
    // The per-minute limit is not checked here, as the timer's interval sets the pace, but the
    // start is still noted for KeepKelvoUp.
    NoteStart();
    StartKelvoLocked();
}

void KelvoIsUp()
{
    if (!CoverShown()) return;
    KillTimer(service.serviceWindow, KELVO_RETRY_TIMER);
    TakeCoverDown();
}
