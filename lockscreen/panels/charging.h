// The charging overlay, which replaces the wallpaper while it shows.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int ChargingImageCount = 5;

struct ChargingPictures {
    GfxImage images[ChargingImageCount];  // "battery1.png" .. "batteryc.png"
};

extern ChargingPictures& chargingPictures;

// The five pictures of the overlay from the gfx folder, laid out as they
// load, and their freeing.
void LoadChargingImages();
void FreeChargingImages();
// The battery's three outline parts side by side, centred on the screen.
void LayoutChargingOverlay();
// On external power (ShowBattery 1 or 2), still fading out, or always
// (ShowBattery 2); never without the outline pictures.
bool IsChargingOverlayShown();
// The overlay over a black screen; alpha 32 uses its own fade. Each frame
// grows the fill and moves the fade; once faded out with ShowBattery 1 the
// pictures are freed.
void DrawChargingOverlay(int alpha);
// Its fade is still moving.
bool IsChargingOverlayFading();
