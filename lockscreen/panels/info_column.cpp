#include "lockscreen/panels/info_column.h"

void DrawAppointmentLines(int /*alpha*/) {}
void DrawMissedCallLine(int /*alpha*/) {}
void DrawLastCallLine(int /*alpha*/) {}
bool AreAppointmentLinesFading() { return false; }
bool IsMissedCallLineFading() { return false; }
