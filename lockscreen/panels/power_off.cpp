#include "lockscreen/panels/power_off.h"

#include "foundation/log.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "platform/message.h"

PowerOffPictures& powerOffPictures = lockScreen.powerOffPictures;

void StartShutDown() { NotBuiltYet(u"StartShutDown"); }
void AnimateShutDown(BYTE /*withOverlay*/, int /*direction*/) { NotBuiltYet(u"AnimateShutDown"); }
void PowerOffPenDown() { NotBuiltYet(u"PowerOffPenDown"); }
void DrawShutDownScreen(int /*alpha*/) { NotBuiltYet(u"DrawShutDownScreen"); }

void PowerOffSliderRequested(WPARAM close)
{
    const ScreenMode mode = lockState.screenMode;
    if (close != 0) {
        KillTimer(program.mainWindow, SHUTDOWN_TIMER);
        ShutDown2Normal(SliderExit::AtOnce);
    } else if (mode != ModeIncomingCall && mode != ModeShutDown) {
        StartShutDown();
    }
}
