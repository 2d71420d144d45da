// The settings program's scaled constants and its log. The log is opened
// once the program runs on the device and closed, "quit" last, before any
// picture or the display is let go; every constant is its base value
// shifted left by scaleShift.
#pragma once

#include "platform/types.h"

extern int statusBarHeight;  // the title bar
extern int headingHeight;    // a heading row
extern int rightMargin;      // right of the switches and arrows
extern int unit;             // the smallest step
extern int labelFontHeight;  // row labels and small texts

// Opens the log and scales the constants for the screen's density.
void InitSettingsGlobals();
void ScaleSettingsConstants();
// At the end of the program: the log closed first, "quit" its last line.
void EndSettingsGlobals();
// Every state of the program back to how a start finds it (for tests).
void ResetSettingsState();
