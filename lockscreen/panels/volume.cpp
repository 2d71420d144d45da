#include "lockscreen/panels/volume.h"

#include "foundation/log.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "platform/message.h"

VolumePictures& volumePictures = lockScreen.volumePictures;

void StartVolumeControl()
{
    // Over the PIN pad or the dialer the overlay does not open at all.
    if (!BeginVolumeOverlay()) return;
    NotBuiltYet(u"StartVolumeControl");
}
void VolumeKeyDown(UINT /*key*/) { NotBuiltYet(u"VolumeKeyDown"); }
void DragRingerVolume(int /*x*/, int /*y*/) { NotBuiltYet(u"DragRingerVolume"); }
void DragInCallVolume(int /*x*/, int /*y*/) { NotBuiltYet(u"DragInCallVolume"); }
void CloseInCallPhone() { NotBuiltYet(u"CloseInCallPhone"); }
void VolumePenDown() { NotBuiltYet(u"VolumePenDown"); }
void VolumePenUp() { NotBuiltYet(u"VolumePenUp"); }
void DrawRingerVolume() { NotBuiltYet(u"DrawRingerVolume"); }
void DrawInCallVolume() { NotBuiltYet(u"DrawInCallVolume"); }

void VolumeOverlayRequested(WPARAM open)
{
    const ScreenMode mode = lockState.screenMode;
    if (open != 1) SetTimer(program.mainWindow, VOLUME_CONTROL_TIMER, 0, nullptr);
    else if (mode != ModeRingerVolume && mode != ModeInCallVolume) StartVolumeControl();
}
