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

// The rest return 1, or 0 when the source has no pixels or picture, a
// buffer cannot be had or an imaging call fails (its reason is then the
// last error).

// The source's kept picture scaled to width x height in the display's
// format (averaging), kept as this image's keptBitmap.
int GfxCreateKeptBitmap(GfxImage& image, const GfxDisplay& display, const GfxImage& source, LONG width, LONG height);
// The kept bitmap's rectangle as the image's pixels, without alpha plane.
int GfxCopyKeptBitmapRect(GfxImage& image, const GfxDisplay& display, LONG left, LONG top, LONG right, LONG bottom);
// Grows the image's buffer to the other's pixels and leaves it empty, so
// that the next operation fills it without asking for memory.
int GfxReserveImageLike(GfxImage& image, const GfxImage& other);
// Turns the image itself by a quarter-turn code (1, 2, 4); any other code
// leaves it as it is.
int GfxRotateImageInPlace(GfxImage& image, ScreenRotation rotation);
// This image := the source turned by any angle about its top-left corner,
// in the box of the turned corners; what the turned source does not cover
// is the fill byte (alpha 0).
int GfxRotateImageByAngle(GfxImage& image, const GfxImage& source, int degrees, BYTE fill);
// The window of a zoom view decoded again from the source's kept picture:
// the picture shown at scaledWidth x scaledHeight with its top-left corner
// at (offsetX, offsetY) through a windowWidth x windowHeight screen, turned
// by rotation in the view. The result is the window unturned; the caller
// turns it.
int GfxCropKeptPicture(GfxImage& image, const GfxDisplay& display, const GfxImage& source, LONG scaledWidth,
                       LONG scaledHeight, LONG offsetX, LONG offsetY, LONG windowWidth, LONG windowHeight,
                       ScreenRotation rotation);
// The rectangle and decode size GfxCropKeptPicture asks the picture for.
struct CropWindow {
    LONG decodeWidth, decodeHeight;
    LONG left, top, width, height;
};
bool ComputeCropWindow(LONG scaledWidth, LONG scaledHeight, LONG offsetX, LONG offsetY, LONG windowWidth,
                       LONG windowHeight, ScreenRotation rotation, CropWindow& window);
