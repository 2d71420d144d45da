// The information column below the date: the appointment lines, and the
// missed-call or the last-call line, each with its own fade.
#pragma once

#include "foundation/gfx_image.h"
#include "platform/types.h"

inline constexpr int AppointmentLineCount = 6;

struct InfoColumnState {
    BYTE appointmentAlpha = 0;       // the appointment lines' fade in, 0..32
    BYTE appointmentLinesShown = 0;  // entries shown: ShowAppointment, 1 after a tap, 0 under the music control
    BYTE missedLineAlpha = 0;
    BYTE missedLineFadingOut = 0;
    BYTE lastCallShown = 0;
    BYTE lastCallAlpha = 32;
    BYTE lastCallFadeStep = 0;  // 0 while the line is held, 1 while it fades out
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

// The frame's three steps, each at the smaller of the frame's alpha and
// its own fade, which each step moves on.
void DrawAppointmentLines(int alpha);
// Fading out, the line goes at alpha 8: the caller's images are freed,
// the "Missed Call" label made at start-up stays for the next call.
void DrawMissedCallLine(int alpha);
// Once faded out the line is hidden and the caller's name and the duration
// are freed; the "Last Call" label stays.
void DrawLastCallLine(int alpha);
// A fade of the column is still moving.
bool AreAppointmentLinesFading();
bool IsMissedCallLineFading();
// The last call's line shows at full alpha; RESET_LAST_CALL_TIMER starts its
// fade out; the unlock takes it away.
void ShowLastCallLine();
void FadeOutLastCallLine();
void HideLastCallLine();
// A missed call is counted: the caller's line comes (back) into the column.
void ShowMissedCallLine();
// The missed-call count went to 0: its line fades out once.
void FadeOutMissedCallLine();
