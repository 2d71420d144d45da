// Screen density and rotation as the layouts see them: the density shift that
// doubles every layout measure on a screen of 192 dpi and more, the display
// rotation query, and the turning of D-pad keys and tap points from the
// rotation the device reports to the rotation the layout was made for (the
// lock screen may keep its layout when the device turns).
#pragma once

#include "foundation/gfx_display.h"
#include "platform/types.h"

// 1 on a screen of 192 dpi or more, else 0; each program sets it at start-up
// from ScaleShiftForDpi(GetScreenDpi()).
extern BYTE scaleShift;
// The rotation the display reports now, read at start-up and on every
// settings-change notification.
extern ScreenRotation deviceRotation;
// The rotation the layout was made for: it follows deviceRotation unless the
// lock screen keeps its layout.
extern ScreenRotation layoutRotation;
// The program's screen size in the layout's orientation.
extern int screenWidth;
extern int screenHeight;

BYTE ScaleShiftForDpi(int dpi);
// value << scaleShift
int ScaleValue(int value);

// The screen's horizontal pixels per logical inch, read once per process.
int GetScreenDpi();
// The screen device context's capability, -1 when there is no screen context.
int GetScreenDeviceCaps(int index);

// The display's orientation code; logs "Angle=%d" while logEnabled is set.
ScreenRotation GetDisplayRotation();
// The same without the log line.
ScreenRotation GfxQueryRotation();

// 0 to 3 for the rotation codes 0, 1, 2 and 4.
int QuarterTurns(ScreenRotation rotation);
// Turns an arrow key by the quarter turns from deviceRotation to
// layoutRotation along Left, Up, Right, Down; other keys stay.
void RemapArrowKey(UINT& virtualKey);
// Maps a tap point the same way within screenWidth x screenHeight.
void RemapPoint(int& x, int& y);
