#include "lockscreen/panels/volume.h"

#include "lockscreen/core/return_to_lock.h"

void StartVolumeControl()
{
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
