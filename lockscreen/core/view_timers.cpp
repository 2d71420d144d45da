/*
 * Keeps the lock screen in front by raising it again on a run of timer ticks, and loads the
 * reminder or message view on the first tick of such a run. ShowNotification and ShowMessage close
 * the competing views, set the starting tick count and start a timer; the tick functions then do
 * the loading, the raising and the stopping. The reminder and message timers share viewTickCount,
 * and the two repeat timers share repeatLockCount, so the starting value decides both what a run
 * does and how long it lasts.
 */
#include "lockscreen/core/view_timers.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/panels/popup_views.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/text.h"

ViewTimerState& viewTimers = lockScreen.viewTimers;

namespace {

HWND Self() { return program.mainWindow; }

// One tick of the view timers: keeps the lock in front while locked.
bool KeepLockInFront(UINT timer)
{
    // Once the lock screen is gone the timer ends here, and false makes the callers skip their own
    // stop test.
    if (!lockState.lockScreenActive) {
        KillTimer(Self(), timer);
        return false;
    }
    FadeInStart(LockEntry::AtOnce);
    return true;
}

}  // namespace

void ShowNotification(WPARAM count)
{
    if (logEnabled) LogPrintf(u"WM_ShowNotification %d", static_cast<int>(count));
    const ScreenMode mode = lockState.screenMode;
    if (mode == ModeShutDown || EmergencyCallInProgress()) return;
    if (IsPadMode(mode)) PinPadSlideOut(Backdrop::Kept);
    BusySms2Normal();
    Msg2Normal();
    Tasks2Normal();
    MissedCalls2Normal();
    // Read again instead of using mode, because closing the pad or a view above may have changed
    // it.
    if (lockState.screenMode == ModeReminder) {
        WCHAR active[MAX_PATH] = {};
        RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Shell\\Reminders", u"Active", active, MAX_PATH);
        if (active[0] != 0) {
            bool same = _wcsnicmp(active, popup.activeReminder, wcslen(popup.activeReminder)) == 0;
            // Starting at 1 passes over the load that ReminderViewTick does at 0, so a reminder
            // already shown is just raised again; a different one starts at 0 and is loaded.
            viewTimers.viewTickCount = same ? 1 : 0;
            SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
        } else {
            SetTimer(Self(), REMINDER_CLOSE_TIMER, ReminderClosePeriod, nullptr);
        }
        if (logEnabled) LogPrintf(u"Active N:%s(%s)", active, popup.activeReminder);
        return;
    }
    // Without a count only the lock is kept in front, for six ticks.
    viewTimers.viewTickCount = count != 0 ? 0 : 20;
    SetTimer(Self(), REMINDER_VIEW_TIMER, ViewTimerPeriod, nullptr);
}

void ShowMessage(WPARAM kind)
{
    const ScreenMode mode = lockState.screenMode;
    if (mode == ModeShutDown || EmergencyCallInProgress()) return;
    if (IsPadMode(mode)) PinPadSlideOut(Backdrop::Kept);
    BusySms2Normal();
    Notify2Normal();
    viewTimers.viewTickCount = 0;
    SetTimer(Self(), MESSAGE_VIEW_TIMER, ViewTimerPeriod, nullptr);
    // A kind above MessageEmail becomes MessageEmail, because MessageViewTick uses the stored kind
    // as an index into two tables.
    SetMessageKind(kind <= MessageEmail ? static_cast<MessageKind>(kind) : MessageEmail);
    if (logEnabled) LogPrintf(u"WM_ShowMessage %d", static_cast<int>(kind));
}

void ReminderViewTick()
{
    // Without a reminder to show, the pick and the slider text stay as they are.
    if (viewTimers.viewTickCount == 0 && LoadReminderView()) {
        SetPendingView(lockState.pendingView);
        DimUnreadSlots();
        LightUnreadSlot(SlotReminder);
    }
    // The count is tested before it is raised, so a run from 0 ends after six ticks (0 to 5), one
    // from 1 after five, and one from 20 at 25 without ever passing the load at 0.
    if (KeepLockInFront(REMINDER_VIEW_TIMER) && (viewTimers.viewTickCount == 5 || viewTimers.viewTickCount == 25))
        KillTimer(Self(), REMINDER_VIEW_TIMER);
    ++viewTimers.viewTickCount;
}

void ReminderViewExpired()
{
    // The mode may have changed between the start of the timer and its end; then the display
    // timers and the mode are left alone.
    if (lockState.screenMode != ModeReminder) return;
    SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    SetScreenMode(ModeLock);
}

void MessageViewTick()
{
    if (viewTimers.viewTickCount == 0) {
        DimUnreadSlots();
        static constexpr UnreadSlot slots[] = {SlotSms, SlotMms, SlotEmail};
        const int kind = lockState.messageKind;
        // The slot lights and the view becomes pending only if a message was loaded; otherwise the
        // slots stay dimmed and the ticks still raise the lock.
        if (LoadMessageView(suite::kNewestMessageKeys[kind])) {
            SetPendingView(PendingMessage);
            LightUnreadSlot(slots[kind]);
        }
    }
    if (KeepLockInFront(MESSAGE_VIEW_TIMER) && viewTimers.viewTickCount == 5) KillTimer(Self(), MESSAGE_VIEW_TIMER);
    ++viewTimers.viewTickCount;
}

void RepeatLock(UINT period)
{
    // Restarting during a run begins the count again, so the full nine ticks (0 to 8) follow the
    // latest request.
    viewTimers.repeatLockCount = 0;
    SetTimer(Self(), REPEAT_LOCK_TIMER, period, nullptr);
}

void RepeatLockTick()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatLock %d(%d)", lockState.lockScreenActive,
                  static_cast<int>(viewTimers.repeatLockCount));
    if (KeepLockInFront(REPEAT_LOCK_TIMER) && viewTimers.repeatLockCount == 8) KillTimer(Self(), REPEAT_LOCK_TIMER);
    ++viewTimers.repeatLockCount;
    EnsureScreenTimer(0);
}

void RepeatCallerLockTick()
{
    if (logEnabled)
        LogPrintf(u"WM_StartRepeatCallerLock %d(%d)", lockState.lockScreenActive,
                  static_cast<int>(viewTimers.repeatLockCount));
    // This run belongs to the power-off slider and ends as soon as another mode is on the screen.
    if (lockState.screenMode != ModeShutDown) {
        KillTimer(Self(), REPEAT_CALLER_LOCK_TIMER);
        return;
    }
    SetSlideForeground();
    // The test is for equality, so whoever starts this timer must have repeatLockCount at 8 or
    // below; from 0 the slider is raised nine times.
    if (viewTimers.repeatLockCount == 8) KillTimer(Self(), REPEAT_CALLER_LOCK_TIMER);
    ++viewTimers.repeatLockCount;
}
