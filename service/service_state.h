// Tarnel2's run-time state: plain globals of the program, shared by the
// window thread and the worker threads without locks. Flags are single
// bytes or words; work crosses threads only by posted messages and window
// timers. The fields the power thread reads or writes beside the window
// thread are Shared: each read and write of them is whole. The battery
// level and the AC state are the window thread's; the power thread hands
// them over by WM_PowerStatus (service/power_notifications.h).
#pragma once

#include "foundation/messages.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "service/caller_lookup.h"
#include "service/incoming_dialog.h"
#include "service/phone_line.h"

#include <atomic>

struct IPOutlookApp;

// A flag or word that two threads read and write without a lock. Each read
// and write is whole (atomic, relaxed), as a byte or word is on the phone:
// a thread sees a value one of them wrote, and nothing else is ordered by
// it. Copying the state (a test's reset) copies the value.
template <typename T> class Shared {
public:
    constexpr Shared(T value = T{}) noexcept : value_(value) {}
    Shared(const Shared& other) noexcept : value_(other.Get()) {}
    Shared& operator=(const Shared& other) noexcept { return *this = other.Get(); }
    Shared& operator=(T value) noexcept
    {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const noexcept { return Get(); }
    T Get() const noexcept { return value_.load(std::memory_order_relaxed); }
    // Stores value and gives what was there: one of two threads gets each value.
    T Exchange(T value) noexcept { return value_.exchange(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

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

// How many starts of kelvo on a locked phone a minute may see.
constexpr size_t kLockedStartsPerMinute = 3;

// What keeps a lock screen on a locked phone (service/kelvo_watch.h): the
// thread that waits on kelvo's process, the starts it made, and the
// service's own cover.
struct KelvoWatchState {
    HANDLE thread;
    HANDLE stopEvent;
    // Set when nextProcess holds a process for the thread to wait on.
    HANDLE changedEvent;
    Shared<HANDLE> nextProcess;
    // The process of the kelvo window last found, not to be opened twice.
    Shared<DWORD> watchedPid;
    // Ticks of the last starts made while locked, the newest last.
    DWORD lockedStarts[kLockedStartsPerMinute];
    BYTE lockedStartCount;
    DWORD lastExitCode;
    Shared<HWND> cover;
};

struct ServiceState {
    HWND serviceWindow;
    Shared<HWND> kelvoWindow;
    WCHAR kelvoPath[MAX_PATH];
    WCHAR tunaraPath[MAX_PATH];
    // The title of the phone's incoming-call dialog.
    WCHAR incomingText[MAX_PATH];
    HWND incomingDialog;

    BYTE batteryLevel;
    BYTE acOnline;
    BYTE bluetoothOn;
    Shared<BYTE> launchingKelvo;
    Shared<BYTE> lockScreenUp;
    Shared<BYTE> displayOff;
    // The device woke into its password state; cleared by the next "on".
    Shared<BYTE> passwordStateSeen;
    // The last voice call's end.
    Shared<DWORD> lastDisconnectTick;

    Shared<HWND> clientWindows[kClientSlots];
    RelayedCounters counters;

    // The phone line, the phone's incoming dialog and the SIM's phonebook.
    PhoneLineState line;
    IncomingDialogState dialog;
    SimPhonebook sim;
    // The contact and calendar store, while logged on.
    IPOutlookApp* pimApp;

    // Call flags.
    Shared<BYTE> incoming;
    Shared<BYTE> dialing;
    Shared<BYTE> talking;
    suite::CallKind callKind;
    BYTE callerScreenPosted;
    BYTE callerScreenActive;
    BYTE unknownCallerPosted;
    BYTE propNameForwarded;
    BYTE deviceLock;

    BYTE dialerActive;
    Shared<BYTE> volumeOverlayShown;
    Shared<BYTE> powerOffSliderShown;
    BYTE stylusOut;
    DWORD reminderTick;
    Shared<DWORD> unlockTick;
    Shared<BYTE> delayedUnlockPending;
    Shared<BYTE> delayedUnlockCharger;
    // When the music guard began: it keeps kelvo in front for a while.
    DWORD musicGuardTick;

    // Set by the appointment export while it runs, and to ask it to stop;
    // the appointment thread and the window thread both use them.
    Shared<BYTE> exportRunning;
    Shared<BYTE> exportStopRequested;

    // What the settings load found out about the device.
    DWORD osMajorVersion;
    BYTE displayPowerSupported;

    // Unattended mode asked of the power manager (0 or 1).
    Shared<BYTE> unattendedCount;
    // The local time in whole minutes of the last wallpaper change.
    Shared<ULONGLONG> lastWallpaperMinute;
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
    KelvoWatchState kelvoWatch;
};

extern ServiceState service;
