/*
 * Draws the appointment entries, the missed-call line and the last-call line, and moves their
 * fades on as it draws. Each draw function paints with the fade value it finds and then changes it
 * for the next frame, so the fades advance only while frames are drawn. The show and fade-out
 * functions draw nothing: they set flags and values in the shared state, and the next draw acts on
 * them. Calls that change which pictures a line has lay the column out again afterwards.
 */
#include "lockscreen/panels/info_column.h"

#include "foundation/log.h"
#include "foundation/screen_density.h"
#include "lockscreen/core/globals.h"
#include "lockscreen/core/graphics.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_screen_layout.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/incoming_call.h"
#include "platform/message.h"

#include <algorithm>

InfoColumnState& infoColumn = lockScreen.infoColumn;
InfoColumnPictures& infoColumnPictures = lockScreen.infoColumnPictures;

namespace {

// The line between two appointment entries.
void DrawSeparator(int y, int alpha)
{
    const WORD grey = mainDisplay.RgbToNative(200, 200, 200);
    mainDisplay.Line(ScaleValue(6), y, screenWidth - ScaleValue(6), y, layoutRotation, grey, alpha);
}

// A picture wider than the screen starts left of it: 500 on a 480 screen gives x = -10.
void DrawCentred(const GfxImage& image, int y, GfxDrawMode mode, int alpha)
{
    image.DrawWhole(mainDisplay, (screenWidth - static_cast<int>(image.width)) / 2, y, mode, alpha);
}

}  // namespace

// With the setting off the fade stands still, and AreAppointmentLinesFading tests the same
// setting, so a stopped fade is not reported as moving.
void DrawAppointmentLines(int alpha)
{
    if (lockSettings.ShowAppointment == 0) return;
    InfoColumnState& column = infoColumn;
    const InfoColumnPictures& p = infoColumnPictures;
    const int a = std::min<int>(alpha, column.appointmentAlpha);
    // The count is capped at the array size because it indexes the subjects and times below.
    const int shown = std::min<int>(column.appointmentLinesShown, AppointmentLineCount);
    int y = lockLayout.appointmentColumnY;
    if (shown > 0 && lockSettings.AppointmentLine && p.appointmentSubjects[0].HasPixels())
        DrawSeparator(y - scaleUnit, a);
    for (int i = 0; i < shown; ++i) {
        const GfxImage& subject = p.appointmentSubjects[i];
        // An empty subject takes no height, so the entries after it move up.
        if (!subject.HasPixels()) continue;
        DrawCentred(subject, y, DrawColorKey, a);
        // y runs down the column. With y at 100, a subject 20 high and a time 16 high, the time is
        // drawn at 120 and the separator at 136 + scaleUnit; the next subject starts ScaleValue(2)
        // below that.
        y += subject.height;
        DrawCentred(p.appointmentTimes[i], y, DrawColorKey, a);
        if (lockSettings.AppointmentLine) {
            y += scaleUnit + p.appointmentTimes[i].height;
            DrawSeparator(y, a);
            y += ScaleValue(2);
        } else {
            y += p.appointmentTimes[i].height + ScaleValue(3);
        }
    }
    // The marker shows only when a single entry is drawn and a second one exists. With separators
    // on, taking ScaleValue(2) off again puts it at the height of the last separator.
    if (shown == 1 && p.appointmentSubjects[1].HasPixels())
        DrawCentred(p.appointmentMarker, y - ScaleValue(2), DrawBlend, a);
    column.appointmentAlpha = static_cast<BYTE>(std::min(32, column.appointmentAlpha + 4));
}

