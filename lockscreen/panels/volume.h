// The ringer and in-call volume overlays.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

struct VolumePictures {
    GfxImage bar;     // "vcbar.png" or "vcibar.png"
    GfxImage button;  // "vcbutton.png", two button states side by side
    GfxImage vibrateLabel;
    GfxImage silentLabel;
    GfxImage systemLabel;
    GfxImage ringtoneLabel;
    GfxImage volumeLabel;
};

extern VolumePictures& volumePictures;

// Not built yet: StartVolumeControl, VolumeKeyDown, DragRingerVolume, DragInCallVolume, CloseInCallPhone,
// VolumePenDown, VolumePenUp, DrawRingerVolume, DrawInCallVolume. Each logs once that it is not built, does
// nothing, and returns its failure value where it returns one.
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
// WM_VolumeControl: 1 opens the overlay unless it shows; anything else
// closes it at once.
void VolumeOverlayRequested(WPARAM open);
