// The program's global objects, in the order they are built.
#include "lockscreen/core/globals.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"

LockScreenState lockScreen;
LockSettings lockSettings;
LockScreenLayout lockLayout;

GfxDisplay mainDisplay;
GfxImage knobImage;
GfxImage musicBarOnImage;
GfxImage missedCallNameImage;
GfxImage missedCallLineImage;
GfxImage missedCallLabelImage;
GfxImage lastCallNameImage;

// Opened once the program runs on the device: creating it needs the device.
LogFile mainLog;

void InitLockGlobals()
{
    mainLog = LogFile(u"kelvo.log", LogColumns::FreeMemory);
    scaleShift = ScaleShiftForDpi(GetScreenDpi());
    lockScreen.knobStep = static_cast<BYTE>(ScaleValue(32));
}

void EndLockGlobals()
{
    mainLog = LogFile();
    mainDisplay.Shutdown();
}
