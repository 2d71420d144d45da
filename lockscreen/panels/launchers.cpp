#include "lockscreen/panels/launchers.h"

#include "foundation/log.h"
void OpenMessages(int /*kind*/) { NotBuiltYet(u"OpenMessages"); }
void OpenCallLog() { NotBuiltYet(u"OpenCallLog"); }
void OpenVoicemail() { NotBuiltYet(u"OpenVoicemail"); }
void OpenFlexMail() { NotBuiltYet(u"OpenFlexMail"); }
void OpenWindowsLive() { NotBuiltYet(u"OpenWindowsLive"); }
void OpenTasks() { NotBuiltYet(u"OpenTasks"); }
void ShowReminderBubble() { NotBuiltYet(u"ShowReminderBubble"); }
