// The panels over the lock screen: message, reminder, task and missed-call
// views and the busy-SMS prompt, all in one popup panel ("ptbox.png" with
// the texts composed into it, grown downwards when they need more room).
// Loading a view sets the screen mode and the pending view, so that the
// unlock opens the matching program; the frame draws the panel, fades it
// in and out and unloads it once it has faded out.
#pragma once

#include "foundation/gfx_image.h"
#include "lockscreen/core/screen_modes.h"
#include "platform/database.h"
#include "platform/types.h"

struct PopupState {
    BYTE alpha = 0;                 // the panel's fade
    WCHAR activeReminder[20] = {};  // the reminder the view shows
    int viewIconSrcX = 0;           // the view's kind in "notice.png"
    // The prompt's two buttons: half of "ptbutton.png" wide, the gap left
    // of each.
    int promptButtonHalfWidth = 0;
    int promptButtonGap = 0;
    BYTE sendPressed = 0;
    BYTE cancelPressed = 0;
    // The call log's volume, mounted once a run.
    BYTE callLogMounted = 0;
    CEGUID callLogVolume = {};
};

struct PopupPictures {
    GfxImage panel;   // "ptbox.png" grown to fit, or a call button
    GfxImage button;  // "ptbutton.png": the prompt's button, up and pressed side by side
    GfxImage busySmsSend;
    GfxImage busySmsCancel;
};

extern PopupState& popup;
extern PopupPictures& popupPictures;

// The panel made height rows high by stretching its middle row; false when
// there is no panel or the grown one cannot be had.
bool GrowPanel(int height);

// Each Load shows its view and returns true, or returns false and shows
// nothing when there is nothing to show. The reminder named by the
// system's "Active" reminder value.
bool LoadReminderView();
// The newest message of the suite's SMS, MMS or Message sub-key.
bool LoadMessageView(LPCWSTR subKey);
// The open tasks the service exported, at most five.
bool LoadTaskView();
// The newest missed calls of the call log, at most five of count.
bool LoadMissedCallView(DWORD count);
// The Unload functions free the panel, put the slider's own text back and
// dim the unread icons; the pending view stays.
void UnloadReminderView();
void UnloadMessageView();
void UnloadTaskView();
void UnloadMissedCallView();

// The busy-SMS prompt over the lock screen (ModeBusySms) or over the
// program in front (ModeBusySmsOverApp, on a snapshot of its screen);
// PROMPT_TIMER closes it after 12 s.
void LoadBusySmsPrompt(ScreenMode mode);
// Frees the prompt's pictures; with restoreBackground the wallpaper (or
// album art) replaces the snapshot.
void UnloadBusySmsPrompt(BYTE restoreBackground);
// The panel goes at once, with no fade.
void HidePopupAtOnce();
// The pen on the busy-SMS prompt's Send and Cancel: Send sends the busy SMS
// (over the locked screen it becomes the pending action, run after the
// unlock), either closes the prompt.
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
