// The information column below the date: the appointment lines, and the
// missed-call or the last-call line, each with its own fade.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int AppointmentLineCount = 6;

struct InfoColumnState {
    BYTE lastCallShown = 0;
    BYTE lastCallAlpha = 32;
    BYTE lastCallFading = 0;
    BYTE missedLineFadingOut = 0;
};

struct InfoColumnPictures {
    GfxImage appointmentSubjects[AppointmentLineCount];
    GfxImage appointmentTimes[AppointmentLineCount];
    GfxImage appointmentMarker;  // "triangle.png"
    GfxImage missedCallName;     // the caller of the last missed call
    GfxImage missedCallLine;     // its copy in the column
    GfxImage missedCallLabel;    // the "Missed Call" label before it
    GfxImage lastCallName;       // the caller of the last call
    GfxImage lastCallLabel;
};

extern InfoColumnState& infoColumn;
extern InfoColumnPictures& infoColumnPictures;

void DrawAppointmentLines(int alpha);
void DrawMissedCallLine(int alpha);
void DrawLastCallLine(int alpha);
// A fade of the column is still moving.
bool AreAppointmentLinesFading();
bool IsMissedCallLineFading();
// RESET_LAST_CALL_TIMER: the last call's line starts fading out.
void FadeOutLastCallLine();
