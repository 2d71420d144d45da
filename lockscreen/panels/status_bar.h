// The status bar across the top of every screen: signal, operator, status
// icons and battery.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "platform/types.h"

struct StatusBarState {
    // What the service relays: external power, and ActiveSync syncing.
    BYTE powerState = 0;
    BYTE activeSyncState = 0;
    // The battery's and the network glyph's alpha; the frame step pulses them.
    BYTE batteryAlpha = 29;
    BYTE networkGlyphAlpha = 29;
};

struct StatusBarPictures {
    GfxImage glyphs;         // "system.png"
    GfxImage networkGlyphs;  // "conicon.png", seven glyphs
    GfxBrush curtainBrush;
    GfxBrush signalBrush;
    GfxBrush batteryBrush;  // the colour follows the charge
};

extern StatusBarState& statusBar;
extern StatusBarPictures& statusBarPictures;

// Not built yet: UpdateBattery, SetSignalLevel, UpdateOperatorName, DrawStatusBarBack, DrawStatusBarCentre,
// DrawStatusBar. Each logs once that it is not built, does nothing, and returns its failure value where it returns
// one.

// ActiveSync syncs (1) or not, as the service relays it.
void SetActiveSync(WPARAM syncing);
void UpdateBattery(int percent, int power);
void SetSignalLevel(DWORD raw);
// The phone's raw signal strength 0..100; 0 when the phone publishes none.
DWORD GetSignalStrengthRaw();
void UpdateOperatorName();
// The three drawing steps of the bar, in this order: the band behind it at
// alpha, the lock glyph or the time in its centre, its contents.
void DrawStatusBarBack(int alpha);
void DrawStatusBarCentre();
void DrawStatusBar();
