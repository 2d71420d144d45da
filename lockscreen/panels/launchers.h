// Starting the phone's own programs for an item picked on the lock screen.
#pragma once

#include "platform/types.h"

void OpenMessages(int kind);
void OpenCallLog();
void OpenVoicemail();
void OpenFlexMail();
void OpenWindowsLive();
void OpenTasks();
void ShowReminderBubble();
