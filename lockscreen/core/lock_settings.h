// The lock screen's options, one field per value of the suite key under the
// value's own name, each holding its built-in value until a read succeeds. The
// options are read once at start-up; the PIN values are read again at every
// unlock decision so that a changed PIN counts at once.
#pragma once

#include "foundation/pin.h"
#include "platform/types.h"

struct LockSettings {
    BYTE OffLCD = 17;
    BYTE BlankScreen = 0;
    BYTE ACOffLCD = 0;
    BYTE ACBlankScreen = 0;
    BYTE DpadOn = 0;
    BYTE ShowAppointment = 0;
    BYTE ShowAlarm = 1;
    BYTE ShowWeather = 0;
    BYTE CallerID = 0;
    BYTE Slide2End = 0;
    BYTE ZqAEndKey = 1;
    BYTE ZqAAnsKey = 0;
    BYTE SendBusySMS = 0;
    BYTE DisplayMode = 1;
    BYTE NoSoftKey = 0;
    BYTE NoTunara = 0;
    BYTE ShowMMS = 0;
    BYTE Unlock2Home = 0;
    BYTE IgnoreScreenRotation = 0;
    BYTE SliderInertia = 0;
    LONGLONG PasswordTime = 0;  // seconds, at most 86400
    BYTE TextShadow = 0;
    COLORREF textColor = 0xFFFFFF;

    // The PIN: the lock switch and the stored record. A record that is
    // missing or of another form keeps the lock on and matches no PIN.
    BYTE PasswordLock = 0;
    BYTE SavedPassword[PinRecordLength] = {};
    BYTE savedPasswordValid = 0;
};

extern LockSettings lockSettings;
