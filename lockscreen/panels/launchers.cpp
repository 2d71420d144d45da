#include "lockscreen/panels/launchers.h"

void OpenMessages(int /*kind*/) {}
void OpenCallLog() {}
void OpenVoicemail() {}
void OpenFlexMail() {}
void OpenWindowsLive() {}
void OpenTasks() {}
void ShowReminderBubble() {}
