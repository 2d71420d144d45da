// The charging overlay, which replaces the wallpaper while it shows.
#pragma once

#include "platform/types.h"

bool IsChargingOverlayShown();
// The overlay over a black screen; alpha 32 uses its own fade.
void DrawChargingOverlay(int alpha);
// Its fade is still moving.
bool IsChargingOverlayFading();
