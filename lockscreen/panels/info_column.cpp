#include "lockscreen/panels/info_column.h"

#include "foundation/log.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/timers.h"

InfoColumnState& infoColumn = lockScreen.infoColumn;
InfoColumnPictures& infoColumnPictures = lockScreen.infoColumnPictures;

void DrawAppointmentLines(int /*alpha*/) {}
void DrawMissedCallLine(int /*alpha*/) {}
void DrawLastCallLine(int /*alpha*/) {}
bool AreAppointmentLinesFading() { return false; }
bool IsMissedCallLineFading() { return false; }

void FadeOutLastCallLine()
{
    infoColumn.lastCallFading = 1;
    if (logEnabled) LogPrintf(u"WM_ResetLastCall");
    EnsureScreenTimer(0);
}
