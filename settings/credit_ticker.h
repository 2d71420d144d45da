// The credit line along the bottom edge: the suite's name and version and
// the web address of "CreditURL" when one is set. It rests, then scrolls
// once to the left until only the web address is left in view, and stays.
// The PIN keypad, whose keys reach the screen's foot, shows no line.
#pragma once

#include "foundation/gfx_image.h"

struct CreditTicker {
    double position = 100;  // rests while positive
    LONG tailWidth = 0;     // the web address's width: what stays in view
};

extern CreditTicker creditTicker;
extern GfxImage creditLineImage;

// Reads "CreditURL" from the suite key and renders the line.
void RenderSettingsCreditLine();
// One frame's step of the line, drawn at the credit line's height.
void DrawCreditTicker();
void ResetCreditLineImage();
