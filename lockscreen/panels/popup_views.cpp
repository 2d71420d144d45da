#include "lockscreen/panels/popup_views.h"

#include "lockscreen/core/lock_screen_state.h"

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
