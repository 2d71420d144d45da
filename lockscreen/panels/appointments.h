// The appointment lines of the information column.
#pragma once

#include "platform/types.h"

void GetAP();
// The appointment column with its "more" marker lies under y.
bool IsAppointmentColumnAt(int y);
// A tap there: one entry or ShowAppointment entries.
void ToggleAppointmentCount();
// Moves the information column down by step (up when negative).
void SlideInfoColumn(int step);
