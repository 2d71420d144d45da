// Placing the lock screen's elements from the screen size, the loaded
// pictures and the scaled base distances. Every result is a field of
// lockLayout; a missing picture counts 0 x 0.
#pragma once

#include "platform/types.h"

// The whole layout: at start-up, on a rotation and when pictures change
// size. A turn between portrait and landscape swaps the screen's width and
// height first.
void LayoutLockScreen();
// The information column below the clock and the top curtain behind it:
// after any line of the column changed.
void LayoutInfoColumn();
// The music buttons and volume bar across a screen W wide, and below y.
void LayoutMusicButtons(int W);
void LayoutMusicControl(int y);
// The popup panel centred above the slider, and its view icon.
void LayoutPopupPanel();
// The caller picture and lines of the call screens.
void LayoutCallerScreen();
// The height of the credit line's own row at the bottom of the screen: below
// the slider bar and one unit clear of it.
int CreditRowHeight();

// A setting of the screen changed: a turned screen lays everything out
// again for the new rotation (or, with IgnoreScreenRotation, only tells the
// display).
void ScreenSettingChanged(WPARAM wParam);
