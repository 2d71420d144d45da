// The clock and date lines, and the small status time.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

enum ClockKind : BYTE {
    ClockAnalog = 0,
    ClockDigits = 1,
    ClockDigitsOnBackground = 2,
};

extern ClockKind clockKind;
extern BYTE clockGlyphCount;           // digit pictures drawn, at most 15
extern GfxImage clockBackgroundImage;  // "bg.png" of a digit clock on a background
extern GfxImage clockAmPmImage;        // "a.png" or "p.png" of such a clock
extern BYTE clockShowsAmPm;            // a clock on a background with a 12-hour format
extern int secondHandX;                // the analog clock's second hand, centred

void LoadClockStyle();
void UpdateClock(BYTE noAppointmentRequest);
void UpdateStatusTime();
