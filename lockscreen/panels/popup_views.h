// The panels over the lock screen: message, reminder, task and missed-call
// views and the busy-SMS prompt.
#pragma once

#include "lockscreen/core/lock_screen_state.h"
#include "platform/types.h"

void LoadReminderView();
void UnloadReminderView();
bool LoadMessageView(LPCWSTR subKey);
void LoadBusySmsPrompt(ScreenMode mode);
void UnloadBusySmsPrompt(BYTE restoreBackground);
void UnloadMessageView();
void UnloadTaskView();
void UnloadMissedCallView();
// The pen on the busy-SMS prompt's Send and Cancel.
void BusySmsPenDown();
void BusySmsPenUp();
// The popup panel of the view or prompt shown, with its fade.
void DrawPopup(int alpha);
