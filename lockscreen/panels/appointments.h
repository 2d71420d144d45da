// The appointment lines of the information column: the service's export
// (the suite key's Appointments sub-keys) read into a bold subject line and
// a time line per appointment, and the tap that shows one entry or all.
#pragma once

#include "platform/types.h"

// A date or time part of a time line, in characters.
inline constexpr int AppointmentPartLength = 50;

// Rebuilds the images of the first ShowAppointment appointments; their
// lines fade in again. A value missing or of the wrong type or size leaves
// its line out.
void GetAP();
// The date of a local file time: AppointmentDateFormat, or the short date.
void FormatAppointmentDate(const FILETIME& time, WCHAR* text);
// The appointment column with its "more" marker lies under y.
bool IsAppointmentColumnAt(int y);
// A tap there: one entry or ShowAppointment entries.
void ToggleAppointmentCount();
// Lays the column out again after its lines changed; with TopCurtain the
// curtain reaches its new height in three equal steps, each redrawn.
void LayoutInfoColumnInSteps();
// Moves the date line and the column below it down by step (up when
// negative), lays the column out and redraws; the next full layout puts
// them back in their place.
void SlideInfoColumn(int step);
