// The lock screen's display surface, and the loading of the fixed pictures
// of the gfx folder at start-up into the modules that draw them. A picture
// that is missing stays empty (0 x 0): whoever draws or measures it then
// draws nothing and counts 0.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"

#include <initializer_list>

extern GfxDisplay mainDisplay;

// "<program folder>\gfx\<name>" into image (empty when the file is missing);
// the result of the load.
int LoadGfxImage(GfxImage& image, LPCWSTR name);
void LoadLockGraphics();
// target := a copy of source; an empty source empties target.
void CopyPicture(GfxImage& target, const GfxImage& source);

// A button's place on the screen.
struct ButtonBox {
    int x, y, width, height;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
// A theme without a button picture gets plain buttons of the theme's sizes,
// so that its screen still works by touch: one picture per colour side by
// side, each with a light rim.
void MakeBuiltInButtons(GfxImage& strip, int pictureWidth, std::initializer_list<COLORREF> colors);
// One picture of a button strip with its label centred; a pressed button
// shows its label under the pressed picture.
void DrawButton(const GfxImage& strip, int pictureWidth, int picture, const ButtonBox& box, const GfxImage* label,
                bool pressed, int alpha);
