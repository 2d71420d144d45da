// The suite's private messages: every WM_APP-range message between kelvo
// (K), Tarnel2 (T), KelvoSettings (S) and KelvoC (B), numbered and named as
// the service's message table has them. Each comment says who sends it to
// whom and what wParam / lParam carry; "watch" is a registry change
// notification (wParam the new value, masked where the watch has a mask),
// "screenOff" the service's display-off flag. Each program numbers its own
// window's messages: the same number sent to another program's window can
// mean something else there (the settings program's own watches, the phone
// program's keys, below).
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace suite {

constexpr UINT WM_FindSlideWnd = 0x8001;  // outside -> T; -
constexpr UINT WM_OffDisplay = 0x8002;    // K -> T; 0 / 0
constexpr UINT WM_UpdateBattery =
    0x8003;  // T -> K, clients, the window in wParam of 0x8024, "ZqV"; percent 0..100 / 1 on external power
constexpr UINT WM_BroadcastBattery = 0x8004;                      // K -> T; 0 / 0
constexpr UINT WM_PowerOff = 0x8005;                              // T -> K; also accepted by T; 0 / screenOff
constexpr UINT WM_PhoneKey = 0x8006;                              // K -> T; T power thread -> T; virtual key / 0
constexpr UINT WM_EndCaller = 0x8008;                             // T -> K; 1 back to the lock screen, 0 otherwise / 0
constexpr UINT WM_ResumeCaller = 0x8009;                          // K -> T; 0 / 0
constexpr UINT WM_CHANGE_PHONESIGNALSTRENGTH = 0x800A;            // watch -> T -> K, clients; strength /
constexpr UINT WM_CHANGE_PHONEMISSEDCALLS = 0x800B;               // watch -> T -> K; count /
constexpr UINT WM_CHANGE_MESSAGINGSMSUNREAD = 0x800C;             // watch -> T -> K; count /
constexpr UINT WM_CHANGE_MESSAGINGMMSUNREAD = 0x800D;             // watch -> T -> K; count /
constexpr UINT WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD = 0x800E;  // watch -> T -> K; count /
constexpr UINT WM_CHANGE_MESSAGINGTOTALEMAILUNREAD = 0x800F;      // watch -> T -> K; count /
constexpr UINT WM_CHANGE_APPOINTMENTS = 0x8010;                   // watch -> T; /
constexpr UINT WM_TalkingChanged = 0x8011;                        // T -> T; T -> K; 0 / 0 (to K screenOff)
constexpr UINT WM_PhoneIncoming = 0x8012;                         // T -> T; 0 / 0
constexpr UINT WM_CHANGE_SN_PHONEOPERATORNAME = 0x8013;           // watch -> T -> K, clients; /
constexpr UINT WM_CHANGE_NEXTALARM = 0x8016;                      // watch -> T -> K; /
constexpr UINT WM_StopAllTimer = 0x8017;                          // T -> K (post or send); 0 /
constexpr UINT WM_Unlocked = 0x8018;  // K -> T (send); T -> K; 0 / 0; T -> K: 1 when the charger was just connected
constexpr UINT WM_Locked = 0x8019;    // K -> T; T -> T; 0 / 0
constexpr UINT WM_Dialing = 0x801A;   // T -> T; T -> K; 0 / 0 (to K screenOff)
constexpr UINT WM_CHANGE_TASKSACTIVE = 0x801C;       // watch -> T -> K; count /
constexpr UINT WM_DialingKey = 0x801D;               // K -> T; virtual key 0x71 or 0x73 / 0
constexpr UINT WM_CHANGE_SN_PHONERINGER = 0x801E;    // watch -> T -> K, clients; /
constexpr UINT WM_CHANGE_SN_BLUETOOTH = 0x801F;      // watch -> T -> K, clients; bit 0 /
constexpr UINT WM_CHANGE_SN_WIFI = 0x8020;           // watch -> T -> K, clients; bit 1 /
constexpr UINT WM_RunCaller = 0x8021;                // T -> K; T's window, or the phone Dialog for dialing / CallKind
constexpr UINT WM_RequestStatus = 0x8023;            // K -> T; screen width / screen height (not read by the service)
constexpr UINT WM_RequestBattery = 0x8024;           // S, B -> T; asking window / 0
constexpr UINT WM_UpdateLastCall = 0x8025;           // T -> K; phone Dialog / CallKind
constexpr UINT WM_ChangeWallpaper = 0x8026;          // T -> K; 0 / screenOff
constexpr UINT WM_CHANGE_BT_HEADPHONE = 0x8027;      // watch -> T -> K, clients; profile mask AND 9 /
constexpr UINT WM_RequestBatteryZqV = 0x8028;        // outside -> T; -
constexpr UINT WM_StopWallpaperTimer = 0x8029;       // outside -> T; -
constexpr UINT WM_CHANGE_WALLPAPERPATH = 0x802A;     // watch -> T -> K; /
constexpr UINT WM_RefreshSetting = 0x802B;           // outside -> T; -
constexpr UINT WM_CHANGE_CONNECTIONSCOUNT = 0x802C;  // watch -> T -> K, clients; count /
constexpr UINT WM_CHANGE_MUSICTITLE = 0x802D;        // watch -> T -> K; /
constexpr UINT WM_CHANGE_MUSICALBUM = 0x802E;        // watch -> T -> K; /
constexpr UINT WM_CHANGE_MUSICSTATUS = 0x802F;       // watch -> T -> K; status /
constexpr UINT WM_CHANGE_MUSICVOLUME = 0x8030;       // watch -> T -> K; volume /
constexpr UINT WM_CHANGE_USERWEATHER = 0x8031;       // watch -> T -> K; /
constexpr UINT WM_RegisterClient = 0x8032;           // S, B -> T; client window / 0
constexpr UINT WM_UnregisterClient = 0x8033;         // S, B -> T; client window / 0
constexpr UINT WM_CHANGE_BT_MSHEADPHONE = 0x8034;    // watch -> T -> K, clients; Bluetooth AND 4 /
constexpr UINT WM_PlayLockSound = 0x8035;            // T -> K; K -> K; 0 /
constexpr UINT WM_CHANGE_FLEXMAILUNREAD = 0x8036;    // watch -> T -> K; /
constexpr UINT WM_CHANGE_WLMUNREAD = 0x8037;         // watch -> T -> K; count /
constexpr UINT WM_VolumeControl = 0x8038;            // K -> T; T -> K; 1 open, 0 closed / 0
constexpr UINT WM_Vibrate = 0x803D;                  // K -> T; milliseconds / 0
constexpr UINT WM_CHANGE_CELLSYSTEMCONNECTED = 0x8042;  // watch -> T -> K, clients; bits /
constexpr UINT WM_CHANGE_ACTIVESYNC = 0x8043;           // watch -> T -> K; syncing /
constexpr UINT WM_CHANGE_DEVICELOCK = 0x8044;           // watch -> T; state /
constexpr UINT WM_CHANGE_OWNERINFO = 0x8045;            // watch -> T -> K; /
constexpr UINT WM_UPDATEAPPOINTMENT = 0x8046;           // T -> K; 0 / screenOff
constexpr UINT WM_CHANGE_STYLUSOUT = 0x8047;            // watch -> T; stylus state /
constexpr UINT WM_CallerHidden = 0x8048;                // K -> T; 0 / 0
constexpr UINT WM_TarnelLocked = 0x8049;                // T -> K; 1 locked, 0 unlocked / screenOff
constexpr UINT WM_BACKLIGHT_OFF = 0x804A;               // T -> K; 0 / screenOff
constexpr UINT WM_BACKLIGHT_OFF_NOANIM = 0x804B;        // T -> K (send); 0 / 0
constexpr UINT WM_CHANGE_INCOMINGPROPNAME = 0x804C;     // watch -> T -> K; /
constexpr UINT WM_PowerButtonHangUp = 0x804D;           // T -> K; 0 / 0
constexpr UINT WM_Relock = 0x804E;                      // T -> K; 0 / screenOff
constexpr UINT WM_CHANGE_HEADPHONE = 0x804F;            // watch -> T -> K, clients; headset /
constexpr UINT WM_CHANGE_BT_MSHEADSET = 0x8050;         // watch -> T; Bluetooth AND 0x10 /
constexpr UINT WM_CHANGE_REMINDER = 0x8051;             // T -> T (timer 1042); T -> K; count /
constexpr UINT WM_LOCK_PASSWORD = 0x8052;               // T -> K; 0 / screenOff
constexpr UINT WM_ShowNotification = 0x8053;            // T -> K; K -> K; count /
constexpr UINT WM_ShowMessage = 0x8054;                 // T -> K; K -> K; 0 SMS, 1 MMS, 2 e-mail /
constexpr UINT WM_CHANGE_INCOMINGNAME = 0x8055;         // watch -> T -> K; /
constexpr UINT WM_RepeatLock = 0x8056;                  // T -> K; 0 / screenOff
constexpr UINT WM_CHANGE_REMINDERSACTIVE = 0x8057;      // watch -> T; /
constexpr UINT WM_OpenMessage = 0x8058;                 // K -> T; 2 SMS, 3 MMS, 4 e-mail / 0
constexpr UINT WM_DtmfTone = 0x8059;                    // K -> T; key character / 0
constexpr UINT WM_CallDisconnected = 0x805A;            // T -> K; 0 / screenOff
constexpr UINT WM_DialerActive = 0x805B;                // K -> T; 1 open, 0 closed / 0
constexpr UINT WM_MakePhoneCall = 0x805C;               // K -> T; 0 / 0
constexpr UINT WM_DropCall = 0x805D;                    // K -> T; 0 / 0
constexpr UINT WM_CallBusy = 0x805E;                    // T -> K; 0 / screenOff
constexpr UINT WM_PowerOffSlider = 0x805F;  // K -> T; T -> K (send); K -> T: 0 opened, 1 closed; T -> K: 1 / 0
constexpr UINT WM_ShutDown = 0x8060;        // K -> T (send); 0 / 0
constexpr UINT WM_ADD_SLEEPTIMER = 0x8061;  // S -> T; 0 / 0
constexpr UINT WM_PickContent = 0x8062;     // S -> B; B -> S; PickMode / 0
// K -> T while locked: another window took the front; that window / 0.
constexpr UINT WM_LostForeground = 0x8063;

// The calendar store's notifications to the service (and kelvo's copy of the last).
constexpr UINT PIM_ITEM_CREATED_REMOTE = 0x8105;
constexpr UINT PIM_ITEM_DELETED_REMOTE = 0x8106;
constexpr UINT PIM_ITEM_CHANGED_REMOTE = 0x8107;

// The settings window's own registry watches: to KelvoSettings' window
// these numbers mean its watches, not the service's messages of the same
// numbers (WM_CHANGE_WALLPAPERPATH is the same value under both).
constexpr UINT WM_CHANGE_LOCKSOUND = 0x8028;       // watch "LockSound" -> S; /
constexpr UINT WM_CHANGE_UNLOCKSOUND = 0x8029;     // watch "UnlockSound" -> S; /
constexpr UINT WM_CHANGE_WALLPAPERLPATH = 0x802B;  // watch "WallpaperL" -> S; /
constexpr UINT WM_CHANGE_LOCKRECORD = 0x8070;      // watch of the service's lock record -> S; /

// KelvoC's own window: the platform's and the device makers' notifications.
constexpr UINT WM_NavWheel = 0x4C8;         // the navigation wheel -> B; direction AND 0xF00 / -
constexpr UINT WM_CHANGE_GSENSOR = 0x803C;  // the G-sensor's watch -> B; orientation value /
constexpr UINT WM_FILECHANGEINFO = 0x8101;  // shell change notification -> B; - / the event's record

// Messages for windows outside the four programs.
constexpr UINT WM_PhoneDialKey = 0x8003;       // K -> "MSCprog"; key character ('w' as '*', 'x' as '#') / 0
constexpr UINT WM_PhoneShowCallLog = 0x801A;   // K -> "MSCprog"; 0 / 0: opens the call log
constexpr UINT WM_SoftKeyPressState = 0xC001;  // T -> the incoming dialog's soft-key bar; 1 before, 0 after / that bar
constexpr UINT WM_PhoneSkinErase = 0x5A9;      // phone -> its skin window; swallowed during a call

// The windows the programs find each other by: class and title are equal.
constexpr const char16_t* kKelvoWindow = u"Kelvo";
constexpr const char16_t* kServiceWindow = u"Tarnel2";
constexpr const char16_t* kSettingsWindow = u"KelvoSettings";
constexpr const char16_t* kBrowserWindow = u"KelvoC";
constexpr const char16_t* kMusicPlayerWindow = u"Tunara";
constexpr const char16_t* kZqvWindow = u"ZqV";
constexpr const char16_t* kPhoneWindowClass = u"MSCprog";

// ---- values the messages carry and the keys the programs share -----------------

// WM_RunCaller's and WM_UpdateLastCall's lParam: the kind of call.
enum CallKind : BYTE {
    CallNone = 0,
    CallIncomingLocked = 1,
    CallIncomingUnlocked = 2,
    CallWaiting = 3,
    CallDialing = 4,
};

// WM_OpenMessage's wParam: the messaging account to open.
enum OpenMessageKind : WPARAM {
    OpenSms = 2,
    OpenMms = 3,
    OpenEmail = 4,
};

// WM_COMMAND's wParam to the music player's window (lParam 0 unless given).
enum MusicCommand : WPARAM {
    MusicPlayPause = 301,
    MusicNext = 302,
    MusicPrevious = 303,
    MusicSetVolume = 304,  // lParam the volume 0..100
    MusicVolumeDone = 305,
    MusicStop = 306,
};

// WM_PickContent's wParam to KelvoC: the picker asked for.
enum PickMode : WPARAM {
    PickWallpaper = 0,
    PickWallpaperL = 1,
    PickLockSound = 2,
    PickUnlockSound = 3,
    PickTheme = 4,
};

// kelvo's window: above the start-up screen, never dragged; the service and
// kelvo make it topmost while a call screen or the PIN pad shows.
constexpr LONG_PTR kKelvoExStyle = WS_EX_ABOVESTARTUP | WS_EX_NODRAG;
constexpr LONG_PTR kKelvoTopmostExStyle = kKelvoExStyle | WS_EX_TOPMOST;

// Registry keys under HKEY_CURRENT_USER. The suite key holds the options
// (foundation/suite_options.h) and the data the service writes for kelvo.
constexpr const char16_t* kSuiteKey = u"Software\\Holvane\\Kelvo";
constexpr const char16_t* kExceptionsKey = u"Software\\Holvane\\Kelvo\\Exceptions";
constexpr const char16_t* kLaunchersKey = u"Software\\Holvane\\Kelvo\\ZqVEXE";
// The appointments the service exports, one sub-key "0", "1", ... each.
constexpr const char16_t* kAppointmentsKey = u"Software\\Holvane\\Kelvo\\Appointments";
// The newest unread SMS, MMS and e-mail, in the order of WM_ShowMessage's wParam.
constexpr const char16_t* kNewestMessageKeys[] = {u"Software\\Holvane\\Kelvo\\SMS", u"Software\\Holvane\\Kelvo\\MMS",
                                                  u"Software\\Holvane\\Kelvo\\Message"};
// Written by the music player, read by kelvo and the service.
constexpr const char16_t* kMusicPlayerKey = u"Software\\Holvane\\Tunara";

}  // namespace suite
