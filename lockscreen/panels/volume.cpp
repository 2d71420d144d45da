#include "lockscreen/panels/volume.h"

#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/return_to_lock.h"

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
