// The program's global objects: the display and the pictures (graphics.cpp)
// are built first and the log last, so that at exit the log's last line is
// written before any picture is freed.
#include "browser/globals.h"

#include "browser/browser_state.h"
#include "browser/graphics.h"
#include "foundation/log.h"
#include "foundation/screen_density.h"

BrowserState browser;

// Opened once the program runs on the device: creating it needs the device.
LogFile mainLog;

void InitBrowserGlobals()
{
    mainLog = LogFile(u"kelvoc.log", LogColumns::FreeMemory);
    scaleShift = ScaleShiftForDpi(GetScreenDpi());
}

void EndBrowserGlobals()
{
    mainLog = LogFile();
    mainDisplay.Shutdown();
}
