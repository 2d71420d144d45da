// Starting the phone's own programs for an item picked on the lock screen.
#pragma once

#include "platform/types.h"

// Not built yet: OpenMessages, OpenCallLog, OpenVoicemail, OpenFlexMail, OpenWindowsLive, OpenTasks,
// ShowReminderBubble. Each logs once that it is not built, does nothing, and returns its failure value where it
// returns one.

void OpenMessages(int kind);
void OpenCallLog();
void OpenVoicemail();
void OpenFlexMail();
void OpenWindowsLive();
void OpenTasks();
void ShowReminderBubble();
