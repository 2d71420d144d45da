// The status bar across the top of every screen: five signal bars and the
// operator's name, logo or flight picture at the left with the network or
// data glyph after it, the status icons and the battery at the right, and
// the lock glyph or the small time in the centre. This module owns the
// bar's state (signal, battery, operator) and the charging overlay's
// switches, which the battery's reports turn on and off.
#pragma once

#include "foundation/gfx_display.h"
#include "foundation/gfx_image.h"
#include "platform/types.h"

// The operator's name: 29 characters and the terminator.
inline constexpr size_t OperatorNameLength = 30;

struct StatusBarState {
    BYTE signalLevel = 0;     // filled bars, 0..5
    BYTE batteryPercent = 0;  // 0..100; anything above (255 unknown) draws no battery level
    // 0 on battery, 1 on external power, 2 on external power at 100 %.
    BYTE powerState = 0;
    BYTE activeSyncState = 0;
    // The battery's and the network glyph's alpha; the frame step pulses them.
    BYTE batteryAlpha = 29;
    BYTE networkGlyphAlpha = 29;
    BYTE radioOn = 1;  // 0 in flight mode
    WCHAR operatorName[OperatorNameLength] = {};
    int operatorX = 0;  // the operator's left: one scale unit without an operator, else after the signal bars
    // The charging overlay (charging.h): shown, its fade, its fill's width.
    BYTE chargingOverlayOn = 0;
    BYTE chargingAlpha = 0;
    double chargingFillWidth = 0.0;
};

struct StatusBarPictures {
    GfxImage glyphs;         // "system.png"
    GfxImage networkGlyphs;  // "conicon.png", seven glyphs
    GfxImage operatorImage;  // the operator's name or logo, or the flight picture
    GfxImage batteryText;    // "%d%%" with DigitalBattery
    GfxBrush curtainBrush;
    GfxBrush signalBrush;
    GfxBrush batteryBrush;  // the colour follows the charge
};

extern StatusBarState& statusBar;
extern StatusBarPictures& statusBarPictures;

// ActiveSync syncs (1) or not, as the service relays it.
void SetActiveSync(WPARAM syncing);
// The service's battery report: percent 0..100 (above: unknown), power 1 on
// external power. The backlight-off countdown restarts only when external
// power comes or goes.
void UpdateBattery(int percent, int power);
// The bars of a raw signal strength 0..100.
void SetSignalLevel(DWORD raw);
// The phone's raw signal strength 0..100; 0 when the phone publishes none.
DWORD GetSignalStrengthRaw();
// The operator as the phone publishes it, rendered, or its logo
// "gfx\operator\NAME.png" when the name is one plain file name; the flight
// picture or text in flight mode.
void UpdateOperatorName();
// The three drawing steps of the bar, in this order: the band behind it at
// alpha with the battery's outline, the lock glyph or the small time in its
// centre, its contents.
void DrawStatusBarBack(int alpha);
void DrawStatusBarCentre();
void DrawStatusBar();
