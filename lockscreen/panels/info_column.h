// The information column below the date: the appointment lines, and the
// missed-call or the last-call line, each with its own fade.
#pragma once

#include "platform/types.h"

void DrawAppointmentLines(int alpha);
void DrawMissedCallLine(int alpha);
void DrawLastCallLine(int alpha);
// A fade of the column is still moving.
bool AreAppointmentLinesFading();
bool IsMissedCallLineFading();
