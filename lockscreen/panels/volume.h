// The ringer and in-call volume overlays.
#pragma once

#include "platform/types.h"

void StartVolumeControl();
void VolumeKeyDown(UINT key);
void DragRingerVolume(int x, int y);
void DragInCallVolume(int x, int y);
// Lets go of the phone device the in-call volume opened.
void CloseInCallPhone();
// The pen on the overlay's bars and buttons.
void VolumePenDown();
void VolumePenUp();
// The frames of the two overlays.
void DrawRingerVolume();
void DrawInCallVolume();
