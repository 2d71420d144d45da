// The lock screen's screen modes: what the window shows and which input
// applies, and one row of handlers per mode (its frame, the pen and the
// keys). The frame and the window's pen and key messages go through the row
// of the mode shown; a handler left empty does nothing in that mode.
#pragma once

#include "platform/types.h"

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

inline bool IsPadMode(ScreenMode mode) { return mode == ModePassword || mode == ModeEmergencyDialer; }
inline bool IsViewMode(ScreenMode mode)
{
    return mode == ModeReminder || mode == ModeMessage || mode == ModeMissedCalls || mode == ModeTasks;
}

struct ScreenModeHandlers {
    ScreenMode mode;
    // The mode's frame into the back buffer; alpha for its elements,
    // backgroundAlpha for the wallpaper.
    void (*draw)(int alpha, int backgroundAlpha);
    // The pen, its point already in penInput.
    void (*penDown)();
    void (*penMove)();
    void (*penUp)();
    // The keys, after the D-pad's remapping.
    void (*keyDown)(UINT key);
    void (*keyUp)(UINT key);
};

// The row of the mode; a mode without one has only empty handlers.
const ScreenModeHandlers& HandlersOf(ScreenMode mode);
