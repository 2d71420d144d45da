// The settings program's title bar (its status line): the operator's name
// or logo after five signal bars, the network glyph, the status glyphs from
// the right, the battery and the clock, on a light bar across the top. The
// service relays the state to the program as one of its clients.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

struct TitleBarState {
    BYTE batteryPercent = 255;  // above 100: not known yet, no fill
    BYTE powerState = 0;        // 1 on external power
    BYTE signalLevel = 0;       // filled bars 0..5
    int operatorX = 0;          // unit without an operator, S(22) with one
    WCHAR operatorText[MAX_PATH] = {};
};

extern TitleBarState titleBar;
extern GfxImage operatorImage;
extern GfxImage titleClockImage;

// The operator's name or logo, "Flight Mode" or "No Service". A name is cut
// to 12 characters (9 while a data connection or network glyph shows) and
// names a logo "gfx\operator\NAME.png" only when it is one plain file name.
void ReadOperator();
void SetBattery(BYTE percent, BYTE powerState);
// Raw strength 0..100 to the filled bars.
void SetSignalLevel(DWORD raw);
// HKLM "System\State\Phone" "Signal Strength Raw"; 0 when missing.
DWORD ReadSignalStrengthRaw();
void RenderTitleClock(LPCWSTR time);
void DrawTitleBar();
void ResetTitleBarImages();
