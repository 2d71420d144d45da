#include "lockscreen/panels/popup_views.h"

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

void LoadReminderView() {}
void UnloadReminderView() {}
bool LoadMessageView(LPCWSTR /*subKey*/) { return false; }
void LoadBusySmsPrompt(ScreenMode /*mode*/) {}
void UnloadBusySmsPrompt(BYTE /*restoreBackground*/) {}
void UnloadMessageView() {}
void UnloadTaskView() {}
void UnloadMissedCallView() {}
void BusySmsPenDown() {}
void BusySmsPenUp() {}
void DrawPopup(int /*alpha*/) {}

void OfferBusySmsPrompt()
{
    if (!IsIncomingCall()) LoadBusySmsPrompt(ModeBusySmsOverApp);
}

void EndBusySmsPrompt()
{
    if (lockState.screenMode == ModeBusySmsOverApp) {
        HWND front = overlayReturn.savedForegroundWindow;
        if (front != nullptr && IsWindowVisible(front)) {
            ShowWindow(front, SW_SHOW);
            SetForegroundWindow(front);
        }
        overlayReturn.savedForegroundWindow = nullptr;
        popup.alpha = 0;
        UnloadBusySmsPrompt(1);
        KillAllTimer(DisplayAfter::Suspended);
        ShowWindow(program.mainWindow, SW_HIDE);
        lockState.screenMode = ModeLock;
    } else if (lockState.screenMode == ModeBusySms) {
        SetOffLcdTimers(lockSettings.OffLCD, lockSettings.ACOffLCD);
        lockState.screenMode = ModeLock;
    }
}
