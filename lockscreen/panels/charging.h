// The charging overlay, which replaces the wallpaper while it shows.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int ChargingImageCount = 5;

struct ChargingPictures {
    GfxImage images[ChargingImageCount];  // "battery1.png" .. "batteryc.png"
};

extern ChargingPictures& chargingPictures;

// The five pictures of the overlay from the gfx folder, and their freeing.
void LoadChargingImages();
void FreeChargingImages();
// Not built yet: IsChargingOverlayShown, DrawChargingOverlay, IsChargingOverlayFading. Each logs once that it is
// not built, does nothing, and returns its failure value where it returns one.
bool IsChargingOverlayShown();
// The overlay over a black screen; alpha 32 uses its own fade.
void DrawChargingOverlay(int alpha);
// Its fade is still moving.
bool IsChargingOverlayFading();
