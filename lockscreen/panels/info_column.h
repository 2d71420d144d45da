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

// Not built yet: DrawAppointmentLines, DrawMissedCallLine, DrawLastCallLine, AreAppointmentLinesFading,
// IsMissedCallLineFading. Each logs once that it is not built, does nothing, and returns its failure value where it
// returns one.

void DrawAppointmentLines(int alpha);
void DrawMissedCallLine(int alpha);
void DrawLastCallLine(int alpha);
// A fade of the column is still moving.
bool AreAppointmentLinesFading();
bool IsMissedCallLineFading();
// The last call's line shows at full alpha; RESET_LAST_CALL_TIMER starts its
// fade out; the unlock takes it away.
void ShowLastCallLine();
void FadeOutLastCallLine();
void HideLastCallLine();
// The missed-call count went to 0: its line fades out once.
void FadeOutMissedCallLine();
