// The counters behind the lock screen's slots that need more than a plain
// relay: the mail storages' total, the active reminders, the cellular data
// type, the newest e-mail, and the reading of every counter at start-up so
// that kelvo can ask for all of them at once.
#pragma once

#include "platform/registry.h"
#include "platform/types.h"

// Watches "TotalUnreadMessages" of each mail storage (at most ten) with the
// handle slots from firstSlot on.
void RegisterFlexMailWatches(size_t firstSlot);
DWORD CountFlexMailUnread();
DWORD CountReminders();
void ExportNewestEmail();
// The SMS unread count lives under HKLM with "KoreanSMSpatch".
HKEY SmsCountRoot();
DWORD ReadStateDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName);
void ReadAllCounters();
