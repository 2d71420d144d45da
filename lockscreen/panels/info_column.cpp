#include "lockscreen/panels/info_column.h"

#include "foundation/log.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/timers.h"

InfoColumnState& infoColumn = lockScreen.infoColumn;
InfoColumnPictures& infoColumnPictures = lockScreen.infoColumnPictures;

void DrawAppointmentLines(int /*alpha*/) { NotBuiltYet(u"DrawAppointmentLines"); }
void DrawMissedCallLine(int /*alpha*/) { NotBuiltYet(u"DrawMissedCallLine"); }
void DrawLastCallLine(int /*alpha*/) { NotBuiltYet(u"DrawLastCallLine"); }
bool AreAppointmentLinesFading()
{
    NotBuiltYet(u"AreAppointmentLinesFading");
    return false;
}
bool IsMissedCallLineFading()
{
    NotBuiltYet(u"IsMissedCallLineFading");
    return false;
}

void ShowLastCallLine()
{
    infoColumn.lastCallShown = 1;
    infoColumn.lastCallAlpha = 32;
    infoColumn.lastCallFading = 0;
}

void HideLastCallLine() { infoColumn.lastCallShown = 0; }

void FadeOutMissedCallLine() { infoColumn.missedLineFadingOut = 1; }

void FadeOutLastCallLine()
{
    infoColumn.lastCallFading = 1;
    if (logEnabled) LogPrintf(u"WM_ResetLastCall");
    EnsureScreenTimer(0);
}
