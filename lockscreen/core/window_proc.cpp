/*
 * Receives the window's messages and passes them to the functions that act on them.
 * KelvoWindowProc handles the system messages first, sends WM_TIMER to OnTimer, offers the rest to
 * OnServiceMessage and leaves what is still unclaimed to DefWindowProc. Most relays of phone state
 * store the new value, write a log line and then ask for the screen timer, so that the animation
 * finds the new value in place. State kept here is small: the status icons, the network type and
 * the flag for an offered busy SMS.
 */
#include "lockscreen/core/window_proc.h"

#include "foundation/log.h"
#include "foundation/messages.h"
#include "foundation/status.h"
#include "lockscreen/core/backlight.h"
#include "lockscreen/core/emergency_dialer.h"
#include "lockscreen/core/frame.h"
#include "lockscreen/core/input.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/pin_pad.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/settings.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/texts.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/core/unread_row.h"
#include "lockscreen/core/view_timers.h"
#include "lockscreen/core/wallpaper.h"
#include "lockscreen/panels/alarm.h"
#include "lockscreen/panels/appointments.h"
#include "lockscreen/panels/clock.h"
#include "lockscreen/panels/dialing.h"
#include "lockscreen/panels/incoming_call.h"
#include "lockscreen/panels/info_column.h"
#include "lockscreen/panels/music_panel.h"
#include "lockscreen/panels/popup_views.h"
#include "lockscreen/panels/power_off.h"
#include "lockscreen/panels/status_bar.h"
#include "lockscreen/panels/volume.h"
#include "lockscreen/panels/weather.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/window.h"

