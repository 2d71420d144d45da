// The ringer and in-call volume overlays.
#pragma once

#include "platform/types.h"

void StartVolumeControl();
void VolumeKeyDown(UINT key);
void DragRingerVolume(int x, int y);
void DragInCallVolume(int x, int y);
// The frames of the two overlays.
void DrawRingerVolume();
void DrawInCallVolume();
