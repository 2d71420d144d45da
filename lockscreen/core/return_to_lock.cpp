/*
 * Takes down the overlay covering the lock screen and puts the screen mode, background and slider
 * back. The closers test lockState.screenMode first and return when it is not theirs, so callers
 * need not know what is shown. The popups end in ModeLock, while the volume overlay and the
 * power-off slider can return to the modes recorded in overlayReturn. The window saved there helps
 * decide whether the lock window stays up or is hidden.
 */
#include "lockscreen/core/return_to_lock.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/service_messages.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/volume.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/message.h"
#include "platform/notification.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

OverlayReturn& overlayReturn = lockScreen.overlayReturn;

namespace {

// The platform's messaging notification classes, by messageKind.
struct MessageClass {
    CLSID clsid;
    const WCHAR* text;
};
constexpr MessageClass MessageClasses[] = {
    {{0xA877D65B, 0x239C, 0x47a7, {0x93, 0x04, 0x0D, 0x34, 0x7F, 0x58, 0x04, 0x08}},
     u"{A877D65B-239C-47a7-9304-0D347F580408}"},
    {{0xC3465585, 0x39EF, 0x4c9b, {0xB2, 0xA3, 0x55, 0x58, 0xBF, 0x27, 0xBF, 0xB0}},
     u"{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}"},
    {{0xA877D65A, 0x239C, 0x47a7, {0x93, 0x04, 0x0D, 0x34, 0x7F, 0x58, 0x04, 0x08}},
     u"{A877D65A-239C-47a7-9304-0D347F580408}"},
};

constexpr WPARAM ReminderDismissCommand = 0x200B;
constexpr LPARAM ReminderDismissSource = 0xF000;

HWND Self() { return program.mainWindow; }

void ShowInFront(HWND window)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

void ClosePopup()
{
    HidePopupAtOnce();
    SetScreenMode(ModeLock);
}

}  // namespace

void ReloadBackground()
{
    if (musicPanel.albumArtShown) UpdateMusicAlbum();
    else LoadWallpaper();
}

void ReturnToSavedWindow()
{
    HWND front = overlayReturn.savedForegroundWindow;
    // The window may have been closed or hidden since it was saved, so it is tested before it is
    // raised.
    if (front != nullptr && IsWindowVisible(front)) ShowInFront(front);
    overlayReturn.savedForegroundWindow = nullptr;
}

bool BeginVolumeOverlay()
{
    const ScreenMode mode = lockState.screenMode;
    if (IsPadMode(mode)) return false;
    overlayReturn.volumeReturnMode = mode;
    return true;
}

void BusySms2Normal()
{
    // Kept in a local because ClosePopup sets ModeLock, and the unload below still has to know
    // which of the two prompts was up.
    const ScreenMode mode = lockState.screenMode;
    if (mode != ModeBusySms && mode != ModeBusySmsOverApp) return;
    KillTimer(Self(), PROMPT_TIMER);
    ClosePopup();
    UnloadBusySmsPrompt(mode == ModeBusySmsOverApp ? 1 : 0);
}

void Notify2Normal()
{
    if (lockState.screenMode != ModeReminder) return;
    if (logEnabled) LogPrintf(u"Notify2Normal %d", static_cast<int>(lockState.screenMode));
    // The view's timers stop before the view does, so neither goes on ticking for a popup that is
    // gone.
    KillTimer(Self(), REMINDER_VIEW_TIMER);
    KillTimer(Self(), REMINDER_CLOSE_TIMER);
    ClosePopup();
    UnloadReminderView();
    ForgetPendingView();
    if (lockSettings.AutoDismissNotification) DismissReminderBubble();
}

void Msg2Normal()
{
    if (lockState.screenMode != ModeMessage) return;
    if (logEnabled) LogPrintf(u"Msg2Normal %d", static_cast<int>(lockState.screenMode));
    KillTimer(Self(), MESSAGE_VIEW_TIMER);
    ClosePopup();
    UnloadMessageView();
    ForgetPendingView();
    if (lockSettings.AutoDismissNotification) RemoveMessageNotification();
}

void Tasks2Normal()
{
    if (lockState.screenMode != ModeTasks) return;
    ClosePopup();
    UnloadTaskView();
    ForgetPendingView();
}

void MissedCalls2Normal()
{
    if (lockState.screenMode != ModeMissedCalls) return;
    ClosePopup();
    UnloadMissedCallView();
    ForgetPendingView();
}

