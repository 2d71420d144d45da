// The power manager's calls: the power notifications a program reads from
// a message queue of its own, the system power state, unattended mode, the
// idle timer and the battery status. The device's power manager owns the
// states and their time-outs; these calls only ask it.
#pragma once

#include "platform/types.h"

// Kinds of power broadcast, and the flags a program asks for.
#define PBT_TRANSITION 0x00000001
#define PBT_RESUME 0x00000002
#define PBT_POWERSTATUSCHANGE 0x00000004
#define PBT_POWERINFOCHANGE 0x00000008
#define POWER_NOTIFY_ALL 0xFFFFFFFF

// The bits of a system power state.
#define POWER_STATE_ON 0x00010000
#define POWER_STATE_OFF 0x00020000
#define POWER_STATE_CRITICAL 0x00040000
#define POWER_STATE_BOOT 0x00080000
#define POWER_STATE_IDLE 0x00100000
#define POWER_STATE_SUSPEND 0x00200000
#define POWER_STATE_UNATTENDED 0x00400000
#define POWER_STATE_RESET 0x00800000
#define POWER_STATE_USERIDLE 0x01000000
#define POWER_STATE_PASSWORD 0x10000000

#define POWER_FORCE 0x00001000

// One record of a power notification queue: a transition carries the
// state's name (UTF-16, with its terminating zero, Length its bytes), a
// power information change a POWER_BROADCAST_POWER_INFO.
struct POWER_BROADCAST {
    DWORD Message;
    DWORD Flags;
    DWORD Length;
    WCHAR SystemPowerState[1];
};
struct POWER_BROADCAST_POWER_INFO {
    DWORD dwNumLevels;
    DWORD dwBatteryLifeTime;
    DWORD dwBatteryFullLifeTime;
    DWORD dwBackupBatteryLifeTime;
    DWORD dwBackupBatteryFullLifeTime;
    BYTE bACLineStatus;
    BYTE bBatteryFlag;
    BYTE bBatteryLifePercent;
    BYTE bBackupBatteryFlag;
    BYTE bBackupBatteryLifePercent;
};
constexpr DWORD kPowerBroadcastHeaderSize = 3 * sizeof(DWORD);

// Registers a message queue opened for reading; the power manager writes the
// broadcasts of the kinds in flags into it. Null on failure.
HANDLE RequestPowerNotifications(HANDLE msgQueue, DWORD flags);
DWORD StopPowerNotifications(HANDLE notifications);

// Moves the device to a state named by its name or, with a null name, by
// its POWER_STATE_* bits. Returns an error code (0 on success).
DWORD SetSystemPowerState(LPCWSTR state, DWORD flags, DWORD options);

// PPN_UNATTENDEDMODE with TRUE: the program needs the device to keep running
// with the display off when the power button is pressed; FALSE ends that.
#define PPN_UNATTENDEDMODE 3
BOOL PowerPolicyNotify(DWORD message, DWORD data);

// The user is busy although no input came: the device does not suspend for
// idle time from now on (the backlight still goes off).
void SystemIdleTimerReset();

#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01
#define AC_LINE_UNKNOWN 0xFF
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_UNKNOWN 0xFF
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

struct SYSTEM_POWER_STATUS_EX2 {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE Reserved1;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
};
// Fills up to length bytes of status; returns the bytes filled, 0 on
// failure. The device's status is always current, so update changes nothing.
DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL update);
