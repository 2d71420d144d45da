// The panels over the lock screen: message, reminder, task and missed-call
// views and the busy-SMS prompt, all in one popup panel.
#pragma once

#include "foundation/gfx_image.h"
#include "lockscreen/core/screen_modes.h"
#include "platform/types.h"

struct PopupState {
    BYTE alpha = 0;                 // the panel's fade
    WCHAR activeReminder[20] = {};  // the reminder the view shows
};

struct PopupPictures {
    GfxImage panel;  // "ptbox.png" grown to fit, or a call button
    GfxImage busySmsSend;
    GfxImage busySmsCancel;
};

extern PopupState& popup;
extern PopupPictures& popupPictures;

// Not built yet: LoadReminderView, UnloadReminderView, LoadMessageView, LoadBusySmsPrompt, UnloadBusySmsPrompt,
// UnloadMessageView, UnloadTaskView, UnloadMissedCallView, BusySmsPenDown, BusySmsPenUp, DrawPopup. Each logs once
// that it is not built, does nothing, and returns its failure value where it returns one.
void LoadReminderView();
void UnloadReminderView();
bool LoadMessageView(LPCWSTR subKey);
void LoadBusySmsPrompt(ScreenMode mode);
void UnloadBusySmsPrompt(BYTE restoreBackground);
void UnloadMessageView();
void UnloadTaskView();
void UnloadMissedCallView();
// The panel goes at once, with no fade.
void HidePopupAtOnce();
// The pen on the busy-SMS prompt's Send and Cancel.
void BusySmsPenDown();
void BusySmsPenUp();
// The popup panel of the view or prompt shown, with its fade.
void DrawPopup(int alpha);
// BUSY_SMS_TIMER: the busy-SMS prompt over the program in front, once the
// phone no longer reports the call.
void OfferBusySmsPrompt();
// PROMPT_TIMER: the prompt closes; over another program the lock screen
// hands that program the front again and hides.
void EndBusySmsPrompt();
