#include "lockscreen/panels/volume.h"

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
}
void VolumeKeyDown(UINT /*key*/) {}
void DragRingerVolume(int /*x*/, int /*y*/) {}
void DragInCallVolume(int /*x*/, int /*y*/) {}
void CloseInCallPhone() {}
void VolumePenDown() {}
void VolumePenUp() {}
void DrawRingerVolume() {}
void DrawInCallVolume() {}

void VolumeOverlayRequested(WPARAM open)
{
    const ScreenMode mode = lockState.screenMode;
    if (open != 1) SetTimer(program.mainWindow, VOLUME_CONTROL_TIMER, 0, nullptr);
    else if (mode != ModeRingerVolume && mode != ModeInCallVolume) StartVolumeControl();
}
