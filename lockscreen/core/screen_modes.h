// The lock screen's screen modes: what the window shows and which input
// applies.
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
