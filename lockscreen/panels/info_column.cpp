#include "lockscreen/panels/info_column.h"

#include "lockscreen/core/lock_screen_state.h"

InfoColumnState& infoColumn = lockScreen.infoColumn;
InfoColumnPictures& infoColumnPictures = lockScreen.infoColumnPictures;

void DrawAppointmentLines(int /*alpha*/) {}
void DrawMissedCallLine(int /*alpha*/) {}
void DrawLastCallLine(int /*alpha*/) {}
bool AreAppointmentLinesFading() { return false; }
bool IsMissedCallLineFading() { return false; }
