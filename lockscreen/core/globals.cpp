// The program's global objects, in the order they are built: the display
// first, the lock screen's state with its pictures, and the log last, so
// that at exit the log's last line is written before any picture is freed.
#include "lockscreen/core/globals.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_state.h"

int lockGlyphSourceX = 132;
int alarmGlyphSourceX = 140;
int statusBarHeight = 16;
int callerLineTop = 22;
BYTE scaleUnit = 1;
BYTE lockGlyphWidth = 8;
BYTE alarmGlyphWidth = 11;
BYTE smallTextHeight = 13;
BYTE countTextHeight = 12;
BYTE buttonTextHeight = 18;
BYTE infoTextHeight = 14;

GfxDisplay mainDisplay;

LockScreenState lockScreen;

// Opened once the program runs on the device: creating it needs the device.
LogFile mainLog;

void InitLockGlobals()
{
    mainLog = LogFile(u"kelvo.log", LogColumns::FreeMemory);
    scaleShift = ScaleShiftForDpi(GetScreenDpi());
    ScaleLockConstants();
}

void ScaleLockConstants()
{
    lockGlyphSourceX = ScaleValue(132);
    alarmGlyphSourceX = ScaleValue(140);
    statusBarHeight = ScaleValue(16);
    lockFrame.topCurtainY = statusBarHeight;
    callerLineTop = ScaleValue(22);
    scaleUnit = static_cast<BYTE>(ScaleValue(1));
    slider.knobStep = static_cast<BYTE>(ScaleValue(32));
    lockGlyphWidth = static_cast<BYTE>(ScaleValue(8));
    alarmGlyphWidth = static_cast<BYTE>(ScaleValue(11));
    smallTextHeight = static_cast<BYTE>(ScaleValue(13));
    countTextHeight = static_cast<BYTE>(ScaleValue(12));
    buttonTextHeight = static_cast<BYTE>(ScaleValue(18));
    infoTextHeight = static_cast<BYTE>(ScaleValue(14));
}

void EndLockGlobals()
{
    mainLog = LogFile();
    mainDisplay.Shutdown();
}
