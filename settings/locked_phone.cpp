/*
 * Holds back boxes and steps that must not show while the lock record is set. WaitUntilUnlocked
 * keeps its caller in a message loop of its own, while RunAfterUnlock returns at once and leaves
 * the step in lockWait.pending for OnLockRecordChanged. Both share one watch on the record, or a
 * timer when the watch can't be had.
 */
#include "settings/locked_phone.h"

#include "foundation/lock_record.h"
#include "foundation/log.h"
#include "foundation/messages.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "settings/graphics.h"
#include "settings/leave.h"
#include "settings/program.h"
#include "settings/startup.h"
#include "settings/timers.h"

LockWait lockWait;

namespace {

constexpr UINT LockRecordPollMs = 1000;

void Hide()
{
    HWND window = settingsProgram.mainWindow;
    if (window != nullptr && IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
}

void StartWatching()
{
    // A second request joins the watch or timer already running, so neither is set up twice.
    if (lockWait.watch != nullptr || lockWait.polling) return;
    HWND window = settingsProgram.mainWindow;
    if (SUCCEEDED(RegistryNotifyWindow(HKEY_CURRENT_USER, kServiceKey, kLockRecordValue, window,
                                       suite::WM_CHANGE_LOCKRECORD, 0, nullptr, &lockWait.watch)))
        return;
    lockWait.watch = nullptr;
    if (logEnabled) LogPrintf(u"Lock record: no watch, asking every second");
    lockWait.polling = 1;
    SetTimer(window, LOCK_RECORD_TIMER, LockRecordPollMs, nullptr);
}

void StopWatching()
{
    if (lockWait.watch != nullptr) RegistryCloseNotification(lockWait.watch);
    lockWait.watch = nullptr;
    if (lockWait.polling) KillTimer(settingsProgram.mainWindow, LOCK_RECORD_TIMER);
    lockWait.polling = 0;
}

}  // namespace

bool IsPhoneLocked() { return IsLockRecorded(); }

void WaitUntilUnlocked()
{
    if (!IsPhoneLocked()) return;
    if (logEnabled) LogPrintf(u"Locked: waiting for the unlock");
    Hide();
    StartWatching();
    MSG message{};
    while (IsPhoneLocked()) {
        if (GetMessage(&message, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // A step kept by a handler during the loop still needs the watch; OnLockRecordChanged stops it
    // then.
    if (lockWait.pending == AfterUnlock::Nothing) StopWatching();
}

int ShowSettingsBox(LPCWSTR text, UINT style)
{
    WaitUntilUnlocked();
    return MessageBox(nullptr, text, u"Kelvo", style);
}

void RunAfterUnlock(AfterUnlock step)
{
    if (logEnabled) LogPrintf(u"Locked: %s after the unlock", step == AfterUnlock::Exit ? u"exit" : u"start");
    Hide();
    mainDisplay.Suspend();
    // A start asked for after an exit is dropped, while an exit takes the place of either.
    if (step == AfterUnlock::Exit || lockWait.pending == AfterUnlock::Nothing) lockWait.pending = step;
    StartWatching();
}

void OnLockRecordChanged()
{
    if (IsPhoneLocked()) return;
    StopWatching();
    const AfterUnlock step = lockWait.pending;
    // Emptied before the step runs: ExitSettings may find the phone locked again and keep a new
    // exit, which clearing afterwards would lose.
    lockWait.pending = AfterUnlock::Nothing;
    if (step == AfterUnlock::Start) ShowStartedWindow();
    if (step == AfterUnlock::Exit) ExitSettings();
}