void VolumeControl2Normal()
{
    if (lockState.screenMode != ModeRingerVolume && lockState.screenMode != ModeInCallVolume) return;
    PostToTarnel(suite::WM_VolumeControl, 0, 0);
    HWND front = overlayReturn.savedForegroundWindow;
    if (logEnabled) LogPrintf(u"VolumeControl2Normal %0X", LogHandle(front));
    // Over the lock screen (or a call screen) the overlay only goes away:
    // hiding the window would hand the device over with no unlock and no PIN.
    const bool overOwnScreen = front == Self() || lockState.lockScreenActive;
    if (front != nullptr && front != Self() && IsWindowVisible(front)) ShowInFront(front);
    overlayReturn.savedForegroundWindow = nullptr;
    // Opened over the reminder view, for example, the overlay has ModeReminder in volumeReturnMode
    // and that view returns. Over another program with no lock screen active the mode becomes
    // ModeLock behind a hidden window.
    SetScreenMode(overOwnScreen ? overlayReturn.volumeReturnMode : ModeLock);
    overlayReturn.volumeReturnMode = ModeLock;
    if (overOwnScreen) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        EnsureScreenTimer(0);
    } else {
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(Self(), SW_HIDE);
    }
    ReloadBackground();
    CloseInCallPhone();
}

void ShutDown2Normal(SliderExit exit)
{
    if (lockState.screenMode != ModeShutDown) return;
    HWND front = overlayReturn.savedForegroundWindow;
    if (logEnabled) LogPrintf(u"ShutDown2Normal %0X slide=%0X", LogHandle(front), LogHandle(Self()));
    // Slides out while the mode is still ModeShutDown and the pictures released further down are
    // still loaded.
    if (exit == SliderExit::Animated) AnimateShutDown(1, -1);
    if (front != nullptr && IsWindowVisible(front)) ShowInFront(front);
    // With its own window saved, the lock screen stays up and gets its display timers back; with
    // another window or none it is hidden.
    if (front == Self()) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
    } else {
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(Self(), SW_HIDE);
    }
    KillTimer(Self(), SHUTDOWN_TIMER);
    SetScreenMode(overlayReturn.previousScreenMode);
    overlayReturn.previousScreenMode = ModeLock;
    overlayReturn.savedForegroundWindow = nullptr;

    powerOffPictures.cancelLabel.Reset(true);
    powerOffPictures.button.Reset(true);
    powerOffPictures.curtain.Reset(true);
    ReloadBackground();
    if (!lockSettings.NoSoftKey) {
        // Without the picture the built-in knob comes back, not an empty one.
        if (!LoadGfxImage(sliderPictures.knob, u"arrows.png")) sliderPictures.knob.Reset(true);
        // Has to follow the load above: the width comes from the knob picture now in place, and
        // ResetSliderText centres the text with it.
        SetKnobWidth();
    }
    LockScreenLayout& l = lockLayout;
    // The bar starts 47 scaled pixels above the bottom edge, and text and knob are centred in its
    // height. Unscaled on a screen 320 pixels high, sliderY is 273, and a knob 30 high in a bar 34
    // high starts at 275.
    l.sliderY = screenHeight - ScaleValue(47);
    l.sliderTextY = l.sliderY + (SliderBarHeight() - sliderPictures.text[0].height) / 2;
    l.knobY = l.sliderY + (SliderBarHeight() - KnobHeight()) / 2;

    callScreen.singleButtonPressed = 0;
    ResetSliderText();
    PostToTarnel(suite::WM_PowerOffSlider, 1, 0);
    if (logEnabled) LogPrintf(u"ShutDown2Normal End");
}

void AllToNormal()
{
    // The order matters, because a closer can bring back a mode that a later one handles. If the
    // slider had opened over the ringer volume and that over a reminder, the mode goes from
    // ModeShutDown to ModeRingerVolume, then ModeReminder, then ModeLock, provided the lock screen
    // is active.
    ShutDown2Normal(SliderExit::Animated);
    VolumeControl2Normal();
    BusySms2Normal();
    Notify2Normal();
    Msg2Normal();
    Tasks2Normal();
    MissedCalls2Normal();
}

bool RemoveMessageNotification()
{
    // Kinds above MessageEmail share its row.
    const int kind = lockState.messageKind <= MessageEmail ? lockState.messageKind : MessageEmail;
    const MessageClass& messageClass = MessageClasses[kind];
    WCHAR path[MAX_PATH];
    FormatString(path, MAX_PATH, u"%s\\%s", kNotificationsKey, messageClass.text);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // Room for 20 characters and the terminator; a longer subkey name makes the enumeration fail
    // and the function return false.
    WCHAR name[21] = {};
    DWORD nameSize = 21;
    LONG result = RegEnumKeyEx(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return false;
    // The subkey's name is the notification's ID in decimal, so "17" becomes 17.
    const DWORD id = static_cast<DWORD>(wcstoul(name, nullptr, 10));
    SHNotificationRemove(&messageClass.clsid, id);
    if (logEnabled) LogPrintf(u"Remove Notification %d(%0X)", static_cast<int>(id), messageClass.clsid.Data1);
    return true;
}

void DismissReminderBubble()
{
    HWND bubble = FindWindow(u"WinCENotify", u"WinCENotify");
    if (bubble != nullptr) PostMessage(bubble, WM_COMMAND, ReminderDismissCommand, ReminderDismissSource);
}