void DrawMissedCallLine(int alpha)
{
    InfoColumnState& column = infoColumn;
    InfoColumnPictures& p = infoColumnPictures;
    // The resting state. A fade-out asked for while there is no line is dropped here, so it cannot
    // take away the next one.
    if (!p.missedCallLine.HasPixels() && column.missedLineAlpha == 0) {
        column.missedLineFadingOut = 0;
        return;
    }
    const int a = std::min<int>(alpha, column.missedLineAlpha);
    // At 8 or below nothing is painted. A fade in from 0 goes 4, 8, 12 and is first visible on its
    // fourth frame.
    if (column.missedLineAlpha > 8) {
        const int x = lockLayout.callLineX, y = lockLayout.callLineY;
        p.missedCallLabel.DrawWhole(mainDisplay, x, y, DrawColorKey, a);
        p.missedCallLine.DrawWhole(mainDisplay, x + p.missedCallLabel.width, y, DrawColorKey, a);
    }
    if (column.missedLineFadingOut) {
        // The pictures are freed on the first fade-out frame at 8 or below, when the line is no
        // longer painted; the pixel test keeps this from running again. The alpha then goes on
        // through 4 to 0.
        if (column.missedLineAlpha <= 8 && p.missedCallLine.HasPixels()) {
            // The caller goes; the label is kept for the next missed call.
            p.missedCallLine.Reset(true);
            p.missedCallName.Reset(true);
            LayoutInfoColumn();
        }
        // Stops the byte from wrapping when the alpha is not a multiple of 4.
        if (column.missedLineAlpha < 4) {
            column.missedLineAlpha = 0;
            column.missedLineFadingOut = 0;
        } else {
            column.missedLineAlpha = static_cast<BYTE>(column.missedLineAlpha - 4);
        }
    } else {
        column.missedLineAlpha = static_cast<BYTE>(std::min(32, column.missedLineAlpha + 4));
    }
    EnsureScreenTimer(0);
}

// Call it only while lastCallShown is set: the label outlives the line, so the test on it does not
// tell whether the line is up.
void DrawLastCallLine(int alpha)
{
    InfoColumnState& column = infoColumn;
    InfoColumnPictures& p = infoColumnPictures;
    GfxImage& duration = callPictures.lastCallDuration;
    if (!p.lastCallLabel.HasPixels()) return;
    const int a = std::min<int>(alpha, column.lastCallAlpha);
    const int width = static_cast<int>(p.lastCallLabel.width + p.lastCallName.width + duration.width);
    int x = (screenWidth - width) / 2;
    for (const GfxImage* image : {&p.lastCallLabel, &p.lastCallName, &duration}) {
        image->DrawWhole(mainDisplay, x, lockLayout.callLineY, DrawColorKey, a);
        x += image->width;
    }
    // The alpha is a byte: the end is found before it would go below 0.
    if (column.lastCallAlpha >= column.lastCallFadeStep) {
        column.lastCallAlpha = static_cast<BYTE>(column.lastCallAlpha - column.lastCallFadeStep);
        return;
    }
    column.lastCallShown = 0;
    LayoutInfoColumn();
    SetTimer(program.mainWindow, RESET_LAST_CALL_TIMER, 0, nullptr);
    // The caller and the duration go; the label is kept for the next call.
    p.lastCallName.Reset(true);
    duration.Reset(true);
}

bool AreAppointmentLinesFading() { return lockSettings.ShowAppointment != 0 && infoColumn.appointmentAlpha < 32; }

bool IsMissedCallLineFading()
{
    const InfoColumnState& column = infoColumn;
    // Without this test an empty line resting at alpha 0 would count as fading for good, as 0 is
    // below 32.
    const bool there = infoColumnPictures.missedCallLine.HasPixels() || column.missedLineAlpha > 0;
    return there && (column.missedLineFadingOut || column.missedLineAlpha < 32);
}

// There is no fade in, and setting the step to 0 also stops a fade-out under way.
void ShowLastCallLine()
{
    infoColumn.lastCallShown = 1;
    infoColumn.lastCallAlpha = 32;
    infoColumn.lastCallFadeStep = 0;
}

void HideLastCallLine() { infoColumn.lastCallShown = 0; }

// Does nothing until the caller's name has been rendered. The alpha is left alone, so a line
// caught while fading out turns round and brightens from where it is. The x position comes last
// because it uses the copy's width.
void ShowMissedCallLine()
{
    InfoColumnPictures& p = infoColumnPictures;
    if (!p.missedCallName.HasPixels()) return;
    CopyPicture(p.missedCallLine, p.missedCallName);
    infoColumn.missedLineFadingOut = 0;
    LayoutInfoColumn();
    lockLayout.callLineX = (screenWidth - p.missedCallLine.width - p.missedCallLabel.width) / 2;
}

void FadeOutMissedCallLine() { infoColumn.missedLineFadingOut = 1; }

void FadeOutLastCallLine()
{
    infoColumn.lastCallFadeStep = 1;
    if (logEnabled) LogPrintf(u"WM_ResetLastCall");
    EnsureScreenTimer(0);
}
