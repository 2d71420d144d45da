// The pre-built backgrounds of the lists: the whole main menu as one image
// (the title, the thirteen entries in their row frames), rebuilt at start
// and after a rotation, and the row frames stretched to the list's width.
// A frame only draws a part of the image at the list's offset.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

extern GfxImage menuImage;
extern GfxImage pageImage;  // the page open: its title, row frames and labels

// The menu's image and scroll range; false when the image cannot be made.
bool BuildMenuImage();
// The three row frames stretched from their middle column to width;
// nothing when they already have it.
void StretchBoxImages(int width);
// The frame of a menu entry (0 the first, 12 the last) into the menu image;
// part 0 is a row of one unit, 1 and 2 the halves of a two-unit row.
void DrawMenuFrame(int entry, int x, int y, int part);
// The title of a list image: white with the drop shadow, or embossed.
void DrawListTitle(GfxImage& image, LPCWSTR title, LONG fontHeight);
// The same title with its band at top, on an image without the margin.
void DrawScreenTitle(GfxImage& image, LPCWSTR title, LONG fontHeight, int top);

// The page's image and scroll range; false when the image cannot be made.
bool BuildPageImage(BYTE page);
// The frame of a page's row into the page image: the first row and a row
// after a heading open a group, the last row and a row before a heading
// close it; part 0 is a row of one unit, 1 and 2 the halves of a two-unit
// row.
void DrawRowFrame(BYTE page, BYTE row, int x, int y, int part);

void ResetMenuImages();
