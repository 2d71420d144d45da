// The clock and date lines, and the small status time: the clock style's
// glyphs and their drawing, the switch between the two clocks and the one
// reload of the working style.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int ClockGlyphCount = 15;

enum ClockKind : BYTE {
    ClockAnalog = 0,
    ClockDigits = 1,
    ClockDigitsOnBackground = 2,
};

struct ClockState {
    BYTE alpha = 32;  // the clock fades in after it changed
    ClockKind kind = ClockDigits;
    BYTE glyphCount = 0;        // digit pictures drawn, at most 15
    BYTE showsAmPm = 0;         // a clock on a background with a 12-hour format
    int secondHandX = 0;        // the analog clock's second hand, centred
    BYTE secondClockShown = 0;  // 0 while ClockPath and TimeFormat show, 1 for the second clock
};

struct ClockPictures {
    GfxImage glyphs[ClockGlyphCount];  // borrowed by the PIN pad and the call lines
    GfxImage background;               // "bg.png" of a digit clock on a background
    GfxImage amPm;                     // "a.png" or "p.png" of such a clock
    GfxImage dateLine;
};

extern ClockState& lockClock;
extern ClockPictures& clockPictures;

// Not built yet: LoadClockStyle, UpdateClock, UpdateStatusTime. Each logs once that it is not built, does nothing,
// and returns its failure value where it returns one.
void LoadClockStyle();
void UpdateClock(BYTE noAppointmentRequest);
void UpdateStatusTime();
// Frees the glyphs and loads the working clock style again.
void ReloadClock();
// A tap on the clock: the other clock's folder and time format, when it has
// a folder.
void SwitchClock();
void DrawClock(int alpha);
// The clock fades in from nothing, or shows at once.
void FadeClockIn();
void ShowClockAtOnce();
bool IsClockFading();
void DrawDateLine(int alpha);
