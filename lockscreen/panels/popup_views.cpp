#include "lockscreen/panels/popup_views.h"

#include "foundation/log.h"
#include "foundation/status.h"
#include "lockscreen/core/lock_screen_state.h"
#include "lockscreen/core/lock_settings.h"
#include "lockscreen/core/lock_state.h"
#include "lockscreen/core/return_to_lock.h"
#include "lockscreen/core/startup.h"
#include "lockscreen/core/timers.h"
#include "platform/window.h"

PopupState& popup = lockScreen.popup;
PopupPictures& popupPictures = lockScreen.popupPictures;

void LoadReminderView() { NotBuiltYet(u"LoadReminderView"); }
void UnloadReminderView() { NotBuiltYet(u"UnloadReminderView"); }
bool LoadMessageView(LPCWSTR /*subKey*/)
{
    NotBuiltYet(u"LoadMessageView");
    return false;
}
void LoadBusySmsPrompt(ScreenMode /*mode*/) { NotBuiltYet(u"LoadBusySmsPrompt"); }
void UnloadBusySmsPrompt(BYTE /*restoreBackground*/) { NotBuiltYet(u"UnloadBusySmsPrompt"); }
void UnloadMessageView() { NotBuiltYet(u"UnloadMessageView"); }
void UnloadTaskView() { NotBuiltYet(u"UnloadTaskView"); }
void UnloadMissedCallView() { NotBuiltYet(u"UnloadMissedCallView"); }
void BusySmsPenDown() { NotBuiltYet(u"BusySmsPenDown"); }
void BusySmsPenUp() { NotBuiltYet(u"BusySmsPenUp"); }
void DrawPopup(int /*alpha*/) { NotBuiltYet(u"DrawPopup"); }

void HidePopupAtOnce() { popup.alpha = 0; }

void OfferBusySmsPrompt()
{
    if (!IsIncomingCall()) LoadBusySmsPrompt(ModeBusySmsOverApp);
}

void EndBusySmsPrompt()
{
    if (lockState.screenMode == ModeBusySmsOverApp) {
        ReturnToSavedWindow();
        HidePopupAtOnce();
        UnloadBusySmsPrompt(1);
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(program.mainWindow, SW_HIDE);
        SetScreenMode(ModeLock);
    } else if (lockState.screenMode == ModeBusySms) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        SetScreenMode(ModeLock);
    }
}
