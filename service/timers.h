// The service window's timer ids. They are the service's own: the other
// programs number their timers independently.
#pragma once

#include "platform/types.h"

constexpr UINT_PTR LAUNCH_GUARD_TIMER = 1025;        // 1000 ms after starting kelvo: find its window
constexpr UINT_PTR RELAUNCH_TIMER = 1027;            // 800 ms after WM_RefreshSetting: start kelvo hidden
constexpr UINT_PTR UNKNOWN_CALLER_TIMER = 1029;      // "DelayUnknownCallerMS" after a call is offered
constexpr UINT_PTR TAPI_REINIT_TIMER = 1031;         // 100 ms after a data call ended: set the line up again
constexpr UINT_PTR WALLPAPER_TIMER = 1032;           // "WallpaperChangeTime" minutes
constexpr UINT_PTR CLOSE_BOX_TIMER = 1033;           // 2000 ms: close the closing box and the service
constexpr UINT_PTR WAKE_UP_DELAY_TIMER = 1034;       // WM_WakeUpDelay: "WakeUpDelayMS" after the display came on
constexpr UINT_PTR APPOINTMENT_TIMER = 1036;         // debounce of calendar changes
constexpr UINT_PTR DELAY_UNLOCKED_TIMER = 1037;      // WM_DelayUnlocked: "WakeUpDelayMS" + 1000 ms
constexpr UINT_PTR TURN_ON_HOOK_LATER_TIMER = 1038;  // WM_TurnOnHookLater: 1000 ms after a call
constexpr UINT_PTR MUSIC_GUARD_TIMER = 1040;         // keeps kelvo in front of a music player started while locked
constexpr UINT_PTR HOME_SCREEN_TIMER = 1041;         // 6000 ms after the home screen closed while locked
constexpr UINT_PTR REMINDER_TIMER = 1042;            // 1000 ms after a reminder change
constexpr UINT_PTR PASSWORD_TIMER = 1043;            // every 1000 ms until kelvo takes WM_LOCK_PASSWORD
constexpr UINT_PTR EMAIL_PREVIEW_TIMER = 1044;       // 3000 ms after a new e-mail count
constexpr UINT_PTR POWER_BUTTON_TIMER = 1045;        // 0 or 500 ms after the power button
constexpr UINT_PTR BOOT_DELAY_TIMER = 1046;          // "DelayBootUpMS" after a boot
constexpr UINT_PTR SLEEP_END_TIMER = 1047;           // 2000 ms after the sleep timer fired
constexpr UINT_PTR SHELL_SUBCLASS_TIMER = 1048;      // 0 ms: subclassing asked for by another thread
constexpr UINT_PTR KELVO_RETRY_TIMER = 1049;         // once a minute while the cover shows: kelvo again
constexpr UINT_PTR INCOMING_SEARCH_TIMER = 1060;     // every 100 ms while the phone's incoming dialog is looked for

constexpr UINT kLaunchGuardMs = 1000;
constexpr UINT kRelaunchMs = 800;
constexpr UINT kCloseBoxMs = 2000;
constexpr UINT kAppointmentWatchMs = 3000;
constexpr UINT kAppointmentStoreMs = 3500;
constexpr UINT kTurnOnHookLaterMs = 1000;
constexpr UINT kReminderMs = 1000;
constexpr UINT kPasswordRetryMs = 1000;
constexpr UINT kEmailPreviewMs = 3000;
constexpr UINT kKelvoRetryMs = 60000;