namespace {

// No animation starts while the service keeps the display off.
void Notify(LPARAM screenOff) { EnsureScreenTimer(static_cast<BYTE>(screenOff != 0)); }

// A relay of the phone's state: its log line, then the animation.
void Relayed(LPCWSTR name, LPARAM screenOff)
{
    if (logEnabled) LogPrintf(u"%s", name);
    // For these relays lParam says whether the display is off, and any value but 0 is passed on as
    // 1.
    Notify(screenOff);
}

// A relayed count with its log line, then the animation.
void CountRelayed(LPCWSTR format, WPARAM count, LPARAM screenOff)
{
    if (logEnabled) LogPrintf(format, static_cast<int>(count));
    Notify(screenOff);
}

// A window timer repeats until it is killed. The timers meant to fire once are therefore killed
// here before their handler runs, which also lets the handler start the same timer again without
// losing it; the repeating ones are passed on without a kill.
void OnTimer(UINT_PTR id)
{
    HWND self = program.mainWindow;
    switch (id) {
    case OFF_LCD_TIMER:
        KillTimer(self, id);
        CheckBacklight(false);
        break;
    case AC_OFF_LCD_TIMER:
        KillTimer(self, id);
        CheckBacklight(true);
        break;
    case SCREEN_TIMER: ScreenTimerTick(); break;
    case CLOCK_TIMER: UpdateClock(0); break;
    case STARTING_TIMER:
        KillTimer(self, id);
        if (logEnabled) LogPrintf(u"WM_Starting");
        // The lock screen comes in before the prompt is loaded, since the prompt is shown over it.
        FadeInStart(LockEntry::SlidingIn);
        // A call just ignored on the locked phone: the busy SMS is offered
        // over the lock screen, once.
        if (callScreen.busySmsOffered) {
            // Cleared before the prompt loads, so that the next STARTING_TIMER does not offer it
            // again.
            callScreen.busySmsOffered = 0;
            LoadBusySmsPrompt(ModeBusySms);
        }
        break;
    case CALL_CLOCK_TIMER: UpdateStatusTime(); break;
    case RESET_LAST_CALL_TIMER:
        KillTimer(self, id);
        FadeOutLastCallLine();
        break;
    case VOLUME_CONTROL_TIMER:
        KillTimer(self, id);
        VolumeControl2Normal();
        break;
    case ANSWER_CALL_TIMER:
        KillTimer(self, id);
        AnswerCall();
        break;
    case IGNORE_CALL_TIMER:
        KillTimer(self, id);
        Ignore(VK_TSOFT2);
        break;
    case BUSY_SMS_TIMER:
        KillTimer(self, id);
        // The offer is made by this timer, so the flag is dropped first; otherwise a later
        // STARTING_TIMER would make the same offer a second time.
        callScreen.busySmsOffered = 0;
        OfferBusySmsPrompt();
        break;
    case PROMPT_TIMER:
        KillTimer(self, id);
        EndBusySmsPrompt();
        break;
    // Not killed here: ReminderViewTick counts its ticks and stops the timer itself, as do the
    // message view's and the two repeat timers' ticks.
    case REMINDER_VIEW_TIMER: ReminderViewTick(); break;
    case REMINDER_CLOSE_TIMER:
        KillTimer(self, id);
        // A single shot, unlike the view timer above; it closes the reminder view if that is still
        // the current mode.
        ReminderViewExpired();
        break;
    case MESSAGE_VIEW_TIMER: MessageViewTick(); break;
    case REPEAT_LOCK_TIMER: RepeatLockTick(); break;
    case REPEAT_CALLER_LOCK_TIMER: RepeatCallerLockTick(); break;
    case EMERGENCY_CALL_TIMER: OnEmergencyCallTimer(); break;
    case SHUTDOWN_TIMER:
        KillTimer(self, id);
        ShutDown2Normal(SliderExit::Animated);
        break;
    case PIN_WAIT_TIMER: PinWaitTick(); break;
    default: break;
    }
}

// True when the message was one of the service's.
bool OnServiceMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace suite;
    // Cases that a setting switches off still break and return true, so the message counts as
    // handled and does not go on to DefWindowProc.
    switch (message) {
    case WM_UpdateBattery:
        UpdateBattery(static_cast<int>(wParam), static_cast<int>(lParam));
        // lParam is the power line here, not the display-off flag.
        Relayed(u"WM_UpdateBattery", 0);
        break;
    case WM_PowerOff: PowerOff(); break;
    case WM_EndCaller: CallEndedByService(wParam); break;
    case WM_CHANGE_PHONESIGNALSTRENGTH:
        // The value is stored before Relayed asks for the screen timer; in the opposite order a
        // frame could still show the old level.
        SetSignalLevel(static_cast<DWORD>(wParam));
        Relayed(u"WM_CHANGE_PHONESIGNALSTRENGTH", lParam);
        break;
    case WM_CHANGE_PHONEMISSEDCALLS: MissedCallsRelayed(wParam, lParam); break;
    case WM_CHANGE_MESSAGINGSMSUNREAD:
        SetUnreadCount(SlotSms, wParam);
        CountRelayed(u"WM_CHANGE_MESSAGINGSMSUNREAD %d", wParam, lParam);
        // With no unread SMS left, a message picked earlier has nothing to refer to and is
        // dropped. The e-mail and reminder counts do the same at 0.
        if (wParam == 0) ForgetMessagePick(MessageSms);
        break;
    case WM_CHANGE_MESSAGINGMMSUNREAD:
        // With MMS switched off the count is not stored either, so the slot keeps the value it
        // had.
        if (!lockSettings.ShowMMS) break;
        SetUnreadCount(SlotMms, wParam);
        Relayed(u"WM_CHANGE_MESSAGINGMMSUNREAD", lParam);
        break;
    case WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD:
        SetUnreadCount(SlotVoicemail, wParam);
        Relayed(u"WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD", lParam);
        break;
    case WM_CHANGE_MESSAGINGTOTALEMAILUNREAD:
        SetUnreadCount(SlotEmail, wParam);
        CountRelayed(u"WM_CHANGE_MESSAGINGTOTALEMAILUNREAD %d", wParam, lParam);
        if (wParam == 0) ForgetMessagePick(MessageEmail);
        break;
    case WM_TalkingChanged: OnTalkingChanged(); break;
    case WM_CHANGE_SN_PHONEOPERATORNAME:
        UpdateOperatorName();
        Relayed(u"WM_CHANGE_SN_PHONEOPERATORNAME", lParam);
        break;
    case WM_CHANGE_NEXTALARM:
        if (!lockSettings.ShowAlarm) break;
        LoadNextAlarm();
        // The layout follows the load, because LoadNextAlarm may have added the alarm line or
        // emptied it, and the column has to be arranged for the result.
        LayoutInfoColumn();
        Relayed(u"Change Next Alarm", lParam);
        break;
    case WM_StopAllTimer:
        if (logEnabled) LogPrintf(u"WM_StopAllTimer");
        KillAllTimer(DisplayAfter::Awake);
        break;
    case WM_Unlocked: UnlockAskedByService(wParam); break;
    case WM_Dialing: OnDialing(); break;
    case WM_CHANGE_TASKSACTIVE:
        SetUnreadCount(SlotTasks, wParam);
        Relayed(u"WM_CHANGE_TASKSACTIVE", lParam);
        break;
    case WM_CHANGE_SN_PHONERINGER:
        UpdateProfileIcon();
        Relayed(u"WM_CHANGE_SN_PHONERINGER", lParam);
        break;
    case WM_CHANGE_SN_BLUETOOTH:
        // wParam holds bits, not a count: this icon looks at 0x01 and the Wi-Fi icon below at
        // 0x02. A value of 3 would light either one, while 2 clears Bluetooth. Storing 0 removes
        // the icon.
        statusIcons[IconBluetooth] = (wParam & 0x01) ? GlyphBluetooth : 0;
        Relayed(u"WM_CHANGE_SN_BLUETOOTH", lParam);
        break;
    case WM_CHANGE_SN_WIFI:
        statusIcons[IconWifi] = (wParam & 0x02) ? GlyphWifi : 0;
        Relayed(u"WM_CHANGE_SN_WIFI", lParam);
        break;
    case WM_RunCaller: ShowCallScreen(wParam, lParam); break;
    case WM_UpdateLastCall: UpdateLastCall(wParam, lParam); break;
    case WM_ChangeWallpaper: NextWallpaper(); break;
    case WM_CHANGE_BT_HEADPHONE:
        // Three messages write this one headset slot: this one, WM_CHANGE_BT_MSHEADPHONE and
        // WM_CHANGE_HEADPHONE. The latest to arrive decides the icon, and a 0 from any of them
        // clears it.
        statusIcons[IconHeadset] = wParam != 0 ? GlyphBluetoothHandsFree : 0;
        Relayed(u"WM_CHANGE_BT_HEADPHONE", lParam);
        break;
    case WM_CHANGE_WALLPAPERPATH: WallpaperPathChanged(); break;
    case WM_CHANGE_CONNECTIONSCOUNT:
        statusIcons[IconData] = wParam != 0 ? GlyphData : 0;
        // The operator line is refreshed along with the data icon, before the animation is asked
        // for.
        UpdateOperatorName();
        Relayed(u"WM_CHANGE_CONNECTIONSCOUNT", lParam);
        break;
    case WM_CHANGE_MUSICTITLE: UpdateMusicTitle(); break;
    case WM_CHANGE_MUSICALBUM: UpdateMusicAlbum(); break;
    case WM_CHANGE_MUSICSTATUS: SetMusicStatus(wParam); break;
    case WM_CHANGE_MUSICVOLUME: SetMusicVolume(wParam); break;
    case WM_CHANGE_USERWEATHER:
        // Under any other setting the relay has no effect, and the weather already loaded stays.
        if (lockSettings.ShowWeather == 5) LoadUserWeather();
        break;
    case WM_CHANGE_BT_MSHEADPHONE:
        // Stereo is tested first and wins when both bits are set: 0x14 shows the stereo glyph,
        // 0x10 the hands-free one, and 0x01 none.
        statusIcons[IconHeadset] = (wParam & 0x04)   ? GlyphBluetoothStereo
                                   : (wParam & 0x10) ? GlyphBluetoothHandsFree
                                                     : 0;
        Relayed(u"WM_CHANGE_BT_MSHEADPHONE", lParam);
        break;
    case WM_PlayLockSound: PlayLockSound(); break;
    case WM_CHANGE_FLEXMAILUNREAD:
        SetUnreadCount(SlotFlexMail, wParam);
        Relayed(u"WM_CHANGE_FLEXMAILUNREAD", lParam);
        break;
    case WM_CHANGE_WLMUNREAD:
        SetUnreadCount(SlotWindowsLive, wParam);
        Relayed(u"WM_CHANGE_WLMUNREAD", lParam);
        break;
    case WM_VolumeControl: VolumeOverlayRequested(wParam); break;
    case WM_CHANGE_CELLSYSTEMCONNECTED:
        // Stored ahead of UpdateOperatorName so that the new type is in place when the line is
        // made. The cast keeps the low eight bits of wParam.
        networkType = static_cast<BYTE>(wParam);
        UpdateOperatorName();
        Relayed(u"WM_CHANGE_CELLSYSTEMCONNECTED", lParam);
        break;
    case WM_CHANGE_ACTIVESYNC:
        // Unlike the relays around it, this one does not ask for the screen timer here.
        SetActiveSync(wParam);
        if (logEnabled) LogPrintf(u"Active Sync %d", static_cast<int>(wParam));
        break;
    case WM_CHANGE_OWNERINFO: UpdateOwnerLine(); break;
    case WM_UPDATEAPPOINTMENT:
        if (logEnabled) LogPrintf(u"WM_UPDATEAPPOINTMENT");
        if (!lockSettings.ShowAppointment) break;
        // Appointments are read before the column is laid out, and the layout is done before the
        // animation is asked for, so a frame does not mix old places with new entries.
        GetAP();
        LayoutInfoColumn();
        Notify(lParam);
        break;
    case WM_TarnelLocked: ServiceLockStateChanged(wParam, lParam); break;
    // This message and the next share one handler; the first argument alone tells the animated
    // switch-off from the plain one.
    case WM_BACKLIGHT_OFF: BacklightOffRequested(true, lParam); break;
    case WM_BACKLIGHT_OFF_NOANIM: BacklightOffRequested(false, lParam); break;
    case WM_CHANGE_INCOMINGPROPNAME: IncomingPropertyRelayed(); break;
    case WM_PowerButtonHangUp: PowerButtonHungUp(); break;
    case WM_Relock: AllowRelock(); break;
    case WM_CHANGE_HEADPHONE:
        statusIcons[IconHeadset] = wParam != 0 ? GlyphHeadset : 0;
        Relayed(u"WM_CHANGE_HEADPHONE", lParam);
        break;
    case WM_CHANGE_REMINDER:
        SetUnreadCount(SlotReminder, wParam);
        Relayed(u"WM_CHANGE_REMINDER", lParam);
        if (wParam == 0) ForgetReminderPick();
        break;
    case WM_LOCK_PASSWORD: LockWithPassword(); break;
    // This closes other views and starts a timer; the reminder itself is loaded later, when
    // REMINDER_VIEW_TIMER reaches OnTimer. WM_ShowMessage works the same way with
    // MESSAGE_VIEW_TIMER.
    case WM_ShowNotification: ShowNotification(wParam); break;
    case WM_ShowMessage: ShowMessage(wParam); break;
    case WM_CHANGE_INCOMINGNAME: IncomingNameRelayed(); break;
    case WM_RepeatLock: RepeatLock(RepeatLockPeriod); break;
    case WM_CallDisconnected: OnCallDisconnected(); break;
    case WM_CallBusy: OnCallBusy(); break;
    case WM_PowerOffSlider: PowerOffSliderRequested(wParam); break;
    // False tells KelvoWindowProc that the message is not the service's. A new service message
    // without a case here would end up in DefWindowProc.
    default: return false;
    }
    return true;
}

}  // namespace

