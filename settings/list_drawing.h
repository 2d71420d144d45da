// The live layer of the lists: the main menu's image at the list's offset
// with the pressed entry's highlight, an option page's image with every
// row's value over it, and the scroll indicator that fades in while the
// list moves. Every drawing takes a horizontal offset x0 (the
// sliding transitions) and an alpha 0..32 (the fades).
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"
#include "settings/option_table.h"

struct ScrollIndicator {
    int alpha = 0;  // 0..16
    int lastListPos = 0;
};

// The value a row's number image was last rendered for, per row of the
// page drawn; -1 none.
struct RowNumbers {
    BYTE page = 255;
    int shown[RowsPerPage] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

extern ScrollIndicator indicator;
extern RowNumbers rowNumbers;
extern GfxImage rowNumberImages[RowsPerPage];

void DrawMenuPage(int x0, int alpha);
// The main menu's image with the list's offset at pos (the transitions draw
// the menu where it was left while a page shows at 0).
void DrawMenuAt(int x0, int alpha, int pos);
// Only for the entry or row in pressedRow.
void DrawMenuHighlight(int entry, int x, int y, int alpha);
void DrawScrollIndicator(int x0);

// The page's image at the list's offset, then each row in view by its kind
// (switches, value boxes with their numbers and words, the held arrows,
// On and Off, the second lines, the pressed row), then the shading over
// the disabled rows.
void DrawOptionPage(int x0, int alpha);
void ResetRowNumberImages();
