// Tarnel2's run-time state: plain globals of the program, shared by the
// window thread and the worker threads without locks. Flags are single
// bytes or words; work crosses threads only by posted messages and window
// timers.
#pragma once

#include "foundation/messages.h"
#include "platform/registry.h"
#include "platform/types.h"

constexpr size_t kClientSlots = 10;
constexpr size_t kFlexMailStorages = 10;
// One handle per watch of the table and one per mail storage.
constexpr size_t kTableWatches = 37;
constexpr size_t kNotificationSlots = kTableWatches + kFlexMailStorages;
// The notification classes whose on-screen messages are held back while locked.
constexpr size_t kNotificationOptionClasses = 5;

// The counters the service relays, as last seen.
struct RelayedCounters {
    DWORD tasksActive;
    DWORD missedCalls;
    DWORD smsUnread;
    DWORD mmsUnread;
    DWORD voicemailUnread;
    DWORD emailUnread;
    DWORD flexMailUnread;
    DWORD messengerUnread;
    DWORD remindersActive;
    DWORD activeSyncSyncing;
    DWORD musicStatus;
    DWORD musicVolume;
    BYTE networkType;
    DWORD connectionsCount;
};

struct ServiceState {
    HWND serviceWindow;
    HWND kelvoWindow;
    WCHAR kelvoPath[MAX_PATH];
    WCHAR tunaraPath[MAX_PATH];
    // The title of the phone's incoming-call dialog.
    WCHAR incomingText[MAX_PATH];
    HWND incomingDialog;

    BYTE batteryLevel;
    BYTE acOnline;
    BYTE bluetoothOn;
    BYTE launchingKelvo;
    BYTE lockScreenUp;
    BYTE displayOff;
    // The device woke into its password state; cleared by the next "on".
    BYTE passwordStateSeen;
    // The last "on" transition the power thread looked at, and the last
    // voice call's end.
    DWORD lastOnTick;
    DWORD lastDisconnectTick;

    HWND clientWindows[kClientSlots];
    RelayedCounters counters;

    // Call flags.
    BYTE incoming;
    BYTE dialing;
    BYTE talking;
    suite::CallKind callKind;
    BYTE callerScreenPosted;
    BYTE callerScreenActive;
    BYTE unknownCallerPosted;
    BYTE propNameForwarded;
    BYTE deviceLock;

    BYTE dialerActive;
    BYTE volumeOverlayShown;
    BYTE powerOffSliderShown;
    BYTE stylusOut;
    DWORD reminderTick;
    DWORD unlockTick;
    BYTE delayedUnlockPending;
    BYTE delayedUnlockCharger;
    // When the music guard began: it keeps kelvo in front for a while.
    DWORD musicGuardTick;

    // Set by the appointment export while it runs, and to ask it to stop.
    BYTE exportRunning;
    BYTE exportStopRequested;

    // What the settings load found out about the device.
    DWORD osMajorVersion;
    BYTE displayPowerSupported;

    // Unattended mode asked of the power manager (0 or 1).
    BYTE unattendedCount;
    // The local time in whole minutes of the last wallpaper change.
    ULONGLONG lastWallpaperMinute;
    // The shell's notification options held back while locked.
    DWORD savedOptions[kNotificationOptionClasses];
    BYTE optionsSaved;
    BYTE optionsCleared;

    // The sleep timer's named events "Tarnel2Notify" and "TarnelNotifyStop".
    HANDLE sleepTimerEvents[2];
    HANDLE listenerThread;
    HANDLE powerThread;
    HANDLE powerStopEvent;
    HANDLE appointmentThread;
    HANDLE appointmentStopEvent;
    HANDLE appointmentRefreshEvent;
    HANDLE dtmfDoneEvent;
    HREGNOTIFY notifications[kNotificationSlots];
};

extern ServiceState service;
