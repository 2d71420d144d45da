// The live layer of the lists: the main menu's image at the list's offset
// with the pressed entry's highlight, and the scroll indicator that fades in
// while the list moves. Every drawing takes a horizontal offset x0 (the
// sliding transitions) and an alpha 0..32 (the fades).
#pragma once

#include "platform/types.h"

struct ScrollIndicator {
    int alpha = 0;  // 0..16
    int lastListPos = 0;
};

extern ScrollIndicator indicator;

void DrawMenuPage(int x0, int alpha);
// The main menu's image with the list's offset at pos (the transitions draw
// the menu where it was left while a page shows at 0).
void DrawMenuAt(int x0, int alpha, int pos);
// Only for the entry or row in pressedRow.
void DrawMenuHighlight(int entry, int x, int y, int alpha);
void DrawScrollIndicator(int x0);

// Not built yet (the option pages come later): logs once and draws nothing.
void DrawOptionPage(int x0, int alpha);
