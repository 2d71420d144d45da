// The lock screen's globals that need the device: the log, the scale and
// the scaled constants are set up as the program starts, and the log is
// closed ("quit" last) before any picture or the display is let go as it
// ends.
#pragma once

#include "platform/types.h"

// Base distances of a normal-density screen, doubled at 192 dpi and above.
extern int lockGlyphSourceX;   // the lock glyph in "system.png"
extern int alarmGlyphSourceX;  // the alarm glyph in "system.png"
extern int statusBarHeight;    // everything else starts below it
extern int callerLineTop;      // the caller lines on the call screens
extern BYTE scaleUnit;         // one pixel: margins, gaps
extern BYTE lockGlyphWidth;
extern BYTE alarmGlyphWidth;
// Font heights.
extern BYTE smallTextHeight;   // status time, operator, owner and credit texts
extern BYTE countTextHeight;   // unread counts, battery, weather, keypad labels
extern BYTE buttonTextHeight;  // button labels
extern BYTE infoTextHeight;    // information column, views, call lines, fixed labels

void InitLockGlobals();
// The constants above from their base values and scaleShift.
void ScaleLockConstants();
void EndLockGlobals();
