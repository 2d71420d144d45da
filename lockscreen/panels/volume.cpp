#include "lockscreen/panels/volume.h"

void StartVolumeControl() {}
void VolumeKeyDown(UINT /*key*/) {}
void DragRingerVolume(int /*x*/, int /*y*/) {}
void DragInCallVolume(int /*x*/, int /*y*/) {}
void DrawRingerVolume() {}
void DrawInCallVolume() {}
