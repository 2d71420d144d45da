// The newest unread SMS, MMS or e-mail of an account, exported into the
// suite key for kelvo's preview, and opened in the messaging program. A
// message is unread while its read bit (MSGFLAG_READ) is clear; a message
// without flags or delivery time is passed over.
#pragma once

#include "platform/types.h"

// For every store named exactly as the account: deletes the account's
// sub-key (SMS, MMS or Message) and writes the newest unread message into
// it; without one the sub-key stays deleted.
void ExportNewestMessage(LPCWSTR account);
// Shows the newest unread message of every store so named in the messaging
// program.
void OpenNewestUnreadMessage(LPCWSTR account);
