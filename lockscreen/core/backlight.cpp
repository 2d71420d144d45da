/*
 * Decides whether an expired backlight countdown may act, then blanks the display through a posted
 * message or suspends the device with a simulated power key. CheckBacklight filters the timer
 * ticks and passes the blanking choice of the matching power source to BacklightOffAction, which
 * first brings the lock screen back to its resting look. BacklightOffRequested is the other way
 * in: it tidies the screen for a switch-off decided elsewhere.
 */
#include "lockscreen/core/backlight.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/status.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/transitions.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/status_bar.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/window.h"

namespace {

constexpr DWORD PowerKeyPauseMs = 60;

struct MusicPlayerWindow {
    const WCHAR* className;  // null: any class
    const WCHAR* title;
    const WCHAR* logText;
};

// Searched from the top, so the first open window decides the logged text. A null class matches by
// title alone.
constexpr MusicPlayerWindow MusicPlayers[] = {
    {u"Tunara", u"Tunara", u"Tunara is running"},
    {nullptr, u"Media Player", u"Meida Player is running"},
    {nullptr, u"Windows Media", u"Windows Media is running"},
    {nullptr, u"Audio Manager", u"Audio Manager is running"},
    {nullptr, u"Pocket Player", u"Pocket Player is running"},
    {nullptr, u"CorePlayer", u"CorePlayer is running"},
    {nullptr, u"PocketMusic", u"PocketMusic is running"},
};

}  // namespace

bool FindMusicPlayer()
{
    for (const MusicPlayerWindow& player : MusicPlayers) {
        if (FindWindow(player.className, player.title) == nullptr) continue;
        if (logEnabled) LogPrintf(u"%s", player.logText);
        return true;
    }
    if (logEnabled) LogPrintf(u"No Music is running");
    return false;
}

bool IsActiveSyncSyncing()
{
    if (logEnabled) LogPrintf(u"Syncing? %d", static_cast<int>(statusBar.activeSyncState));
    return statusBar.activeSyncState == 1;
}

void BacklightOffAction(BYTE blankOnly)
{
    // The next wake-up shows the slider, not a half-typed PIN.
    if (IsPadMode(lockState.screenMode)) {
        PinPadSlideOut(Backdrop::Kept);
        ShowClockAtOnce();
    }
    AllToNormal();
    mainDisplay.Resume();
    RedrawScreen(32, 32);
    KillAllTimer(DisplayAfter::Awake);
    // A suspend would cut off music, a sync or a busy data connection, so with one of these the
    // display alone goes dark. The window search is skipped once NoPowerSuspend or blankOnly has
    // decided.
    if (lockSettings.NoPowerSuspend || blankOnly || FindMusicPlayer() || IsActiveSyncSyncing() ||
        IsDataConnectionBusy())
        PostToTarnel(suite::WM_OffDisplay, 0, 0);
    else PowerOff();
}

void PowerOff()
{
    KillAllTimer(DisplayAfter::Awake);
    if (logEnabled) LogPrintf(u"Powering OFF");
    Sleep(PowerKeyPauseMs);
    // Key down and key up together make the single press; without the second event the key would
    // count as held.
    keybd_event(VK_OFF, 0, KEYEVENTF_SILENT, 0);
    keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
    Sleep(PowerKeyPauseMs);
}

void CheckBacklight(bool externalPowerTimer)
{
    const ScreenMode mode = lockState.screenMode;
    if (!externalPowerTimer && logEnabled)
        LogPrintf(u"OFF_LCD_TIMER State=%d AC=%d", static_cast<int>(mode), static_cast<int>(statusBar.powerState));
    if (GetForegroundWindow() != program.mainWindow) return;
    if (mode == ModeIncomingCall || mode == ModeDialing || mode == ModeRingerVolume || mode == ModeShutDown) return;
    if (EmergencyCallInProgress()) return;
    // Each kind of timer acts for its own power source only: a battery tick ends here on external
    // power, and the other way round.
    if (externalPowerTimer != (statusBar.powerState != 0)) return;
    const DWORD seconds = externalPowerTimer ? lockSettings.ACOffLCD : lockSettings.OffLCD;
    // The unsigned difference stays right when the tick count wraps. With 30 seconds set, 29,999
    // ms of rest return here and 30,000 ms go on.
    if (GetTickCount() - lockTimers.lastActivityTick < seconds * 1000) return;
    BacklightOffAction(externalPowerTimer ? lockSettings.ACBlankScreen : lockSettings.BlankScreen);
}

void BacklightOffRequested(bool animate, LPARAM screenOff)
{
    if (logEnabled)
        LogPrintf(animate ? u"WM_BACKLIGHT_OFF %d" : u"WM_BACKLIGHT_OFF_NOANIM %d", static_cast<int>(screenOff));
    if (EmergencyCallInProgress()) return;
    if (IsPadMode(lockState.screenMode)) {
        if (animate) {
            PinPadSlideOut(Backdrop::Kept);
        } else {
            // CloseDialer renders the pad's title and key labels again, so it runs before the pad
            // is unloaded.
            if (lockState.screenMode == ModeEmergencyDialer) CloseDialer();
            UnloadPinPad();
            ResetKnob();
            UnfreezeKnob();
            SetScreenMode(ModeLock);
        }
    }
    AllToNormal();
    if (lockState.pendingView != PendingNone) ResetSliderText();
}
