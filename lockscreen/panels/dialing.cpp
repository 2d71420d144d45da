#include "lockscreen/panels/dialing.h"

#include "foundation/log.h"
#include "lockscreen/core/layout.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/slider.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timer_ids.h"
#include "lockscreen/core/timers.h"
#include "lockscreen/panels/info_column.h"
#include "platform/message.h"

void ShowDialingScreen(HWND /*phoneDialog*/) { NotBuiltYet(u"ShowDialingScreen"); }
void EndCaller(BYTE /*backToLock*/) { NotBuiltYet(u"EndCaller"); }
bool ReadLastCallDuration(HWND /*phoneDialog*/, int /*kind*/)
{
    NotBuiltYet(u"ReadLastCallDuration");
    return false;
}

void UpdateLastCall(WPARAM phoneDialog, LPARAM kind)
{
    if (!ReadLastCallDuration(reinterpret_cast<HWND>(phoneDialog), static_cast<int>(kind))) return;
    ShowLastCallLine();
    LayoutInfoColumn();
    SetTimer(program.mainWindow, RESET_LAST_CALL_TIMER, LastCallHoldPeriod, nullptr);
    if (logEnabled) LogPrintf(u"Update Last Call %d(%0X)", static_cast<int>(kind), static_cast<DWORD>(phoneDialog));
    EnsureScreenTimer(0);
}

void CallEndedByService(WPARAM backToLock)
{
    if (logEnabled) LogPrintf(u"WM_EndCaller %d", static_cast<int>(backToLock));
    const ScreenMode mode = lockState.screenMode;
    if (mode != ModeIncomingCall && mode != ModeDialing) return;
    EndCaller(static_cast<BYTE>(backToLock));
    ResetKnob();
}
