// The status bar across the top of every screen: signal, operator, status
// icons and battery, and the charging overlay's pictures.
#pragma once

#include "platform/types.h"

void UpdateBattery(int percent, int power);
void SetSignalLevel(DWORD raw);
// The phone's raw signal strength 0..100; 0 when the phone publishes none.
DWORD GetSignalStrengthRaw();
void UpdateOperatorName();
// The five pictures of the charging overlay from the gfx folder.
void LoadChargingImages();
// The three drawing steps of the bar, in this order: the band behind it at
// alpha, the lock glyph or the time in its centre, its contents.
void DrawStatusBarBack(int alpha);
void DrawStatusBarCentre();
void DrawStatusBar();

// The battery's and the network glyph's alpha; the frame step pulses them.
extern BYTE batteryAlpha;
extern BYTE networkGlyphAlpha;
