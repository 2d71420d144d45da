// Starting the phone's own programs for an item picked on the lock screen,
// after the unlock: each kind of unread item (the UnreadSlot order) may be
// given a program of the user's own in the suite's ZqVEXE sub-key; without
// one, or when that one does not start, the built-in default runs. Nothing
// waits for a started program.
#pragma once

#include "platform/types.h"

// The kind's own program ("<kind>File", with "<kind>Parameters") when one is
// set and it started; false otherwise.
bool RunViewExe(int kind);
// SMS, MMS or e-mail (kinds 2, 3 and 4): with LockNotification the service
// opens the newest unread message; else the inbox.
void OpenMessages(int kind);
void OpenSmsInbox();
// MMS or e-mail (kinds 3 and 4): the messaging program on the account's inbox.
void OpenMessageInbox(int kind);
void OpenCallLog();
void OpenVoicemail();
void OpenFlexMail();
void OpenWindowsLive();
void OpenTasks();
// The system's pending reminder bubble shows again.
void ShowReminderBubble();
// The messaging program with the busy SMS to the last caller, when the
// number is one an SMS may go to.
void SendBusySms();