LRESULT KelvoWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE: WindowActivated(wParam, lParam); return 0;
    case WM_SETFOCUS: WindowFocused(wParam); return 0;
    case WM_KILLFOCUS: WindowFocusLost(); return 0;
    // Nothing is painted, but the region must be marked valid, or Windows would keep sending
    // WM_PAINT.
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    // A result of 1 reports the background as erased, so Windows does not fill it over what the
    // handlers drew straight into the display.
    case WM_ERASEBKGND: return 1;
    case WM_SETTINGCHANGE: ScreenSettingChanged(wParam); return 0;
    case WM_KEYDOWN: KeyDownMessage(static_cast<UINT>(wParam)); return 0;
    case WM_KEYUP: KeyUpMessage(static_cast<UINT>(wParam)); return 0;
    // Any of the three buttons counts as the pen touching the screen.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: PenDownMessage(lParam); return 0;
    case WM_MOUSEMOVE: PenMoveMessage(lParam); return 0;
    case WM_LBUTTONUP: PenUpMessage(lParam); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_CLOSE:
    // Returning 0 keeps WM_CLOSE from DefWindowProc, which would destroy the window itself; that
    // is left to CloseLockScreen, which gets the message to tell the two cases apart.
    case WM_DESTROY: CloseLockScreen(message, wParam); return 0;
    default: break;
    }
    // Asked after the system messages, so a service message must not share a number with any case
    // above.
    if (OnServiceMessage(message, wParam, lParam)) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}
