// The lock screen's display surface, and the loading of the fixed pictures
// of the gfx folder at start-up into the modules that draw them. A picture
// that is missing stays empty (0 x 0): whoever draws or measures it then
// draws nothing and counts 0.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"

extern GfxDisplay mainDisplay;

// "<program folder>\gfx\<name>" into image (empty when the file is missing);
// the result of the load.
int LoadGfxImage(GfxImage& image, LPCWSTR name);
void LoadLockGraphics();
// target := a copy of source; an empty source empties target.
void CopyPicture(GfxImage& target, const GfxImage& source);
