// What the browser needs of the graphics engine beyond the lock screen's.
#pragma once

#include "foundation/gfx_image.h"

// The part blitter in the back buffer's own coordinates, whatever the
// layout's rotation: a screen capture drawn with it at (0, 0) comes back
// exactly. Width and height 0 take the image's. An image with an alpha
// plane blends through it in every mode; without one DrawBlend, DrawColorKey
// (the key at (srcX, the first drawn row)) and DrawCopy act as the part
// blitter's. 1, or 0 without pixels or back buffer.
int GfxDrawImagePartUnrotated(const GfxImage& image, GfxDisplay& display, LONG x, LONG y, LONG width, LONG height,
                              LONG srcX, LONG srcY, GfxDrawMode mode, int alpha);
