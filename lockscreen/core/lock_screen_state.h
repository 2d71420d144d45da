// The lock screen's run-time state: what the window shows (the screen mode),
// whether it holds the device, the pending action, the knob, the counters of
// the window's timers and the values the service relays. One global, read
// and written on the window thread only.
#pragma once

#include "foundation/messages.h"
#include "platform/types.h"

#include <cstdint>

// What the window shows and which input applies.
enum ScreenMode : BYTE {
    ModeLock = 0,
    ModeIncomingCall = 1,
    ModeDialing = 2,
    ModeRingerVolume = 3,
    ModeInCallVolume = 4,
    ModePassword = 7,
    ModeEmergencyDialer = 8,
    ModeBusySms = 9,
    ModeBusySmsOverApp = 10,
    ModeReminder = 11,
    ModeMessage = 12,
    ModeShutDown = 13,
    ModeMissedCalls = 14,
    ModeTasks = 18,
};

// The action picked from an unread icon, run after unlocking.
enum PendingView : BYTE {
    PendingNone = 0,
    PendingReminder = 11,
    PendingMessage = 12,
    PendingMissedCalls = 14,
    PendingVoicemail = 15,
    PendingFlexMail = 16,
    PendingWindowsLive = 17,
    PendingTasks = 18,
};

enum MessageKind : BYTE {
    MessageSms = 0,
    MessageMms = 1,
    MessageEmail = 2,
};

// The nine unread counters, in the order the service relays them.
enum UnreadSlot : BYTE {
    SlotMissedCalls = 0,
    SlotVoicemail = 1,
    SlotSms = 2,
    SlotMms = 3,
    SlotEmail = 4,
    SlotFlexMail = 5,
    SlotWindowsLive = 6,
    SlotReminder = 7,
    SlotTasks = 8,
    UnreadSlotCount = 9,
};

enum EmergencyCallState : BYTE {
    EmergencyCalling = 2,
    EmergencyConnected = 6,
    EmergencyIdle = 8,
};

struct LockScreenState {
    // Start-up.
    BYTE startHidden = 0;
    BYTE starting = 1;  // WM_ACTIVATE and WM_SETFOCUS are ignored until InitInstance is done
    // The window is being raised by its own code: the activation and focus
    // messages that the raise itself delivers are not requests to lock.
    BYTE raisingWindow = 0;
    HWND mainWindow = nullptr;
    HINSTANCE programInstance = nullptr;
    HWND serviceWindow = nullptr;  // as found at start-up
    WCHAR programFolder[MAX_PATH] = {};

    // Lock and unlock.
    ScreenMode screenMode = ModeLock;
    BYTE lockScreenActive = 0;
    PendingView pendingView = PendingNone;
    MessageKind messageKind = MessageSms;
    BYTE pinAccepted = 0;
    // The next unlock asks the PIN whatever the time says (boot, WM_LOCK_PASSWORD).
    BYTE pinForced = 0;
    // The tick count at the lock, which no clock change moves.
    DWORD lockTick = 0;
    BYTE lockTickValid = 0;
    BYTE redrawFrozen = 0;
    BYTE lastCallShown = 0;

    // The knob (positions in the layout).
    BYTE knobDragging = 0;
    BYTE knobFrozen = 0;
    BYTE autoSlide = 0;
    DWORD shineStep = 0;  // ShineStepHeld while an end action runs
    BYTE shinePass = 0;
    BYTE knobStep = 32;  // scaled at start-up
    double inertiaDistance = 0.0;
    DWORD inertiaTime = 0;
    BYTE sliderTextAlpha = 0;

    // Pen tracking for the slider.
    int penX = 0;
    int penY = 0;
    int lastPenX = 0;
    DWORD lastMoveTick = 0;
    DWORD lastMoveInterval = 0;
    double dragSpeed = 0.0;
    double previousDragSpeed = 0.0;

    // Timers.
    BYTE screenTimerRunning = 0;
    DWORD lastActivityTick = 0;
    DWORD keyPressTick = 0;
    BYTE viewTickCount = 0;
    BYTE repeatLockCount = 0;
    HWND phoneDialerWindow = nullptr;

    // Overlays.
    BYTE popupAlpha = 0;
    HWND savedForegroundWindow = nullptr;
    WCHAR activeReminder[20] = {};

    // Unread counters.
    DWORD unreadCounts[UnreadSlotCount] = {};
    BYTE unreadSlotAlpha[UnreadSlotCount] = {};
    BYTE unreadPressed[UnreadSlotCount] = {};

    // The status bar's state that the service's relays set.
    BYTE powerState = 0;
    BYTE activeSyncState = 0;

    // The information column's call lines.
    BYTE missedLineFadingOut = 0;
    BYTE lastCallAlpha = 32;
    BYTE lastCallFading = 0;

    // Calls.
    suite::CallKind callKind = suite::CallIncomingLocked;
    BYTE busySmsOffered = 0;
    BYTE callerUnknown = 0;
    BYTE leftButtonPressed = 0;
    BYTE rightButtonPressed = 0;
    BYTE singleButtonPressed = 0;
    BYTE callKeyDown = 0;

    // The emergency dialer's call.
    EmergencyCallState emergencyCallState = EmergencyIdle;
    DWORD callSeconds = 0;
    BYTE statusHoldTicks = 0;
    BYTE statusShown = 0;
    BYTE dialerButtonAlpha = 0;

    // The music panel.
    BYTE musicPanelActive = 0;
    BYTE musicControlShown = 0;
    BYTE albumArtShown = 0;
    BYTE musicVolumeDragging = 0;
    int musicVolume = 0;
    DWORD musicStatus = 1;  // 0 playing

    // Wallpaper animation.
    double gifPosition = 1.0;
};

// shineStep while an end-of-travel action runs: no shine.
inline constexpr DWORD ShineStepHeld = 3360;

extern LockScreenState lockScreen;

// A window handle as the log prints it.
inline DWORD HandleValue(HWND window) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)); }
