// The appointment lines of the information column.
#pragma once

#include "platform/types.h"

// Not built yet: GetAP, IsAppointmentColumnAt, ToggleAppointmentCount. Each logs once that it is not built, does
// nothing, and returns its failure value where it returns one.
void GetAP();
// The appointment column with its "more" marker lies under y.
bool IsAppointmentColumnAt(int y);
// A tap there: one entry or ShowAppointment entries.
void ToggleAppointmentCount();
// Moves the date line and the column below it down by step (up when
// negative), lays the column out and redraws; the next full layout puts
// them back in their place.
void SlideInfoColumn(int step);
