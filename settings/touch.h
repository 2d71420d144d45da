// A press and a release of the stylus on the main menu and under the
// confirmation overlay: the entries' hit areas, the bottom bar's buttons,
// the highlights shown while the pen is down, when a press starts a drag
// of the list and how a release becomes a tap (held over 100 ms, released
// within S(15) of the press).
#pragma once

#include "platform/types.h"
#include "settings/bottom_bar.h"
#include "settings/settings_texts.h"

inline constexpr BYTE NoRow = 255;

struct TouchState {
    int penDownX = 0;  // the last press; after a release on a page, the release
    int penDownY = 0;
    DWORD penDownTick = 0;
    ConfirmMode confirmMode = ConfirmNone;
    BYTE yesPressed = 0;
    BYTE noPressed = 0;
    BYTE barPressed[BarSlotCount] = {};
    BYTE pressedRow = NoRow;  // the entry or row drawn pressed
};

extern TouchState touch;

// The press on every screen (the window procedure has cleared pressedRow).
void PenDown(int x, int y);
// The release on every screen but the PIN keypad, after the fling decision.
void PenUp(int x, int y);
void MenuPenUp(int x, int y);
// |x - penDownX| < S(radius) and |y - penDownY| < S(radius).
bool IsNearPenDown(int x, int y, int radius);
bool PressedOver100ms();
// The frame at once, so that a highlight shows while the pen is down.
void RedrawNow();
